// The earlier photo of a repeat: the library's history entry from its
// similarity line, turned into a photo id by following its appends (ten
// kept, failed requests not appended); anything else in the log names none.
#include "tools/vimoratag/photos/repeat_history.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vimoratag_tool::RepeatHistory;
using vimoratag_tool::SimilarEntryInLog;

std::string SimilarLine(const std::string& entry) {
  return "D/VimoraTag: [D] GenerateVMTSim                      : 69    [VimoraTag] similarity(1.00) is "
         "bigger "
         "than 0.80 in simFeatureQueue[" +
         entry + "].\n";
}

TEST(RepeatHistory, NamesThePhotoOfTheLibrarysEntry) {
  RepeatHistory history;
  const std::string quiet = "I/VimoraTag: [I] SetTagOutput : 285 [VimoraTag] Vimora id is 0\n";
  EXPECT_EQ(history.Next(100, true, false, quiet), -1);
  EXPECT_EQ(history.Next(101, false, false, quiet), -1) << "a failed request";
  EXPECT_EQ(history.Next(102, true, true, quiet + SimilarLine("1")), -1) << "entry 1 does not exist yet";
  EXPECT_EQ(history.Next(103, true, true, quiet + SimilarLine("1") + quiet), 102);
  for (int32_t id = 104; id < 112; ++id) history.Next(id, true, false, quiet);
  // Eleven answered requests: the library has dropped 100, so its entry 0 is 102.
  EXPECT_EQ(history.Next(112, true, true, SimilarLine("0")), 102);
  EXPECT_EQ(history.Next(113, true, true, SimilarLine("9")), 112);
  EXPECT_EQ(history.Next(114, true, false, SimilarLine("0")), -1) << "not a repeat: no earlier photo";
}

TEST(RepeatHistory, OtherTextNamesNoEntry) {
  EXPECT_EQ(SimilarEntryInLog(SimilarLine("3")), 3);
  EXPECT_EQ(SimilarEntryInLog(SimilarLine("12")), 12);
  EXPECT_EQ(SimilarEntryInLog(""), -1);
  EXPECT_EQ(SimilarEntryInLog(SimilarLine("")), -1);
  EXPECT_EQ(SimilarEntryInLog(SimilarLine("-1")), -1);
  EXPECT_EQ(SimilarEntryInLog(SimilarLine("1234")), -1);
  EXPECT_EQ(SimilarEntryInLog(SimilarLine("3").substr(0, SimilarLine("3").size() - 3)), -1) << "cut short";
  // The entry's line must say it is similar; another line's words do not count.
  EXPECT_EQ(SimilarEntryInLog("similarity is bigger than\nsimFeatureQueue is empty in simFeatureQueue[2]."),
            -1);
}

}  // namespace
