/*
 * Checks a bounded copy that reports each outcome by its return code: 0 for success, 22 and 34 for
 * a destination that cannot be used, 150, 162 and 182 for a bad source, count or overlap. With the
 * last three the destination is zeroed, so a caller that ignores the code finds no stale data.
 */
#include "bounded/memcpy_s.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using QVVimoraTag::memcpy_s;

namespace {

TEST(MemcpyS, CopiesDisjointRanges) {
  uint8_t src[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  uint8_t dst[8] = {};
  EXPECT_EQ(memcpy_s(dst, sizeof(dst), src, sizeof(src)), 0);
  EXPECT_EQ(std::memcmp(dst, src, 8), 0);
}

TEST(MemcpyS, ZeroCountWritesNothing) {
  uint8_t src[4] = {1, 2, 3, 4};
  uint8_t dst[4] = {9, 9, 9, 9};
  EXPECT_EQ(memcpy_s(dst, sizeof(dst), src, 0), 0);
  EXPECT_EQ(dst[0], 9);
  EXPECT_EQ(dst[3], 9);
}

TEST(MemcpyS, BadDestinationSizeLeavesDestinationUntouched) {
  uint8_t dst[4] = {9, 9, 9, 9};
  // The size is judged before the source: a null source would give 150, yet 34 comes back.
  EXPECT_EQ(memcpy_s(dst, 0, nullptr, 4), 34);
  EXPECT_EQ(memcpy_s(dst, 0x80000000ull, dst + 1, 1), 34);
  EXPECT_EQ(dst[0], 9);
}

TEST(MemcpyS, NullDestination) {
  uint8_t src[4] = {};
  EXPECT_EQ(memcpy_s(nullptr, 4, src, 4), 22);
}

TEST(MemcpyS, NullSourceClearsDestination) {
  uint8_t dst[4] = {9, 9, 9, 9};
  EXPECT_EQ(memcpy_s(dst, sizeof(dst), nullptr, 4), 150);
  for (uint8_t b : dst) EXPECT_EQ(b, 0);
}

TEST(MemcpyS, CountAboveDestinationClearsIt) {
  uint8_t src[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  uint8_t dst[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  // Clearing stops at the destination's 8 bytes, not at the count of 10.
  EXPECT_EQ(memcpy_s(dst, sizeof(dst), src, 10), 162);
  for (uint8_t b : dst) EXPECT_EQ(b, 0);
}

TEST(MemcpyS, OverlapClearsDestination) {
  uint8_t buf[16];
  for (int i = 0; i < 16; ++i) buf[i] = static_cast<uint8_t>(i + 1);
  // Source bytes 0 to 7 and destination bytes 4 to 11 share 4 to 7.
  EXPECT_EQ(memcpy_s(buf + 4, 8, buf, 8), 182);
  for (int i = 4; i < 12; ++i) EXPECT_EQ(buf[i], 0) << i;
  EXPECT_EQ(buf[0], 1);
  EXPECT_EQ(buf[12], 13);
}

TEST(MemcpyS, SameAddressIsANoOp) {
  uint8_t buf[4] = {1, 2, 3, 4};
  EXPECT_EQ(memcpy_s(buf, 4, buf, 4), 0);
  EXPECT_EQ(buf[3], 4);
}

TEST(MemcpyS, AdjacentRangesAreDisjoint) {
  uint8_t buf[8] = {1, 2, 3, 4, 0, 0, 0, 0};
  EXPECT_EQ(memcpy_s(buf + 4, 4, buf, 4), 0);
  EXPECT_EQ(buf[7], 4);
}

}  // namespace
