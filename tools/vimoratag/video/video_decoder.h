// Decodes a video file (any container and codec the ffmpeg libraries read),
// or a byte range in memory, into upright NV12 frames of one size (turned as
// the stream's display matrix says), with their times from the stream's
// timestamps.
#ifndef VIMORATAG_TOOLS_VIDEO_DECODER_H
#define VIMORATAG_TOOLS_VIDEO_DECODER_H

#include <cstdint>
#include <memory>
#include <string>

#include "tools/vimoratag/common/frame_size.h"

namespace vimoratag_tool {

struct DecodedFrame {
  int64_t timeMs = 0;  // from the stream's start, strictly increasing
  int64_t index = 0;   // frames delivered before this one
};

class VideoDecoder {
 public:
  VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;
  ~VideoDecoder();

  // Opens `path` ("-" for standard input) and its best video stream; false
  // with Error() when it cannot be opened or holds no decodable video.
  bool Open(const std::string& path);
  // Opens the video in `size` bytes at `data` (which must outlive the
  // decoder) through an I/O context over that range; `name` names it in
  // errors.
  bool OpenBytes(const std::string& name, const uint8_t* data, uint64_t size);
  // The upright size: width and height swapped for a quarter turn.
  FrameSize SourceSize() const;
  // The clockwise turn (0, 90, 180, 270) of the display matrix; each frame
  // is shown upright by the matrix's orientation, its mirror included.
  int Rotation() const;
  // The size of the NV12 frames Next() writes; call once, before Next().
  bool SetOutputSize(FrameSize size);
  // Writes the next frame (w x h x 3/2 bytes at `nv12`). False at the end of
  // the stream, or with Error() set on a read error.
  bool Next(uint8_t* nv12, DecodedFrame& frame);
  const std::string& Error() const { return mError; }
  // Packets of the video stream that gave no picture (broken or undecodable).
  int64_t DroppedFrames() const;
  // Frames the stream says it holds, or 0 when it does not say.
  int64_t ExpectedFrames() const;

 private:
  bool OpenStream(const std::string& name);

  struct State;
  std::unique_ptr<State> mState;
  std::string mError;
};

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_VIDEO_DECODER_H
