#include "diag/draw_box.h"

#include <algorithm>
#include <cstring>

#include "core/numeric.h"
#include "log/vt_log.h"

namespace QVVimoraTag {

namespace {

// A line is a run of equally spaced strips of consecutive bytes in the plane:
// a horizontal line has one strip per row of its thickness, a vertical line
// one per row it crosses. All positions are 64-bit: with int32 inputs every
// value below stays far inside int64, while int32 products would overflow.
struct StripRun {
  int64_t first;   // byte index of the first pixel of strip 0
  int64_t stride;  // bytes from one strip to the next (the row width, > 0)
  int64_t count;   // number of strips
  int64_t length;  // pixels per strip
};

int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

int64_t CeilDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && a > 0) ? q + 1 : q;
}

// a * b for non-negative values, saturating at `limit`.
int64_t ProductUpTo(int64_t a, int64_t b, int64_t limit) {
  if (a == 0 || b == 0) {
    return 0;
  }
  return a > limit / b ? limit : std::min(a * b, limit);
}

int64_t PlaneBytes(int32_t height, int32_t width) {
  if (height <= 0 || width <= 0) {
    return 0;
  }
  return static_cast<int64_t>(height) * width;
}

// Fills the in-plane part of every strip with `value` and returns how many of
// the run's pixels fall outside [0, planeBytes), counted up to `limit`. Strips
// wholly outside the plane are counted without being visited, and strips
// longer than the stride overlap, so their union is filled at once; the work
// thus stays in proportion to the plane and the limit, whatever the run.
int64_t PaintStrips(uint8_t* plane, int64_t planeBytes, const StripRun& run, uint8_t value, int64_t limit) {
  if (run.count <= 0 || run.length <= 0) {
    return 0;
  }
  if (planeBytes == 0) {
    return ProductUpTo(run.count, run.length, limit);
  }
  // Strips k in [kLo, kHi) overlap the plane: first + k*stride + length > 0
  // and first + k*stride < planeBytes.
  const int64_t kLo = std::clamp<int64_t>(FloorDiv(-run.first - run.length, run.stride) + 1, 0, run.count);
  const int64_t kHi = std::clamp<int64_t>(CeilDiv(planeBytes - run.first, run.stride), kLo, run.count);
  int64_t skipped = ProductUpTo(kLo + (run.count - kHi), run.length, limit);
  if (kLo == kHi) {
    return skipped;
  }
  const bool overlapping = run.length > run.stride;
  if (overlapping) {
    const int64_t lo = std::max<int64_t>(run.first + kLo * run.stride, 0);
    const int64_t hi = std::min(run.first + (kHi - 1) * run.stride + run.length, planeBytes);
    std::memset(plane + lo, value, static_cast<std::size_t>(hi - lo));
  }
  for (int64_t k = kLo; k < kHi && (!overlapping || skipped < limit); ++k) {
    const int64_t start = run.first + k * run.stride;
    const int64_t lo = std::max<int64_t>(start, 0);
    const int64_t hi = std::min(start + run.length, planeBytes);
    if (!overlapping) {
      std::memset(plane + lo, value, static_cast<std::size_t>(hi - lo));
    }
    skipped = std::min(skipped + (run.length - (hi - lo)), limit);
  }
  return skipped;
}

bool DrawStrips(const char* func, uint8_t* image, int32_t height, int32_t width, const StripRun& run,
                uint8_t value) {
  if (image == nullptr) {
    VT_LOGE_AS(func, "rrrgggbbbImg is nullptr");
    return false;
  }
  const int64_t limit = std::clamp<int64_t>(width, 1, kMaxBoxErrorLines);
  const int64_t skipped = PaintStrips(image, PlaneBytes(height, width), run, value, limit);
  for (int64_t i = 0; i < skipped; ++i) {
    VT_LOGE_AS(func, "draw Box Error");
  }
  return true;
}

}  // namespace

// The buffer holds only the first plane, so the second and third plane values
// have nowhere to go.
bool drawHorizontalLine(uint8_t* rrrgggbbbImg, int32_t height, int32_t width, int32_t row, int32_t xstart,
                        int32_t xend, uint8_t value0, uint8_t /*value1*/, uint8_t /*value2*/,
                        int32_t thickness) {
  const StripRun run{static_cast<int64_t>(row) * width + xstart, width, thickness,
                     static_cast<int64_t>(xend) - xstart};
  return DrawStrips(__func__, rrrgggbbbImg, height, width, run, value0);
}

bool drawVerticalLine(uint8_t* rrrgggbbbImg, int32_t height, int32_t width, int32_t column, int32_t ystart,
                      int32_t yend, uint8_t value0, uint8_t /*value1*/, uint8_t /*value2*/,
                      int32_t thickness) {
  const StripRun run{static_cast<int64_t>(ystart) * width + column, width,
                     static_cast<int64_t>(yend) - ystart, thickness};
  return DrawStrips(__func__, rrrgggbbbImg, height, width, run, value0);
}

bool drawRectangle(uint8_t* rrrgggbbbImg, int32_t height, int32_t width, int32_t xmin, int32_t ymin,
                   int32_t xmax, int32_t ymax, uint8_t value0, uint8_t value1, uint8_t value2,
                   int32_t thickness) {
  if (xmin < 0 || ymin < 0) {
    VT_LOGE("input xmin or ymin smaller than 0");
    return false;
  }
  if (xmax >= width || ymax >= height) {
    VT_LOGE("input xmax or ymax bigger than Width or Height");
    return false;
  }
  const int32_t spanX = WrapSub32(xmax, xmin);
  const int32_t spanY = WrapSub32(ymax, ymin);
  if (spanX < thickness || spanY < thickness) {
    VT_LOGE("boxWidth or BoxHeight is smaller than thickness. please check thickness parameter");
    VT_LOGE(
        "height %d, width %d, xmin: %d, ymin: %d, xmax: %d, ymax: %d, thick: %d, boxWidth: %d, "
        "boxHeight: %d",
        height, width, xmin, ymin, xmax, ymax, thickness, WrapAdd32(spanX, 1), WrapAdd32(spanY, 1));
    return false;
  }
  // A line fails only for a null image, which the last line reports as well.
  static_cast<void>(
      drawHorizontalLine(rrrgggbbbImg, height, width, ymin, xmin, xmax, value0, value1, value2, thickness));
  static_cast<void>(
      drawHorizontalLine(rrrgggbbbImg, height, width, ymax, xmin, xmax, value0, value1, value2, thickness));
  static_cast<void>(
      drawVerticalLine(rrrgggbbbImg, height, width, xmin, ymin, ymax, value0, value1, value2, thickness));
  return drawVerticalLine(rrrgggbbbImg, height, width, xmax, ymin, ymax, value0, value1, value2, thickness);
}

}  // namespace QVVimoraTag
