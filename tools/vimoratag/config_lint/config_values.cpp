/*
 * Interprets a setting's text with the C number parsers and reports where the result differs from
 * what a reader would expect. ReadValue() parses by type and keeps the resulting value as text,
 * then adds problems in a fixed order: notation, trailing characters, range. Problems don't stop
 * the reading; only text without a number falls back to the rule's own value.
 */
#include "tools/vimoratag/config_lint/config_values.h"

#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vimoratag_tool {

namespace {

std::string Number(double value, ValueType type) {
  char text[64];
  if (type == ValueType::kFloat) {
    std::snprintf(text, sizeof text, "%g", value);
  } else {
    // Whole numbers are carried as doubles; "%.0f" prints them without a fraction or exponent.
    std::snprintf(text, sizeof text, "%.0f", value);
  }
  return text;
}

std::string Range(const ValueRule& rule) {
  const auto bound = [&](double v) {
    // Applies to the wider types too: an upper limit of 9.2e18 also prints as "max", giving
    // "0..max".
    if (v >= static_cast<double>(INT32_MAX)) return std::string("max");  // no bound but the type's
    return Number(v, rule.type);
  };
  return bound(rule.lo) + ".." + bound(rule.hi);
}

// Where the digits start: after white space and a sign, as strtol skips them.
const char* DigitsOf(const char* text) {
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\f' || *text == '\v') {
    ++text;
  }
  if (*text == '+' || *text == '-') ++text;
  return text;
}

bool OnlySpace(const char* text) {
  for (; *text != '\0'; ++text) {
    if (std::strchr(" \t\n\r\f\v", *text) == nullptr) return false;
  }
  return true;
}

void NoteNotation(const char* text, const char* end, ValueType type, std::vector<std::string>& problems) {
  const char* digits = DigitsOf(text);
  // The last condition asks whether the parser got past the 0. For "0x" alone it stops at the x,
  // so this isn't hexadecimal but a 0 with a trailing "x".
  const bool hex = digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X') && end > digits + 1;
  if (hex) {
    // Integers with a leading zero are octal under base 0: "0350" reads as 232. Floats are exempt
    // because strtof reads them as decimal.
    problems.push_back("hexadecimal");
  } else if (type != ValueType::kFloat && digits[0] == '0' && digits[1] >= '0' && digits[1] <= '9') {
    problems.push_back("leading zero: read as octal");
  }
  if (!OnlySpace(end)) problems.push_back("trailing \"" + std::string(end) + "\" is ignored");
}

}  // namespace

ValueReading ReadValue(const std::string& text, const ValueRule& rule) {
  ValueReading reading;
  const char* begin = text.c_str();
  char* end = nullptr;
  // The parsers set errno on overflow but never reset it, so an old ERANGE would be mistaken for
  // one from this text.
  errno = 0;
  double value = 0.0;
  bool typeRange = true;
  switch (rule.type) {
    case ValueType::kInt32: {
      const long parsed = std::strtol(begin, &end, 0);
      // Both tests are needed: where long has 64 bits, 4294967646 parses without ERANGE yet
      // doesn't fit, and its low 32 bits read as 350.
      typeRange = errno != ERANGE && parsed >= INT32_MIN && parsed <= INT32_MAX;
      // The library keeps the low 32 bits.
      value = static_cast<int32_t>(static_cast<uint32_t>(parsed));
      break;
    }
    case ValueType::kInt64: {
      const long long parsed = std::strtoll(begin, &end, 0);
      typeRange = errno != ERANGE;
      value = static_cast<double>(parsed);
      // A double can't hold every 64-bit integer above 2^53, so the text is made from the integer
      // itself; value serves only the range check.
      char exact[32];
      std::snprintf(exact, sizeof exact, "%" PRId64, static_cast<int64_t>(parsed));
      reading.value = exact;
      break;
    }
    case ValueType::kFloat: {
      const float parsed = std::strtof(begin, &end);
      typeRange = errno != ERANGE;
      value = parsed;
      break;
    }
  }
  // Nothing was consumed, as with "", "abc" or blanks alone, so notation and range have no meaning
  // and are skipped.
  if (end == begin) {
    reading.value = rule.unread;
    reading.problems.clear();
    reading.problems.push_back("not a number");
    return reading;
  }
  if (reading.value.empty()) reading.value = Number(value, rule.type);
  NoteNotation(begin, end, rule.type, reading.problems);
  if (!typeRange) {
    const char* name = rule.type == ValueType::kInt32   ? "int32"
                       : rule.type == ValueType::kInt64 ? "int64"
                                                        : "float";
    // A type overflow replaces the range check, since the value may by then be wrapped or
    // saturated.
    reading.problems.push_back(std::string("outside the ") + name + " range");
  } else if (!(value >= rule.lo && value <= rule.hi)) {
    reading.problems.push_back("outside " + Range(rule));
  }
  return reading;
}

}  // namespace vimoratag_tool
