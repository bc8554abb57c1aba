// A build without the ffmpeg libraries or Exiv2: vimoratag photos says so.
#include "tools/vimoratag/photos/photos_run.h"

namespace vimoratag_tool {

bool PhotosSupported() { return false; }

int RunPhotos(const PhotosOptions&) { return 2; }

}  // namespace vimoratag_tool
