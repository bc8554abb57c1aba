// The photos of a run on one clock: their capture order and where each
// clip's frames fall, in milliseconds.
#ifndef VIMORATAG_TOOLS_PHOTOS_PHOTO_TIMING_H
#define VIMORATAG_TOOLS_PHOTOS_PHOTO_TIMING_H

#include <cstdint>
#include <string>
#include <vector>

namespace vimoratag_tool {

// EXIF DateTimeOriginal ("YYYY:MM:DD HH:MM:SS") with SubSecTimeOriginal
// (decimal digits of a second, may be empty) as milliseconds since
// 1970-01-01 in the camera's local time (EXIF names no zone; only the
// differences between photos matter). False when the date is not one.
bool ParseExifTime(const std::string& dateTime, const std::string& subSeconds, int64_t& ms);

struct PhotoOrderKey {
  bool hasTime = false;
  int64_t timeMs = 0;
  std::string name;  // the file's path, the tie-breaker
};

// Capture order: photos with a capture time by that time, then by name;
// those without one after them, by name. Returns indices into `keys`.
std::vector<size_t> CaptureOrder(const std::vector<PhotoOrderKey>& keys);

enum class Placement { kAtCaptureTime, kAfterOverlap, kAfterUntimed };

// One clip's frame times on the run's clock: `relative` are its frames'
// times from its first frame (increasing), `shutter` the index of its
// shutter frame. The shutter frame lands on the capture time; a clip that
// would start at or before the previous clip's last frame, and a photo
// without a capture time, start one frame interval after it instead.
struct ClipClock {
  bool havePrevious = false;
  int64_t previousLastMs = 0;
};

struct PlacedClip {
  int64_t offsetMs = 0;  // add to the relative times
  Placement placement = Placement::kAtCaptureTime;
};

PlacedClip PlaceClip(ClipClock& clock, bool hasTime, int64_t captureMs, const std::vector<int64_t>& relative,
                     size_t shutter);

// The index of the frame nearest `timeMs` (the earlier one on a tie).
size_t NearestFrame(const std::vector<int64_t>& relative, int64_t timeMs);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_PHOTOS_PHOTO_TIMING_H
