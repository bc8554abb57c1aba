// The photos of a run on one clock: EXIF capture times, the capture order,
// and each clip placed with its shutter frame at the capture time unless it
// would overlap the clip before it.
#include "tools/vimoratag/photos/photo_timing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vimoratag_tool::CaptureOrder;
using vimoratag_tool::ClipClock;
using vimoratag_tool::NearestFrame;
using vimoratag_tool::ParseExifTime;
using vimoratag_tool::PhotoOrderKey;
using vimoratag_tool::PlaceClip;
using vimoratag_tool::Placement;

TEST(PhotoTiming, ExifTimes) {
  int64_t ms = 0;
  ASSERT_TRUE(ParseExifTime("1970:01:01 00:00:01", "", ms));
  EXPECT_EQ(ms, 1000);
  ASSERT_TRUE(ParseExifTime("2026:01:02 10:00:00", "25", ms));
  EXPECT_EQ(ms, 1767348000250);
  ASSERT_TRUE(ParseExifTime("2026:01:02 10:00:00", "123456", ms));
  EXPECT_EQ(ms, 1767348000123);
  ASSERT_TRUE(ParseExifTime("2024:02:29 23:59:59", "5", ms));
  EXPECT_EQ(ms, 1709251199500);
  for (const char* bad : {"", "2026:01:02", "2026-01-02 10:00:00",
                          "    :  :     :  :  ", "2026:13:01 00:00:00", "0000:00:00 00:00:00"}) {
    EXPECT_FALSE(ParseExifTime(bad, "", ms)) << bad;
  }
}

TEST(PhotoTiming, CaptureOrderByTimeThenName) {
  const std::vector<PhotoOrderKey> keys = {{true, 2000, "b.jpg"},
                                           {false, 0, "a.jpg"},
                                           {true, 1000, "z.jpg"},
                                           {true, 2000, "a2.jpg"},
                                           {false, 0, "0.jpg"}};
  EXPECT_EQ(CaptureOrder(keys), (std::vector<size_t>{2, 3, 0, 4, 1}));
}

TEST(PhotoTiming, ShutterFrameAtTheCaptureTime) {
  ClipClock clock;
  const std::vector<int64_t> times = {0, 33, 67, 100};
  const auto placed = PlaceClip(clock, true, 10000, times, 2);
  EXPECT_EQ(placed.placement, Placement::kAtCaptureTime);
  EXPECT_EQ(placed.offsetMs + times[2], 10000);
  EXPECT_EQ(clock.previousLastMs, 10033);
}

TEST(PhotoTiming, OverlappingClipStartsOneFrameAfterThePrevious) {
  ClipClock clock;
  const std::vector<int64_t> times = {0, 100, 200, 300, 400};
  PlaceClip(clock, true, 1000, times, 2);                // 800 .. 1200
  auto placed = PlaceClip(clock, true, 1300, times, 2);  // would start at 1100
  EXPECT_EQ(placed.placement, Placement::kAfterOverlap);
  EXPECT_EQ(placed.offsetMs, 1300);  // one interval (100) after 1200
  // Starting exactly on the previous last frame overlaps too.
  placed = PlaceClip(clock, true, 1900, times, 2);  // would start at 1700, the previous last
  EXPECT_EQ(placed.placement, Placement::kAfterOverlap);
  EXPECT_EQ(placed.offsetMs, 1800);
  placed = PlaceClip(clock, true, 10000, times, 0);
  EXPECT_EQ(placed.placement, Placement::kAtCaptureTime);
  EXPECT_EQ(placed.offsetMs, 10000);
}

TEST(PhotoTiming, UntimedPhotoFollowsThePrevious) {
  ClipClock clock;
  const std::vector<int64_t> times = {0, 50, 100};
  auto placed = PlaceClip(clock, false, 0, times, 1);
  EXPECT_EQ(placed.placement, Placement::kAfterUntimed);
  EXPECT_EQ(placed.offsetMs, 0);  // the first of the run starts at 0
  placed = PlaceClip(clock, false, 0, times, 1);
  EXPECT_EQ(placed.offsetMs, 150);
  // One frame: the interval of a 30 fps clip.
  placed = PlaceClip(clock, false, 0, {0}, 0);
  EXPECT_EQ(placed.offsetMs, 150 + 100 + 33);
}

TEST(PhotoTiming, NearestFrame) {
  const std::vector<int64_t> times = {0, 33, 67, 100};
  EXPECT_EQ(NearestFrame(times, 50), 1u);  // a tie: the earlier
  EXPECT_EQ(NearestFrame(times, 51), 2u);
  EXPECT_EQ(NearestFrame(times, -10), 0u);
  EXPECT_EQ(NearestFrame(times, 1000), 3u);
}

}  // namespace
