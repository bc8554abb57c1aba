// The log line's formatter against the C library's, bit for bit: every %f
// of a float (a large random sample here; bench/format_proof checks all of
// them), and whole messages of the shapes the library writes.
#include "log/fast_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

using QVVimoraTag::FloatFixed6IsFast;
using QVVimoraTag::FormatFloatFixed6;
using QVVimoraTag::FormatLogText;

std::string Reference(double v) {
  char buf[512];
  std::snprintf(buf, sizeof(buf), "%f", v);
  return buf;
}

std::string Fast(double v) {
  char buf[512];
  const int n = FormatFloatFixed6(buf, v);
  EXPECT_EQ(static_cast<std::size_t>(n), std::strlen(buf));
  return buf;
}

float FromBits(uint32_t bits) {
  float f = 0.0f;
  std::memcpy(&f, &bits, sizeof(f));
  return f;
}

TEST(FastFormat, FloatEdgeValuesMatchPrintf) {
  const float edges[] = {0.0f,
                         -0.0f,
                         FromBits(1),  // smallest subnormal
                         -FromBits(1),
                         FLT_MIN,
                         0.0000005f,
                         0.0000004999f,
                         0.0078125f,  // 7812.5 millionths: a tie, to even
                         0.0234375f,  // 23437.5: a tie, up to even
                         -0.0078125f,
                         1.0f / 3.0f,
                         0.1f,
                         0.7f,
                         70.25f,
                         99.999995f,
                         100.0f,
                         123456.789f,
                         8388607.5f,
                         16777216.0f,
                         4294967040.0f,  // largest float below 2^32
                         -4294967040.0f,
                         4294967296.0f,  // 2^32: snprintf's own digits
                         3.4028235e38f,
                         -3.4028235e38f,
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
  for (float f : edges) {
    EXPECT_EQ(Fast(f), Reference(f)) << "bits " << std::hex << [&] {
      uint32_t b = 0;
      std::memcpy(&b, &f, sizeof(b));
      return b;
    }();
  }
  EXPECT_TRUE(FloatFixed6IsFast(4294967040.0));
  EXPECT_FALSE(FloatFixed6IsFast(4294967296.0));
  EXPECT_FALSE(FloatFixed6IsFast(std::nan("")));
  EXPECT_FALSE(FloatFixed6IsFast(0.1));  // a double of more precision than a float
  EXPECT_EQ(Fast(0.1), "0.100000");
  EXPECT_EQ(Fast(0.0078125), "0.007812");
  EXPECT_EQ(Fast(0.0234375), "0.023438");
}

TEST(FastFormat, RandomFloatBitsMatchPrintf) {
  std::mt19937 rng(20261222);
  std::uniform_int_distribution<uint32_t> bits;
  std::uniform_real_distribution<float> scores(-200.0f, 200.0f);
  int mismatches = 0;
  for (int i = 0; i < 200000 && mismatches < 5; ++i) {
    // Raw bit patterns cover every binade; scores the values the lines carry.
    const float raw = FromBits(bits(rng));
    const float score = scores(rng);
    for (float f : {raw, score}) {
      if (Fast(f) != Reference(f)) {
        ++mismatches;
        ADD_FAILURE() << Fast(f) << " != " << Reference(f);
      }
    }
  }
}

std::string FastText(std::size_t size, const char* fmt, ...) {
  std::string out(size + 1, '#');
  va_list args;
  va_start(args, fmt);
  const int n = FormatLogText(size == 0 ? nullptr : &out[0], size, fmt, args);
  va_end(args);
  return std::to_string(n) + "|" + out;
}

std::string ReferenceText(std::size_t size, const char* fmt, ...) {
  std::string out(size + 1, '#');
  va_list args;
  va_start(args, fmt);
  const int n = std::vsnprintf(size == 0 ? nullptr : &out[0], size, fmt, args);
  va_end(args);
  return std::to_string(n) + "|" + out;
}

#define EXPECT_SAME_TEXT(size, ...) EXPECT_EQ(FastText(size, __VA_ARGS__), ReferenceText(size, __VA_ARGS__))

// Every length of decimal number, its edges and random values, in each
// integer conversion of the subset.
TEST(FastFormat, IntegersMatchVsnprintf) {
  std::mt19937_64 rng(5);
  std::vector<uint64_t> values = {0, UINT32_MAX, uint64_t{UINT32_MAX} + 1, UINT64_MAX};
  for (uint64_t p = 1; p <= 1000000000000000000ULL; p *= 10) {
    values.insert(values.end(), {p - 1, p, p + 1, 2 * p, 9 * p + p - 1});
  }
  for (int i = 0; i < 20000; ++i) values.push_back(rng() >> (rng() % 64));
  for (const uint64_t v : values) {
    EXPECT_SAME_TEXT(64, "%d|%u|%i", static_cast<int>(v), static_cast<unsigned>(v),
                     -static_cast<int>(v & 0x7FFFFFFF));
    EXPECT_SAME_TEXT(64, "%ld|%lu|%lld", static_cast<long>(v), static_cast<unsigned long>(v),
                     -static_cast<long long>(v >> 1));
  }
}

// Stretches of text of every length around each copy size, between, before
// and after conversions, in a buffer with room and in buffers that end inside
// them.
TEST(FastFormat, TextOfEveryLengthMatchesVsnprintf) {
  for (std::size_t n = 0; n <= 40; ++n) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text += static_cast<char>('a' + i % 26);
    const std::string fmt = text + "%d" + text + "%s" + text;
    for (std::size_t size : {std::size_t{4096}, n / 2, n, n + 1, n + 2, 2 * n + 2, 2 * n + 5, 3 * n + 5}) {
      EXPECT_SAME_TEXT(size, fmt.c_str(), 42, "xyz") << n << " " << size;
    }
  }
}

TEST(FastFormat, MessagesMatchVsnprintf) {
  // The prefix and the always-on lines, with negative, large and odd values.
  EXPECT_SAME_TEXT(4096, "%s%-35s : %-5d [%s] ", "[I] ", "GetScore", 153, "VimoraTag");
  EXPECT_SAME_TEXT(4096, "%s%-35s : %-5d [%s] ", "[E] ", "AVeryLongFunctionNameThatIsWiderThan35Columns",
                   123456, "VimoraTag");
  EXPECT_SAME_TEXT(
      4096,
      "Score personCnt: %d, mainCnt: %d,                 curFrameSingle score basic:%f faceScore:%f "
      "heatEscape = %d, transType is %d.",
      -3, 2147483647, 70.25, -0.0, 1, -2147483647 - 1);
  EXPECT_SAME_TEXT(4096, "queue time:%ld action time:%ld size %lu %u %i %lld", -9223372036854775807L - 1,
                   9223372036854775807L, 18446744073709551615UL, 4294967295u, -7, -5LL);
  EXPECT_SAME_TEXT(4096, "%5d|%-5d|%12s|%-3s|%10f|%-12f|100%%", 42, 42, "right", "left", 1.5, -2.25);
  EXPECT_SAME_TEXT(4096, "%s and %f", static_cast<const char*>(nullptr), 1e300);
  EXPECT_SAME_TEXT(4096, "inf %f nan %f big %f", HUGE_VAL, std::nan(""), 4294967296.0);
  // Outside the subset: the whole message goes to vsnprintf.
  EXPECT_SAME_TEXT(4096, "similarity(%.2f) is bigger than %.2f in simFeatureQueue[%d].", 0.855, 0.8, 3);
  EXPECT_SAME_TEXT(4096, "handle address [%p] %x %05d %+d", static_cast<void*>(nullptr), 255u, 42, 7);
  // Truncation: the count of the whole text, the buffer cut and terminated.
  for (std::size_t size : {0u, 1u, 2u, 10u, 17u, 18u, 19u}) {
    EXPECT_SAME_TEXT(size, "abc %d def %-6s|%f", 12345, "xy", 3.25);
  }
}

}  // namespace
