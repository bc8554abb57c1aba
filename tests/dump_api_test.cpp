// Dump mode through the exported functions.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "QvVimoraTag.h"
#include "analyzer/vimora_tag.h"
#include "diag/offline_out.h"
#include "tests/api_test_support.h"
#include "tests/dump_support.h"
#include "tests/offline_out_frame.h"
#include "tests/test_support.h"

namespace {

using namespace vt_test::dump;
using QVVimoraTag::VimoraTag;
using vt_test::HasLine;
using vt_test::LogCapture;
using vt_test::ScopedSwitches;
using vt_test::TestFrame;

// Through the exported function: the dump runs after the record check, and
// prints nothing while the log switch is off.
TEST(OfflineOut, ProcessDumpsOnlyWithTheLogSwitch) {
  vt_test::TestFrame frame = vt_test::OfflineOutFrame();
  frame.info.exposureTime = -1;  // stops Process at the check, before any dump
  {
    // Both switches are on here, so a missing dump can be explained by the failed check and not by
    // a switch. The block ends before the dump-only switches are set below.
    ScopedSwitches scoped({{vt_test::kDumpProperty, "1"}, {vt_test::kLogProperty, "1"}});
    vt_test::ApiAnalyzer analyzer;
    ASSERT_EQ(analyzer.initResult(), 0);
    vt_test::LogCapture capture;
    EXPECT_EQ(analyzer.Process(frame), -1);
    for (const auto& line : capture.Lines()) EXPECT_EQ(line.find("OfflineParams"), std::string::npos) << line;
  }
  ScopedSwitches scoped({{vt_test::kDumpProperty, "1"}});
  vt_test::LogCapture capture;
  // The record still holds exposureTime -1 and the direct call returns 0, so the record check
  // belongs to Process and OfflineOut does not repeat it.
  EXPECT_EQ(QVVimoraTag::OfflineOut(frame.Param()), 0);
  EXPECT_TRUE(capture.Lines().empty());
}

// An analyzer created by VimoraTagInit under the given switches, dumping under
// a fresh temporary root.
class ApiDumpTest : public DumpFilesTest {
 protected:
  // The analyzer goes first, while its switches and directories still exist; the base class then
  // clears the switches and deletes the root.
  void TearDown() override {
    mApi.reset();
    DumpFilesTest::TearDown();
  }

  // The switches must be set before the analyzer is constructed, because initialization reads
  // them. The paths are redirected afterwards, since initialization stores its own folders and
  // would overwrite them. The result is checked with EXPECT because ASSERT needs a void function.
  // The returned reference is valid until mApi is reset or replaced.
  VimoraTag& Init(std::initializer_list<const char*> switches) {
    for (const char* property : switches) vt_test::SetSwitch(property, "1");
    mApi = std::make_unique<vt_test::ApiAnalyzer>();
    EXPECT_EQ(mApi->initResult(), 0);
    auto* analyzer = static_cast<VimoraTag*>(mApi->handle());
    PointAtRoot(analyzer->mDump);
    return *analyzer;
  }

  std::unique_ptr<vt_test::ApiAnalyzer> mApi;
};

TEST_F(ApiDumpTest, ProcessDumpsEveryFrameWithItsBoxes) {
  VimoraTag& analyzer = Init({"vendor.qvVimoraTag.enableDump", "vendor.qvVimoraTag.enableDrawBox"});
  EXPECT_EQ(analyzer.mDump.mSavedImgSize, kPlane);
  TestFrame frame(kW, kH, kBackground);
  FillPattern(frame);
  frame.info.frameNumber = 41;
  frame.info.object.personCnt = 1;
  SetBox(frame.info.object.person[0].person_faceBox, 30, 40, 60, 80);
  // Copied before Process, so the comparison with the raw file also shows that no box reached the
  // data written there.
  const std::vector<uint8_t> original = frame.image;
  ASSERT_EQ(mApi->Process(frame), 0);

  const std::vector<uint8_t> boxed = ReadFile(mRoot / "dump_img" / "41.raw");
  ASSERT_EQ(boxed.size(), kPlane);
  // Byte 40 * 640 + 30 = 25630 holds 56 in the pattern, so a 0 must come from the box. The pixel
  // checked next lies one row below the top edge and keeps its pattern value, because a face edge
  // is one pixel thick.
  EXPECT_EQ(boxed[40 * kW + 30], 0);
  EXPECT_EQ(boxed[41 * kW + 45], original[41 * kW + 45]);
  EXPECT_EQ(ReadFile(mRoot / "offline_data" / "41.raw"), original);
  // A heat-escape frame is dumped too.
  frame.info.frameNumber = 42;
  ASSERT_EQ(mApi->Process(frame, 1), 0);
  // Two frames with two files each.
  EXPECT_EQ(FileCount(), 4u);
}

// On a workstation VIMORATAG_DUMP_DIR, read at each Init, moves both folders.
TEST_F(ApiDumpTest, DumpDirVariableMovesTheFoldersAtInit) {
  setenv("VIMORATAG_DUMP_DIR", mRoot.c_str(), 1);
  vt_test::SetSwitch("vendor.qvVimoraTag.enableDump", "1");
  mApi = std::make_unique<vt_test::ApiAnalyzer>();
  // Unset before the first ASSERT, so a failure cannot leave the variable behind for later tests.
  // The later Process still writes under the root, which shows that the path was stored at Init.
  unsetenv("VIMORATAG_DUMP_DIR");
  ASSERT_EQ(mApi->initResult(), 0);
  const auto* analyzer = static_cast<const VimoraTag*>(mApi->handle());
  EXPECT_EQ(analyzer->mDump.mDumpImgPath, (mRoot / "dump_img").string() + "/");
  TestFrame frame(kW, kH, kBackground);
  frame.info.frameNumber = 7;
  ASSERT_EQ(mApi->Process(frame), 0);
  EXPECT_EQ(ReadFile(mRoot / "offline_data" / "7.raw"), frame.image);
  EXPECT_EQ(ReadFile(mRoot / "dump_img" / "7.raw").size(), kPlane);

  // Unset, a new analyzer keeps the phone's folders.
  mApi = std::make_unique<vt_test::ApiAnalyzer>();
  // This analyzer processes no frame; just its stored path is compared, so nothing is written to
  // the phone's folder.
  ASSERT_EQ(mApi->initResult(), 0);
  EXPECT_EQ(static_cast<const VimoraTag*>(mApi->handle())->mDump.mDumpImgPath,
            "/data/vendor/camera/VimoraTag/dump_img/");
}

TEST_F(ApiDumpTest, OversizedFrameIsSkippedWhileProcessSucceeds) {
  Init({"vendor.qvVimoraTag.enableDump"});
  // The frame has 720 * 480 = 345600 luma bytes and the saved-image buffer 307200. The refused
  // copy skips both files but leaves the result of Process at 0.
  TestFrame frame(720, 480);
  LogCapture log;
  EXPECT_EQ(mApi->Process(frame), 0);
  EXPECT_TRUE(HasLine(log.Lines(), 'E', "E", "SetInputData", "memcpy_s failed, err = 162."));
  EXPECT_EQ(FileCount(), 0u);
}

TEST_F(ApiDumpTest, DrawBoxSwitchAloneWritesNothing) {
  VimoraTag& analyzer = Init({"vendor.qvVimoraTag.enableDrawBox"});
  EXPECT_EQ(analyzer.mDump.mSavedImg, nullptr);
  TestFrame frame;
  frame.info.object.personCnt = 1;
  // A drawable box is supplied, so the absence of drawing messages below is due to the missing
  // dump switch and not to an empty record.
  SetBox(frame.info.object.person[0].person_bodyBbox, 10, 20, 100, 200);
  LogCapture log;
  EXPECT_EQ(mApi->Process(frame), 0);
  EXPECT_EQ(FileCount(), 0u);
  EXPECT_EQ(analyzer.mDump.mCurImg, nullptr);
  for (const auto& line : log.Lines()) {
    EXPECT_EQ(line.find("draw"), std::string::npos) << line;
  }
}

}  // namespace
