/*
 * Writes two raw files for a frame: the caller's buffer as it came, and a luma copy with the
 * person boxes drawn in. DumpFrame builds both names first, copies the luma into the buffer that
 * AllocSavedImg made, draws into that copy only, then hands both buffers to DumpImage. The buffer
 * and its size live in DumpState, so allocation comes before the first frame and release after the
 * last.
 */
#include "diag/dump.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>

#include "bounded/memcpy_s.h"
#include "diag/draw_box.h"
#include "log/vt_log.h"

namespace QVVimoraTag {

namespace {

// Room for a dump directory of any sane length plus the ten digits of the
// frame number; names live on the stack so dump mode allocates nothing per
// frame.
constexpr std::size_t kDumpNameMax = 1024;

constexpr int32_t kBodyBoxThickness = 2;
constexpr int32_t kFaceBoxThickness = 1;

// snprintf returns the length it wanted to write, so 1024 or more means a cut name; 1023
// characters plus the terminator still fit.
bool FormatDumpName(char (&name)[kDumpNameMax], const std::string& dir, uint32_t frameNumber) {
  const int written = std::snprintf(name, kDumpNameMax, "%s%u.raw", dir.c_str(), frameNumber);
  return written > 0 && static_cast<std::size_t>(written) < kDumpNameMax;
}

bool IsAllZero(const BoxInfo& box) {
  return box.xmin == 0 && box.ymin == 0 && box.xmax == 0 && box.ymax == 0;
}

void DrawBox(uint8_t* image, int32_t height, int32_t width, const BoxInfo& box, uint8_t value,
             int32_t thickness) {
  // drawRectangle would refuse a box of zero size and log an error, so an all-zero box is passed
  // over quietly.
  if (IsAllZero(box)) {
    return;
  }
  if (!drawRectangle(image, height, width, box.xmin, box.ymin, box.xmax, box.ymax, value, value, value,
                     thickness)) {
    VT_LOGE_AS("SetInputData", "drawRectangle Failed.");
  }
}

}  // namespace

// Plain POSIX calls: a FILE stream would allocate on every frame.
void DumpImage(const void* data, uint64_t length, const char* path) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    VT_LOGE("Open file failed: %s", path);
    return;
  }
  const auto* bytes = static_cast<const uint8_t*>(data);
  // Null data still leaves an empty file, because the open above has already created or truncated
  // it.
  uint64_t left = bytes == nullptr ? 0 : length;
  while (left > 0) {
    // write may take fewer bytes than asked, so the loop advances by what it took. The 1 GiB cap
    // keeps the count within size_t and ssize_t on 32-bit builds too.
    const ssize_t n = write(fd, bytes, static_cast<std::size_t>(std::min<uint64_t>(left, 1u << 30)));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    bytes += n;
    left -= static_cast<uint64_t>(n);
  }
  close(fd);
}

void AllocSavedImg(DumpState& state, int32_t width, int32_t height) {
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // The old pointer is overwritten without being freed, so a state that holds a buffer needs
  // ReleaseSavedImg first.
  state.mSavedImg = new (std::nothrow) uint8_t[bytes];
  if (state.mSavedImg == nullptr) {
    VT_LOGW_AS("InitHandle", "Malloc savedImg Failed.");
  } else {
    state.mSavedImgSize = bytes;
  }
}

void ReleaseSavedImg(DumpState& state) {
  delete[] state.mSavedImg;
  state.mSavedImg = nullptr;
  state.mSavedImgSize = 0;
}

void DumpFrame(DumpState& state, const DumpFrameInput& input) {
  const FrameInputInfo& frame = input.frame;
  char boxedName[kDumpNameMax];
  char rawName[kDumpNameMax];
  const auto frameNumber = static_cast<uint32_t>(frame.frameNumber);
  if (!FormatDumpName(boxedName, state.mDumpImgPath, frameNumber) ||
      !FormatDumpName(rawName, state.mOfflineDataPath, frameNumber)) {
    VT_LOGE_AS("SetInputData", "dump file name too long.");
    return;
  }
  VT_LOGD_AS("SetInputData", "file name is %s.", boxedName);

  const ImageInfo image = frame.image;
  const uint64_t lumaBytes = static_cast<uint64_t>(image.w) * image.h;
  const int32_t err = memcpy_s(state.mSavedImg, state.mSavedImgSize, image.data, lumaBytes);
  if (err != 0) {
    VT_LOGE_AS("SetInputData", "memcpy_s failed, err = %d.", err);
    return;
  }
  state.mCurImg = image.data;

  // The boxes are drawn with the geometry the caller passes, which
  // SetInputData takes from this frame, so the copy above has shown that the
  // plane fits; the check keeps a stale geometry from ever drawing past the
  // buffer.
  const int32_t width = input.imgWidth;
  const int32_t height = input.imgHeight;
  // Non-positive sizes pass because the drawing code counts such a plane as zero bytes and writes
  // nothing; testing them first also keeps a negative value out of the unsigned product.
  const bool planeFits = width <= 0 || height <= 0 ||
                         static_cast<uint64_t>(width) * static_cast<uint64_t>(height) <= state.mSavedImgSize;
  if (input.drawBox && planeFits) {
    const int32_t personCnt = frame.object.personCnt;
    const int32_t persons = std::min<int32_t>(personCnt, VIMORATAG_MAX_OBJECTS);
    for (int32_t i = 0; i < persons; ++i) {
      // Shades run 0, 50, up to 250 and then repeat, so index 7 gets 50 again.
      const auto value = static_cast<uint8_t>((i % 6) * 50);
      const PersonInfo& person = frame.object.person[i];
      DrawBox(state.mSavedImg, height, width, person.person_bodyBbox, value, kBodyBoxThickness);
      DrawBox(state.mSavedImg, height, width, person.person_faceBox, value, kFaceBoxThickness);
    }
  }

  DumpImage(state.mSavedImg, lumaBytes, boxedName);
  // The length is the caller's own ds, not width times height, so the caller's buffer must hold
  // that many bytes.
  DumpImage(state.mCurImg, image.ds, rawName);
}

void SetDumpRoot(DumpState& state, const char* root) {
  if (root == nullptr) {
    return;
  }
  std::string base(root);
  if (base.back() != '/') {
    base += '/';
  }
  // Roots "/a" and "/a/" both give "/a/dump_img/". Nothing here creates the folders.
  state.mDumpImgPath = base + "dump_img/";
  state.mOfflineDataPath = base + "offline_data/";
}

}  // namespace QVVimoraTag
