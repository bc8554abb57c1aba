// Per-frame image feature: the luminance hash stored in the frame tag, so
// later clip requests never touch images again.
#include <cstddef>

#include "analyzer/vimora_tag.h"
#include "bounded/memcpy_s.h"
#include "core/constants.h"
#include "core/numeric.h"
#include "log/vt_log.h"
#include "similarity/ahash.h"

namespace QVVimoraTag {

int32_t VimoraTag::GetFeature() {
  // The first bytes of the NV12 buffer are its luminance plane.
  int32_t hash[kHashCellCount];
  const int32_t width = Wrap32(static_cast<int64_t>(mCurInput.image.w));
  const int32_t height = Wrap32(static_cast<int64_t>(mCurInput.image.h));
  if (AHash12x12(mCurInput.image.data, width, height, hash) != 0) {
    VT_LOGE("get AHash12x12 error!");
    return -1;
  }
  // The tag is packed: its hash is reached through the record's bytes.
  uint8_t* dest = reinterpret_cast<uint8_t*>(&mCurFrameTag) + offsetof(FrameTag, aHash);
  const int32_t err = memcpy_s(dest, sizeof(mCurFrameTag.aHash), hash, sizeof(hash));
  if (err != 0) {
    VT_LOGE("memcpy_s failed, err = %d.", err);
    return -1;
  }
  return 0;
}

}  // namespace QVVimoraTag
