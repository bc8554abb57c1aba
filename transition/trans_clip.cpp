/*
 * Judges from the gyroscope whether a frame moved fast, testing the larger of the x and y rates
 * against the threshold for its axis, and separately copies the upstream transition block into the
 * tag as raw bytes. The two functions share no state.
 */
#include "transition/trans_clip.h"

#include <cmath>

#include "bounded/memcpy_s.h"
#include "log/vt_log.h"

namespace QVVimoraTag {

int32_t GetTransClip(int32_t angle, GyroInfo gyro, const MotionThresholds& thresholds,
                     int32_t& transClipRes) {
  const float gx = gyro.x;
  const float gy = gyro.y;
  const float gz = gyro.z;

  // The primary axis is the one along the long side of the rotated image;
  // motion along it needs the larger threshold. Equality (and NaN) falls to
  // the secondary axis.
  float testValue = 0.0f;
  // Other angles keep a test value of 0, which gives 0 unless this threshold is negative.
  float thresh = thresholds.motionThresh1;
  const bool landscape = (angle == 0 || angle == 180);
  const bool portrait = (angle == 90 || angle == 270);
  if (landscape || portrait) {
    const float primary = std::fabs(landscape ? gx : gy);
    const float secondary = std::fabs(landscape ? gy : gx);
    // At angle 0, x = -3 and y = 2 test 3 against motionThresh2; at angle 90 the same rates test 3
    // against motionThresh1.
    if (primary > secondary) {
      testValue = primary;
      thresh = thresholds.motionThresh2;
    } else {
      testValue = secondary;
    }
  }
  transClipRes = (testValue > thresh) ? 1 : 0;

  VT_LOGD("angle %d, gyro(x,y,z) %f %f %f, gyroSum %f, thresh %f, transClipRes %d.", angle,
          static_cast<double>(gx), static_cast<double>(gy), static_cast<double>(gz),
          static_cast<double>(testValue), static_cast<double>(thresh), transClipRes);
  return 0;
}

int32_t GetTrans(const TransInfo& trans, FrameTag& tag) {
  // The size is the destination's, so TransInfo must begin with the same layout.
  constexpr uint64_t kTransBlockBytes = sizeof(FrameTransBlock);
  const int32_t err = memcpy_s(&tag.frameTrans, kTransBlockBytes, &trans, kTransBlockBytes);
  if (err != kMemcpyOk) {
    VT_LOGE("memcpy_s failed, err = %d.", err);
    return -1;
  }
  VT_LOGD("VimoraTrans Enter, transFrameTime:%ld, transType:%d, detailTransType:%d",
          static_cast<long>(tag.frameTrans.time), tag.frameTrans.type, tag.frameTrans.detailType);
  return 0;
}

}  // namespace QVVimoraTag
