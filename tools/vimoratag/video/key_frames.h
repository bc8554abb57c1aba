// The fast detection mode's plan: which frames the detectors look at (the key
// frames) and the subjects of the frames between two key frames, carried
// over from both. Depends only on the pixels, so the detection threads can
// run the key frames in any order and the records still come out the same.
#ifndef VIMORATAG_TOOLS_VIDEO_KEY_FRAMES_H
#define VIMORATAG_TOOLS_VIDEO_KEY_FRAMES_H

#include <array>
#include <cstdint>

#include "tools/vimoratag/common/frame_size.h"
#include "tools/vimoratag/video/detections.h"

namespace vimoratag_tool {

// The luma's means over a 16 x 16 grid of blocks: a picture of the frame
// small enough to compare every frame with the last key frame.
struct LumaGrid {
  static constexpr uint32_t kSide = 16;
  std::array<uint8_t, kSide * kSide> cells{};
};

LumaGrid LumaGridOf(const uint8_t* nv12, FrameSize size);
// The mean absolute difference of the cells, in luma levels (0..255).
int32_t LumaGridDistance(const LumaGrid& a, const LumaGrid& b);

// Picks the key frames of a stream: the first, every kCadence-th after the
// last key frame, and a frame whose luma grid lies more than
// kChangeThreshold from the last key frame's (a cut or a fast pan), together
// with the frame before it, so that no carried subject crosses the change.
class KeyFramePlan {
 public:
  static constexpr int64_t kCadence = 12;
  static constexpr int32_t kChangeThreshold = 10;

  // Another cadence (at least 1) is for the benchmark's comparison only.
  explicit KeyFramePlan(int64_t cadence = kCadence) : mCadence(cadence < 1 ? 1 : cadence) {}

  struct Decision {
    bool key = false;          // this frame is a key frame
    bool previousKey = false;  // and so is the one before it, which was not
  };
  Decision Add(const LumaGrid& frame);

 private:
  int64_t mCadence;
  LumaGrid mKeyGrid;
  int64_t mSinceKey = 0;  // frames since the last key frame
  bool mStarted = false;
};

// The subjects of frame `index`, which lies between the key frames `before`
// (at index `beforeIndex`) and `after` (at `afterIndex`; null when the stream
// ended first). A subject found in both (faces, bodies and cat faces each
// paired by their overlap, at least kPairOverlap, the largest first) moves
// in a straight line from one box to the other; one found in only one of
// them stays as it was there for the frames nearer to it. Eyes, smiles and
// confidences come from the nearer key frame. The image measures are left
// at zero: each frame has its own.
FrameDetections CarryDetections(const FrameDetections& before, int64_t beforeIndex,
                                const FrameDetections* after, int64_t afterIndex, int64_t index);

constexpr double kPairOverlap = 0.2;

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_VIDEO_KEY_FRAMES_H
