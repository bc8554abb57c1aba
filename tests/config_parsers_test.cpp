// The three attribute parsers and the per-frame map lookup.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "config/xml_config.h"
#include "tests/test_support.h"

namespace {

using QVVimoraTag::str2float;
using QVVimoraTag::str2Int;
using QVVimoraTag::str2Longlong;
using vt_test::HasLine;

// Runs the three text parsers and the map lookup on fixed inputs with exact expected results. A
// parser succeeds as soon as the text starts with a number, after optional blanks, and ignores
// what follows; otherwise it returns false, logs one error and leaves the output as it was. The
// lookup has no failure result: a missing key gives 0.1 and an error line.
TEST(Str2Int, ParsesLikeStrtolInBaseZeroAndKeepsTheLow32Bits) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"42", 42},
      {"-7", -7},
      {"  +9", 9},
      {"0x1F", 31},
      {"0X1f", 31},
      {"010", 8},
      {"09", 0},
      {"12abc", 12},
      {"0x", 0},
      {"2147483647", 2147483647},
      {"2147483648", INT32_MIN},
      {"4294967297", 1},
      {"-4294967295", 1},
      {"99999999999999999999", -1},
  };
  // "09" is read as octal and stops at the 9, so it gives 0 and still succeeds. 4294967297 is 2^32
  // + 1, whose low 32 bits are 1. The twenty-digit text saturates at the largest long, whose low
  // 32 bits are all ones, hence -1.
  for (const auto& c : cases) {
    // Not among the expected results, so an output that is never written fails the comparison.
    int32_t value = 123;
    vt_test::LogCapture capture;
    EXPECT_TRUE(str2Int(c.text, &value)) << c.text;
    EXPECT_TRUE(capture.Lines().empty()) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(Str2Longlong, KeepsThe64BitResult) {
  const struct {
    const char* text;
    int64_t value;
  } cases[] = {
      {"0x1F4", 500},
      {"077", 63},
      {"4294967297", 4294967297LL},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"500ms", 500},
  };
  // 4294967297 stays whole here, while str2Int cuts it down to 1.
  for (const auto& c : cases) {
    int64_t value = 1;
    EXPECT_TRUE(str2Longlong(c.text, &value)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(Str2float, ParsesDecimalHexInfinityAndNan) {
  const struct {
    const char* text;
    float value;
  } cases[] = {
      {"0.75", 0.75f},
      {"-2.5", -2.5f},
      {"1e3x", 1000.0f},
      {"0x1p-2", 0.25f},
      {" .5", 0.5f},
      {"inf", std::numeric_limits<float>::infinity()},
      {"-INFINITY", -std::numeric_limits<float>::infinity()},
  };
  for (const auto& c : cases) {
    float value = 9.0f;
    EXPECT_TRUE(str2float(c.text, &value)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  // Kept out of the table because NaN compares unequal even to itself.
  float value = 0.0f;
  EXPECT_TRUE(str2float("nan", &value));
  EXPECT_TRUE(std::isnan(value));
}

// Each parser reports under its own name and leaves the output alone.
TEST(Parsers, FailuresLeaveTheOutputAndSayWhy) {
  int32_t i = 5;
  float f = 5.0f;
  int64_t ll = 5;
  vt_test::LogCapture capture;
  EXPECT_FALSE(str2Int("abc", &i));
  EXPECT_FALSE(str2Int("", &i));
  EXPECT_FALSE(str2Int(nullptr, &i));
  EXPECT_FALSE(str2Int("1", nullptr));
  EXPECT_FALSE(str2float("x1", &f));
  EXPECT_FALSE(str2float(nullptr, &f));
  // A blank between sign and digit means that no number is found.
  EXPECT_FALSE(str2Longlong("- 1", &ll));
  EXPECT_FALSE(str2Longlong("1", nullptr));
  const auto lines = capture.Lines();
  EXPECT_EQ(i, 5);
  EXPECT_EQ(f, 5.0f);
  EXPECT_EQ(ll, 5);
  // Eight failing calls, one line each. The checks below name seven texts, because both null cases
  // of str2Int log the same one.
  EXPECT_EQ(lines.size(), 8u);
  EXPECT_TRUE(HasLine(lines, 'E', "E", "str2Int", "fail to get value from abc"));
  EXPECT_TRUE(HasLine(lines, 'E', "E", "str2Int", "fail to get value from "));
  EXPECT_TRUE(HasLine(lines, 'E', "E", "str2Int", "input or value is NULL"));
  EXPECT_TRUE(HasLine(lines, 'E', "E", "str2float", "fail to get value from x1"));
  EXPECT_TRUE(HasLine(lines, 'E', "E", "str2float", "input or value is NULL"));
  EXPECT_TRUE(HasLine(lines, 'E', "E", "str2Longlong", "fail to get value from - 1"));
  EXPECT_TRUE(HasLine(lines, 'E', "E", "str2Longlong", "input or value is NULL"));
}

TEST(GetParamByString, ReturnsTheEntryOrPointOneWithAnError) {
  const QVVimoraTag::ConfigMap map = {{"mAIClassRecallH", 0.25f}, {"mSceneThdDec", 0.0f}};
  vt_test::LogCapture capture;
  EXPECT_EQ(QVVimoraTag::GetParamByString("mAIClassRecallH", map), 0.25f);
  // A stored 0.0 is returned without an error: a miss is told by the absent key, not by the value.
  EXPECT_EQ(QVVimoraTag::GetParamByString("mSceneThdDec", map), 0.0f);
  EXPECT_EQ(QVVimoraTag::GetParamByString("mAIClassRecallL", map), 0.1f);
  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(HasLine(lines, 'E', "E", "GetParamByString", "config param mAIClassRecallL not found."));
}

}  // namespace
