// The progress bar of a --video replay on a terminal.
#ifndef VIMORATAG_TOOLS_VIDEO_PROGRESS_H
#define VIMORATAG_TOOLS_VIDEO_PROGRESS_H

#include <chrono>
#include <cstdint>
#include <string>

namespace vimoratag_tool {

// "replay: [############------------]  50%  300/600 frames, 60.0 frames/s, 5 s left",
// or the frames and the rate alone when the total is unknown.
std::string VideoProgressLine(int64_t done, int64_t total, std::chrono::steady_clock::duration elapsed);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_VIDEO_PROGRESS_H
