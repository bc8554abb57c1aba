// vimoratag photos --report: one self-contained HTML page with a card per
// tagged moving photo (the phone's still, the clip's frame at the shutter
// and the library's best frame), a summary of the run above the cards and
// the files the run skipped or found faulty below them.
//
// For the photos command: fill one GalleryCard per tagged photo, in capture
// order, one GalleryProblem per file not tagged, and write BuildGallery's
// text to the --report file. The page reads each still itself (ReadStill,
// photos/still_image.h), so a card holds only where the still is.
// Thumbnails of the clip's frames come from MakeThumbnail
// (report/report_image.h) over the NV12 frames the library saw, at most
// kGalleryThumbnailWidth x kGalleryThumbnailHeight (GalleryThumbnailWidth).
// Every picture is scaled to its place on the page and inlined as a JPEG
// that the browser decodes only near the view, so that a page of a thousand
// photos stays a few tens of MB. In a build without the still decoders the
// page is still written; each card then says the still was not decoded and
// StillDecodersBuiltIn() is false, so the command can warn once.
#ifndef VIMORATAG_TOOLS_PHOTOS_GALLERY_PAGE_H
#define VIMORATAG_TOOLS_PHOTOS_GALLERY_PAGE_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/vimoratag/report/report_image.h"

namespace vimoratag_tool {

// The box each of a card's three pictures is shown in, in CSS pixels.
constexpr int32_t kGalleryThumbnailWidth = 200;
constexpr int32_t kGalleryThumbnailHeight = 200;
// The JPEG quality of the inlined pictures.
constexpr int kGalleryJpegQuality = 80;

// The width to make a thumbnail of a `w` x `h` picture so that it fits the box.
int32_t GalleryThumbnailWidth(uint32_t w, uint32_t h);

struct GalleryCard {
  int32_t id = 0;      // place in capture order, from 0
  std::string file;    // as given on the command line or found in a folder
  std::string format;  // "motion-photo", "microvideo", "trailer" or "pair"
  std::string size;    // the upright "WxH" that reached the library
  int32_t frames = 0;  // frames of the clip given to the library
  // The still: the first stillBytes bytes of stillFile (for a pair, the
  // still's own file, and its size).
  std::string stillFile;
  uint64_t stillBytes = 0;
  int64_t stillTime = 0;    // the shutter, ms after the clip's first frame
  std::string stillSource;  // "xmp" or "middle"
  // The clip's frame nearest the shutter and the library's best frame
  // (numbers from 0 within the clip; -1 when unknown, e.g. no best frame).
  Thumbnail shutter, best;
  int32_t shutterFrame = -1, bestFrame = -1;
  int64_t bestTime = 0;  // ms after the clip's first frame
  // The tag line.
  int32_t ret = 0;  // the library's return code; not 0 means no result
  float clipScore = 0;
  int32_t clipScene = 0, themeScene = 0;
  bool repeat = false;
  bool bestIsShutter = false;
  // Whether the shutter's frame is among the frames the library kept (the
  // newest 120); false means the library never had it.
  bool shutterInWindow = true;
  std::string found;                  // how the video was found: "xmp", "sef", "scan" or "pair"
  std::string captureDate;            // the still's capture time as EXIF gives it, "" when unknown
  std::string clipSize;               // the clip's own upright "WxH" before scaling for the library
  int32_t repeatOf = -1;              // id of the earlier photo this one repeats, -1 when none or unknown
  std::vector<std::string> warnings;  // the run's warnings about this photo
};

// A file the run did not tag, with the reason: skipped (not a moving photo,
// empty, unreadable, ...) or faulty (a moving photo whose video cannot be had).
struct GalleryProblem {
  std::string file;
  std::string reason;
  bool faulty = false;
};

std::string BuildGallery(const std::string& title, const std::vector<GalleryCard>& cards,
                         const std::vector<GalleryProblem>& problems);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_PHOTOS_GALLERY_PAGE_H
