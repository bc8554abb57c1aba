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

// A still (with the movie of the same name beside it, for a pair).
struct PhotoFile {
  std::string path;
  std::string pairVideo;
  // The pair's still-image time, when the search read the movie already.
  bool movieRead = false;
  bool stillTimeKnown = false;
  int64_t stillTimeUs = 0;
};

// A file the run leaves out, and why.
struct SkippedFile {
  std::string path;
  std::string reason;
};

// The files to look at under `paths` (folders searched recursively, symbolic
// links to folders followed, each folder once, in name order): stills by
// their extension, each with its .MOV or .MP4 when there is one. Other
// files, and a movie without a still, are `skipped`; a path that cannot be
// read is one of the `problems`.
void CollectPhotoFiles(const std::vector<std::string>& paths, std::vector<PhotoFile>& files,
                       std::vector<SkippedFile>& skipped, std::vector<SkippedFile>& problems);

// A still found to be a moving photo, before its clip is decoded.
struct PhotoEntry {
  PhotoFile file;
  PhotoMetadata meta;
  VideoLocation where;  // form kPair for a pair
  std::string skipped;  // why a still with where.form kNone is no moving photo
};

// Reads the still and finds its video; where.form kNone (no problem) for a
// still that is no moving photo, with the reason.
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
  // The clip's own upright size, before it was scaled for the library.
  FrameSize sourceSize;
};

// The frames the library keeps for a tag request (its newest ones).
constexpr size_t kLibraryKeptFrames = 120;

// Whether the clip's shutter frame is among the frames the library keeps
// when the whole clip is fed before its tag request.
bool ShutterInWindow(const PhotoClip& clip);

// Decodes the clip: at `size` when given (checked by the caller), else at
// the size rule's size for its upright source; the detectors run on the
// pool's threads in `mode` when a pool is given.
PhotoClip DecodePhotoClip(const PhotoEntry& entry, FrameSize size, DetectionPool* detectors, DetectMode mode);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_PHOTOS_PHOTO_CLIP_H
