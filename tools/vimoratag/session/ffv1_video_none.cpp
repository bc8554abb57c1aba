// A build without the ffmpeg libraries: FFV1 frames are refused with what is missing.
#include "tools/vimoratag/session/ffv1_video.h"

namespace vimoratag_tool {

namespace {

// Write and Read both end their errors with this text, so the two refusals name the same missing
// libraries.
const char kMissing[] =
    "this vimoratag was built without the ffmpeg libraries (libavformat, libavcodec) that FFV1 frames need";

}  // namespace

bool Ffv1Supported() { return false; }

// The unique_ptr member's deleter needs a complete State, so this empty one stands before the
// destructor; mState itself stays null.
struct Ffv1Writer::State {};
Ffv1Writer::Ffv1Writer() = default;
Ffv1Writer::~Ffv1Writer() = default;

uint32_t Ffv1FrameChecksum(const ImageGeometry&, const uint8_t*) { return 0; }

bool Ffv1Writer::Write(const std::string&, const ImageGeometry&, const uint8_t*, uint32_t&,
                       std::string& error) {
  error = std::string("--session-frames ffv1: ") + kMissing;
  return false;
}

// Write stores nothing here, so there is no trailer to fail on and `error` stays untouched.
bool Ffv1Writer::Close(std::string&) { return true; }

struct Ffv1Reader::State {};
Ffv1Reader::Ffv1Reader() = default;
Ffv1Reader::~Ffv1Reader() = default;

bool Ffv1Reader::Read(const std::string&, int64_t, const ImageGeometry&, const int64_t*, uint8_t*,
                      ImageError& error) {
  error = {"format", kMissing};
  return false;
}

}  // namespace vimoratag_tool
