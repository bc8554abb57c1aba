// photos --export-best DIR: each tagged photo's best frame as a photo of its
// own. The clip is decoded again at its own upright size (the library saw a
// smaller one), the frame is written as a JPEG named after the photo, and
// the still's EXIF goes with it: its capture times moved by the frame's
// distance from the shutter, its orientation upright (the pixels are), its
// thumbnail dropped (it shows the still). A file that exists is never
// replaced.
#ifndef VIMORATAG_TOOLS_PHOTOS_BEST_EXPORT_H
#define VIMORATAG_TOOLS_PHOTOS_BEST_EXPORT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/vimoratag/photos/photo_clip.h"

namespace vimoratag_tool {

struct ExportCounts {
  int64_t written = 0;
  int64_t existing = 0;  // left alone: a file of that name was there
  int64_t unnamed = 0;   // the library named no best frame (its request failed)
  int64_t failed = 0;
};

// Checks the folder before the run, creating it (and its parents) when
// missing, so that a bad path stops the run before any photo is decoded;
// false with a one-line `error`, also in a build without a JPEG encoder.
bool PrepareExportFolder(const std::string& dir, std::string& error);

// "PXL_20270102_093000123_best.jpg" for ".../PXL_20270102_093000123.MP.jpg":
// the name without its folder, its extension and a motion photo's ".MP"
// (any case), the name's bytes kept as they are.
std::string BestFileName(const std::string& photoPath);

// The frame of `entry`'s clip that was delivered `frame`-th when the clip
// was decoded for the library (`frameMs` after its first frame; the shutter
// frame at `shutterMs`), as DIR/BestFileName. Prints one line on standard error
// when the frame is not written and counts the outcome. Calls Exiv2, so it
// runs on the thread that read the stills' metadata, never beside it.
void ExportBestFrame(const PhotoEntry& entry, size_t frame, int64_t frameMs, int64_t shutterMs,
                     const std::string& dir, ExportCounts& counts);

// A tagged photo without a best frame: a warning line, and counted.
void NoBestFrame(const std::string& photoPath, ExportCounts& counts);

// The run's closing line about the exports.
void PrintExportCounts(const ExportCounts& counts, const std::string& dir);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_PHOTOS_BEST_EXPORT_H
