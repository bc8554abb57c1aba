// The debug box routines on their own: edges, refusals and the pixels they
// skip outside the plane.
#include "diag/draw_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/dump_support.h"
#include "tests/test_support.h"

namespace {

using namespace vt_test::dump;
using vt_test::HasLine;
using vt_test::LogCapture;

// A one-plane image with guard bytes on both sides: the bytes where a second
// and third plane would follow must never be written.
struct GuardedPlane {
  static constexpr std::size_t kGuard = 2 * kPlane;
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kGuard + kPlane + kGuard, kBackground);
  uint8_t* plane() { return bytes.data() + kGuard; }
  uint8_t at(int x, int y) const { return bytes[kGuard + static_cast<std::size_t>(y) * kW + x]; }
  bool GuardsIntact() const {
    const auto bg = [](uint8_t b) { return b == kBackground; };
    return std::all_of(bytes.begin(), bytes.begin() + kGuard, bg) &&
           std::all_of(bytes.end() - kGuard, bytes.end(), bg);
  }
  long Count(uint8_t v) const { return std::count(bytes.begin() + kGuard, bytes.end() - kGuard, v); }
};

TEST(DrawRectangle, RefusesBadBoxesWithTheirMessagesInOrder) {
  const std::string kSmaller = "input xmin or ymin smaller than 0";
  const std::string kBigger = "input xmax or ymax bigger than Width or Height";
  const std::string kThin =
      "boxWidth or BoxHeight is smaller than thickness. please check thickness parameter";
  struct Case {
    int32_t xmin, ymin, xmax, ymax, thick;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {-1, 0, 10, 10, 1, {kSmaller}},
      {0, -1, 10, 10, 1, {kSmaller}},
      {-1, 0, kW, 10, 1, {kSmaller}},  // the first check wins
      {0, 0, kW, 10, 1, {kBigger}},
      {0, 0, 10, kH, 1, {kBigger}},
      {10,
       20,
       11,
       100,
       2,
       {kThin,
        "height 480, width 640, xmin: 10, ymin: 20, xmax: 11, ymax: 100, thick: 2, boxWidth: 2, boxHeight: "
        "81"}},
      {10,
       20,
       100,
       20,
       1,
       {kThin,
        "height 480, width 640, xmin: 10, ymin: 20, xmax: 100, ymax: 20, thick: 1, boxWidth: 91, boxHeight: "
        "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.messages.front());
    GuardedPlane img;
    LogCapture log;
    EXPECT_FALSE(
        QVVimoraTag::drawRectangle(img.plane(), kH, kW, c.xmin, c.ymin, c.xmax, c.ymax, 9, 9, 9, c.thick));
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), c.messages.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_TRUE(HasLine({lines[i]}, 'E', "E", "drawRectangle", c.messages[i])) << lines[i];
    }
    EXPECT_EQ(img.Count(kBackground), static_cast<long>(kPlane));
  }
}

TEST(DrawRectangle, AcceptsBoxesAsThickAsTheyAreWideAndTouchingTheRightEdge) {
  GuardedPlane img;
  LogCapture log;
  EXPECT_TRUE(QVVimoraTag::drawRectangle(img.plane(), kH, kW, 10, 20, 12, 22, 7, 7, 7, 2));
  EXPECT_TRUE(QVVimoraTag::drawRectangle(img.plane(), kH, kW, 600, 100, kW - 1, 110, 9, 9, 9, 2));
  EXPECT_TRUE(log.Lines().empty());
  // 2x2 edges around a 2x2 box: rows 20-23 by columns 10-13 less the far corner 2x2.
  EXPECT_EQ(img.Count(7), 16 - 4);
  EXPECT_EQ(img.at(639, 105), 9);
  // Pixels address the plane by byte index, so the column past the right edge
  // is the first column of the next row.
  EXPECT_EQ(img.at(0, 106), 9);
  EXPECT_TRUE(img.GuardsIntact());
}

TEST(DrawRectangle, ThickBoxOnTheLastRowsStaysInsideThePlane) {
  GuardedPlane img;
  LogCapture log;
  EXPECT_TRUE(QVVimoraTag::drawRectangle(img.plane(), kH, kW, 100, 400, 200, kH - 1, 200, 201, 202, 2));
  const auto lines = log.Lines();
  // The bottom edge's second row would be row 480: one error per pixel.
  EXPECT_EQ(CountLines(lines, "drawHorizontalLine", "draw Box Error"), 100);
  EXPECT_EQ(lines.size(), 100u);
  EXPECT_EQ(img.at(150, kH - 1), 200);
  EXPECT_TRUE(img.GuardsIntact());
  EXPECT_EQ(img.Count(201) + img.Count(202), 0);
}

TEST(DrawLine, NullImageIsRefused) {
  LogCapture log;
  EXPECT_FALSE(QVVimoraTag::drawHorizontalLine(nullptr, kH, kW, 0, 0, 10, 1, 1, 1, 1));
  EXPECT_FALSE(QVVimoraTag::drawVerticalLine(nullptr, kH, kW, 0, 0, 10, 1, 1, 1, 1));
  EXPECT_FALSE(QVVimoraTag::drawRectangle(nullptr, kH, kW, 0, 0, 10, 10, 1, 1, 1, 1));
  const auto lines = log.Lines();
  EXPECT_TRUE(HasLine(lines, 'E', "E", "drawHorizontalLine", "rrrgggbbbImg is nullptr"));
  EXPECT_TRUE(HasLine(lines, 'E', "E", "drawVerticalLine", "rrrgggbbbImg is nullptr"));
  EXPECT_EQ(lines.size(), 2u + 4u);
}

TEST(DrawLine, PixelsBeforeThePlaneAreSkipped) {
  GuardedPlane img;
  LogCapture log;
  // Rows -3 .. 1 of columns 0 .. 9: the first three rows lie before the plane.
  EXPECT_TRUE(QVVimoraTag::drawHorizontalLine(img.plane(), kH, kW, -3, 0, 10, 5, 5, 5, 5));
  // Columns -2 .. 1 of row 0: bytes -2 and -1 lie before the plane.
  EXPECT_TRUE(QVVimoraTag::drawVerticalLine(img.plane(), kH, kW, -2, 0, 1, 6, 6, 6, 4));
  const auto lines = log.Lines();
  EXPECT_EQ(CountLines(lines, "drawHorizontalLine", "draw Box Error"), 30);
  EXPECT_EQ(CountLines(lines, "drawVerticalLine", "draw Box Error"), 2);
  EXPECT_EQ(img.Count(5), 20 - 2);
  EXPECT_EQ(img.at(9, 1), 5);
  EXPECT_EQ(img.at(0, 0), 6);
  EXPECT_EQ(img.at(1, 0), 6);
  EXPECT_TRUE(img.GuardsIntact());
}

// Wild coordinates and thicknesses finish at once, write nothing outside the
// plane and log at most one row's worth of errors.
TEST(DrawLine, ExtremeArgumentsAreBounded) {
  struct Case {
    const char* name;
    bool vertical;
    int32_t pos, start, end, thick;
    long written;  // plane bytes that get the value
  };
  const std::vector<Case> cases = {
      {"thick horizontal from row 470", false, 470, 0, kW, INT32_MAX, 10L * kW},
      {"huge horizontal far below", false, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX, 0},
      {"huge horizontal far above", false, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX,
       static_cast<long>(kPlane)},
      {"thick vertical sweeps the plane", true, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX,
       static_cast<long>(kPlane)},
      {"vertical far right", true, INT32_MAX, 0, kH, INT32_MAX, 0},
      {"negative thickness", true, 10, 0, kH, INT32_MIN, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GuardedPlane img;
    LogCapture log;
    const bool ok =
        c.vertical
            ? QVVimoraTag::drawVerticalLine(img.plane(), kH, kW, c.pos, c.start, c.end, 3, 3, 3, c.thick)
            : QVVimoraTag::drawHorizontalLine(img.plane(), kH, kW, c.pos, c.start, c.end, 3, 3, 3, c.thick);
    EXPECT_TRUE(ok);
    const auto lines = log.Lines();
    EXPECT_EQ(img.Count(3), c.written);
    EXPECT_EQ(lines.size(), c.thick > 0 ? static_cast<std::size_t>(kW) : 0u);
    EXPECT_TRUE(img.GuardsIntact());
  }
}

TEST(DrawLine, EmptyPlaneSkipsEveryPixel) {
  uint8_t byte = kBackground;
  LogCapture log;
  EXPECT_TRUE(QVVimoraTag::drawHorizontalLine(&byte, 0, kW, 0, 0, 10, 1, 1, 1, 1));
  EXPECT_TRUE(QVVimoraTag::drawVerticalLine(&byte, kH, -5, 0, 0, 10, 1, 1, 1, 1));
  EXPECT_EQ(byte, kBackground);
  const auto lines = log.Lines();
  EXPECT_EQ(CountLines(lines, "drawHorizontalLine", "draw Box Error"), 10);
  EXPECT_EQ(CountLines(lines, "drawVerticalLine", "draw Box Error"), 1);  // row limit of a width below 1
}

}  // namespace
