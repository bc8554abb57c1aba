// check-config's reading of one attribute text, as the library's strtol and
// strtof in base 0 read it.
#include "tools/vimoratag/config_lint/config_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vimoratag_tool::ReadValue;
using vimoratag_tool::ValueRule;
using vimoratag_tool::ValueType;

// Runs ReadValue over attribute texts and compares the value it reports and the list of problems
// beside it. A rule gives the type, the lowest and highest value, and the text reported when no
// number can be read. The same text can read differently by type: 0570 is 376 as an integer and
// 570 as a float.
struct ValueCase {
  const char* text;
  ValueRule rule;
  const char* value;
  std::vector<std::string> problems;
};

const ValueRule kInt{ValueType::kInt32, 0, 2147483647, "15"};
const ValueRule kFrames{ValueType::kInt32, 1, 120, "15"};
// The upper limit lies just below the largest int64. A text past the type's range still reports
// only the type's problem, not this limit as well.
const ValueRule kLong{ValueType::kInt64, 0, 9.2e18, "500"};
const ValueRule kShare{ValueType::kFloat, 0, 1, "0.9"};

// "abc" under kFrames falls back to the rule's "15", while "12abc" keeps the 12 it starts with.
// 0x1F4 is 256 + 15 x 16 + 4 = 500.
TEST(ConfigValues, ReadsAsTheLibraryReads) {
  const ValueCase cases[] = {
      {"420", kInt, "420", {}},
      {" 420 ", kInt, "420", {}},  // white space around reads as it looks
      {"0", kInt, "0", {}},
      {"0570", kInt, "376", {"leading zero: read as octal"}},  // 5 x 64 + 7 x 8
      {"010", kFrames, "8", {"leading zero: read as octal"}},
      {"08", kInt, "0", {"leading zero: read as octal", "trailing \"8\" is ignored"}},
      {"0x1F4", kLong, "500", {"hexadecimal"}},
      {"-0x10", kInt, "-16", {"hexadecimal", "outside 0..max"}},
      {"12abc", kFrames, "12", {"trailing \"abc\" is ignored"}},
      {"abc", kFrames, "15", {"not a number"}},
      {"", kFrames, "15", {"not a number"}},
      {"0", kFrames, "0", {"outside 1..120"}},
      {"121", kFrames, "121", {"outside 1..120"}},
      {"4294967716", kInt, "420", {"outside the int32 range"}},  // 2^32 + 420, low 32 bits kept
      {"99999999999999999999", kLong, "9223372036854775807", {"outside the int64 range"}},
      {"1.2", kShare, "1.2", {"outside 0..1"}},
      {"1.2abc", kShare, "1.2", {"trailing \"abc\" is ignored", "outside 0..1"}},
      {"0.75", kShare, "0.75", {}},
      {"0570", kShare, "570", {"outside 0..1"}},  // floats are decimal
      {"0x1p-1", kShare, "0.5", {"hexadecimal"}},
      {"inf", kShare, "inf", {"outside 0..1"}},
      {"nan", kShare, "nan", {"outside 0..1"}},
      {"1e39", kShare, "inf", {"outside the float range"}},
      {"high", kShare, "0.9", {"not a number"}},
  };
  for (const ValueCase& c : cases) {
    const auto reading = ReadValue(c.text, c.rule);
    EXPECT_EQ(reading.value, c.value) << '"' << c.text << '"';
    // The order counts: "1.2abc" must report the ignored tail before the range.
    EXPECT_EQ(reading.problems, c.problems) << '"' << c.text << '"';
  }
}

}  // namespace
