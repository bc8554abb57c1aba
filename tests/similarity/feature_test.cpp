/*
 * Checks that GetFeature puts the hash cells of a frame into its tag without touching any other
 * byte, and that a failed call changes nothing. Both tests fill a tag with a fixed pattern, keep a
 * copy, make the call and compare raw bytes.
 */
#include "similarity/feature.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/constants.h"
#include "similarity/ahash.h"
#include "tests/test_support.h"

namespace {

using QVVimoraTag::FrameTag;
using QVVimoraTag::kHashCellCount;

// A tag whose every byte is known, so that a write outside the hash shows.
FrameTag PatternTag() {
  FrameTag tag;
  // As a cell this reads 0x5A5A5A5A, neither 0 nor 1, so a cell left unwritten shows too.
  std::memset(&tag, 0x5A, sizeof(tag));
  return tag;
}

TEST(Feature, HashOfTheLumaPlaneGoesIntoTheTagAndNothingElseChanges) {
  // Upper half black, lower half white: cells 72..143 are 1. The chroma
  // bytes after the plane are not read.
  vt_test::TestFrame frame(640, 480, 0, 200);
  // White starts at row 240, which is block row (240 - 96) / 24 = 6, hence cell 6 * 12 = 72.
  std::memset(frame.image.data() + 640 * 240, 255, 640 * 240);
  FrameTag tag = PatternTag();
  const FrameTag before = tag;
  ASSERT_EQ(QVVimoraTag::GetFeature(frame.info.image, tag), 0);

  int32_t cells[kHashCellCount];
  std::memcpy(cells, reinterpret_cast<const uint8_t*>(&tag) + offsetof(FrameTag, aHash), sizeof(cells));
  for (int32_t i = 0; i < kHashCellCount; ++i) {
    EXPECT_EQ(cells[i], i >= 72 ? 1 : 0) << i;
  }
  int32_t plain[kHashCellCount];
  ASSERT_EQ(QVVimoraTag::AHash12x12_C(frame.image.data(), 640, 480, plain), 0);
  EXPECT_EQ(std::memcmp(cells, plain, sizeof(cells)), 0);
  const auto* a = reinterpret_cast<const uint8_t*>(&tag);
  const auto* b = reinterpret_cast<const uint8_t*>(&before);
  EXPECT_EQ(std::memcmp(a, b, offsetof(FrameTag, aHash)), 0);
  // The bytes before the hash and those after it are compared separately, skipping only the cells.
  const std::size_t hashEnd = offsetof(FrameTag, aHash) + sizeof(cells);
  EXPECT_EQ(std::memcmp(a + hashEnd, b + hashEnd, sizeof(FrameTag) - hashEnd), 0);
}

TEST(Feature, TooSmallImageFailsAndLeavesTheTagAlone) {
  vt_test::TestFrame frame(640, 11);
  FrameTag tag = PatternTag();
  const FrameTag before = tag;
  vt_test::LogCapture log;
  EXPECT_EQ(QVVimoraTag::GetFeature(frame.info.image, tag), -1);
  const auto lines = log.Lines();
  // One line comes from the refused hash, the other from GetFeature.
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_TRUE(vt_test::HasLine(lines, 'E', "E", "GetFeature", "get AHash12x12 error!"));
  EXPECT_EQ(std::memcmp(&tag, &before, sizeof(tag)), 0);
}

}  // namespace
