/*
 * Runs requests on an analyzer whose queue is filled by hand and inspects the state they leave
 * behind. A request first clears the old results, then selects the queued tags inside the window,
 * scores them, compares the clip with the history and finally adds it there. Heat escape returns
 * before all of this, so the previous results stay. The queue and the history outlive a request,
 * and several tests therefore depend on the order of their calls.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/tag_fixture.h"

using namespace vt_tag_test;

namespace {

// Each test has a new analyzer, so its queue and history start empty.
class TagRequest : public ::testing::Test {
 protected:
  void QueueTimes(const std::vector<int64_t>& times) {
    for (int64_t t : times) algo->frameTagQueue.push_back(MakeTag(t));
  }
  std::unique_ptr<VimoraTag> algo = NewAnalyzer();
};

struct WindowCase {
  const char* name;
  int64_t start, end, capture;
  std::vector<int64_t> window;
  const char* captureLine;
};

TEST_F(TagRequest, WindowIsClosedAndNamesTheCaptureFrame) {
  QueueTimes({100, 133, 166, 200});
  // Both ends belong to the window: 133 to 166 selects the frames at exactly these times, and a
  // window with equal ends can still select one frame.
  const std::vector<WindowCase> cases = {
      {"inner window, capture between frames", 133, 166, 150, {133, 166}, "capture frame NOTFOUND."},
      {"inner window, capture on a frame", 133, 166, 133, {133, 166}, "capture frame FOUND."},
      {"whole queue", 100, 200, 200, {100, 133, 166, 200}, "capture frame FOUND."},
      {"single instant", 166, 166, 166, {166}, "capture frame FOUND."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DebugLogOn debug;
    // gtest allows one stderr capture at a time. Creating it inside the loop ends each capture
    // before the next case starts.
    vt_test::LogCapture log;
    ASSERT_EQ(RunRequest(*algo, 7, c.start, c.end, c.capture), 0);
    const auto lines = log.Lines();
    ASSERT_EQ(algo->mTagRequest.mWindow.count, c.window.size());
    // The window holds pointers to tags in the queue, so they can be read only while the queue is
    // left unchanged.
    for (std::size_t i = 0; i < c.window.size(); ++i)
      EXPECT_EQ(+algo->mTagRequest.mWindow.tags[i]->frameTime, c.window[i]);
    EXPECT_TRUE(vt_test::HasLine(lines, 'D', "D", "CopyFrameQueue", c.captureLine));
    // The two counts add up to the four queued tags. The window from 133 to 166 gives 2 invalid
    // and 2 valid.
    const std::string counts = "invalidFrameCnt is " + std::to_string(4 - c.window.size()) +
                               ", validFrameCnt is " + std::to_string(c.window.size()) + ".";
    EXPECT_TRUE(vt_test::HasLine(lines, 'D', "D", "CopyFrameQueue", counts));
    const std::string times = "id 7 capture frametime is " + std::to_string(c.capture) +
                              ", queueStart time is 100, queueEnd time is 200, liveStart time is " +
                              std::to_string(c.start) + ", liveEndtime is " + std::to_string(c.end) + " ";
    EXPECT_TRUE(vt_test::HasLine(lines, 'D', "D", "CopyFrameQueue", times));
    EXPECT_TRUE(vt_test::HasLine(lines, 'D', "D", "CopyFrameQueue",
                                 " real need frameTagQueue size = " + std::to_string(c.window.size()) + "."));
  }
  EXPECT_EQ(algo->frameTagQueue.size(), 4u);  // a request never changes the queue
}

TEST_F(TagRequest, WindowWithoutFramesFails) {
  QueueTimes({100, 133, 166, 200});
  // One window lies before the first frame, one after the last, and 134 to 165 falls into the gap
  // between two neighbouring frames.
  for (const auto& w : std::vector<std::pair<int64_t, int64_t>>{{10, 50}, {201, 300}, {134, 165}}) {
    vt_test::LogCapture log;
    EXPECT_EQ(RunRequest(*algo, 1, w.first, w.second, w.first), -1);
    const auto lines = log.Lines();
    EXPECT_TRUE(
        vt_test::HasLine(lines, 'E', "E", "CopyFrameQueue",
                         "There is no frame between startTime with endTime; please check frameTagQueue and "
                         "[getTag] input timeStamp"));
    EXPECT_TRUE(vt_test::HasLine(lines, 'E', "E", "GetTag", "SetTagOutput CopyFrameQueue Error"));
  }
  // A failed request returns before the history step, so it leaves no record for later clips to
  // match.
  EXPECT_EQ(algo->mTagRequest.simFeatureQueue.size(), 0u);
}

TEST_F(TagRequest, EmptyQueueFailsAfterClearingTheResults) {
  // Values that differ from zero make the clearing visible. The similarity flag needs no such
  // preparation, as it starts at 1 in a new analyzer.
  algo->mTagRequest.mScoreResult = 9.0f;
  algo->mTagRequest.mTagTransitionCnt = 2;
  algo->mTheme.mTagTheme = {0, 5, 6};
  vt_test::LogCapture log;
  EXPECT_EQ(RunRequest(*algo, 1, 0, 10, 5), -1);
  EXPECT_TRUE(
      vt_test::HasLine(log.Lines(), 'E', "E", "GetTag", "SetTagOutput There is no frame in the queue."));
  EXPECT_EQ(algo->mTagRequest.mSimResult, 0);
  EXPECT_EQ(algo->mTagRequest.mScoreResult, 0.0f);
  EXPECT_EQ(algo->mTagRequest.mTagTransitionCnt, 0);
  EXPECT_EQ(algo->mTheme.mTagTheme.clipScene, 0);
  EXPECT_EQ(algo->mTheme.mTagTheme.themeScene, 0);
}

TEST_F(TagRequest, HeatEscapeRepeatsThePreviousResult) {
  for (int i = 0; i < 6; ++i) algo->frameTagQueue.push_back(MakeTag(100 + i, 10.0f + i, i < 2 ? 3 : 0));
  ASSERT_EQ(RunRequest(*algo, 1, 100, 105, 100), 0);
  TagOutputInfo first;
  // Both records get the same zero fill, since the slots after the single slice are not written
  // and would otherwise hold undefined bytes in the comparison.
  std::memset(&first, 0, sizeof(first));
  ASSERT_EQ(algo->SetTagOutput(&first), 0);
  ASSERT_EQ(+first.transCount, 1);

  algo->mHeatEscape = true;
  // With an empty queue an ordinary request returns -1, so the success below shows that heat
  // escape is checked first.
  algo->frameTagQueue.clear();  // not even the queue is looked at
  DebugLogOn debug;
  vt_test::LogCapture log;
  ASSERT_EQ(RunRequest(*algo, 2, 0, 10, 5), 0);
  EXPECT_TRUE(vt_test::HasLine(log.Lines(), 'D', "D", "GetTag", "SetTagOutput HEAT ESCAPE."));
  TagOutputInfo again;
  std::memset(&again, 0, sizeof(again));
  ASSERT_EQ(algo->SetTagOutput(&again), 0);
  EXPECT_EQ(std::memcmp(&first, &again, sizeof(first)), 0);
  // Still only the first clip: a request under heat escape adds nothing to the history.
  EXPECT_EQ(algo->mTagRequest.simFeatureQueue.size(), 1u);
}

TEST_F(TagRequest, FreshAnalyzerInHeatEscapeReportsTheStartValues) {
  algo->mHeatEscape = true;
  ASSERT_EQ(RunRequest(*algo, 3, 0, 10, 5), 0);
  TagOutputInfo out;
  std::memset(&out, 0x5A, sizeof(out));
  ASSERT_EQ(algo->SetTagOutput(&out), 0);
  EXPECT_EQ(+out.scoreResult, 0.0f);
  EXPECT_EQ(+out.simResult, 1);
  EXPECT_EQ(+out.transCount, 0);
  EXPECT_EQ(+out.single, 0);
  EXPECT_EQ(+out.clipScene, 0);
  EXPECT_EQ(+out.themeScene, 0);
  // The slot keeps the caller's 0x5A bytes because the slice count is 0.
  EXPECT_EQ(+out.transSlice[0].reserved0, 0x5A5A5A5A);
}

TEST_F(TagRequest, HistoryKeepsTheLastTenClipsAfterTheDecision) {
  // Clip c shows a random pattern of its own; no two of them are similar.
  auto clipHash = [](int c) {
    // The pattern number is the seed, so the same number gives the same hash again, and clip 12
    // can show exactly what clip 1 showed.
    std::mt19937 rng(static_cast<unsigned>(c));
    std::bernoulli_distribution bit(0.5);
    // One cell for each block of the 12 x 12 grid.
    Hash h(144);
    for (auto& cell : h) cell = bit(rng) ? 1 : 0;
    return h;
  };
  // Id and pattern are separate so that an old picture can come back under a new id. The queue is
  // emptied each time, which leaves the history as the only link between clips.
  auto request = [&](int id, int pattern) {
    FrameTag tag = MakeTag(1000 * id, 50.0f);
    SetHash(tag, clipHash(pattern));
    algo->frameTagQueue.clear();
    algo->frameTagQueue.push_back(tag);
    return RunRequest(*algo, id, tag.frameTime, tag.frameTime, tag.frameTime);
  };
  for (int clip = 1; clip <= 11; ++clip) {
    SCOPED_TRACE(clip);
    ASSERT_EQ(request(clip, clip), 0);
    // The clip joins the history after the comparison. Added before it, the clip would match
    // itself and give 1.
    EXPECT_EQ(algo->mTagRequest.mSimResult, 0);  // never compared with itself
    // The size grows up to 10 and stays there, so clip 11 pushes out clip 1 and the front record
    // has id 2.
    EXPECT_EQ(algo->mTagRequest.simFeatureQueue.size(), static_cast<std::size_t>(clip < 10 ? clip : 10));
    EXPECT_EQ(algo->mTagRequest.simFeatureQueue.back().id, clip);
    EXPECT_EQ(algo->mTagRequest.simFeatureQueue.back().feature.frameTime, 1000 * clip);
  }
  EXPECT_EQ(algo->mTagRequest.simFeatureQueue[0].id, 2);
  // Clip 1 has left the history, clip 3 has not.
  ASSERT_EQ(request(12, 1), 0);
  EXPECT_EQ(algo->mTagRequest.mSimResult, 0);
  // Clip 12 has pushed out clip 2, so clip 3 is now the oldest record and still matches.
  ASSERT_EQ(request(13, 3), 0);
  EXPECT_EQ(algo->mTagRequest.mSimResult, 1);
}

TEST_F(TagRequest, AllInTransitionRequestIsNotSimilarAndStillJoinsTheHistory) {
  algo->frameTagQueue.push_back(MakeTag(100, 50.0f));
  ASSERT_EQ(RunRequest(*algo, 1, 100, 100, 100), 0);
  algo->frameTagQueue.push_back(MakeTag(200, 50.0f, 4));
  // The window covers only the transition tag at 200. The ordinary tag at 100 is still queued but
  // lies outside it, so it does not count as a usable frame.
  ASSERT_EQ(RunRequest(*algo, 2, 200, 200, 200), 0);
  EXPECT_TRUE(algo->mTagRequest.mAllInTransition);
  EXPECT_EQ(algo->mTagRequest.mSimResult, 0);
  ASSERT_EQ(algo->mTagRequest.simFeatureQueue.size(), 2u);
  // The record carries the earlier clip's feature under the new id.
  EXPECT_EQ(algo->mTagRequest.simFeatureQueue.back().id, 2);
  EXPECT_EQ(algo->mTagRequest.simFeatureQueue.back().feature.frameTime, 100);
}

}  // namespace
