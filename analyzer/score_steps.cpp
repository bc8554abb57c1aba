// The analyzer's scoring steps: each hands its state to the score stage.
#include "analyzer/vimora_tag.h"
#include "score/best_frame.h"
#include "score/face_score.h"
#include "score/frame_score.h"
#include "tag/tag_request.h"

namespace QVVimoraTag {

// VmtProcess calls this step only when personCnt is at least 1, and before GetScore. On a frame
// without people it does not run, so mFaceScore is not updated by it.
int32_t VimoraTag::GetHumanFaceScore() {
  return QVVimoraTag::GetHumanFaceScore(mFaceScoreParams, mFaceScore, mCurInput.object, mCurInput.iqa);
}

int32_t VimoraTag::AvgFaceScore(int32_t faceNum, int32_t personNum) {
  return QVVimoraTag::AvgFaceScore(mFaceScoreParams, mFaceScore, faceNum, personNum);
}

int32_t VimoraTag::GetFaceScore(PersonInfo& face) { return QVVimoraTag::GetFaceScore(face); }

float VimoraTag::GetScaleWeightS4(float faceSizeScale) {
  return QVVimoraTag::GetScaleWeightS4(mFaceScoreParams, faceSizeScale);
}

// Gathers analyzer state that is not part of the frame record into line and has the score stage
// write mCurFrameTag.score. That tag is queued later by PushFrameTag. Reached through VmtProcess,
// line.heatEscape is false, because a heat escape frame leaves earlier.
int32_t VimoraTag::GetScore() {
  mScoreImgWidth = mCurInput.image.w;
  mScoreImgHeight = mCurInput.image.h;
  ScoreLineValues line;
  line.heatEscape = mHeatEscape;
  line.lightThresh1 = mLightThresh1;
  line.lightThresh2 = mLightThresh2;
  line.luxRes = mLuxRes;
  line.motionThresh1 = mSettings.motionThresh1;
  line.transClipRes = transClipRes;
  return QVVimoraTag::GetScore(mCurInput, mClarityWeight, line, mScoreSubjects, mCurFrameTag.score);
}

// Works on tags already in frameTagQueue, not on mCurFrameTag. mLastJumpTime carries over between
// frames and goes back to -1 on reset.
int32_t VimoraTag::UpdateFrameScore() {
  return QVVimoraTag::UpdateFrameScore(mCurInput.action, mSettings.motionDelayFrame, mLastJumpTime,
                                       frameTagQueue);
}

int32_t VimoraTag::GenerateVMTScore(const FrameTagWindow& window) {
  return RunBestFrame(mTagRequest, window);
}

}  // namespace QVVimoraTag
