/*
 * Checks how GenerateVMTTransSlice cuts a window of frame tags into slices: each unbroken run of
 * transition type 3 or 4 becomes one slice with the times of its first and last frame. The Slicer
 * struct holds the run lists, slots and count that the function works on, and Cut passes them in.
 * That state outlives a call, so the tests also check what is left behind after success and after
 * failure.
 */
#include "transition/trans_slice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/constants.h"
#include "tests/frame_tag_builders.h"

using namespace vt_tag_test;

namespace {

// What the analyzer keeps for the slicer: the two run lists, reserved for a
// full window, and the slots with their count.
struct Slicer {
  Slicer() {
    mTransTimes3.reserve(QVVimoraTag::kFrameTagQueueMax);
    mTransTimes4.reserve(QVVimoraTag::kFrameTagQueueMax);
  }
  // Resets nothing between calls: the slots and the count keep their old contents unless a test
  // overwrites them, which the tests below rely on.
  int32_t Cut(const std::vector<FrameTag>& tags) {
    return QVVimoraTag::GenerateVMTTransSlice(WindowOf(tags), mTransTimes3, mTransTimes4, mTagTransition,
                                              mTagTransitionCnt);
  }
  std::vector<int64_t> mTransTimes3;
  std::vector<int64_t> mTransTimes4;
  TransSlice mTagTransition[VIMORATAG_MAX_TRANS_SLICES] = {};
  int32_t mTagTransitionCnt = 0;
};

struct Slice {
  int64_t start;
  int64_t end;
  int32_t type;
};

// Frame i has time 1000 + 10 i and the given transition type.
std::vector<FrameTag> Tags(const std::vector<int32_t>& types) {
  std::vector<FrameTag> tags;
  for (std::size_t i = 0; i < types.size(); ++i) {
    // The index sets the time, so types {0, 4, 4} put the run of 4 at 1010 to 1020.
    tags.push_back(MakeTag(1000 + 10 * static_cast<int64_t>(i), 50.0f, types[i]));
  }
  return tags;
}

struct SliceCase {
  const char* name;
  std::vector<int32_t> types;
  std::vector<Slice> slices;
};

TEST(TransSlice, RunsOfTypeThreeAndFourBecomeSlicesInTheOrderTheyEnd) {
  const std::vector<SliceCase> cases = {
      {"mixed", {0, 3, 3, 0, 4, 4, 4, 3}, {{1010, 1020, 3}, {1040, 1060, 4}, {1070, 1070, 3}}},
      {"single frame", {3}, {{1000, 1000, 3}}},
      {"run to the last frame", {0, 4, 4}, {{1010, 1020, 4}}},
      {"no slice types", {0, 1, 2, 5, 6, 7}, {}},
      {"adjacent runs of both types", {3, 3, 4, 4, 3}, {{1000, 1010, 3}, {1020, 1030, 4}, {1040, 1040, 3}}},
      {"other types split a run", {4, 5, 4}, {{1000, 1000, 4}, {1020, 1020, 4}}},
  };
  // One slicer serves all the cases, so a run left in its lists by one case would leak into the
  // next.
  Slicer slicer;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<FrameTag> tags = Tags(c.types);
    // Slots left over from an earlier request: the words the slicer does not
    // fill must still read 0.
    std::memset(slicer.mTagTransition, 0xA5, sizeof(slicer.mTagTransition));
    slicer.mTagTransitionCnt = 0;
    ASSERT_EQ(slicer.Cut(tags), 0);
    // Stops the test on a wrong count, since the loop below would otherwise compare slots that
    // were never filled.
    ASSERT_EQ(slicer.mTagTransitionCnt, static_cast<int32_t>(c.slices.size()));
    for (std::size_t i = 0; i < c.slices.size(); ++i) {
      const TransSlice& s = slicer.mTagTransition[i];
      // The unary plus hands the macro a value, so no reference is bound to the field itself.
      EXPECT_EQ(+s.transFrameStartTime, c.slices[i].start);
      EXPECT_EQ(+s.transFrameEndTime, c.slices[i].end);
      EXPECT_EQ(+s.transType, c.slices[i].type);
      EXPECT_EQ(+s.detailTransType, 0);
      EXPECT_EQ(+s.reserved0, 0);
      EXPECT_EQ(+s.reserved1, 0);
    }
    // Both lists must be empty even when a run reaches the last frame and no later frame ends it.
    EXPECT_TRUE(slicer.mTransTimes3.empty());
    EXPECT_TRUE(slicer.mTransTimes4.empty());
  }
}

TEST(TransSlice, SlicerReadsTheFrameTimeNotTheDetectorTime) {
  Slicer slicer;
  FrameTag tag = MakeTag(5000, 50.0f, 3);
  // Makes the two times differ, so a slice start of 5000 proves which one was read.
  tag.frameTrans.time = 77;
  ASSERT_EQ(slicer.Cut({tag}), 0);
  EXPECT_EQ(+slicer.mTagTransition[0].transFrameStartTime, 5000);
}

// Types 3 and 4 take turns, so every frame is a run of its own and the number of frames equals the
// number of slices.
std::vector<int32_t> AlternatingRuns(int runs) {
  std::vector<int32_t> types;
  for (int i = 0; i < runs; ++i) types.push_back(i % 2 == 0 ? 3 : 4);
  return types;
}

TEST(TransSlice, FortyFiveSlicesFitAndAFortySixthFails) {
  Slicer slicer;
  ASSERT_EQ(slicer.Cut(Tags(AlternatingRuns(45))), 0);
  EXPECT_EQ(slicer.mTagTransitionCnt, 45);
  // The last of 45 slices has index 44: its time is 1000 + 10 x 44 = 1440, and an even index means
  // type 3.
  EXPECT_EQ(+slicer.mTagTransition[44].transFrameStartTime, 1440);
  EXPECT_EQ(+slicer.mTagTransition[44].transType, 3);

  // The count is not written on failure: it keeps whatever it held.
  slicer.mTagTransitionCnt = 0;
  EXPECT_EQ(slicer.Cut(Tags(AlternatingRuns(46))), -1);
  EXPECT_EQ(slicer.mTagTransitionCnt, 0);
}

TEST(TransSlice, DebugLines) {
  Slicer slicer;
  const std::vector<FrameTag> tags = Tags({0, 3, 3, 0, 4, 4, 4, 3});
  DebugLogOn debug;
  vt_test::LogCapture log;
  ASSERT_EQ(slicer.Cut(tags), 0);
  const auto lines = log.Lines();
  const char* f = "GenerateVMTTransSlice";
  EXPECT_TRUE(vt_test::HasLine(lines, 'D', "D", f, "VimoraTrans Enter , size of queue:8"));
  // The vector_size is the number of frames in the run: frames 1 and 2 make 2, with times 1010 and
  // 1020.
  EXPECT_TRUE(vt_test::HasLine(lines, 'D', "D", f,
                               "VimoraTrans Enter, vector_size:2, mTagTransition[0].transType:3, "
                               "transFrameStartTime:1010, transFrameEndTime:1020"));
  EXPECT_TRUE(vt_test::HasLine(lines, 'D', "D", f,
                               "VimoraTrans Enter, vector_size:3, mTagTransition[1].transType:4, "
                               "transFrameStartTime:1040, transFrameEndTime:1060"));
  EXPECT_TRUE(vt_test::HasLine(lines, 'D', "D", f, "VimoraTrans Enter, index after all transition:3"));
  // One line per frame of the window, including the frames of type 0 that belong to no slice.
  EXPECT_EQ(CountPrefix(lines, "VimoraTrans Enter, frame index:"), 8);
}

}  // namespace
