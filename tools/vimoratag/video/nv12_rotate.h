// Turns an NV12 picture upright: the quarter turns a video's display matrix
// asks for, applied to the Y plane and to the interleaved UV plane alike.
#ifndef VIMORATAG_TOOLS_VIDEO_NV12_ROTATE_H
#define VIMORATAG_TOOLS_VIDEO_NV12_ROTATE_H

#include <cstdint>

namespace vimoratag_tool {

// The clockwise quarter turn (0, 90, 180 or 270) that shows a picture as its
// display matrix means; `counterClockwiseDegrees` is what
// av_display_rotation_get returns. Any other angle rounds to the nearest.
int ClockwiseQuarterTurn(double counterClockwiseDegrees);

// Writes `src` (w x h, even sides, tightly packed NV12) turned clockwise by
// `degrees` into `dst`, which is h x w for 90 and 270, w x h otherwise.
void RotateNv12(const uint8_t* src, uint32_t w, uint32_t h, int degrees, uint8_t* dst);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_VIDEO_NV12_ROTATE_H
