// Frames turned upright: each quarter turn moves every luma sample and every
// UV pair to its place, and the display matrix's angle maps to the turn.
#include "tools/vimoratag/video/nv12_rotate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using vimoratag_tool::ClockwiseQuarterTurn;
using vimoratag_tool::RotateNv12;

// A 4 x 2 NV12 picture: luma 0..7, one UV row of two pairs.
std::vector<uint8_t> Picture() { return {0, 1, 2, 3, 4, 5, 6, 7, 100, 101, 102, 103}; }

TEST(Nv12Rotate, QuarterTurnClockwise) {
  std::vector<uint8_t> out(12);
  RotateNv12(Picture().data(), 4, 2, 90, out.data());
  // 2 wide, 4 high: the bottom row becomes the left column.
  EXPECT_EQ(out, (std::vector<uint8_t>{4, 0, 5, 1, 6, 2, 7, 3, 100, 101, 102, 103}));
}

TEST(Nv12Rotate, HalfTurnAndThreeQuarters) {
  std::vector<uint8_t> out(12);
  RotateNv12(Picture().data(), 4, 2, 180, out.data());
  EXPECT_EQ(out, (std::vector<uint8_t>{7, 6, 5, 4, 3, 2, 1, 0, 102, 103, 100, 101}));
  RotateNv12(Picture().data(), 4, 2, 270, out.data());
  EXPECT_EQ(out, (std::vector<uint8_t>{3, 7, 2, 6, 1, 5, 0, 4, 102, 103, 100, 101}));
  RotateNv12(Picture().data(), 4, 2, 0, out.data());
  EXPECT_EQ(out, Picture());
}

TEST(Nv12Rotate, FourQuarterTurnsGiveThePictureBack) {
  std::vector<uint8_t> a(6 * 4 * 3 / 2);
  for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> b(a.size()), c(a.size()), d(a.size()), e(a.size());
  RotateNv12(a.data(), 6, 4, 90, b.data());
  RotateNv12(b.data(), 4, 6, 90, c.data());
  RotateNv12(c.data(), 6, 4, 90, d.data());
  RotateNv12(d.data(), 4, 6, 90, e.data());
  EXPECT_EQ(e, a);
  std::vector<uint8_t> half(a.size());
  RotateNv12(a.data(), 6, 4, 180, half.data());
  EXPECT_EQ(half, c);
}

TEST(Nv12Rotate, DisplayMatrixAngles) {
  // av_display_rotation_get gives the counter-clockwise angle; the ffmpeg
  // command line turns a matrix of 90 by a quarter turn counter-clockwise.
  EXPECT_EQ(ClockwiseQuarterTurn(-90.0), 90);
  EXPECT_EQ(ClockwiseQuarterTurn(90.0), 270);
  EXPECT_EQ(ClockwiseQuarterTurn(180.0), 180);
  EXPECT_EQ(ClockwiseQuarterTurn(-180.0), 180);
  EXPECT_EQ(ClockwiseQuarterTurn(0.0), 0);
  EXPECT_EQ(ClockwiseQuarterTurn(-89.6), 90);
  EXPECT_EQ(ClockwiseQuarterTurn(1.0 / 0.0), 0);
}

}  // namespace
