/*
 * Copies NV12 pictures into one of eight orientations, sample by sample. OrientationOfMatrix
 * derives the sign terms from a display matrix and RotateNv12 from a number of degrees; OrientNv12
 * then applies such terms to the Y plane and the UV plane in turn. Nothing is kept between calls,
 * and src and dst must not overlap.
 */
#include "tools/vimoratag/video/nv12_rotate.h"

#include <cmath>
#include <cstring>

namespace vimoratag_tool {

namespace {

// One plane of `unit`-byte samples, w x h samples, in `o`.
void OrientPlane(const uint8_t* src, uint32_t w, uint32_t h, uint32_t unit, Nv12Orientation o, uint8_t* dst) {
  const uint64_t srcStride = uint64_t{w} * unit;
  const uint32_t dstW = o.Sideways() ? h : w;
  const uint32_t dstH = o.Sideways() ? w : h;
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* row = src + y * srcStride;
    for (uint32_t x = 0; x < w; ++x) {
      // In each row of terms one is zero, so one far-edge offset is enough. A 90 degree turn (c =
      // -1) of a 4 x 2 plane sends sample (0, 0) to dx = 0 + 0 + 1 = 1, dy = 0: the top right
      // corner of the 2 x 4 result.
      const int64_t dx = int64_t{o.a} * x + int64_t{o.c} * y + (o.a < 0 || o.c < 0 ? dstW - 1 : 0);
      const int64_t dy = int64_t{o.b} * x + int64_t{o.d} * y + (o.b < 0 || o.d < 0 ? dstH - 1 : 0);
      const uint64_t at = static_cast<uint64_t>(dy) * dstW + static_cast<uint64_t>(dx);
      std::memcpy(dst + at * unit, row + uint64_t{x} * unit, unit);
    }
  }
}

int Sign(int32_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

}  // namespace

int ClockwiseQuarterTurn(double counterClockwiseDegrees) {
  if (!std::isfinite(counterClockwiseDegrees)) return 0;
  double clockwise = std::fmod(-counterClockwiseDegrees, 360.0);
  // fmod keeps the sign of its input: 90 counterclockwise gives -90, which becomes 270 here.
  if (clockwise < 0) clockwise += 360.0;
  // 350 degrees rounds to four quarters, which the remainder brings back to 0.
  const int turn = static_cast<int>(std::lround(clockwise / 90.0)) % 4;
  return turn * 90;
}

void RotateNv12(const uint8_t* src, uint32_t w, uint32_t h, int degrees, uint8_t* dst) {
  Nv12Orientation o;
  if (degrees == 90) o = {0, 1, -1, 0};
  if (degrees == 180) o = {-1, 0, 0, -1};
  if (degrees == 270) o = {0, -1, 1, 0};
  OrientNv12(src, w, h, o, dst);
}

Nv12Orientation OrientationOfMatrix(const int32_t* m) {
  // Going through double keeps INT32_MIN and the sums below from overflowing.
  const auto magnitude = [](int32_t v) { return std::fabs(static_cast<double>(v)); };
  Nv12Orientation o;
  if (magnitude(m[0]) + magnitude(m[4]) >= magnitude(m[1]) + magnitude(m[3])) {
    o = {Sign(m[0]), 0, 0, Sign(m[4])};
    if (o.a == 0 || o.d == 0) return Nv12Orientation{};
  } else {
    o = {0, Sign(m[1]), Sign(m[3]), 0};
    if (o.b == 0 || o.c == 0) return Nv12Orientation{};
  }
  return o;
}

void OrientNv12(const uint8_t* src, uint32_t w, uint32_t h, Nv12Orientation orientation, uint8_t* dst) {
  const uint64_t luma = uint64_t{w} * h;
  if (orientation.Upright()) {
    std::memcpy(dst, src, luma + luma / 2);
    return;
  }
  OrientPlane(src, w, h, 1, orientation, dst);
  // A U and V pair moves as one 2-byte sample, so U stays ahead of V.
  OrientPlane(src + luma, w / 2, h / 2, 2, orientation, dst + luma);
}

}  // namespace vimoratag_tool
