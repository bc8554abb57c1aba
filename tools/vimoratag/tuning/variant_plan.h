// The variants of a sweep: the values each --vary gives its configuration
// key, and the variants made of them, either every combination or a seeded
// random draw.
#ifndef VIMORATAG_TOOLS_TUNING_VARIANT_PLAN_H
#define VIMORATAG_TOOLS_TUNING_VARIANT_PLAN_H

#include <cstdint>
#include <string>
#include <vector>

namespace vimoratag_tool {

// At most this many values per key and variants per sweep, so that a typo
// in a range cannot fill the disk.
constexpr size_t kMaxVariants = 100000;

struct VaryAxis {
  std::string key;   // attribute name in the configuration file
  int position = 0;  // its element, from 1
  std::vector<std::string> values;
};

// One variant: a value for each axis, in the order of the axes.
using Variant = std::vector<std::string>;

// "KEY=V1,V2,..." (each value as typed) or "KEY=A:B:STEP" (A, A+STEP, ...
// up to B, which counts when it lies within a millionth of STEP of a step).
// Every value is checked as check-config --strict checks it.
bool ParseVary(const std::string& text, VaryAxis& axis, std::string& error);

// A:B:STEP's values in the shortest form that reads back as the same value,
// read as a float or as an integer; false with `error` for a bad range.
bool ExpandRange(const std::string& text, bool asFloat, std::vector<std::string>& values, std::string& error);

// The shortest decimal text that reads back (strtof for a float setting,
// strtod otherwise) as the same value.
std::string ShortestText(double value, bool asFloat);

// Every combination, in the order of the axes, the last axis varying fastest.
bool ProductVariants(const std::vector<VaryAxis>& axes, std::vector<Variant>& variants, std::string& error);

// `count` variants, each value drawn uniformly from its axis: a
// std::mt19937_64 seeded with `seed` gives one 64-bit number per axis per
// variant in that order, and an index into the axis's N values is the
// number modulo N, numbers at or above the largest multiple of N below 2^64
// being drawn again (so no value is favoured).
std::vector<Variant> RandomVariants(const std::vector<VaryAxis>& axes, size_t count, uint64_t seed);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_TUNING_VARIANT_PLAN_H
