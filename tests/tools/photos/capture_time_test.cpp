// Capture times back into EXIF's fields and the gallery's date: the inverse
// of ParseExifTime across second, day, year and leap-day borders, before
// 1970 too, and nothing for years EXIF cannot write.
#include "tools/vimoratag/photos/capture_time.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/vimoratag/photos/photo_timing.h"

namespace {

using vimoratag_tool::CaptureDateText;
using vimoratag_tool::ExifTimeFields;
using vimoratag_tool::ParseExifTime;

// Turns EXIF texts into milliseconds with ParseExifTime, so that the tests can shift a time and
// check what ExifTimeFields and CaptureDateText write for it. A text that does not parse is
// recorded as a failure, but the test goes on with the value returned.
int64_t Ms(const std::string& dateTime, const std::string& sub) {
  int64_t ms = 0;
  EXPECT_TRUE(ParseExifTime(dateTime, sub, ms)) << dateTime;
  return ms;
}

// The sub text is a decimal fraction: "5" is 500 ms, so 10.500 s less 33 ms gives "467". Half a
// second before 1970 must round down to 23:59:59 with "500", not towards zero.
TEST(CaptureTime, MovedTimesAreWrittenAsExifFields) {
  struct Case {
    const char* dateTime;
    const char* sub;
    int64_t deltaMs;
    const char* movedDateTime;
    const char* movedSub;
  } cases[] = {
      {"2026:01:02 10:00:00", "000", -10, "2026:01:02 09:59:59", "990"},
      {"2026:01:02 10:00:10", "5", -33, "2026:01:02 10:00:10", "467"},
      {"2026:12:31 23:59:59", "999", 1, "2027:01:01 00:00:00", "000"},
      {"2024:02:28 23:59:59", "", 1000, "2024:02:29 00:00:00", "000"},
      {"2100:02:28 23:59:59", "", 1000, "2100:03:01 00:00:00", "000"},  // no leap day in 2100
      {"1970:01:01 00:00:00", "", -500, "1969:12:31 23:59:59", "500"},
      {"0001:01:01 00:00:00", "", 0, "0001:01:01 00:00:00", "000"},
  };
  for (const Case& c : cases) {
    std::string dateTime, sub;
    ASSERT_TRUE(ExifTimeFields(Ms(c.dateTime, c.sub) + c.deltaMs, dateTime, sub)) << c.dateTime;
    EXPECT_EQ(dateTime, c.movedDateTime) << c.dateTime << " " << c.deltaMs;
    EXPECT_EQ(sub, c.movedSub) << c.dateTime << " " << c.deltaMs;
  }
  // Preset, to show that a refused time leaves the caller's text as it was.
  std::string dateTime = "kept", sub = "kept";
  // One millisecond past the last time of year 9999; the next line goes one before year 1.
  EXPECT_FALSE(ExifTimeFields(Ms("9999:12:31 23:59:59", "999") + 1, dateTime, sub));
  EXPECT_FALSE(ExifTimeFields(Ms("0001:01:01 00:00:00", "") - 1, dateTime, sub));
  EXPECT_FALSE(ExifTimeFields(INT64_MIN, dateTime, sub));
  EXPECT_FALSE(ExifTimeFields(INT64_MAX, dateTime, sub));
  EXPECT_EQ(dateTime, "kept");
}

TEST(CaptureTime, TheGallerysDateShowsMillisecondsOnlyWhenThereAreAny) {
  // "25" is a fraction too, so it shows as .250.
  EXPECT_EQ(CaptureDateText(Ms("2027:01:02 09:30:00", "25")), "2027-01-02 09:30:00.250");
  EXPECT_EQ(CaptureDateText(Ms("2027:01:02 09:30:00", "")), "2027-01-02 09:30:00");
  EXPECT_EQ(CaptureDateText(INT64_MAX), "");
}

}  // namespace
