// The analyzer's transition steps: each hands the analyzer's state to the
// transition stage (transition/).
#include "analyzer/vimora_tag.h"
#include "transition/trans_clip.h"
#include "transition/trans_slice.h"

namespace QVVimoraTag {

int32_t VimoraTag::GetTransClip() {
  const MotionThresholds thresholds{mSettings.motionThresh1, mSettings.motionThresh2};
  return QVVimoraTag::GetTransClip(mCurInput.angle, mCurInput.gyroInfo, thresholds, transClipRes);
}

int32_t VimoraTag::GetTrans() { return QVVimoraTag::GetTrans(mCurInput.trans, mCurFrameTag); }

int32_t VimoraTag::GenerateVMTTransSlice(const FrameTagWindow& window) {
  return QVVimoraTag::GenerateVMTTransSlice(window, mTagRequest.mTransTimes3, mTagRequest.mTransTimes4,
                                            mTagRequest.mTagTransition, mTagRequest.mTagTransitionCnt);
}

}  // namespace QVVimoraTag
