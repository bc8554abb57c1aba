// The still decoders in a build without libjpeg-turbo and libheif: every
// still fails with one explanation, and the gallery shows it on the card.
#include "tools/vimoratag/photos/still_image.h"

namespace vimoratag_tool {

bool StillDecodersBuiltIn() { return false; }

const char* StillsNotBuiltIn() {
  return "decoding the still needs libjpeg-turbo and libheif (not in this build)";
}

StillThumbnail DecodeStill(const uint8_t*, size_t, int32_t) {
  return StillThumbnail{Thumbnail{}, StillsNotBuiltIn()};
}

StillThumbnail ReadStill(const std::string&, uint64_t, int32_t) {
  return StillThumbnail{Thumbnail{}, StillsNotBuiltIn()};
}

}  // namespace vimoratag_tool
