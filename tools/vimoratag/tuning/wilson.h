// Wilson score intervals: how far a rate over a few labelled requests can be
// trusted. 6 hits of 19 is 0.32, but anything from 0.15 to 0.54 would give
// 6 of 19 often enough, so two variants inside each other's intervals are not
// shown to differ.
#ifndef VIMORATAG_TOOLS_TUNING_WILSON_H
#define VIMORATAG_TOOLS_TUNING_WILSON_H

#include <cstdint>
#include <optional>

namespace vimoratag_tool {

struct Interval {
  double lo = 0.0;
  double hi = 0.0;
};

// The 95 % Wilson score interval of `successes` in `trials`; none when
// there are no trials (the rate itself is null then).
std::optional<Interval> WilsonInterval(int64_t successes, int64_t trials);

// Whether two intervals share a point; none (not known) when either is missing.
bool Overlap(const Interval& a, const Interval& b);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_TUNING_WILSON_H
