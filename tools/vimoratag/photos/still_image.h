// The phone's own still of a moving photo (a JPEG, or a HEIC/AVIF in an
// ISO media file) decoded into a small upright thumbnail for the gallery.
// Builds without libjpeg-turbo and libheif (the ARM cross build) link
// still_image_none.cpp instead, whose functions fail with StillsNotBuiltIn().
#ifndef VIMORATAG_TOOLS_PHOTOS_STILL_IMAGE_H
#define VIMORATAG_TOOLS_PHOTOS_STILL_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/vimoratag/report/report_image.h"

namespace vimoratag_tool {

// A decoded still, or why there is none (one line, no file name).
struct StillThumbnail {
  Thumbnail picture;
  std::string error;
};

// False in a build without the still decoders.
bool StillDecodersBuiltIn();
// The error of such a build: "decoding the still needs libjpeg-turbo and libheif (not in this build)".
const char* StillsNotBuiltIn();

// Decodes the still that starts at `data` (`bytes` long; bytes after the
// still, such as an appended video, are ignored by a JPEG but may confuse a
// HEIC, so pass the still's own length) at most `width` pixels wide.
StillThumbnail DecodeStill(const uint8_t* data, size_t bytes, int32_t width);

// The same from the first `stillBytes` bytes of `path` (all of it when the
// file is shorter); files are read up to kMaxStillBytes only.
constexpr uint64_t kMaxStillBytes = uint64_t{256} << 20;
StillThumbnail ReadStill(const std::string& path, uint64_t stillBytes, int32_t width);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_PHOTOS_STILL_IMAGE_H
