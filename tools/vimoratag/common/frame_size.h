// The frame sizes the library can take. Each frame's centre crop (the middle
// three fifths in each direction) is converted into buffers sized once at
// VimoraTagInit: it must fit 460800 bytes of NV12 (640 x 480) and planes of
// 800 x 800; the image hash needs 12 x 12 pixels and the hue step even sides.
// A replay checks the size before its first frame instead of learning it from
// the library's -1 on every frame.
#ifndef VIMORATAG_TOOLS_FRAME_SIZE_H
#define VIMORATAG_TOOLS_FRAME_SIZE_H

#include <cstdint>
#include <string>
#include <vector>

namespace vimoratag_tool {

constexpr uint64_t kCropBufferBytes = 460800;
constexpr uint32_t kCropSideMax = 800;
constexpr uint32_t kHashSideMin = 12;

struct FrameSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

inline bool operator==(FrameSize a, FrameSize b) { return a.width == b.width && a.height == b.height; }

// The centre crop the library takes of a frame of this size.
FrameSize CentreCrop(FrameSize frame);

bool LibraryAcceptsSize(FrameSize frame);

// The size to scale a source to: the source itself when the library accepts
// it, otherwise the largest even width (up to the source's) whose height, the
// source's aspect rounded to the nearest even number, the library accepts.
// {0, 0} when no width does (an extreme aspect).
FrameSize SizeForLibrary(FrameSize source);

// The common video sizes (landscape and portrait) whose NV12 frames divide
// `bytes` exactly, smallest first: what a raw file of that size may hold.
std::vector<FrameSize> Nv12SizesDividing(uint64_t bytes);

// Why the library refuses `frame`, naming the limit it breaks.
std::string DescribeSizeLimit(FrameSize frame);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_FRAME_SIZE_H
