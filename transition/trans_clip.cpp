// Per-frame transition work: the fast-motion test on the gyroscope and the
// copy of the upstream transition block into the frame tag.
#include <cmath>

#include "analyzer/vimora_tag.h"
#include "bounded/memcpy_s.h"
#include "log/vt_log.h"

namespace QVVimoraTag {

int32_t VimoraTag::GetTransClip() {
  const float gx = mCurInput.gyroInfo.x;
  const float gy = mCurInput.gyroInfo.y;
  const float gz = mCurInput.gyroInfo.z;
  const int32_t angle = mCurInput.angle;

  // The primary axis is the one along the long side of the rotated image;
  // motion along it needs the larger threshold. Equality (and NaN) falls to
  // the secondary axis.
  float testValue = 0.0f;
  float thresh = mSettings.motionThresh1;
  const bool landscape = (angle == 0 || angle == 180);
  const bool portrait = (angle == 90 || angle == 270);
  if (landscape || portrait) {
    const float primary = std::fabs(landscape ? gx : gy);
    const float secondary = std::fabs(landscape ? gy : gx);
    if (primary > secondary) {
      testValue = primary;
      thresh = mSettings.motionThresh2;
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

int32_t VimoraTag::GetTrans() {
  constexpr uint64_t kTransBlockBytes = sizeof(FrameTransBlock);
  const int32_t err =
      memcpy_s(&mCurFrameTag.frameTrans, kTransBlockBytes, &mCurInput.trans, kTransBlockBytes);
  if (err != kMemcpyOk) {
    VT_LOGE("memcpy_s failed, err = %d.", err);
    return -1;
  }
  VT_LOGD("VimoraTrans Enter, transFrameTime:%ld, transType:%d, detailTransType:%d",
          static_cast<long>(mCurFrameTag.frameTrans.time), mCurFrameTag.frameTrans.type,
          mCurFrameTag.frameTrans.detailType);
  return 0;
}

}  // namespace QVVimoraTag
