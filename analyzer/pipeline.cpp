// The per-frame pipeline: copy the caller's record in, run the stages in their
// fixed order, queue the finished frame tag and answer the caller.
#include "analyzer/vimora_tag.h"
#include "bounded/memcpy_s.h"
#include "config/tables.h"
#include "config/xml_config.h"
#include "core/numeric.h"
#include "log/switches.h"
#include "log/vt_log.h"

namespace QVVimoraTag {

namespace {

constexpr uint64_t kImageBlockBytes = sizeof(ImageInfo);   // image.data .. image.format
constexpr uint64_t kObjectBlockBytes = sizeof(ObjectSet);  // personCnt .. end of ordinaryObj
constexpr uint64_t kSceneBlockBytes = sizeof(ThemeInfo);   // detFrame .. end of the scene results
static_assert(kImageBlockBytes == 48, "image block");
static_assert(kObjectBlockBytes == 3856, "object block");
static_assert(kSceneBlockBytes == 49, "scene block");

// Result entry types of FrameOutputInfo.
constexpr int32_t kTransClipResultType = 1;
constexpr int32_t kLightLevelResultType = 2;

// The recall values of the theme, in the order they are looked up.
struct RecallKey {
  const char* name;
  float ThemeRecall::*field;
};
constexpr RecallKey kRecallKeys[] = {{"mConfigParameters", &ThemeRecall::mConfigParameters},
                                     {"mAIClassRecallH", &ThemeRecall::mAIClassRecallH},
                                     {"mAIClassRecallL", &ThemeRecall::mAIClassRecallL},
                                     {"mSceneThdDec", &ThemeRecall::mSceneThdDec},
                                     {"mOtherClassRecall", &ThemeRecall::mOtherClassRecall}};

}  // namespace

void VimoraTag::CacheRecallValues() {
  static_assert(sizeof(kRecallKeys) / sizeof(kRecallKeys[0]) == kRecallKeyCount, "one cache entry per key");
  for (int32_t i = 0; i < kRecallKeyCount; ++i) {
    const auto it = mSettings.mConfigParamMap.find(kRecallKeys[i].name);
    mRecallCache[i].found = it != mSettings.mConfigParamMap.end();
    mRecallCache[i].value = mRecallCache[i].found ? it->second : 0.0f;
  }
}

void VimoraTag::RefreshRecallValues() {
  for (int32_t i = 0; i < kRecallKeyCount; ++i) {
    mThemeRecall.*kRecallKeys[i].field =
        mRecallCache[i].found ? mRecallCache[i].value
                              : GetParamByString(kRecallKeys[i].name, mSettings.mConfigParamMap);
  }
}

int32_t VimoraTag::setHeatEscape(uint8_t heatEscape) {
  // The caller reserves the other bits of the byte.
  mHeatEscape = (heatEscape & 1u) != 0;
  return 0;
}

int32_t VimoraTag::SetInputData(const FrameInputInfo* input) {
  mCurInput.cameraid = input->cameraid;
  mCurInput.isFront = input->isFront;
  mCurInput.angle = input->angle;
  mCurInput.exposureTime = input->exposureTime;
  mCurInput.luxIndex = input->luxIndex;
  mCurInput.frameTime = input->frameTime;
  mCurInput.frameNumber = input->frameNumber;
  mCurInput.gyroInfo = input->gyroInfo;
  int32_t err = memcpy_s(&mCurInput.image, kImageBlockBytes, &input->image, kImageBlockBytes);
  if (err != kMemcpyOk) {
    VT_LOGE("memcpy_s failed, err = %d.", err);
    return -1;
  }
  mCurInput.iqa = input->iqa;
  mCurInput.trans = input->trans;
  mCurInput.action = input->action;
  mCurInput.motion = input->motion;
  err = memcpy_s(&mCurInput.object, kObjectBlockBytes, &input->object, kObjectBlockBytes);
  if (err != kMemcpyOk) {
    VT_LOGE("memcpy_s failed, err = %d.", err);
    return -1;
  }
  err = memcpy_s(&mCurInput.theme, kSceneBlockBytes, &input->theme, kSceneBlockBytes);
  if (err != kMemcpyOk) {
    VT_LOGE("memcpy_s failed, err = %d.", err);
    return -1;
  }

  // The camera table is keyed by the low byte of the id, as the camera stack
  // stores it.
  const int32_t cameraId = mCurInput.cameraid;
  const auto camera = CAMERA_INDEX_MAP.find(static_cast<int8_t>(cameraId));
  if (camera == CAMERA_INDEX_MAP.end()) {
    VT_LOGE("Invalid cameraid %d.", cameraId);
    return -1;
  }
  const int32_t index = camera->second;
  if (index < 0 || index > MAX_CAMERA_NUM - 2) {
    VT_LOGE("Index %d < 0 or Index Out %d > MAX_CAMERA_NUM index: %d.", index, index + 1, MAX_CAMERA_NUM);
    return -1;
  }
  mLightThresh1 = mSettings.mLightThresh[index];
  mLightThresh2 = mSettings.mLightThresh[index + 1];

  mImgWidth = Wrap32(static_cast<int64_t>(mCurInput.image.w));
  mImgHeight = Wrap32(static_cast<int64_t>(mCurInput.image.h));

  RefreshRecallValues();

  if (IsDumpOn()) {
    DumpFrame();
  }
  return 0;
}

int32_t VimoraTag::Process() {
  if (VmtProcess() != 0) {
    VT_LOGE("vimoratag Error");
    return -1;
  }
  return 0;
}

int32_t VimoraTag::VmtProcess() {
  // Light level and fast motion are answered for every frame, so they run
  // before the early exits.
  if (GetSmoothLux() != 0) {
    VT_LOGE("getSmoothLux Error");
    return -1;
  }
  if (GetTransClip() != 0) {
    VT_LOGE("getTransClip Error");
    return -1;
  }
  if (mCurInput.isFront != 0) {
    VT_LOGD("FRONT CAMERA.");
    return 0;
  }
  if (mHeatEscape) {
    VT_LOGD("HEAT ESCAPE.");
    return 0;
  }

  mCurFrameTag.frameTime = mCurInput.frameTime;
  mCurFrameTag.frameNumber = mCurInput.frameNumber;
  if (GetFeature() != 0) {
    VT_LOGE("GetFeature Error");
    return -1;
  }
  if (GetTheme() != 0) {
    VT_LOGE("GetTheme Error");
    return -1;
  }
  if (GetTrans() != 0) {
    VT_LOGE("GetTrans Error");
    return -1;
  }
  if (mCurInput.object.personCnt >= 1 && GetHumanFaceScore() != 0) {
    VT_LOGE("GetHumanFaceScore Error");
    return -1;
  }
  if (GetScore() != 0) {
    VT_LOGE("GetScore Error");
    return -1;
  }
  // Writes into an already queued tag, so it must run before this frame's
  // tag joins the queue.
  if (UpdateFrameScore() != 0) {
    VT_LOGE("updateFrameScore Error");
    return -1;
  }
  PushFrameTag();
  VT_LOGD("frameTagQueue size is %lu", static_cast<unsigned long>(frameTagQueue.size()));
  return 0;
}

int32_t VimoraTag::SetOutputData(FrameOutputInfo* output) {
  VT_LOGD("mLux is %f, camearaid is %d, lightThresh1 is %d, lightThresh2 is %d, lux res is %d.",
          static_cast<double>(mCurInput.luxIndex), mCurInput.cameraid, mLightThresh1, mLightThresh2, mLuxRes);
  // Only type and value of each entry: the caller keeps its own data in the
  // reserved bytes.
  output->results[0].type = kTransClipResultType;
  output->results[0].value = transClipRes;
  output->results[1].type = kLightLevelResultType;
  output->results[1].value = mLuxRes;
  return 0;
}

}  // namespace QVVimoraTag
