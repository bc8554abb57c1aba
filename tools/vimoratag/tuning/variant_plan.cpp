/*
 * Reads --vary texts into axes and combines the axes into variants. ParseVary splits a list or
 * expands a range, then checks each value; ProductVariants builds the full set of combinations
 * from the axes, while RandomVariants draws a given number. Values stay text throughout, because
 * text is what goes into the configuration file; numbers serve to step through ranges and to spot
 * equal values. A Variant holds one value for each axis, in the order of the axes.
 */
#include "tools/vimoratag/tuning/variant_plan.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <set>

#include "tools/vimoratag/common/file_name.h"
#include "tools/vimoratag/config_lint/config_lint.h"

namespace vimoratag_tool {

namespace {

constexpr double kLandsWithin = 1e-6;  // of a step

// Accepts the text only if strtod consumes all of it, so "1.5x" fails; out-of-range numbers,
// infinities and NaN fail too.
bool ReadNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
}

// Empty parts are kept: "1,,2" gives three, and ParseVary can then report the empty one. The
// result has at least one part.
std::vector<std::string> SplitOn(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

// Numbers are compared by value and anything else by its text.
bool IsNewValue(const std::string& value, std::set<std::string>& seen, std::set<double>& seenNumbers) {
  double number = 0;
  if (ReadNumber(value, number)) return seenNumbers.insert(number).second;
  return seen.insert(value).second;
}

uint64_t DrawIndex(std::mt19937_64& generator, uint64_t n) {
  const uint64_t max = std::numeric_limits<uint64_t>::max();
  // The largest multiple of n that this formula gives; draws from there up are thrown away, since
  // they would favour small remainders. For n = 10, max % n is 5, so the top six draws are
  // repeated. n must not be 0.
  const uint64_t limit = max - max % n;
  for (;;) {
    const uint64_t r = generator();
    if (r < limit) return r % n;
  }
}

}  // namespace

std::string ShortestText(double value, bool asFloat) {
  char text[64];
  // An integer setting is read with strtol, which stops at an exponent.
  if (!asFloat && value == std::floor(value) && std::fabs(value) < 9e18) {
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
  }
  // Takes the fewest digits that read back as the same number; 17 are enough for a double. As a
  // float, 0.30000000000000004 becomes "0.3".
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    const bool same = asFloat ? std::strtof(text, nullptr) == static_cast<float>(value)
                              : std::strtod(text, nullptr) == value;
    if (same) return text;
  }
  return text;
}

bool ExpandRange(const std::string& text, bool asFloat, std::vector<std::string>& values,
                 std::string& error) {
  const std::vector<std::string> parts = SplitOn(text, ':');
  double from = 0, to = 0, step = 0;
  if (parts.size() != 3 || !ReadNumber(parts[0], from) || !ReadNumber(parts[1], to) ||
      !ReadNumber(parts[2], step)) {
    error = "\"" + text + "\": expected A:B:STEP with three numbers";
    return false;
  }
  if (!(step > 0) || from > to) {
    error = "\"" + text + "\": expected A <= B and a STEP above 0";
    return false;
  }
  const double steps = (to - from) / step;
  // Tested before the conversion to size_t and before a value is made, so a tiny step cannot ask
  // for a huge list.
  if (!(steps < static_cast<double>(kMaxVariants))) {
    error = "\"" + text + "\": more than " + std::to_string(kMaxVariants) + " values";
    return false;
  }
  // Rounding can leave the quotient just short: 0:0.3:0.1 gives 2.9999999999999996, and a bare
  // floor would lose 0.3.
  const double whole = std::floor(steps + kLandsWithin);
  const bool landsOnEnd = std::fabs(steps - whole) <= kLandsWithin;
  const size_t last = static_cast<size_t>(whole);
  values.clear();
  for (size_t i = 0; i <= last; ++i) {
    // When the steps reach the end, B itself is used, free of rounding. Otherwise the range stops
    // below it: 0:1:0.4 gives 0, 0.4 and 0.8.
    const double value = i == last && landsOnEnd ? to : from + static_cast<double>(i) * step;
    values.push_back(ShortestText(value, asFloat));
  }
  return true;
}

bool ParseVary(const std::string& text, VaryAxis& axis, std::string& error) {
  const size_t equals = text.find('=');
  const std::string where = "--vary " + ForMessage(text) + ": ";
  if (equals == std::string::npos || equals == 0 || equals + 1 == text.size()) {
    error = where + "expected KEY=V1,V2,... or KEY=A:B:STEP";
    return false;
  }
  axis.key = text.substr(0, equals);
  axis.position = SettingPosition(axis.key);
  if (axis.position == 0) {
    error = where + "no configuration value is named \"" + axis.key + "\"";
    return false;
  }
  const std::string list = text.substr(equals + 1);
  // A comma makes it a list even if a colon appears too; its parts are then checked one by one.
  const bool range = list.find(':') != std::string::npos && list.find(',') == std::string::npos;
  if (range) {
    if (!ExpandRange(list, SettingIsFloat(axis.position), axis.values, error)) {
      error = where + error;
      return false;
    }
  } else {
    axis.values = SplitOn(list, ',');
  }
  // Covers the comma list as well, which does not pass through ExpandRange.
  if (axis.values.size() > kMaxVariants) {
    error = where + "more than " + std::to_string(kMaxVariants) + " values";
    return false;
  }
  std::set<std::string> seen;
  std::set<double> seenNumbers;  // 0.5 and 0.50 are one value
  for (const std::string& value : axis.values) {
    std::string problem = value.empty() ? "an empty value" : SettingValueProblem(axis.position, value);
    // The value is written into the file as typed: a padded one is a typo,
    // and a value given twice would make two variants of one.
    if (!value.empty() && (std::isspace(static_cast<unsigned char>(value.front())) != 0 ||
                           std::isspace(static_cast<unsigned char>(value.back())) != 0))
      problem = "a value with a space before or after it";
    else if (problem.empty() && !IsNewValue(value, seen, seenNumbers))
      problem = "given twice";
    if (!problem.empty()) {
      error = where + axis.key + "=\"" + ForMessage(value) + "\": " + problem;
      return false;
    }
  }
  return true;
}

bool ProductVariants(const std::vector<VaryAxis>& axes, std::vector<Variant>& variants, std::string& error) {
  size_t total = 1;
  for (const VaryAxis& axis : axes) {
    // Divides instead of multiplying, so `total` cannot overflow and stays within kMaxVariants
    // after each axis.
    if (axis.values.empty() || total > kMaxVariants / axis.values.size()) {
      error = "the --vary lists make more than " + std::to_string(kMaxVariants) +
              " variants; draw some with --random";
      return false;
    }
    total *= axis.values.size();
  }
  variants.assign(total, Variant(axes.size()));
  for (size_t v = 0; v < total; ++v) {
    size_t rest = v;
    // Reads v as a number with one digit per axis, the last axis changing fastest. With 2 and 3
    // values, v = 4 gives 4 % 3 = 1, then 1 % 2 = 1: the second value of both.
    for (size_t a = axes.size(); a-- > 0;) {
      variants[v][a] = axes[a].values[rest % axes[a].values.size()];
      rest /= axes[a].values.size();
    }
  }
  return true;
}

// Each value is drawn independently, so the same variant can come up twice. One generator serves
// the axes in turn, so the result depends on their order as well as on the seed. Each axis needs
// at least one value.
std::vector<Variant> RandomVariants(const std::vector<VaryAxis>& axes, size_t count, uint64_t seed) {
  std::mt19937_64 generator(seed);
  std::vector<Variant> variants(count, Variant(axes.size()));
  for (Variant& variant : variants) {
    for (size_t a = 0; a < axes.size(); ++a) {
      variant[a] = axes[a].values[DrawIndex(generator, axes[a].values.size())];
    }
  }
  return variants;
}

}  // namespace vimoratag_tool
