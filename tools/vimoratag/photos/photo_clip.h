// The moving photos of a run: the files found under the given paths, each
// still's metadata and video location, and its clip decoded into upright
// NV12 frames (with the detectors' fields under --detect).
#ifndef VIMORATAG_TOOLS_PHOTOS_PHOTO_CLIP_H
#define VIMORATAG_TOOLS_PHOTOS_PHOTO_CLIP_H

#include <cstdint>
#include <string>
#include <vector>

#include "QvVimoraTag.h"
#include "tools/vimoratag/common/frame_size.h"
#include "tools/vimoratag/photos/container.h"
#include "tools/vimoratag/photos/photo_metadata.h"
#include "tools/vimoratag/video/detections.h"

namespace vimoratag_tool {

class DetectionPool;

// A still (with the .MOV of the same name beside it, for a pair).
struct PhotoFile {
  std::string path;
  std::string pairVideo;
};

// The files to look at under `paths` (folders searched recursively, in name
// order): stills by their extension, each with its .MOV when there is one.
// Other files, and a .MOV without a still, count as `others`; a path that
// cannot be read is one `problems` line.
void CollectPhotoFiles(const std::vector<std::string>& paths, std::vector<PhotoFile>& files, int64_t& others,
                       std::vector<std::string>& problems);

// A still found to be a moving photo, before its clip is decoded.
struct PhotoEntry {
  PhotoFile file;
  PhotoMetadata meta;
  VideoLocation where;  // form kPair for a pair
};

// Reads the still and finds its video; where.form kNone (no problem) for a
// still that is no moving photo.
PhotoEntry InspectPhoto(const PhotoFile& file);

struct PhotoClip {
  std::string problem;  // set: the clip could not be had
  FrameSize size;       // upright, as the library gets it
  uint64_t frameBytes = 0;
  std::vector<uint8_t> pixels;          // the frames, back to back
  std::vector<int64_t> times;           // from the first frame, milliseconds
  std::vector<FrameInputInfo> records;  // the detectors' fields; no image, time or number yet
  size_t shutter = 0;                   // the shutter frame
  bool shutterFromXmp = false;
  int64_t dropped = 0;
};

// Decodes the clip: at `size` when given (checked by the caller), else at
// the size rule's size for its upright source; the detectors run on the
// pool's threads in `mode` when a pool is given.
PhotoClip DecodePhotoClip(const PhotoEntry& entry, FrameSize size, DetectionPool* detectors, DetectMode mode);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_PHOTOS_PHOTO_CLIP_H
