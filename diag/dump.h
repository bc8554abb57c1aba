// Dump files: in dump mode every frame's image is written twice, once as the
// caller passed it and once as a luma copy with the person and face boxes
// drawn in (diag/draw_box.h).
#ifndef VIMORATAG_DIAG_DUMP_H
#define VIMORATAG_DIAG_DUMP_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "QvVimoraTag.h"

namespace QVVimoraTag {

// What the dump keeps from one frame to the next. One per analyzer; the two
// directories end with a slash, the file names are appended directly.
struct DumpState {
  uint8_t* mSavedImg = nullptr;      // luma copy of the current frame, owned
  std::size_t mSavedImgSize = 0;     // bytes allocated for mSavedImg
  const uint8_t* mCurImg = nullptr;  // the caller's buffer of the frame last dumped
  std::string mDumpImgPath = "/data/vendor/camera/VimoraTag/dump_img/";
  std::string mOfflineDataPath = "/data/vendor/camera/VimoraTag/offline_data/";
};

// One frame's dump reads the frame input record, the geometry the boxes are
// drawn with (the analyzer's copy of image.w and image.h) and the draw-box
// switch.
struct DumpFrameInput {
  const FrameInputInfo& frame;
  int32_t imgWidth;
  int32_t imgHeight;
  bool drawBox;
};

// Allocates the luma copy, width x height bytes. A failed allocation is
// logged and leaves the state without a buffer: every later dump is skipped.
void AllocSavedImg(DumpState& state, int32_t width, int32_t height);

// Points the two dump folders at `root`'s "dump_img/" and "offline_data/";
// a null root keeps the folders the state has.
void SetDumpRoot(DumpState& state, const char* root);

// Releases the luma copy; the state may be allocated again afterwards.
void ReleaseSavedImg(DumpState& state);

// Writes both files of one frame, named after its frame number. Never fails
// the frame: a frame that does not fit the buffer, or a file that cannot be
// opened, is logged and skipped.
void DumpFrame(DumpState& state, const DumpFrameInput& input);

// Writes `length` bytes from `data` to `path`, replacing the file. A file that
// cannot be opened is logged; write errors are not reported.
void DumpImage(const void* data, uint64_t length, const char* path);

}  // namespace QVVimoraTag

#endif  // VIMORATAG_DIAG_DUMP_H
