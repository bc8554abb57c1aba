// Dump mode through the exported functions.
#include <gtest/gtest.h>

#include <string>

#include "QvVimoraTag.h"
#include "diag/offline_out.h"
#include "tests/api_test_support.h"
#include "tests/offline_out_frame.h"
#include "tests/test_support.h"

namespace {

using vt_test::ScopedSwitches;

// Through the exported function: the dump runs after the record check, and
// prints nothing while the log switch is off.
TEST(OfflineOut, ProcessDumpsOnlyWithTheLogSwitch) {
  vt_test::TestFrame frame = vt_test::OfflineOutFrame();
  frame.info.exposureTime = -1;  // stops Process at the check, before any dump
  {
    ScopedSwitches scoped({{vt_test::kDumpProperty, "1"}, {vt_test::kLogProperty, "1"}});
    vt_test::ApiAnalyzer analyzer;
    ASSERT_EQ(analyzer.initResult(), 0);
    vt_test::LogCapture capture;
    EXPECT_EQ(analyzer.Process(frame), -1);
    for (const auto& line : capture.Lines()) EXPECT_EQ(line.find("OfflineParams"), std::string::npos) << line;
  }
  ScopedSwitches scoped({{vt_test::kDumpProperty, "1"}});
  vt_test::LogCapture capture;
  EXPECT_EQ(QVVimoraTag::OfflineOut(frame.Param()), 0);
  EXPECT_TRUE(capture.Lines().empty());
}

}  // namespace
