// The tag request's side of a failing slicer.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/tag_fixture.h"

using namespace vt_tag_test;

namespace {

// A 46th slice fails the request with its own error line; the count stays
// cleared and the clip does not join the similarity history.
TEST(TransSliceRequest, AFortySixthSliceFailsTheRequest) {
  auto algo = NewAnalyzer();
  for (int64_t i = 0; i < 46; ++i) {
    algo->frameTagQueue.push_back(MakeTag(1000 + 10 * i, 50.0f, i % 2 == 0 ? 3 : 4));
  }
  algo->mTagRequest.mTagTransitionCnt = 7;
  vt_test::LogCapture log;
  EXPECT_EQ(RunRequest(*algo, 1, 0, 100000, 1000), -1);
  const auto lines = log.Lines();
  EXPECT_TRUE(vt_test::HasLine(lines, 'E', "E", "GetTag", "SetTagOutput GenerateVMTTransSlice Error"));
  EXPECT_EQ(algo->mTagRequest.mTagTransitionCnt, 0);
  EXPECT_EQ(algo->mTagRequest.simFeatureQueue.size(), 0u);
}

}  // namespace
