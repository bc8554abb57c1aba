// Frames of a session stored losslessly as FFV1 in Matroska (libavcodec,
// libavformat), a fraction of the size of the raw NV12 video. FFV1 codes
// planar 4:2:0, so the writer splits NV12's interleaved chroma into its U and
// V planes and the reader interleaves them back; the bytes round-trip exactly.
// A build without the ffmpeg libraries has a stand-in that refuses both.
#ifndef VIMORATAG_TOOLS_FFV1_VIDEO_H
#define VIMORATAG_TOOLS_FFV1_VIDEO_H

#include <cstdint>
#include <memory>
#include <string>

#include "tools/vimoratag/session/session_image.h"

namespace vimoratag_tool {

// Whether this build can write and read FFV1 frames.
bool Ffv1Supported();

// The CRC-32 (IEEE) of an NV12 image's FrameBytes() bytes.
uint32_t Ffv1FrameChecksum(const ImageGeometry& geometry, const uint8_t* nv12);

// The ffmpeg libraries' text for one of their error codes; defined only in a
// build with them, for every user of those libraries.
std::string AvErrorText(int code);

class Ffv1Writer {
 public:
  Ffv1Writer();
  Ffv1Writer(const Ffv1Writer&) = delete;
  Ffv1Writer& operator=(const Ffv1Writer&) = delete;
  ~Ffv1Writer();

  // Appends one NV12 image of `geometry` (FrameBytes() bytes at `nv12`) and
  // gives its checksum (Ffv1FrameChecksum) for the session line. The first
  // frame creates `path` and fixes the size; every later frame must have the
  // same geometry.
  bool Write(const std::string& path, const ImageGeometry& geometry, const uint8_t* nv12, uint32_t& checksum,
             std::string& error);
  // Writes the container's trailer; a file with no frame is never created.
  bool Close(std::string& error);

 private:
  struct State;
  std::unique_ptr<State> mState;
};

class Ffv1Reader {
 public:
  Ffv1Reader();
  Ffv1Reader(const Ffv1Reader&) = delete;
  Ffv1Reader& operator=(const Ffv1Reader&) = delete;
  ~Ffv1Reader();

  // Writes frame `index` (from 0) of the FFV1 video at `path` as NV12 of
  // `geometry` into `nv12` (FrameBytes() bytes). Frames are decoded in order;
  // asking for an earlier frame than the last reopens the file. A frame whose
  // bytes do not match `checksum` (when given) is refused: libavcodec
  // conceals a damaged slice instead of reporting it.
  bool Read(const std::string& path, int64_t index, const ImageGeometry& geometry, const int64_t* checksum,
            uint8_t* nv12, ImageError& error);

 private:
  struct State;
  std::unique_ptr<State> mState;
};

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_FFV1_VIDEO_H
