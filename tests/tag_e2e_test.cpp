// Tag requests through the exported functions, over frames that went through
// the whole per-frame pipeline.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace {

using vt_test::ApiAnalyzer;
using vt_test::HasLine;
using vt_test::LogCapture;
using vt_test::TestFrame;

// The 0xC3 fill stands for whatever a caller left in the record, so bytes that the request does
// not write can be recognised afterwards.
TagOutputInfo CallerRecord() {
  TagOutputInfo out;
  std::memset(&out, 0xC3, sizeof(out));
  return out;
}

// Fills the 12 x 12 hash grid of a 640 x 480 frame (columns 128..511, rows
// 96..383, blocks of 32 x 24) with a random bright/dark pattern.
void PaintPattern(TestFrame& frame, unsigned seed) {
  // The standard fixes the output sequence of mt19937, so one seed gives the same picture on each
  // call. The history test relies on this to show an earlier clip's picture again.
  std::mt19937 rng(seed);
  for (int r = 0; r < 12; ++r) {
    for (int c = 0; c < 12; ++c) {
      const uint8_t v = (rng() & 1u) ? 200 : 40;
      for (int y = 96 + 24 * r; y < 96 + 24 * (r + 1); ++y) {
        // Writes one 32-byte row of a block in the luma plane, whose stride is 640. Block r = 1, c
        // = 2 covers rows 120 to 143 and columns 192 to 223.
        std::memset(frame.image.data() + y * 640 + 128 + 32 * c, v, 32);
      }
    }
  }
}

// Each test gets its own analyzer and one frame record that is reused for all its frames. Whatever
// a test sets in the record beyond the arguments of Frame(), such as persons, an action or a
// painted picture, stays for the following frames until the test changes it back.
class TagEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    vt_test::ClearSwitches();
    // A fatal failure here makes gtest skip the test body, so no test runs on an analyzer that
    // failed to initialise.
    ASSERT_EQ(api.initResult(), 0);
  }

  // One ordinary-scene frame; clarity equal to layout makes its total the
  // clarity whatever the clarity weight.
  int32_t Frame(int64_t time, float total = 60.0f, int32_t transType = 0, uint8_t heatEscape = 0) {
    frame.info.frameTime = time;
    frame.info.frameNumber = static_cast<int32_t>(time);
    frame.info.iqa.clarity = total;
    frame.info.iqa.layout = total;
    frame.info.trans.type = transType;
    return api.Process(frame, heatEscape);
  }

  ApiAnalyzer api;
  TestFrame frame;
};

TEST_F(TagEndToEnd, WindowsAndCaptureFrames) {
  for (int64_t t : {100, 133, 166, 200}) ASSERT_EQ(Frame(t, 70.0f), 0);
  TagOutputInfo out = CallerRecord();
  // The capture time only names a preferred frame. With 150 lying between the frames at 133 and
  // 166 the request still succeeds.
  EXPECT_EQ(api.GetTag(7, 133, 166, 150, &out), 0);  // no frame at the capture time
  EXPECT_EQ(api.GetTag(7, 133, 166, 133, &out), 0);
  // The unary plus yields a temporary copy, because gtest binds its arguments to references and
  // the fields of this packed record may be unaligned. All totals are 70, so smoothing cannot
  // change the score.
  EXPECT_NEAR(+out.scoreResult, 70.0f, 1e-4);
  EXPECT_EQ(+out.transCount, 0);

  LogCapture log;
  // The window ends at 50, before the first frame at 100. The failure is logged twice, once inside
  // the analyzer and once by the exported function.
  EXPECT_EQ(api.GetTag(8, 10, 50, 20, &out), -1);
  const auto lines = log.Lines();
  EXPECT_TRUE(HasLine(lines, 'E', "E", "GetTag", "SetTagOutput CopyFrameQueue Error"));
  EXPECT_TRUE(HasLine(lines, 'E', "E", "VimoraTagGetTag", "process failed"));
}

TEST_F(TagEndToEnd, SlicesOfMixedTypesAndTheUntouchedSlots) {
  // A run ends at an ordinary frame or where the type changes. The frames at 1040 to 1060 and the
  // one at 1070 therefore form two slices, although no ordinary frame lies between them.
  const std::vector<int32_t> types = {0, 3, 3, 0, 4, 4, 4, 3};
  for (std::size_t i = 0; i < types.size(); ++i) ASSERT_EQ(Frame(1000 + 10 * i, 60.0f, types[i]), 0);
  TagOutputInfo out = CallerRecord();
  ASSERT_EQ(api.GetTag(1, 1000, 1070, 1000, &out), 0);
  ASSERT_EQ(+out.transCount, 3);
  const int64_t expected[3][3] = {{1010, 1020, 3}, {1040, 1060, 4}, {1070, 1070, 3}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(+out.transSlice[i].transFrameStartTime, expected[i][0]);
    EXPECT_EQ(+out.transSlice[i].transFrameEndTime, expected[i][1]);
    EXPECT_EQ(+out.transSlice[i].transType, expected[i][2]);
    EXPECT_EQ(+out.transSlice[i].detailTransType, 0);
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(&out);
  // Only the first transCount slots are written. The bytes from the fourth slot up to the next
  // field must still hold the caller's fill.
  for (std::size_t i = offsetof(TagOutputInfo, transSlice) + 3 * sizeof(TransSlice);
       i < offsetof(TagOutputInfo, single); ++i) {
    ASSERT_EQ(bytes[i], 0xC3) << i;
  }
}

TEST_F(TagEndToEnd, FortySixTransitionRunsFailTheRequest) {
  // Alternating types make each frame a run of its own, so the window length sets the run count:
  // 100 to 144 gives 45 runs, which is as many as the record holds, and 100 to 145 gives 46.
  for (int i = 0; i < 46; ++i) ASSERT_EQ(Frame(100 + i, 60.0f, i % 2 == 0 ? 3 : 4), 0);
  TagOutputInfo out = CallerRecord();
  EXPECT_EQ(api.GetTag(1, 100, 144, 100, &out), 0);  // 45 runs
  EXPECT_EQ(+out.transCount, 45);
  LogCapture log;
  EXPECT_EQ(api.GetTag(2, 100, 145, 100, &out), -1);
  EXPECT_TRUE(HasLine(log.Lines(), 'E', "E", "GetTag", "SetTagOutput GenerateVMTTransSlice Error"));
}

TEST_F(TagEndToEnd, CaptureFrameIsSmoothedWithItsNeighbours) {
  // Totals i * i / 4; the capture frame at index 3 and at index 10 of 20.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(Frame(100 + i, static_cast<float>(i * i) / 4.0f), 0);
  TagOutputInfo out = CallerRecord();
  ASSERT_EQ(api.GetTag(1, 100, 119, 103, &out), 0);
  // The expected value matches three neighbours on each side, as many as exist on the left, with
  // weights exp(-d * d / 8), that is 0.8825, 0.6065 and 0.3247. In units of i * i this is 9 +
  // 12.461 / 4.627 = 11.693, above the frame's own 9.
  EXPECT_NEAR(+out.scoreResult, 11.692893f / 4.0f, 1e-3);
  ASSERT_EQ(api.GetTag(2, 100, 119, 110, &out), 0);
  // Here the value matches seven neighbours on each side, although nine exist, with weights exp(-3
  // * d * d / 112). The result is 112.425 against the frame's own 100.
  EXPECT_NEAR(+out.scoreResult, 112.425438f / 4.0f, 1e-3);
}

TEST_F(TagEndToEnd, JumpFrameBeatsHigherTotals) {
  for (int i = 0; i < 5; ++i) ASSERT_EQ(Frame(100 + i, 80.0f), 0);
  // The jump detector reports frame 102 two frames later.
  frame.info.action.isJump = 1;
  // The report arrives with the frame at 105 but names one that is already queued, so the jump has
  // to be credited to the tag at 102 and not to the frame that carries it.
  frame.info.action.jumpTime = 102;
  frame.info.action.jumpScore = 0.5f;
  ASSERT_EQ(Frame(105, 80.0f), 0);
  frame.info.action = ActionInfo{};
  TagOutputInfo out = CallerRecord();
  // The capture frame at 104 has a total of 80, so a score of 54 shows that the jump frame was
  // chosen over it.
  ASSERT_EQ(api.GetTag(1, 100, 105, 104, &out), 0);
  // 0.6 x 50 + 0.3 x 80, not smoothed.
  EXPECT_NEAR(+out.scoreResult, 54.0f, 1e-3);
}

TEST_F(TagEndToEnd, PersonFrameBeatsCaptureAndHigherTotals) {
  ASSERT_EQ(Frame(100, 80.0f), 0);
  ASSERT_EQ(Frame(101, 80.0f), 0);
  // One valid person without a face whose body box is centred in the image:
  // composition 0.5 x 100 + 0.25 x 70 + 0.25 x 85 = 88.75, face score 0,
  // total 0.1 x 88.75 + 0.3 x 40 = 20.875.
  frame.info.object.personCnt = 1;
  PersonInfo& person = frame.info.object.person[0];
  person.person_id = 9;
  person.person_isValidPeople = 1;
  person.person_bodyBbox = BoxInfo{220, 140, 420, 340, 0.9f};
  ASSERT_EQ(Frame(102, 40.0f), 0);
  // With the count at zero the next frames are ordinary again, even though the person slot keeps
  // its data.
  frame.info.object.personCnt = 0;
  ASSERT_EQ(Frame(103, 80.0f), 0);
  ASSERT_EQ(Frame(104, 80.0f), 0);

  LogCapture log;
  TagOutputInfo out = CallerRecord();
  ASSERT_EQ(api.GetTag(1, 100, 104, 104, &out), 0);
  // The messages must match exactly, including the run of blanks. Index 2 is the frame at 102,
  // chosen with 20.875 although the capture frame at 104 has 80.
  EXPECT_TRUE(HasLine(log.Lines(), 'I', "I", "GenerateVMTScore",
                      "actionFrame: 0, personFrame: 1, otherFrame: 1, captuerFrame: 0 ,                    "
                      "vmFrameIndex: 2, actionMax: 0.000000, personMax: 0.000000, otherMax: 20.875000, "
                      "captuerMax: 20.875000."));
  // Smoothed over L = 2 (sigma^2 = 2): weights 1, exp(-1/4), exp(-1):
  // (20.875 + 80 x 2 x (0.7788008 + 0.3678794)) / (1 + 2.2933604) = 62.0472.
  EXPECT_NEAR(+out.scoreResult, 62.0472f, 1e-3);
}

// A camera stack may write any non-zero byte for true: each set flag counts one
// person in the clip's people class.
TEST_F(TagEndToEnd, PeopleClassCountsSetFlagsNotTheirBytes) {
  // 108 is the id of People and 120 that of Relaxed_Cheerful. Adding up the flag bytes would turn
  // one person with byte 255 into 255 persons and lead to another class.
  const struct {
    const char* label;
    std::vector<uint8_t> valid, child;
    int32_t clipScene, themeScene;
  } cases[] = {
      {"one valid person, byte 2", {2}, {0}, 108, 108},
      {"one valid person, byte 255", {255}, {0}, 108, 108},
      {"four valid persons, one child byte 2", {1, 1, 1, 1}, {2, 0, 0, 0}, 120, 120},
      {"four valid persons, one child byte 255", {1, 1, 1, 1}, {255, 0, 0, 0}, 120, 120},
  };
  int64_t time = 100;
  for (const auto& c : cases) {
    // Starts each case with an empty queue, so the tags of the case before cannot take part.
    ASSERT_EQ(api.Reset(), 0);
    frame.info.object.personCnt = static_cast<int32_t>(c.valid.size());
    for (std::size_t i = 0; i < c.valid.size(); ++i) {
      PersonInfo& person = frame.info.object.person[i];
      person.person_id = static_cast<int32_t>(i + 1);
      // Both flags are written for each person in use because the slots still hold the values of
      // the previous case.
      person.person_isValidPeople = c.valid[i];
      person.person_isChild = c.child[i];
      person.person_bodyBbox = BoxInfo{220, 140, 420, 340, 0.9f};
    }
    ASSERT_EQ(Frame(time), 0) << c.label;
    TagOutputInfo out = CallerRecord();
    ASSERT_EQ(api.GetTag(1, time, time, time, &out), 0) << c.label;
    EXPECT_EQ(+out.clipScene, c.clipScene) << c.label;
    EXPECT_EQ(+out.themeScene, c.themeScene) << c.label;
    // Later times keep the frames in order, and a window of a single instant selects exactly this
    // case's frame.
    time += 1000;
  }
}

TEST_F(TagEndToEnd, AllInTransitionRequestAndTheNextOne) {
  for (int i = 0; i < 4; ++i) ASSERT_EQ(Frame(100 + i, 60.0f), 0);
  TagOutputInfo out = CallerRecord();
  ASSERT_EQ(api.GetTag(1, 100, 103, 100, &out), 0);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(Frame(200 + i, 60.0f, 3), 0);
  ASSERT_EQ(api.GetTag(2, 200, 203, 200, &out), 0);
  EXPECT_EQ(+out.scoreResult, 0.0f);
  // The picture is the same as in clip 1, so 0 comes from the skipped comparison and not from a
  // difference between the clips.
  EXPECT_EQ(+out.simResult, 0);  // the decision is skipped
  EXPECT_EQ(+out.transCount, 1);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(Frame(300 + i, 60.0f), 0);
  ASSERT_EQ(api.GetTag(3, 300, 303, 300, &out), 0);
  EXPECT_NEAR(+out.scoreResult, 60.0f, 1e-3);
  EXPECT_EQ(+out.simResult, 1);  // the same image as clip 1
}

TEST_F(TagEndToEnd, HistoryHoldsTheLastTenClips) {
  TagOutputInfo out = CallerRecord();
  // Clip c shows pattern c; the patterns are not similar to each other.
  for (int clip = 1; clip <= 11; ++clip) {
    PaintPattern(frame, static_cast<unsigned>(clip));
    ASSERT_EQ(Frame(1000 * clip), 0);
    ASSERT_EQ(api.GetTag(clip, 1000 * clip, 1000 * clip, 1000 * clip, &out), 0);
    EXPECT_EQ(+out.simResult, 0) << clip;
  }
  // Pattern 1 has left the history, pattern 3 has not.
  PaintPattern(frame, 1);
  // After eleven clips the history holds clips 2 to 11, so pattern 1 finds no match. Clip 12 then
  // joins and pushes out clip 2, which leaves clip 3 as the oldest record when pattern 3 returns.
  ASSERT_EQ(Frame(12000), 0);
  ASSERT_EQ(api.GetTag(12, 12000, 12000, 12000, &out), 0);
  EXPECT_EQ(+out.simResult, 0);
  PaintPattern(frame, 3);
  ASSERT_EQ(Frame(13000), 0);
  ASSERT_EQ(api.GetTag(13, 13000, 13000, 13000, &out), 0);
  EXPECT_EQ(+out.simResult, 1);
}

TEST_F(TagEndToEnd, HeatEscapeRepeatsThePreviousResult) {
  // The transition frame at 101 puts a slice into the first result, so the comparison below covers
  // a filled slot too.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(Frame(100 + i, 60.0f, i == 1 ? 4 : 0), 0);
  TagOutputInfo first = CallerRecord();
  ASSERT_EQ(api.GetTag(1, 100, 103, 100, &first), 0);
  ASSERT_EQ(Frame(104, 10.0f, 0, 1), 0);
  TagOutputInfo again = CallerRecord();
  ASSERT_EQ(api.GetTag(2, 500, 600, 550, &again), 0);  // no queued frame in this window
  // Comparing whole records works because both started with the same fill, which makes the
  // unwritten slots equal as well.
  EXPECT_EQ(std::memcmp(&first, &again, sizeof(first)), 0);
}

TEST_F(TagEndToEnd, OnlyHeatEscapeFramesGiveTheStartValues) {
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Frame(100 + i, 60.0f, 0, 1), 0);
  TagOutputInfo out = CallerRecord();
  ASSERT_EQ(api.GetTag(1, 100, 102, 100, &out), 0);
  EXPECT_EQ(+out.scoreResult, 0.0f);
  // The similarity flag starts at 1 in a new analyzer, while the other results start at 0.
  EXPECT_EQ(+out.simResult, 1);
  EXPECT_EQ(+out.transCount, 0);
  EXPECT_EQ(+out.single, 0);
  EXPECT_EQ(+out.clipScene, 0);
  EXPECT_EQ(+out.themeScene, 0);
}

TEST_F(TagEndToEnd, RequestAfterResetFindsAnEmptyQueue) {
  ASSERT_EQ(Frame(100), 0);
  ASSERT_EQ(api.Reset(), 0);
  TagOutputInfo out = CallerRecord();
  LogCapture log;
  // An empty queue has its own message, different from the one for a window that no queued frame
  // falls into.
  EXPECT_EQ(api.GetTag(1, 100, 100, 100, &out), -1);
  EXPECT_TRUE(HasLine(log.Lines(), 'E', "E", "GetTag", "SetTagOutput There is no frame in the queue."));
}

}  // namespace
