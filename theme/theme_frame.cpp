// Per-frame theme data: the theme block of the current frame tag, and the
// theme's buffers and counters.
#include "theme/theme_frame.h"

#include <cstddef>
#include <cstdint>
#include <new>

#include "bounded/memcpy_s.h"
#include "config/tables.h"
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

// Returns 0 when the crop passes the limits, or -1 after logging the first one exceeded. The side
// limit and the byte limit are both needed: 800x600 passes the first but takes 720000 bytes as
// NV12, more than the 460800 of the frame buffer.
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
  // GetTheme narrows the stride to int32_t afterwards; a larger value would not survive that cast.
  if (stride > static_cast<uint32_t>(INT32_MAX)) {
    VT_LOGE_AS("GetTheme", "image stridew %u beyond %d.", stride, INT32_MAX);
    return -1;
  }
  return 0;
}

// Returns early with logging off, so the loops below cost nothing per frame in that case.
void LogThemeInput(const ThemeFrameTag& block, const FrameInputInfo& input) {
  if (!IsLogOn()) {
    return;
  }
  const ThemeInfo& theme = input.theme;
  VT_LOGD_AS("GetTheme", "VimoraTheme Enter, personCnt:%d, animalCnt:%d, AISceneDetctionResultCnt:%d",
             block.personCnt, block.animalCnt, theme.cnt);
  // The count comes from the caller's input, so the loop is also bounded by the array's capacity.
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

// The counts, gyro, persons and scene results are written before the crop is checked, so a return
// of -1 can leave the block partly filled. The histograms are touched last, once the crop checks
// have passed.
int32_t GetTheme(ThemeState& state, const FrameInputInfo& input, ThemeFrameTag& block) {
  const ObjectSet& object = input.object;
  block.personCnt = object.personCnt;
  // The face count wins whenever it is non-zero: 1 face and 3 bodies give 1, while 0 faces and 2
  // bodies give 2.
  block.animalCnt = object.animalCnt != 0 ? object.animalCnt : object.animalBodyCnt;
  VT_LOGD("animalFaceCnt is %d, animalBodyCnt is %d, animalCnt is %d.", object.animalCnt,
          object.animalBodyCnt, block.animalCnt);
  block.gyroX = input.gyroInfo.x;
  block.gyroY = input.gyroInfo.y;
  block.gyroZ = input.gyroInfo.z;
  // The second copy runs only if the first succeeded, so err holds the code of the first failure.
  int32_t err = memcpy_s(block.person, sizeof(block.person), object.person, sizeof(object.person));
  if (err == 0) {
    err = memcpy_s(&block.theme, sizeof(block.theme), &input.theme, sizeof(input.theme));
  }
  if (err != 0) {
    VT_LOGE("memcpy_s failed, err = %d.", err);
    return -1;
  }
  LogThemeInput(block, input);

  const int32_t cropLength = state.mCropLength;
  // The crop length is the divisor of the margins below, so zero has to be refused before the
  // division.
  if (cropLength == 0) {
    VT_LOGE("mCropLength invalid value");
    return -1;
  }
  const ImageInfo& image = input.image;
  const int64_t w = image.w;
  const int64_t h = image.h;
  // A margin of 1/cropLength is cut from each side. With length 5, a 640x480 image gives left 128,
  // top 96 and a 384x288 crop. The divisions round down, so the remainder stays in the crop: width
  // 642 keeps margins of 128 and crops 386.
  const CropRect crop = {h / cropLength, w / cropLength, w - 2 * (w / cropLength), h - 2 * (h / cropLength)};
  if (CheckThemeCrop(crop.width, crop.height, image.stridew) != 0) {
    return -1;
  }
  // The narrowing waits until CheckThemeCrop has limited the crop sides to 800 and the stride to
  // INT32_MAX.
  const int32_t top = static_cast<int32_t>(crop.top);
  const int32_t left = static_cast<int32_t>(crop.left);
  const int32_t stride = static_cast<int32_t>(image.stridew);
  const int32_t height = static_cast<int32_t>(h);
  const int32_t cw = static_cast<int32_t>(crop.width);
  const int32_t ch = static_cast<int32_t>(crop.height);
  // The centre is read where it lies: the crop's checks and lines, no copy.
  VT_RETURN_IF_FAILED(CheckNV12Crop(state.mInFrameBuffer, image.data, top, left, stride, height, cw, ch),
                      "CropNV12Rect failed.");
  // The running histograms are never cleared: every frame adds to the totals.
  if (!state.mMainHueDetection.FillHueFromRows(state.mInFrameBuffer,
                                               CropRows(image.data, top, left, stride, height), cw, ch,
                                               HueHistBytes(block, offsetof(ThemeFrameTag, hueHistClip)),
                                               HueHistBytes(block, offsetof(ThemeFrameTag, hueHistTheme)))) {
    VT_LOGE("FillHueContinueProcess failed.");
    return -1;
  }
  VT_LOGD("VimoraTheme Enter, top:%d, left:%d, src_stride:%d, src_height:%d, width:%d, height:%d", top, left,
          stride, height, cw, ch);
  return 0;
}

int32_t ThemeAlgoInit(ThemeState& state) {
  // A repeated call keeps the buffer it already has, so calling this again does not leak the first
  // allocation.
  if (state.mInFrameBuffer == nullptr) {
    state.mInFrameBuffer = new (std::nothrow) uint8_t[kThemeFrameBufferBytes];
    if (state.mInFrameBuffer == nullptr) {
      VT_LOGE("mInFrameBuffer malloc failed.");
      return -1;
    }
  }
  VT_LOGD("VimoraTheme init success");
  if (state.mMainHueDetection.MainHueDetectionInit() != 0) {
    VT_LOGE("MainHueDetection init failed!");
    // The pointer is cleared along with the release, so a later ThemeAlgoInit allocates afresh and
    // the destructor of ThemeState does not free the buffer twice.
    delete[] state.mInFrameBuffer;
    state.mInFrameBuffer = nullptr;
    return -1;
  }
  return 0;
}

// Can be called repeatedly or before ThemeAlgoInit, because delete[] on a null pointer does
// nothing.
int32_t ThemeAlgoDeinit(ThemeState& state) {
  VT_LOGD("Enter VimoraTheme");
  delete[] state.mInFrameBuffer;
  state.mInFrameBuffer = nullptr;
  return 0;
}

// Resets the snippet level and the video level together, so nothing counted in an earlier clip
// pass leaks into the next. The frame buffer is not touched, so no new ThemeAlgoInit is needed.
int32_t ThemeClearData(ThemeState& state) {
  VT_LOGD("Enter ThemeClearData");
  state.mFrameCnt = 0;
  state.mVideoTimeAddUp = 0;
  state.mFirstScene = true;
  state.mSnippetTagCnt.Clear();
  state.mSnippetTimeAddUp = 0;
  state.mDynamicRhythmDetection.ResetSnippet();
  state.mMainHueDetection.ClearClipHue();
  state.mVideoTagCnt.Clear();
  state.mDynamicRhythmDetection.ResetVideo();
  state.mMainHueDetection.ClearThemeHue();
  // Every theme and class name has its counter from the start (scene_names.h).
  state.mDynamicRhythmDetection.ResetAll();
  return 0;
}

}  // namespace QVVimoraTag
