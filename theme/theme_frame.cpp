// Per-frame theme data: the theme block of the current frame tag, and the
// theme's buffers and counters in the analyzer.
#include <cstddef>
#include <cstdint>
#include <new>

#include "analyzer/vimora_tag.h"
#include "bounded/memcpy_s.h"
#include "log/switches.h"
#include "log/vt_log.h"

namespace QVVimoraTag {

namespace {

struct CropRect {
  int64_t top;
  int64_t left;
  int64_t width;
  int64_t height;
};

// The hue histograms are float arrays inside the packed frame tag; the hue
// detector takes them as bytes so no misaligned float pointer is ever formed.
uint8_t* HistBytes(ThemeFrameTag& block, std::size_t offset) {
  return reinterpret_cast<uint8_t*>(&block) + offset;
}

int32_t CheckThemeCrop(int64_t cropWidth, int64_t cropHeight, uint32_t stride) {
  // The crop buffer and the HSV planes are sized once at Init; a larger crop
  // would be written past them.
  if (cropWidth > kHsvPlaneSide || cropHeight > kHsvPlaneSide) {
    VT_LOGE_AS("GetTheme", "crop %lldx%lld exceeds the %dx%d HSV planes.", static_cast<long long>(cropWidth),
               static_cast<long long>(cropHeight), kHsvPlaneSide, kHsvPlaneSide);
    return -1;
  }
  const int64_t cropBytes = cropWidth * cropHeight * 3 / 2;
  if (cropBytes > kThemeFrameBufferBytes) {
    VT_LOGE_AS("GetTheme", "crop %lldx%lld needs %lld bytes, the frame buffer holds %d.",
               static_cast<long long>(cropWidth), static_cast<long long>(cropHeight),
               static_cast<long long>(cropBytes), kThemeFrameBufferBytes);
    return -1;
  }
  if (stride > static_cast<uint32_t>(INT32_MAX)) {
    VT_LOGE_AS("GetTheme", "image stridew %u beyond %d.", stride, INT32_MAX);
    return -1;
  }
  return 0;
}

void LogThemeInput(const ThemeFrameTag& block, const FrameInputInfo& input) {
  if (!IsLogOn()) {
    return;
  }
  const ThemeInfo& theme = input.theme;
  VT_LOGD_AS("GetTheme", "VimoraTheme Enter, personCnt:%d, animalCnt:%d, AISceneDetctionResultCnt:%d",
             block.personCnt, block.animalCnt, theme.cnt);
  for (int32_t i = 0; i < block.personCnt && i < VIMORATAG_MAX_OBJECTS; ++i) {
    const PersonInfo& p = input.object.person[i];
    VT_LOGD_AS("GetTheme",
               "VimoraTheme Enter, person[%d].isValidPeople:%d, person[%d].id:%d, person[%d].isChild:%d, "
               "person[%d].isBodyExist:%d",
               i, p.person_isValidPeople, i, p.person_id, i, p.person_isChild, i, p.person_isBodyExist);
  }
  for (int32_t i = 0; i < theme.cnt && i < VIMORATAG_MAX_SCENES; ++i) {
    VT_LOGD_AS(
        "GetTheme",
        "VimoraTheme Enter, AISceneDetctionResult[%d].scene:%d, AISceneDetctionResult[%d].confidence:%f", i,
        theme.theme[i].scene, i, static_cast<double>(theme.theme[i].confidence));
  }
}

}  // namespace

int32_t VimoraTag::GetTheme() {
  ThemeFrameTag& block = mCurFrameTag.themeFrameTag;
  const ObjectSet& object = mCurInput.object;
  block.personCnt = object.personCnt;
  block.animalCnt = object.animalCnt != 0 ? object.animalCnt : object.animalBodyCnt;
  VT_LOGD("animalFaceCnt is %d, animalBodyCnt is %d, animalCnt is %d.", object.animalCnt,
          object.animalBodyCnt, block.animalCnt);
  block.gyroX = mCurInput.gyroInfo.x;
  block.gyroY = mCurInput.gyroInfo.y;
  block.gyroZ = mCurInput.gyroInfo.z;
  int32_t err = memcpy_s(block.person, sizeof(block.person), object.person, sizeof(object.person));
  if (err == 0) {
    err = memcpy_s(&block.theme, sizeof(block.theme), &mCurInput.theme, sizeof(mCurInput.theme));
  }
  if (err != 0) {
    VT_LOGE("memcpy_s failed, err = %d.", err);
    return -1;
  }
  LogThemeInput(block, mCurInput);

  if (mCropLength == 0) {
    VT_LOGE("mCropLength invalid value");
    return -1;
  }
  const ImageInfo& image = mCurInput.image;
  const int64_t w = image.w;
  const int64_t h = image.h;
  const CropRect crop = {h / mCropLength, w / mCropLength, w - 2 * (w / mCropLength),
                         h - 2 * (h / mCropLength)};
  if (CheckThemeCrop(crop.width, crop.height, image.stridew) != 0) {
    return -1;
  }
  const int32_t top = static_cast<int32_t>(crop.top);
  const int32_t left = static_cast<int32_t>(crop.left);
  const int32_t stride = static_cast<int32_t>(image.stridew);
  const int32_t height = static_cast<int32_t>(h);
  const int32_t cw = static_cast<int32_t>(crop.width);
  const int32_t ch = static_cast<int32_t>(crop.height);
  if (CropNV12Rect(mInFrameBuffer, image.data, top, left, stride, height, cw, ch) != 0) {
    VT_LOGE("CropNV12Rect failed.");
    return -1;
  }
  // The running histograms are never cleared: every frame adds to the totals.
  if (!mMainHueDetection.FillHueContinueProcess(mInFrameBuffer, cw, ch, cw,
                                                HistBytes(block, offsetof(ThemeFrameTag, hueHistClip)),
                                                HistBytes(block, offsetof(ThemeFrameTag, hueHistTheme)))) {
    VT_LOGE("FillHueContinueProcess failed.");
    return -1;
  }
  VT_LOGD("VimoraTheme Enter, top:%d, left:%d, src_stride:%d, src_height:%d, width:%d, height:%d", top, left,
          stride, height, cw, ch);
  return 0;
}

int32_t VimoraTag::ThemeAlgoInit() {
  if (mInFrameBuffer == nullptr) {
    mInFrameBuffer = new (std::nothrow) uint8_t[kThemeFrameBufferBytes];
    if (mInFrameBuffer == nullptr) {
      VT_LOGE("mInFrameBuffer malloc failed.");
      return -1;
    }
  }
  VT_LOGD("VimoraTheme init success");
  if (mMainHueDetection.MainHueDetectionInit() != 0) {
    VT_LOGE("MainHueDetection init failed!");
    delete[] mInFrameBuffer;
    mInFrameBuffer = nullptr;
    return -1;
  }
  return 0;
}

int32_t VimoraTag::ThemeAlgoDeinit() {
  VT_LOGD("Enter VimoraTheme");
  delete[] mInFrameBuffer;
  mInFrameBuffer = nullptr;
  return 0;
}

int32_t VimoraTag::ThemeClearData() {
  VT_LOGD("Enter ThemeClearData");
  mFrameCnt = 0;
  mVideoTimeAddUp = 0;
  mFirstScene = true;
  for (auto& entry : mSnippetTagCnt) {
    entry.second = 0;
  }
  mSnippetTimeAddUp = 0;
  mDynamicRhythmDetection.ResetSnippet();
  mMainHueDetection.ClearClipHue();
  for (auto& entry : mVideoTagCnt) {
    entry.second = 0;
  }
  mDynamicRhythmDetection.ResetVideo();
  mMainHueDetection.ClearThemeHue();
  // Names are only ever added, so after the first pass this allocates nothing.
  for (const auto& entry : THEME_ID_MAP) {
    mVideoTagCnt.try_emplace(entry.first, 0);
  }
  for (const auto& entry : CLASS_ID_MAP) {
    mSnippetTagCnt.try_emplace(entry.first, 0);
  }
  mDynamicRhythmDetection.ResetAll();
  return 0;
}

}  // namespace QVVimoraTag
