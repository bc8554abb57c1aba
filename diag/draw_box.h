// Debug boxes drawn into the dump's luma copy.
//
// The drawing routines take the geometry of a planar three-plane image
// (plane after plane, each width x height bytes, row-major) and one value per
// plane, but the only image they are given in this library, the dump buffer,
// holds just the luma plane. They therefore write into the first plane only;
// every pixel whose byte would lie outside that plane is skipped and logged as
// "draw Box Error".
#ifndef VIMORATAG_DIAG_DRAW_BOX_H
#define VIMORATAG_DIAG_DRAW_BOX_H

#include <cstdint>

namespace QVVimoraTag {

// A line call logs at most one image row's worth of "draw Box Error" lines,
// and never more than this many: an edge the dump draws (corners inside the
// image, thickness at most 2) skips less than one row, while a wild call could
// otherwise log billions of lines. Pixels beyond the limit are still skipped.
constexpr int64_t kMaxBoxErrorLines = 131072;

// Draws the rectangle's four edges, each `thickness` pixels wide, growing
// towards larger coordinates: the top and left edges lie inside the rectangle,
// the bottom and right edges outside it. False when the rectangle is refused.
[[nodiscard]] bool drawRectangle(uint8_t* rrrgggbbbImg, int32_t height, int32_t width, int32_t xmin,
                                 int32_t ymin, int32_t xmax, int32_t ymax, uint8_t value0, uint8_t value1,
                                 uint8_t value2, int32_t thickness);

// Rows `row` .. row + thickness - 1, columns xstart .. xend - 1. False only
// for a null image.
[[nodiscard]] bool drawHorizontalLine(uint8_t* rrrgggbbbImg, int32_t height, int32_t width, int32_t row,
                                      int32_t xstart, int32_t xend, uint8_t value0, uint8_t value1,
                                      uint8_t value2, int32_t thickness);

// Columns `column` .. column + thickness - 1, rows ystart .. yend - 1. False
// only for a null image.
[[nodiscard]] bool drawVerticalLine(uint8_t* rrrgggbbbImg, int32_t height, int32_t width, int32_t column,
                                    int32_t ystart, int32_t yend, uint8_t value0, uint8_t value1,
                                    uint8_t value2, int32_t thickness);

}  // namespace QVVimoraTag

#endif  // VIMORATAG_DIAG_DRAW_BOX_H
