// Dump mode: the two image files of each frame and the debug boxes drawn into
// the luma copy.
#include "diag/dump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "QvVimoraTag.h"
#include "tests/dump_support.h"
#include "tests/test_support.h"

namespace {

using namespace vt_test::dump;
using QVVimoraTag::DumpFrameInput;
using QVVimoraTag::DumpState;
using vt_test::HasLine;
using vt_test::LogCapture;
using vt_test::TestFrame;

constexpr bool kWithBoxes = true;

// A dump state writing under a fresh temporary root, with the luma copy
// allocated as Init allocates it.
class DumpTest : public DumpFilesTest {
 protected:
  void SetUp() override {
    DumpFilesTest::SetUp();
    if (HasFatalFailure()) return;
    PointAtRoot(mState);
    QVVimoraTag::AllocSavedImg(mState, kW, kH);
  }

  void TearDown() override {
    QVVimoraTag::ReleaseSavedImg(mState);
    DumpFilesTest::TearDown();
  }

  // The dump SetInputData takes, with the geometry it copies from the frame.
  void Dump(const TestFrame& frame, bool drawBox = false) {
    QVVimoraTag::DumpFrame(mState, DumpFrameInput{frame.info, static_cast<int32_t>(frame.info.image.w),
                                                  static_cast<int32_t>(frame.info.image.h), drawBox});
  }

  DumpState mState;
};

TEST(DumpRoot, FoldersUnderTheRootOrTheFixedOnes) {
  const struct {
    const char* root;
    const char* dumpImg;
    const char* offlineData;
  } cases[] = {
      {"/tmp/run", "/tmp/run/dump_img/", "/tmp/run/offline_data/"},
      {"/tmp/run/", "/tmp/run/dump_img/", "/tmp/run/offline_data/"},
      {"rel", "rel/dump_img/", "rel/offline_data/"},
      {nullptr, "/data/vendor/camera/VimoraTag/dump_img/", "/data/vendor/camera/VimoraTag/offline_data/"},
  };
  for (const auto& c : cases) {
    DumpState state;
    QVVimoraTag::SetDumpRoot(state, c.root);
    EXPECT_EQ(state.mDumpImgPath, c.dumpImg) << (c.root ? c.root : "null");
    EXPECT_EQ(state.mOfflineDataPath, c.offlineData) << (c.root ? c.root : "null");
  }
}

TEST_F(DumpTest, AllocatesTheLumaCopyOfTheGivenGeometry) {
  EXPECT_NE(mState.mSavedImg, nullptr);
  EXPECT_EQ(mState.mSavedImgSize, kPlane);
  QVVimoraTag::ReleaseSavedImg(mState);
  EXPECT_EQ(mState.mSavedImg, nullptr);
  EXPECT_EQ(mState.mSavedImgSize, 0u);
}

TEST_F(DumpTest, WritesLumaCopyAndCallerBufferUnderTheFrameNumber) {
  struct Case {
    int32_t frameNumber;
    uint32_t w, h;
    const char* name;
  };
  for (const Case& c :
       {Case{7, 640, 480, "7.raw"}, Case{-1, 320, 240, "4294967295.raw"}, Case{0, 640, 480, "0.raw"}}) {
    SCOPED_TRACE(c.name);
    TestFrame frame(c.w, c.h);
    FillPattern(frame);
    frame.info.frameNumber = c.frameNumber;
    const std::vector<uint8_t> original = frame.image;
    Dump(frame);

    const std::size_t luma = static_cast<std::size_t>(c.w) * c.h;
    const std::vector<uint8_t> boxed = ReadFile(Boxed(c.name));
    ASSERT_EQ(boxed.size(), luma);
    EXPECT_TRUE(std::equal(boxed.begin(), boxed.end(), original.begin()));
    EXPECT_EQ(ReadFile(Raw(c.name)), original);
    EXPECT_EQ(frame.image, original);
    EXPECT_EQ(mState.mCurImg, frame.image.data());
  }
  EXPECT_EQ(FileCount(), 6u);
}

TEST_F(DumpTest, RawFileHoldsExactlyTheDeclaredBufferSize) {
  TestFrame frame;
  FillPattern(frame);
  frame.info.frameNumber = 3;
  frame.info.image.ds = kPlane + 5;  // fewer bytes than the buffer holds
  Dump(frame);
  const std::vector<uint8_t> raw = ReadFile(Raw("3.raw"));
  ASSERT_EQ(raw.size(), kPlane + 5);
  EXPECT_TRUE(std::equal(raw.begin(), raw.end(), frame.image.begin()));
}

TEST_F(DumpTest, DebugLogNamesTheBoxedFile) {
  SwitchOn("vendor.qvVimoraTag.enableLog");
  TestFrame frame;
  frame.info.frameNumber = 12;
  LogCapture log;
  Dump(frame);
  EXPECT_TRUE(
      HasLine(log.Lines(), 'D', "D", "SetInputData", "file name is " + Boxed("12.raw").string() + "."));
}

TEST_F(DumpTest, FrameLargerThanTheBufferIsNotDumped) {
  TestFrame frame(720, 480);
  frame.info.frameNumber = 1;
  LogCapture log;
  Dump(frame);
  EXPECT_TRUE(HasLine(log.Lines(), 'E', "E", "SetInputData", "memcpy_s failed, err = 162."));
  EXPECT_EQ(FileCount(), 0u);
  EXPECT_EQ(mState.mCurImg, nullptr);
}

TEST_F(DumpTest, MissingBufferSkipsTheDump) {
  QVVimoraTag::ReleaseSavedImg(mState);
  TestFrame frame;
  LogCapture log;
  Dump(frame);
  EXPECT_TRUE(HasLine(log.Lines(), 'E', "E", "SetInputData", "memcpy_s failed, err = 34."));
  EXPECT_EQ(FileCount(), 0u);
}

TEST_F(DumpTest, UnopenableFileIsLoggedAndTheOtherStillWritten) {
  fs::remove(mRoot / "dump_img");
  TestFrame frame;
  frame.info.frameNumber = 5;
  LogCapture log;
  Dump(frame);
  EXPECT_TRUE(HasLine(log.Lines(), 'E', "E", "DumpImage", "Open file failed: " + Boxed("5.raw").string()));
  EXPECT_EQ(ReadFile(Raw("5.raw")), frame.image);
}

TEST_F(DumpTest, NoBoxesWithoutTheDrawBoxSwitch) {
  TestFrame frame;
  frame.info.object.personCnt = 1;
  SetBox(frame.info.object.person[0].person_bodyBbox, 10, 20, 100, 200);
  Dump(frame);
  const std::vector<uint8_t> boxed = ReadFile(Boxed("0.raw"));
  ASSERT_EQ(boxed.size(), kPlane);
  EXPECT_EQ(std::count(boxed.begin(), boxed.end(), kBackground), static_cast<long>(kPlane));
}

// Body boxes are two pixels thick, face boxes one; each person gets the value
// (index mod 6) * 50 and all-zero boxes are skipped.
TEST_F(DumpTest, DrawsPersonBoxesWithTheirValuesAndExtents) {
  TestFrame frame(kW, kH, kBackground);
  frame.info.object.personCnt = 8;
  PersonInfo* persons = frame.info.object.person;
  SetBox(persons[0].person_bodyBbox, 10, 20, 100, 200);
  SetBox(persons[0].person_faceBox, 30, 40, 60, 80);
  SetBox(persons[1].person_bodyBbox, 300, 100, 400, 150);  // face all zero: body only
  SetBox(persons[7].person_faceBox, 500, 300, 520, 330);   // body all zero: face only
  const std::vector<uint8_t> original = frame.image;
  Dump(frame, kWithBoxes);

  const std::vector<uint8_t> img = ReadFile(Boxed("0.raw"));
  ASSERT_EQ(img.size(), kPlane);
  auto at = [&](int x, int y) { return static_cast<int>(img[static_cast<std::size_t>(y) * kW + x]); };

  // Body of person 0, value 0: rows 20-21 and 200-201, columns 10-11 and 100-101.
  EXPECT_EQ(at(10, 20), 0);
  EXPECT_EQ(at(99, 21), 0);
  EXPECT_EQ(at(50, 19), kBackground);
  EXPECT_EQ(at(50, 22), kBackground);
  EXPECT_EQ(at(9, 20), kBackground);
  EXPECT_EQ(at(100, 20), 0);  // right edge, outside the box
  EXPECT_EQ(at(101, 199), 0);
  EXPECT_EQ(at(102, 100), kBackground);
  EXPECT_EQ(at(99, 100), kBackground);
  EXPECT_EQ(at(11, 100), 0);
  EXPECT_EQ(at(12, 100), kBackground);
  EXPECT_EQ(at(10, 201), 0);  // bottom edge, outside the box
  EXPECT_EQ(at(10, 202), kBackground);
  EXPECT_EQ(at(100, 200), kBackground);  // edges stop short of the bottom-right corner
  // Face of person 0, value 0: row 40 and 80, column 30 and 60.
  EXPECT_EQ(at(30, 40), 0);
  EXPECT_EQ(at(45, 41), kBackground);
  EXPECT_EQ(at(59, 80), 0);
  EXPECT_EQ(at(59, 81), kBackground);
  EXPECT_EQ(at(60, 79), 0);
  EXPECT_EQ(at(61, 60), kBackground);
  EXPECT_EQ(at(60, 80), kBackground);
  // Pixel counts: body 2*2*90 + 2*2*180 - 4 shared = 1076, face 2*30 + 2*40 - 1 = 139.
  EXPECT_EQ(std::count(img.begin(), img.end(), 0), 1076 + 139);
  // Person 1 (body 100x50) and person 7 (face 20x30) both get 50.
  EXPECT_EQ(at(300, 100), 50);
  EXPECT_EQ(at(500, 300), 50);
  EXPECT_EQ(std::count(img.begin(), img.end(), 50), (2 * 2 * 100 + 2 * 2 * 50 - 4) + (2 * 20 + 2 * 30 - 1));
  EXPECT_EQ(std::count(img.begin(), img.end(), kBackground),
            static_cast<long>(kPlane) - (1076 + 139) - (596 + 99));
  // The raw dump and the caller's buffer stay untouched.
  EXPECT_EQ(ReadFile(Raw("0.raw")), original);
  EXPECT_EQ(frame.image, original);
}

TEST_F(DumpTest, RefusedBoxIsLoggedAndTheNextBoxStillDrawn) {
  TestFrame frame(kW, kH, kBackground);
  frame.info.object.personCnt = 1;
  SetBox(frame.info.object.person[0].person_bodyBbox, 10, 20, kW, 200);
  SetBox(frame.info.object.person[0].person_faceBox, 30, 40, 60, 80);
  LogCapture log;
  Dump(frame, kWithBoxes);
  const auto lines = log.Lines();
  EXPECT_TRUE(HasLine(lines, 'E', "E", "drawRectangle", "input xmax or ymax bigger than Width or Height"));
  EXPECT_EQ(CountLines(lines, "SetInputData", "drawRectangle Failed."), 1);
  const std::vector<uint8_t> img = ReadFile(Boxed("0.raw"));
  ASSERT_EQ(img.size(), kPlane);
  EXPECT_EQ(std::count(img.begin(), img.end(), 0), 139);
}

// The boxes are drawn with the geometry the caller passes; one that no longer
// fits the buffer draws nothing, while both files are still written.
TEST_F(DumpTest, GeometryLargerThanTheBufferDrawsNoBoxes) {
  TestFrame frame(kW, kH, kBackground);
  frame.info.object.personCnt = 1;
  SetBox(frame.info.object.person[0].person_bodyBbox, 10, 20, 100, 200);
  LogCapture log;
  QVVimoraTag::DumpFrame(mState, DumpFrameInput{frame.info, kW, kH + 1, kWithBoxes});
  EXPECT_TRUE(log.Lines().empty());
  const std::vector<uint8_t> boxed = ReadFile(Boxed("0.raw"));
  ASSERT_EQ(boxed.size(), kPlane);
  EXPECT_EQ(std::count(boxed.begin(), boxed.end(), kBackground), static_cast<long>(kPlane));
  EXPECT_EQ(ReadFile(Raw("0.raw")), frame.image);
}

}  // namespace
