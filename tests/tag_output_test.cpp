/*
 * Checks how SetTagOutput copies the stored results of a request into the caller's record and logs
 * them. Each test queues hand-made tags, runs a request that leaves score, similarity and slices
 * in the analyzer, and then calls SetTagOutput on a prefilled record. The order matters, because
 * SetTagOutput reports what the last request stored. Slots beyond the slice count must keep the
 * caller's bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/tag_fixture.h"

using namespace vt_tag_test;

namespace {

TagOutputInfo CallerRecord() {
  TagOutputInfo out;
  std::memset(&out, 0xC3, sizeof(out));
  return out;
}

// A byte view reaches the slots as a whole, including those that hold no valid slice and have no
// meaningful field values.
const uint8_t* Bytes(const TagOutputInfo& out) { return reinterpret_cast<const uint8_t*>(&out); }

TEST(TagOutput, WindowWithoutTransitionsLeavesEverySlotAsTheCallerWroteIt) {
  auto algo = NewAnalyzer();
  for (int i = 0; i < 3; ++i) algo->frameTagQueue.push_back(MakeTag(100 + i, 50.0f));
  ASSERT_EQ(RunRequest(*algo, 7, 100, 102, 101), 0);
  // Set after the request, which writes its own theme result, so the expected scenes do not depend
  // on the theme decision.
  algo->mTheme.mTagTheme = {0, 118, 125};
  TagOutputInfo out = CallerRecord();
  vt_test::LogCapture log;
  ASSERT_EQ(algo->SetTagOutput(&out), 0);
  const auto lines = log.Lines();
  EXPECT_EQ(+out.transCount, 0);
  EXPECT_EQ(+out.scoreResult, 50.0f);
  EXPECT_EQ(+out.simResult, 0);
  EXPECT_EQ(+out.single, 0);
  for (std::size_t i = offsetof(TagOutputInfo, transSlice); i < offsetof(TagOutputInfo, single); ++i) {
    ASSERT_EQ(Bytes(out)[i], 0xC3) << i;
  }
  // Exactly one line, the summary, because there is no slice to log.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(
      vt_test::HasLine(lines, 'I', "I", "SetTagOutput",
                       "Vimora id is 7, trans count is 0, sim result is 0, score result is 50.000000, theme "
                       "result is single:0, clip:118, theme:125."));
}

TEST(TagOutput, OnlyTheValidSlotsAreWrittenAndLogged) {
  auto algo = NewAnalyzer();
  const std::vector<int32_t> types = {0, 3, 3, 0, 4, 4, 4, 3, 0};
  for (std::size_t i = 0; i < types.size(); ++i)
    algo->frameTagQueue.push_back(MakeTag(100 + 10 * i, 20.0f, types[i]));
  // Stale bytes in the slots, as an earlier request may leave them.
  std::memset(algo->mTagRequest.mTagTransition, 0x77, sizeof(algo->mTagRequest.mTagTransition));
  // The request has to overwrite the 0x77 bytes in each slot it uses. The zero checks on the
  // detail type and the reserved fields below would otherwise read 0x77777777.
  ASSERT_EQ(RunRequest(*algo, 4, 100, 180, 180), 0);
  algo->mTheme.mTagTheme = {0, 118, 125};
  TagOutputInfo out = CallerRecord();
  vt_test::LogCapture log;
  ASSERT_EQ(algo->SetTagOutput(&out), 0);
  const auto lines = log.Lines();
  ASSERT_EQ(+out.transCount, 3);
  EXPECT_EQ(+out.transSlice[1].transFrameStartTime, 140);
  EXPECT_EQ(+out.transSlice[1].transFrameEndTime, 160);
  EXPECT_EQ(+out.transSlice[1].transType, 4);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(+out.transSlice[i].detailTransType, 0);
    EXPECT_EQ(+out.transSlice[i].reserved0, 0);
    EXPECT_EQ(+out.transSlice[i].reserved1, 0);
  }
  for (std::size_t i = offsetof(TagOutputInfo, transSlice) + 3 * sizeof(TransSlice);
       i < offsetof(TagOutputInfo, single); ++i) {
    ASSERT_EQ(Bytes(out)[i], 0xC3) << i;
  }
  EXPECT_EQ(+out.clipScene, 118);
  EXPECT_EQ(+out.themeScene, 125);
  // Three slice lines and the summary.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(
      vt_test::HasLine(lines, 'I', "I", "SetTagOutput",
                       "trans result is : startTime:110, endTime:120, transType:3, detailTransTYpe:0."));
  EXPECT_TRUE(
      vt_test::HasLine(lines, 'I', "I", "SetTagOutput",
                       "trans result is : startTime:170, endTime:170, transType:3, detailTransTYpe:0."));
}

TEST(TagOutput, FortyFiveSlicesFillTheWholeArray) {
  auto algo = NewAnalyzer();
  for (int i = 0; i < 45; ++i) algo->frameTagQueue.push_back(MakeTag(100 + i, 20.0f, i % 2 == 0 ? 3 : 4));
  // An ordinary tag for the capture time, so the window does not consist of transitions alone.
  algo->frameTagQueue.push_back(MakeTag(200, 20.0f));
  ASSERT_EQ(RunRequest(*algo, 1, 0, 1000, 200), 0);
  TagOutputInfo out = CallerRecord();
  ASSERT_EQ(algo->SetTagOutput(&out), 0);
  ASSERT_EQ(+out.transCount, 45);
  // Compares the full array, reserved fields included, since with 45 slices no slot is left to the
  // caller.
  EXPECT_EQ(std::memcmp(out.transSlice, algo->mTagRequest.mTagTransition, sizeof(out.transSlice)), 0);
  EXPECT_EQ(+out.transSlice[44].transFrameEndTime, 144);
}

}  // namespace
