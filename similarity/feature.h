// Per-frame image feature: the luminance hash stored in the frame tag, so
// later clip requests never touch images again.
#ifndef VIMORATAG_SIMILARITY_FEATURE_H
#define VIMORATAG_SIMILARITY_FEATURE_H

#include <cstdint>

#include "QvVimoraTag.h"
#include "core/frame_tag.h"

namespace QVVimoraTag {

// Hashes the luminance plane of `image` (the first bytes of its NV12 buffer)
// into `tag.aHash`. Returns 0, or -1 with the tag untouched when the image is
// too small or has no buffer.
[[nodiscard]] int32_t GetFeature(const ImageInfo& image, FrameTag& tag);

}  // namespace QVVimoraTag

#endif  // VIMORATAG_SIMILARITY_FEATURE_H
