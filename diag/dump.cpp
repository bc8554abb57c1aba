#include "diag/dump.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "analyzer/vimora_tag.h"
#include "bounded/memcpy_s.h"
#include "log/switches.h"
#include "log/vt_log.h"

namespace QVVimoraTag {

namespace {

// Room for a dump directory of any sane length plus the ten digits of the
// frame number; names live on the stack so dump mode allocates nothing per
// frame.
constexpr std::size_t kDumpNameMax = 1024;

constexpr int32_t kBodyBoxThickness = 2;
constexpr int32_t kFaceBoxThickness = 1;

bool FormatDumpName(char (&name)[kDumpNameMax], const std::string& dir, uint32_t frameNumber) {
  const int written = std::snprintf(name, kDumpNameMax, "%s%u.raw", dir.c_str(), frameNumber);
  return written > 0 && static_cast<std::size_t>(written) < kDumpNameMax;
}

bool IsAllZero(const BoxInfo& box) {
  return box.xmin == 0 && box.ymin == 0 && box.xmax == 0 && box.ymax == 0;
}

void DrawBox(uint8_t* image, int32_t height, int32_t width, const BoxInfo& box, uint8_t value,
             int32_t thickness) {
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
  uint64_t left = bytes == nullptr ? 0 : length;
  while (left > 0) {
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

void VimoraTag::DumpFrame() {
  char boxedName[kDumpNameMax];
  char rawName[kDumpNameMax];
  const auto frameNumber = static_cast<uint32_t>(mCurInput.frameNumber);
  if (!FormatDumpName(boxedName, mDumpImgPath, frameNumber) ||
      !FormatDumpName(rawName, mOfflineDataPath, frameNumber)) {
    VT_LOGE_AS("SetInputData", "dump file name too long.");
    return;
  }
  VT_LOGD_AS("SetInputData", "file name is %s.", boxedName);

  const ImageInfo image = mCurInput.image;
  const uint64_t lumaBytes = static_cast<uint64_t>(image.w) * image.h;
  const int32_t err = memcpy_s(mSavedImg, mSavedImgSize, image.data, lumaBytes);
  if (err != 0) {
    VT_LOGE_AS("SetInputData", "memcpy_s failed, err = %d.", err);
    return;
  }
  mCurImg = image.data;

  // The boxes are drawn with mImgWidth x mImgHeight, which SetInputData takes
  // from this frame, so the copy above has shown that the plane fits; the
  // check keeps a stale geometry from ever drawing past the buffer.
  const bool planeFits =
      mImgWidth <= 0 || mImgHeight <= 0 ||
      static_cast<uint64_t>(mImgWidth) * static_cast<uint64_t>(mImgHeight) <= mSavedImgSize;
  if (IsDrawBoxOn() && planeFits) {
    const int32_t personCnt = mCurInput.object.personCnt;
    const int32_t persons = std::min<int32_t>(personCnt, VIMORATAG_MAX_OBJECTS);
    for (int32_t i = 0; i < persons; ++i) {
      const auto value = static_cast<uint8_t>((i % 6) * 50);
      const PersonInfo& person = mCurInput.object.person[i];
      DrawBox(mSavedImg, mImgHeight, mImgWidth, person.person_bodyBbox, value, kBodyBoxThickness);
      DrawBox(mSavedImg, mImgHeight, mImgWidth, person.person_faceBox, value, kFaceBoxThickness);
    }
  }

  DumpImage(mSavedImg, lumaBytes, boxedName);
  DumpImage(mCurImg, image.ds, rawName);
}

}  // namespace QVVimoraTag
