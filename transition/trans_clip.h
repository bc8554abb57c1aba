// Per-frame transition work: the fast-motion test on the gyroscope and the
// copy of the upstream transition block into the frame tag.
#ifndef VIMORATAG_TRANSITION_TRANS_CLIP_H
#define VIMORATAG_TRANSITION_TRANS_CLIP_H

#include <cstdint>

#include "QvVimoraTag.h"
#include "core/frame_tag.h"

namespace QVVimoraTag {

// The two thresholds of the fast-motion test (the settings of the same names).
struct MotionThresholds {
  float motionThresh1;  // for motion along the secondary axis, or at other angles
  float motionThresh2;  // for motion along the primary axis
};

// Sets `transClipRes` to 1 when the frame at `angle` (degrees) with angular
// velocity `gyro` moved fast, else 0. Always returns 0.
[[nodiscard]] int32_t GetTransClip(int32_t angle, GyroInfo gyro, const MotionThresholds& thresholds,
                                   int32_t& transClipRes);

// Copies the input's transition block into `tag.frameTrans`. Returns 0, or
// -1 when the copy fails.
[[nodiscard]] int32_t GetTrans(const TransInfo& trans, FrameTag& tag);

}  // namespace QVVimoraTag

#endif  // VIMORATAG_TRANSITION_TRANS_CLIP_H
