// How the library's configuration reader reads one attribute text, and what a
// person reading the file would not expect of it: strtol and strtof in base 0
// ignore trailing characters, read a leading zero as octal and "0x" as
// hexadecimal, and keep what they cannot parse.
#ifndef VIMORATAG_TOOLS_CONFIG_VALUES_H
#define VIMORATAG_TOOLS_CONFIG_VALUES_H

#include <string>
#include <vector>

namespace vimoratag_tool {

enum class ValueType { kInt32, kInt64, kFloat };

// What a setting accepts: the type the library parses it as, the range a
// sound value lies in, and what the library stores for text that holds no
// number.
struct ValueRule {
  ValueType type;
  double lo;
  double hi;
  std::string unread;
};

struct ValueReading {
  std::string value;                  // as the library stores it, printed as check-config prints it
  std::vector<std::string> problems;  // empty when the text reads as it looks
};

ValueReading ReadValue(const std::string& text, const ValueRule& rule);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_CONFIG_VALUES_H
