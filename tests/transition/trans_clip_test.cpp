/*
 * Checks the free functions GetTransClip and GetTrans, which take their input as arguments and
 * write the outcome through a reference, so no analyzer object is needed. One table drives the
 * motion decision over angles, signs, ties and non-finite readings. The other tests turn the debug
 * log on through a fixture, capture the lines of one call and compare them along with the result.
 */
#include "transition/trans_clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "log/switches.h"
#include "tests/test_support.h"

namespace {

using QVVimoraTag::GetTrans;
using QVVimoraTag::GetTransClip;
using QVVimoraTag::MotionThresholds;

constexpr float kInf = std::numeric_limits<float>::infinity();

struct MotionCase {
  int32_t angle;
  float gx, gy, gz;
  int32_t expected;
};

// motionThresh1 0.5 (secondary axis), motionThresh2 2 (primary axis).
constexpr MotionThresholds kThresholds{0.5f, 2.0f};

// The larger of |x| and |y| is measured, and the angle picks its threshold: x meets 2 at angles 0
// and 180 but 0.5 at 90 and 270, and y the reverse. So x at 1.5 is still at angle 0 and moving at
// 270.
TEST(FastMotion, PrimaryAxisByAngle) {
  const MotionCase cases[] = {
      {0, 3.0f, 1.0f, 0.0f, 1},     // x primary: 3 > 2
      {90, 3.0f, 1.0f, 0.0f, 1},    // y primary, but x dominates: 3 > 0.5
      {0, 1.5f, 1.0f, 0.0f, 0},     // x primary: 1.5 against 2
      {180, -1.5f, 1.0f, 0.0f, 0},  // signs do not matter
      {90, 1.0f, 1.5f, 0.0f, 0},    // y primary: 1.5 against 2
      {270, 1.5f, 0.4f, 0.0f, 1},   // x secondary: 1.5 > 0.5
      {0, -1.0f, 1.0f, 0.0f, 1},    // equal: secondary and the smaller threshold
      {180, 2.0f, 0.1f, 0.0f, 0},   // equal to the threshold is not above
      {0, 0.0f, 0.5f, 0.0f, 0},          {0, 0.0f, 0.0f, 100.0f, 0},  // z takes no part
      {45, 9.0f, 9.0f, 0.0f, 0},                                      // other angles: nothing moves
      {0, std::nanf(""), 1.0f, 0.0f, 1}, {0, 1.0f, std::nanf(""), 0.0f, 0},
      {90, kInf, 0.0f, 0.0f, 1},         {90, 0.0f, -kInf, 0.0f, 1},
  };
  for (const auto& c : cases) {
    // The result is an output argument, preset to the wrong answer so that a missing write shows
    // up.
    int32_t transClipRes = 1 - c.expected;
    EXPECT_EQ(GetTransClip(c.angle, GyroInfo{c.gx, c.gy, c.gz}, kThresholds, transClipRes), 0);
    EXPECT_EQ(transClipRes, c.expected) << "angle " << c.angle << " gyro " << c.gx << " " << c.gy;
  }
}

class TransDebug : public testing::Test {
 protected:
  void SetUp() override {
    vt_test::SetSwitch("vendor.qvVimoraTag.enableLog", "1");
    QVVimoraTag::ReadSwitches();
  }
  void TearDown() override {
    vt_test::ClearSwitches();
    QVVimoraTag::ReadSwitches();
  }
};

// The gyroSum in the line is the size of the chosen axis, not a sum over the axes: x is -3 and
// outweighs y, so 3 is logged next to the primary threshold 2.
TEST_F(TransDebug, FastMotionLine) {
  int32_t transClipRes = 0;
  vt_test::LogCapture log;
  ASSERT_EQ(GetTransClip(0, GyroInfo{-3.0f, 1.0f, 0.25f}, kThresholds, transClipRes), 0);
  EXPECT_EQ(transClipRes, 1);
  EXPECT_TRUE(vt_test::HasLine(log.Lines(), 'D', "D", "GetTransClip",
                               "angle 0, gyro(x,y,z) -3.000000 1.000000 0.250000, gyroSum 3.000000, "
                               "thresh 2.000000, transClipRes 1."));
}

TEST_F(TransDebug, TransitionBlockIsCopiedWhole) {
  uint8_t pattern[sizeof(TransInfo)];
  // Neighbouring bytes differ, so a copy that is shifted or leaves out part of the block cannot
  // match. The cast wraps past 0xFF, which does no harm here.
  for (size_t i = 0; i < sizeof(pattern); ++i) pattern[i] = static_cast<uint8_t>(0xA0 + i);
  TransInfo trans;
  std::memcpy(&trans, pattern, sizeof(pattern));
  trans.time = 123456789012LL;
  trans.type = 3;
  trans.detailType = 9;
  std::memcpy(pattern, &trans, sizeof(pattern));
  // Zeroed first, so the pattern can only come from the call.
  QVVimoraTag::FrameTag tag{};
  vt_test::LogCapture log;
  EXPECT_EQ(GetTrans(trans, tag), 0);
  EXPECT_EQ(std::memcmp(&tag.frameTrans, pattern, sizeof(pattern)), 0);
  EXPECT_TRUE(
      vt_test::HasLine(log.Lines(), 'D', "D", "GetTrans",
                       "VimoraTrans Enter, transFrameTime:123456789012, transType:3, detailTransType:9"));
}

}  // namespace
