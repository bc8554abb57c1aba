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

// One of the eight upright orientations a display matrix can ask for (four
// turns, each mirrored or not): a source sample at (x, y) goes to
// (a x + c y, b x + d y), a negative term counted from the far edge. The
// matrix's own terms, so that a mirror is not taken for a turn.
struct Nv12Orientation {
  int a = 1, b = 0, c = 0, d = 1;
  bool Sideways() const { return a == 0; }
  bool Upright() const { return a == 1 && d == 1; }
};

// The orientation nearest the 2x2 part of a display matrix (nine 32-bit
// values as the ISO BMFF track header stores them, 16.16 fixed point);
// upright for a matrix that maps the picture to a line or a point.
Nv12Orientation OrientationOfMatrix(const int32_t* matrix);

// Writes `src` (w x h, even sides, tightly packed NV12) in `orientation`
// into `dst`, which is h x w when it is sideways, w x h otherwise.
void OrientNv12(const uint8_t* src, uint32_t w, uint32_t h, Nv12Orientation orientation, uint8_t* dst);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_VIDEO_NV12_ROTATE_H
