/*
 * Sets up, resets and tears down the analyzer's state, and appends finished frame tags to the
 * queue. InitHandle stores the settings before it fills the recall cache and starts the theme
 * stage. ResetHandle drops the history of the stream but keeps the configuration, while
 * DeinitHandle also releases buffers. The destructor calls DeinitHandle again, so releasing has to
 * work twice and on an analyzer whose Init failed.
 */
#include "analyzer/vimora_tag.h"

#include "config/xml_config.h"
#include "core/constants.h"
#include "diag/dump.h"
#include "log/switches.h"
#include "log/vt_log.h"
#include "platform/platform.h"

namespace QVVimoraTag {

VimoraTag::VimoraTag() { mCurFrameTag.score.scoreType = 2; }

VimoraTag::~VimoraTag() {
  // Releasing cannot fail; the status is kept for the step's callers.
  (void)DeinitHandle();
}

int32_t VimoraTag::InitHandle(const InitParam* param) {
  VT_LOGD("config path is %s.", param->configPath);
  Settings settings;
  if (GetXMLConfig(&settings, param->configPath) != 0) {
    VT_LOGE("get XML Failed");
    return -1;
  }
  // The file is read into a local, so a failed read leaves mSettings untouched. CacheRecallValues
  // must follow the assignment, because it looks its keys up in mSettings.mConfigParamMap.
  mSettings = settings;
  CacheRecallValues();
  for (int32_t i = 0; i < MAX_CAMERA_NUM; ++i) {
    VT_LOGD("mLightThresh config %d is %d.", i, mSettings.mLightThresh[i]);
  }
  VT_LOGD("mCategoryConfig size is %ld.", static_cast<long>(mSettings.mCategoryConfig.size()));
  if (IsLogOn()) {
    for (const auto& entry : mSettings.mCategoryConfig) {
      VT_LOGD("mCategoryConfig %s is %f.", entry.first.c_str(), entry.second);
    }
  }
  if (ThemeAlgoInit() != 0) {
    VT_LOGE("ThemeAlgoInit failed.");
    return -1;
  }
  // A workstation may dump elsewhere than the phone's fixed folders.
  SetDumpRoot(mDump, PlatformDumpRoot());
  // In a new analyzer no frame has arrived yet, so the buffer is requested for the initial 640 x
  // 480.
  if (IsDumpOn()) {
    AllocSavedImg(mDump, mImgWidth, mImgHeight);
  }
  return 0;
}

int32_t VimoraTag::ResetHandle() {
  mLastJumpTime = -1;
  // Agrees with the emptied history: GetSmoothLux takes the previous level as light (1) when the
  // queue is empty.
  mLuxRes = 1;
  mHistoryLuxQueue.clear();
  transClipRes = 0;
  mTagRequest.mScoreResult = 0.0f;
  mClarityWeight = 0.5f;
  mScoreImgWidth = 0;
  mScoreImgHeight = 0;
  mTagRequest.mTagTransitionCnt = 0;
  mTagRequest.mAllInTransition = false;
  // Clearing counters cannot fail.
  (void)ThemeClearData();
  mTagRequest.mLiveStartTime = 0;
  mTagRequest.mLiveEndTime = 0;
  mTagRequest.mCaptureTime = 0;
  frameTagQueue.clear();
  mTagRequest.mSimResult = 1;
  mTagRequest.simFeatureQueue.clear();
  return 0;
}

int32_t VimoraTag::DeinitHandle() {
  mLastJumpTime = -1;
  transClipRes = 0;
  mLuxRes = 1;
  mTagRequest.mLiveStartTime = 0;
  mTagRequest.mLiveEndTime = 0;
  mTagRequest.mCaptureTime = 0;
  frameTagQueue.clear();
  mTagRequest.simFeatureQueue.clear();
  (void)ThemeAlgoDeinit();  // frees the buffers; cannot fail
  ReleaseSavedImg(mDump);
  return 0;
}

void VimoraTag::PushFrameTag() { frameTagQueue.push_back(mCurFrameTag); }

}  // namespace QVVimoraTag
