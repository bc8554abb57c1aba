#include "tools/vimoratag/tuning/wilson.h"

#include <algorithm>
#include <cmath>

namespace vimoratag_tool {

namespace {

// The standard normal's 97.5th percentile: a two-sided 95 % interval.
constexpr double kZ = 1.959963984540054;

}  // namespace

std::optional<Interval> WilsonInterval(int64_t successes, int64_t trials) {
  if (trials <= 0 || successes < 0 || successes > trials) return std::nullopt;
  const double n = static_cast<double>(trials);
  const double p = static_cast<double>(successes) / n;
  const double z2 = kZ * kZ;
  const double denominator = 1.0 + z2 / n;
  const double centre = (p + z2 / (2.0 * n)) / denominator;
  const double half = kZ / denominator * std::sqrt(p * (1.0 - p) / n + z2 / (4.0 * n * n));
  // At no or all successes that bound is exactly 0 or 1, whatever the
  // rounding of centre and half.
  const double lo = successes == 0 ? 0.0 : std::max(0.0, centre - half);
  const double hi = successes == trials ? 1.0 : std::min(1.0, centre + half);
  return Interval{lo, hi};
}

bool Overlap(const Interval& a, const Interval& b) { return a.lo <= b.hi && b.lo <= a.hi; }

}  // namespace vimoratag_tool
