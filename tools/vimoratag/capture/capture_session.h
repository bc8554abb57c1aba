// Sessions from a capture: the session lines import writes for the records
// a capture holds, and what the capture cannot hold.
#ifndef VIMORATAG_TOOLS_CAPTURE_SESSION_H
#define VIMORATAG_TOOLS_CAPTURE_SESSION_H

#include <cstdint>
#include <string>

#include "QvVimoraTag.h"
#include "tools/vimoratag/capture/capture_parser.h"

namespace vimoratag_tool {

// The saved-image buffer of dump mode holds 640 x 480 luma bytes; larger
// frames leave no image file.
constexpr uint64_t kDumpBufferBytes = 640ull * 480ull;

// One frame record as a session line, with `image` (a JSON value) as its
// image.data. Only fields that are not zero are written (the session
// writer's rule): the reader takes omitted fields as zero.
std::string FrameSessionLine(const FrameInputInfo& frame, const std::string& image, uint8_t heatEscape);
std::string TagSessionLine(const TagInputInfo& tag);

// Persons of a frame whose face would be scored with the fields the dump
// does not print (openEyeScore, decorousScore, faceArea).
struct HiddenFieldUse {
  bool openEye = false;
  bool decorous = false;
  bool faceArea = false;
  int32_t faces = 0;
};
HiddenFieldUse HiddenFieldsOf(const FrameInputInfo& frame);

// Opens `path` ("-": standard input) and parses it; on failure `error` is set.
bool ReadCaptureFile(const std::string& path, Capture& capture, std::string& error);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_CAPTURE_SESSION_H
