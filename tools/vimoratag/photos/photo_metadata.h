// The still's metadata that a moving photo needs, read with Exiv2: the XMP
// properties of the camera and container namespaces and the capture time.
#ifndef VIMORATAG_TOOLS_PHOTOS_PHOTO_METADATA_H
#define VIMORATAG_TOOLS_PHOTOS_PHOTO_METADATA_H

#include <cstdint>
#include <string>

#include "tools/vimoratag/photos/container.h"

namespace vimoratag_tool {

struct PhotoMetadata {
  XmpValues xmp;
  bool hasTime = false;
  int64_t timeMs = 0;  // EXIF DateTimeOriginal + SubSecTimeOriginal (see ParseExifTime)
  std::string error;   // Exiv2 could not read the file (it is then no motion photo by its XMP)
  // The file holds an XMP packet that Exiv2 could not parse (Exiv2 then
  // gives no values and no error), and whether its text names the camera
  // namespace, i.e. claims a moving photo.
  bool xmpMalformed = false;
  bool claimsMotion = false;
};

// Reads the metadata of the JPEG, HEIC or AVIF in `size` bytes at `data`.
// Exiv2 is called by one thread at a time.
PhotoMetadata ReadPhotoMetadata(const uint8_t* data, uint64_t size);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_PHOTOS_PHOTO_METADATA_H
