/*
 * Checks GetTransClip and GetTrans as members of the analyzer. The tests write the thresholds and
 * the current input straight into the object, make the call and read the outcome from transClipRes
 * or mCurFrameTag. The return value is 0 for moving and still cameras alike, so it says nothing
 * about the motion. The tests of log lines need the switches read before the call, which their
 * fixture does.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "analyzer/vimora_tag.h"
#include "log/switches.h"
#include "tests/test_support.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

struct MotionCase {
  int32_t angle;
  float gx, gy, gz;
  int32_t expected;
};

// motionThresh1 0.5 (secondary axis), motionThresh2 2 (primary axis).
TEST(FastMotion, PrimaryAxisByAngle) {
  // At angle 0 the x axis is measured only if its size beats that of y. A NaN makes that
  // comparison false, so y is taken: NaN against 1 tests 1 > 0.5 and gives 1, while 1 against NaN
  // tests the NaN itself and gives 0.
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
    QVVimoraTag::VimoraTag a;
    a.mSettings.motionThresh1 = 0.5f;
    a.mSettings.motionThresh2 = 2.0f;
    // Starts from the opposite answer, so a call that leaves the field untouched fails the case.
    a.transClipRes = 1 - c.expected;
    a.mCurInput.angle = c.angle;
    a.mCurInput.gyroInfo = GyroInfo{c.gx, c.gy, c.gz};
    EXPECT_EQ(a.GetTransClip(), 0);
    EXPECT_EQ(a.transClipRes, c.expected) << "angle " << c.angle << " gyro " << c.gx << " " << c.gy;
  }
}

class TransDebug : public testing::Test {
 protected:
  void SetUp() override {
    vt_test::SetSwitch("vendor.qvVimoraTag.enableLog", "1");
    QVVimoraTag::ReadSwitches();
  }
  // Clearing is followed by a second read, so that the debug log does not stay on for later tests
  // in the same process.
  void TearDown() override {
    vt_test::ClearSwitches();
    QVVimoraTag::ReadSwitches();
  }
  QVVimoraTag::VimoraTag a;
};

TEST_F(TransDebug, FastMotionLine) {
  a.mSettings.motionThresh1 = 0.5f;
  a.mSettings.motionThresh2 = 2.0f;
  a.mCurInput.angle = 0;
  a.mCurInput.gyroInfo = GyroInfo{-3.0f, 1.0f, 0.25f};
  vt_test::LogCapture log;
  a.GetTransClip();
  EXPECT_TRUE(vt_test::HasLine(log.Lines(), 'D', "D", "GetTransClip",
                               "angle 0, gyro(x,y,z) -3.000000 1.000000 0.250000, gyroSum 3.000000, "
                               "thresh 2.000000, transClipRes 1."));
}

TEST_F(TransDebug, TransitionBlockIsCopiedWhole) {
  uint8_t pattern[sizeof(TransInfo)];
  for (size_t i = 0; i < sizeof(pattern); ++i) pattern[i] = static_cast<uint8_t>(0xA0 + i);
  std::memcpy(&a.mCurInput.trans, pattern, sizeof(pattern));
  a.mCurInput.trans.time = 123456789012LL;
  a.mCurInput.trans.type = 3;
  a.mCurInput.trans.detailType = 9;
  // Takes the pattern again now that three fields have changed, so the comparison below covers
  // their new values as well as the bytes around them.
  std::memcpy(pattern, &a.mCurInput.trans, sizeof(pattern));
  vt_test::LogCapture log;
  EXPECT_EQ(a.GetTrans(), 0);
  EXPECT_EQ(std::memcmp(&a.mCurFrameTag.frameTrans, pattern, sizeof(pattern)), 0);
  EXPECT_TRUE(
      vt_test::HasLine(log.Lines(), 'D', "D", "GetTrans",
                       "VimoraTrans Enter, transFrameTime:123456789012, transType:3, detailTransType:9"));
}

}  // namespace
