/*
 * Validates the caller's records before the analyzer sees them. Each check returns 0 to accept or
 * logs the offending values and returns -1, stopping at the first violation. Pointers are tested
 * before the fields behind them are read, so the order of the tests matters. The record pointer
 * itself must already be non-null, which the exported functions ensure.
 */
#include "api/param_checks.h"

#include "config/tables.h"
#include "log/vt_log.h"

namespace QVVimoraTag {

namespace {

// Both limits are inclusive: a count equal to the maximum is accepted, one above it is rejected.
constexpr int32_t kMaxBoxNum = VIMORATAG_MAX_OBJECTS;
constexpr int32_t kMaxThemeNum = VIMORATAG_MAX_SCENES;

bool ValidAngle(int32_t angle) { return angle == 0 || angle == 90 || angle == 180 || angle == 270; }

// Ids 0, 1 and 2 pass with either isFront value, while 15 passes only with isFront set.
// SetInputData still looks the id up in CAMERA_INDEX_MAP, so passing here does not guarantee that
// thresholds exist for it.
bool ValidCamera(int32_t cameraid, uint8_t isFront) {
  return cameraid == 0 || cameraid == 1 || cameraid == 2 || (cameraid == 15 && isFront != 0);
}

}  // namespace

// Tests only that a path was given; whether the file can be read shows up later, in InitHandle.
int32_t CheckInitParam(const InitParam* param) {
  if (param->configPath == nullptr) {
    VT_LOGE("configPath = %p", static_cast<const void*>(param->configPath));
    return -1;
  }
  return 0;
}

// Runs before the heat flag or any input is stored, so a frame rejected here leaves the analyzer
// as the previous call left it.
int32_t CheckProcessParam(const ProcessParam* param) {
  const FrameInputInfo* in = param->inputInfo;
  if (in == nullptr || param->outputInfo == nullptr) {
    VT_LOGE("inputInfo = %p, outputInfo = %p", static_cast<const void*>(in),
            static_cast<const void*>(param->outputInfo));
    return -1;
  }
  if (in->image.data == nullptr) {
    VT_LOGE("input image = %p, nullptr", static_cast<const void*>(in->image.data));
    return -1;
  }
  if (!ValidAngle(in->angle)) {
    VT_LOGE("Invalid angle %d, input image angle not in [0,90,180,270].", in->angle);
    return -1;
  }
  const ObjectSet& obj = in->object;
  if (obj.personCnt > kMaxBoxNum || obj.animalCnt > kMaxBoxNum || obj.ordinatyCnt > kMaxBoxNum ||
      in->theme.cnt > kMaxThemeNum) {
    VT_LOGE(
        "input Num = person: %d animal: %d ordinaryObj: %d theme: %d, larger than max boxNum %d, "
        "max themeNum %d.",
        obj.personCnt, obj.animalCnt, obj.ordinatyCnt, in->theme.cnt, kMaxBoxNum, kMaxThemeNum);
    return -1;
  }
  if (!ValidCamera(in->cameraid, in->isFront)) {
    VT_LOGE("input camera %d isFront %d invalid, valid id is 0,1,2,(15 and isFront = true).", in->cameraid,
            in->isFront);
    return -1;
  }
  // Zero is a valid exposure time.
  if (in->exposureTime < 0) {
    VT_LOGE("exposureTime %d < 0.", in->exposureTime);
    return -1;
  }
  // Type and detail type are checked against separate maxima, and a value equal to its maximum
  // passes.
  if (in->trans.type > TRANS_DET_MAX || in->trans.detailType > TRANS_DET_DETAIL_MAX) {
    VT_LOGE("transType %d or detailTransType %d large than TRANS_DET_MAX %d or TRANS_DET_DETAIL_MAX %d.",
            in->trans.type, in->trans.detailType, TRANS_DET_MAX, TRANS_DET_DETAIL_MAX);
    return -1;
  }
  // The crop reads rows at stride stridew and the hash at pitch w: a stride
  // below the width describes no valid NV12 buffer.
  if (in->image.stridew < in->image.w) {
    VT_LOGE("input image stridew %u < width %u, invalid NV12 layout.", in->image.stridew, in->image.w);
    return -1;
  }
  return 0;
}

int32_t CheckGetTagParam(const GetTagParam* param) {
  const TagInputInfo* in = param->inputInfo;
  if (in == nullptr || param->outputInfo == nullptr) {
    VT_LOGE("inputInfo = %p, outputInfo = %p", static_cast<const void*>(in),
            static_cast<const void*>(param->outputInfo));
    return -1;
  }
  // The window is closed at both ends. With start 100 and end 200, a capture at 100 or 200 passes
  // and one at 201 fails. A window with start equal to end is valid only if the capture time is
  // that same value.
  if (in->id < 0 || in->startTimestamp > in->endTimestamp || in->captureTimestamp < in->startTimestamp ||
      in->captureTimestamp > in->endTimestamp) {
    VT_LOGE("getTagInput invalid, id = %d, startTimestamp = %ld, endTimestamp = %ld, captureTimestamp = %ld",
            in->id, static_cast<long>(in->startTimestamp), static_cast<long>(in->endTimestamp),
            static_cast<long>(in->captureTimestamp));
    return -1;
  }
  return 0;
}

}  // namespace QVVimoraTag
