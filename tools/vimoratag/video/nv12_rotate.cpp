#include "tools/vimoratag/video/nv12_rotate.h"

#include <cmath>
#include <cstring>

namespace vimoratag_tool {

namespace {

// One plane of `unit`-byte samples, w x h samples, turned clockwise.
void RotatePlane(const uint8_t* src, uint32_t w, uint32_t h, uint32_t unit, int degrees, uint8_t* dst) {
  const uint64_t srcStride = uint64_t{w} * unit;
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* row = src + y * srcStride;
    for (uint32_t x = 0; x < w; ++x) {
      uint64_t at = 0;  // the destination sample
      if (degrees == 90) {
        at = uint64_t{x} * h + (h - 1 - y);  // destination is h wide
      } else if (degrees == 180) {
        at = uint64_t{h - 1 - y} * w + (w - 1 - x);
      } else {
        at = uint64_t{w - 1 - x} * h + y;
      }
      std::memcpy(dst + at * unit, row + uint64_t{x} * unit, unit);
    }
  }
}

}  // namespace

int ClockwiseQuarterTurn(double counterClockwiseDegrees) {
  if (!std::isfinite(counterClockwiseDegrees)) return 0;
  double clockwise = std::fmod(-counterClockwiseDegrees, 360.0);
  if (clockwise < 0) clockwise += 360.0;
  const int turn = static_cast<int>(std::lround(clockwise / 90.0)) % 4;
  return turn * 90;
}

void RotateNv12(const uint8_t* src, uint32_t w, uint32_t h, int degrees, uint8_t* dst) {
  const uint64_t luma = uint64_t{w} * h;
  if (degrees != 90 && degrees != 180 && degrees != 270) {
    std::memcpy(dst, src, luma + luma / 2);
    return;
  }
  RotatePlane(src, w, h, 1, degrees, dst);
  RotatePlane(src + luma, w / 2, h / 2, 2, degrees, dst + luma);
}

}  // namespace vimoratag_tool
