// Frames turned upright: each quarter turn moves every luma sample and every
// UV pair to its place, and the display matrix's angle maps to the turn.
#include "tools/vimoratag/video/nv12_rotate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using vimoratag_tool::ClockwiseQuarterTurn;
using vimoratag_tool::Nv12Orientation;
using vimoratag_tool::OrientationOfMatrix;
using vimoratag_tool::OrientNv12;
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

namespace {

constexpr int32_t kOne = 1 << 16;

// A track header's matrix with the 2x2 part a b / c d (16.16), any translation.
std::vector<int32_t> Matrix(int32_t a, int32_t b, int32_t c, int32_t d) {
  return {a, b, 0, c, d, 0, 320 * kOne, 0, 1 << 30};
}

TEST(Nv12Rotate, MirroredMatricesAreNotTakenForTurns) {
  std::vector<uint8_t> out(12);
  // Mirrored left to right (a = -1): the angle alone reads as a half turn.
  Nv12Orientation o = OrientationOfMatrix(Matrix(-kOne, 0, 0, kOne).data());
  EXPECT_FALSE(o.Sideways());
  OrientNv12(Picture().data(), 4, 2, o, out.data());
  EXPECT_EQ(out, (std::vector<uint8_t>{3, 2, 1, 0, 7, 6, 5, 4, 102, 103, 100, 101}));
  // Mirrored top to bottom.
  OrientNv12(Picture().data(), 4, 2, OrientationOfMatrix(Matrix(kOne, 0, 0, -kOne).data()), out.data());
  EXPECT_EQ(out, (std::vector<uint8_t>{4, 5, 6, 7, 0, 1, 2, 3, 100, 101, 102, 103}));
  // Mirrored across the diagonal (b = c = 1): each row becomes a column.
  o = OrientationOfMatrix(Matrix(0, kOne, kOne, 0).data());
  EXPECT_TRUE(o.Sideways());
  OrientNv12(Picture().data(), 4, 2, o, out.data());
  EXPECT_EQ(out, (std::vector<uint8_t>{0, 4, 1, 5, 2, 6, 3, 7, 100, 101, 102, 103}));
  // And across the other diagonal.
  OrientNv12(Picture().data(), 4, 2, OrientationOfMatrix(Matrix(0, -kOne, -kOne, 0).data()), out.data());
  EXPECT_EQ(out, (std::vector<uint8_t>{7, 3, 6, 2, 5, 1, 4, 0, 102, 103, 100, 101}));
}

TEST(Nv12Rotate, TurnMatricesGiveTheTurns) {
  std::vector<uint8_t> turned(12), rotated(12);
  struct Case {
    std::vector<int32_t> matrix;
    int degrees;
  };
  // Scaled and slightly off the axes too.
  const std::vector<Case> cases = {{Matrix(0, kOne, -kOne, 0), 90},
                                   {Matrix(-2 * kOne, 0, 0, -2 * kOne), 180},
                                   {Matrix(100, -kOne, kOne, -100), 270},
                                   {Matrix(kOne, 0, 0, kOne), 0}};
  for (const Case& c : cases) {
    OrientNv12(Picture().data(), 4, 2, OrientationOfMatrix(c.matrix.data()), turned.data());
    RotateNv12(Picture().data(), 4, 2, c.degrees, rotated.data());
    EXPECT_EQ(turned, rotated) << c.degrees;
  }
  // A matrix that flattens the picture is taken as upright.
  EXPECT_TRUE(OrientationOfMatrix(Matrix(kOne, 0, 0, 0).data()).Upright());
  EXPECT_TRUE(OrientationOfMatrix(Matrix(0, 0, 0, 0).data()).Upright());
}

}  // namespace
