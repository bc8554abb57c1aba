/*
 * Hashes a frame's luminance plane into a local array, then copies the cells into the tag, so a
 * refused image never reaches the tag.
 */
#include "similarity/feature.h"

#include <cstddef>

#include "bounded/memcpy_s.h"
#include "core/constants.h"
#include "core/numeric.h"
#include "log/vt_log.h"
#include "similarity/ahash.h"

namespace QVVimoraTag {

int32_t GetFeature(const ImageInfo& image, FrameTag& tag) {
  int32_t hash[kHashCellCount];
  // A size that is below 12 after narrowing, negative included, is refused by AHash12x12.
  const int32_t width = Wrap32(static_cast<int64_t>(image.w));
  const int32_t height = Wrap32(static_cast<int64_t>(image.h));
  VT_RETURN_IF_FAILED(AHash12x12(image.data, width, height, hash), "get AHash12x12 error!");
  // The tag is packed: its hash is reached through the record's bytes.
  uint8_t* dest = reinterpret_cast<uint8_t*>(&tag) + offsetof(FrameTag, aHash);
  // Copying bytes needs no alignment of the packed field; 144 cells of 4 bytes make 576, and a
  // smaller field gives an error, not an overrun.
  const int32_t err = memcpy_s(dest, sizeof(tag.aHash), hash, sizeof(hash));
  if (err != 0) {
    VT_LOGE("memcpy_s failed, err = %d.", err);
    return -1;
  }
  return 0;
}

}  // namespace QVVimoraTag
