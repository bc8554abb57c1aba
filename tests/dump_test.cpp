// Dump mode: the two image files of each frame and the debug boxes drawn into
// the luma copy.
#include "diag/dump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "analyzer/vimora_tag.h"
#include "log/switches.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;
using QVVimoraTag::VimoraTag;
using vt_test::HasLine;
using vt_test::LogCapture;
using vt_test::TestFrame;

constexpr int32_t kW = 640;
constexpr int32_t kH = 480;
constexpr std::size_t kPlane = static_cast<std::size_t>(kW) * kH;
// Person boxes are drawn with multiples of 50 from 0 to 250, so 128 cannot be mistaken for a
// painted pixel.
constexpr uint8_t kBackground = 128;

// A file that cannot be opened yields an empty vector and no error. Callers therefore assert the
// size before they index the result.
std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each line is handed to HasLine by itself, so repeated messages are counted; a call with the
// whole list would just tell whether the message occurs.
int CountLines(const std::vector<std::string>& lines, const std::string& func, const std::string& message) {
  int n = 0;
  for (const auto& line : lines) {
    if (HasLine({line}, 'E', "E", func, message)) ++n;
  }
  return n;
}

void SetBox(BoxInfo& box, int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax) {
  box.xmin = xmin;
  box.ymin = ymin;
  box.xmax = xmax;
  box.ymax = ymax;
}

// Gives every byte of the frame buffer its own position-dependent value, so a
// file that is off by one byte cannot match.
void FillPattern(TestFrame& frame) {
  for (std::size_t i = 0; i < frame.image.size(); ++i) {
    // Neighbouring bytes differ by 7 or 8 modulo 256. The i / 251 term breaks the repeat after 256
    // bytes: byte 0 is 0, while byte 256 is (1792 + 1) % 256 = 1.
    frame.image[i] = static_cast<uint8_t>((i * 7 + i / 251) % 256);
  }
}

// An analyzer in dump mode writing under a fresh temporary root, with the
// saved-image buffer allocated as Init allocates it.
// Files written under both dump directories of a temporary dump root.
std::size_t DumpFileCount(const fs::path& root) {
  std::size_t n = 0;
  for (const char* dir : {"dump_img", "offline_data"}) {
    // Both directories must exist, because this directory_iterator constructor throws when it
    // cannot open its path.
    n +=
        static_cast<std::size_t>(std::distance(fs::directory_iterator(root / dir), fs::directory_iterator()));
  }
  return n;
}

// Tests in this fixture skip Init and Process: SetUp builds the state by hand and Dump calls
// DumpFrame directly, so one frame can be dumped without the rest of the analysis.
class DumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array is required, since mkdtemp replaces the six X characters in place.
    char pattern[] = "/tmp/vimoratag_dump_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mRoot = pattern;
    fs::create_directory(mRoot / "dump_img");
    fs::create_directory(mRoot / "offline_data");
    vt_test::SetSwitch("vendor.qvVimoraTag.enableDump", "1");
    // Setting a property does not change the switch values already read, so each change is
    // followed by ReadSwitches.
    QVVimoraTag::ReadSwitches();
    mAnalyzer = std::make_unique<VimoraTag>();
    // The trailing slash is needed because the file name is appended directly to this string.
    mAnalyzer->mDumpImgPath = (mRoot / "dump_img").string() + "/";
    mAnalyzer->mOfflineDataPath = (mRoot / "offline_data").string() + "/";
    // Allocated with new[] to match the delete[] in MissingBufferSkipsTheDump. mSavedImgSize must
    // state the true capacity, because the copy is checked against it.
    mAnalyzer->mSavedImg = new uint8_t[kPlane];
    mAnalyzer->mSavedImgSize = kPlane;
  }

  void TearDown() override {
    // The analyzer is destroyed before its switches are cleared and its folders removed. Reading
    // the switches again afterwards keeps this test's settings out of the next one.
    mAnalyzer.reset();
    vt_test::ClearSwitches();
    QVVimoraTag::ReadSwitches();
    fs::remove_all(mRoot);
  }

  static void SwitchOn(const char* property) {
    vt_test::SetSwitch(property, "1");
    QVVimoraTag::ReadSwitches();
  }

  // What SetInputData leaves behind before it takes the dump.
  void Dump(const TestFrame& frame) {
    // The record is copied, but its image pointer still leads to frame.image, so the frame must
    // stay alive while DumpFrame runs.
    mAnalyzer->mCurInput = frame.info;
    mAnalyzer->mImgWidth = static_cast<int32_t>(frame.info.image.w);
    mAnalyzer->mImgHeight = static_cast<int32_t>(frame.info.image.h);
    mAnalyzer->DumpFrame();
  }

  fs::path Boxed(const std::string& name) const { return mRoot / "dump_img" / name; }
  fs::path Raw(const std::string& name) const { return mRoot / "offline_data" / name; }
  std::size_t FileCount() const { return DumpFileCount(mRoot); }

  fs::path mRoot;
  std::unique_ptr<VimoraTag> mAnalyzer;
};

TEST_F(DumpTest, WritesLumaCopyAndCallerBufferUnderTheFrameNumber) {
  struct Case {
    int32_t frameNumber;
    uint32_t w, h;
    const char* name;
  };
  // The frame number is printed as an unsigned 32-bit value, so -1 becomes 4294967295. The 320 x
  // 240 case fills just 76800 bytes of the 307200-byte buffer, and its file must have that smaller
  // size, without leftovers of the frame before it.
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
    // After a successful dump mCurImg points at the caller's buffer, not at the saved copy.
    EXPECT_EQ(mAnalyzer->mCurImg, frame.image.data());
  }
  // Three distinct frame numbers with two files each; a repeated number would reuse the same
  // names.
  EXPECT_EQ(FileCount(), 6u);
}

TEST_F(DumpTest, RawFileHoldsExactlyTheDeclaredBufferSize) {
  TestFrame frame;
  FillPattern(frame);
  frame.info.frameNumber = 3;
  frame.info.image.ds = kPlane + 5;  // fewer bytes than the buffer holds
  Dump(frame);
  const std::vector<uint8_t> raw = ReadFile(Raw("3.raw"));
  // The length comes from image.ds: 307205 bytes here, neither the 307200 given by width times
  // height nor the full buffer.
  ASSERT_EQ(raw.size(), kPlane + 5);
  EXPECT_TRUE(std::equal(raw.begin(), raw.end(), frame.image.begin()));
}

TEST_F(DumpTest, DebugLogNamesTheBoxedFile) {
  // [D] lines need the log switch. The failure tests leave it off because [E] lines are logged
  // without it.
  SwitchOn("vendor.qvVimoraTag.enableLog");
  TestFrame frame;
  frame.info.frameNumber = 12;
  LogCapture log;
  Dump(frame);
  EXPECT_TRUE(
      HasLine(log.Lines(), 'D', "D", "SetInputData", "file name is " + Boxed("12.raw").string() + "."));
}

TEST_F(DumpTest, FrameLargerThanTheBufferIsNotDumped) {
  // 720 * 480 = 345600 bytes exceed the 307200 of the buffer. The copy comes before the files are
  // opened and before mCurImg is set, so its failure leaves no file and a null pointer.
  TestFrame frame(720, 480);
  frame.info.frameNumber = 1;
  LogCapture log;
  Dump(frame);
  EXPECT_TRUE(HasLine(log.Lines(), 'E', "E", "SetInputData", "memcpy_s failed, err = 162."));
  EXPECT_EQ(FileCount(), 0u);
  EXPECT_EQ(mAnalyzer->mCurImg, nullptr);
}

TEST_F(DumpTest, MissingBufferSkipsTheDump) {
  // Freed and set to null together, so no stale pointer stays in the analyzer. A null buffer of
  // size 0 is reported with error 34, unlike the 162 of a buffer that is too small.
  delete[] mAnalyzer->mSavedImg;
  mAnalyzer->mSavedImg = nullptr;
  mAnalyzer->mSavedImgSize = 0;
  TestFrame frame;
  LogCapture log;
  Dump(frame);
  EXPECT_TRUE(HasLine(log.Lines(), 'E', "E", "SetInputData", "memcpy_s failed, err = 34."));
  EXPECT_EQ(FileCount(), 0u);
}

TEST_F(DumpTest, UnopenableFileIsLoggedAndTheOtherStillWritten) {
  // fs::remove deletes the directory because it is still empty. FileCount cannot be used in this
  // test, as it would throw on the missing folder.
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
  // The box is valid and would be drawn with the switch on, so an untouched plane shows the effect
  // of the switch alone.
  SetBox(frame.info.object.person[0].person_bodyBbox, 10, 20, 100, 200);
  Dump(frame);
  const std::vector<uint8_t> boxed = ReadFile(Boxed("0.raw"));
  ASSERT_EQ(boxed.size(), kPlane);
  EXPECT_EQ(std::count(boxed.begin(), boxed.end(), kBackground), static_cast<long>(kPlane));
}

// Body boxes are two pixels thick, face boxes one; each person gets the value
// (index mod 6) * 50 and all-zero boxes are skipped.
TEST_F(DumpTest, DrawsPersonBoxesWithTheirValuesAndExtents) {
  SwitchOn("vendor.qvVimoraTag.enableDrawBox");
  TestFrame frame(kW, kH, kBackground);
  // Eight persons are needed to reach index 7, where 7 mod 6 = 1 gives the value 50 again. Persons
  // 2 to 6 have all-zero boxes and add no pixels.
  frame.info.object.personCnt = 8;
  PersonInfo* persons = frame.info.object.person;
  SetBox(persons[0].person_bodyBbox, 10, 20, 100, 200);
  SetBox(persons[0].person_faceBox, 30, 40, 60, 80);
  SetBox(persons[1].person_bodyBbox, 300, 100, 400, 150);  // face all zero: body only
  SetBox(persons[7].person_faceBox, 500, 300, 520, 330);   // body all zero: face only
  const std::vector<uint8_t> original = frame.image;
  Dump(frame);

  const std::vector<uint8_t> img = ReadFile(Boxed("0.raw"));
  ASSERT_EQ(img.size(), kPlane);
  // The cast to int makes a failed comparison print a number instead of a character.
  auto at = [&](int x, int y) { return static_cast<int>(img[static_cast<std::size_t>(y) * kW + x]); };

  // Body of person 0, value 0: rows 20-21 and 200-201, columns 10-11 and 100-101.
  EXPECT_EQ(at(10, 20), 0);
  // Horizontal edges run from xmin up to but not including xmax, vertical ones from ymin up to but
  // not including ymax. The right and bottom edges start at xmax and ymax and grow outwards, so
  // just the top-left corner is painted twice.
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
  // Person 1 contributes 400 + 200 - 4 = 596 pixels and person 7 contributes 40 + 60 - 1 = 99. The
  // boxes do not overlap, so the counts add up, and the remaining 305290 pixels must be
  // background.
  EXPECT_EQ(std::count(img.begin(), img.end(), 50), (2 * 2 * 100 + 2 * 2 * 50 - 4) + (2 * 20 + 2 * 30 - 1));
  EXPECT_EQ(std::count(img.begin(), img.end(), kBackground),
            static_cast<long>(kPlane) - (1076 + 139) - (596 + 99));
  // The raw dump and the caller's buffer stay untouched.
  EXPECT_EQ(ReadFile(Raw("0.raw")), original);
  EXPECT_EQ(frame.image, original);
}

TEST_F(DumpTest, RefusedBoxIsLoggedAndTheNextBoxStillDrawn) {
  SwitchOn("vendor.qvVimoraTag.enableDrawBox");
  TestFrame frame(kW, kH, kBackground);
  frame.info.object.personCnt = 1;
  // xmax must be below the width: 640 is refused, while 639 is accepted in the rectangle tests
  // below.
  SetBox(frame.info.object.person[0].person_bodyBbox, 10, 20, kW, 200);
  SetBox(frame.info.object.person[0].person_faceBox, 30, 40, 60, 80);
  LogCapture log;
  Dump(frame);
  const auto lines = log.Lines();
  EXPECT_TRUE(HasLine(lines, 'E', "E", "drawRectangle", "input xmax or ymax bigger than Width or Height"));
  EXPECT_EQ(CountLines(lines, "SetInputData", "drawRectangle Failed."), 1);
  const std::vector<uint8_t> img = ReadFile(Boxed("0.raw"));
  ASSERT_EQ(img.size(), kPlane);
  // These are the 2 * 30 + 2 * 40 - 1 pixels of the face box; the refused body box left none.
  EXPECT_EQ(std::count(img.begin(), img.end(), 0), 139);
}

// ---- the drawing routines on their own ----

// A one-plane image with guard bytes on both sides: the bytes where a second
// and third plane would follow must never be written.
struct GuardedPlane {
  static constexpr std::size_t kGuard = 2 * kPlane;
  // The parentheses select the fill constructor; braces would build a two-element list. Guards and
  // plane start with the same value, so tests must draw with something other than 128 for a stray
  // write to show.
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kGuard + kPlane + kGuard, kBackground);
  uint8_t* plane() { return bytes.data() + kGuard; }
  uint8_t at(int x, int y) const { return bytes[kGuard + static_cast<std::size_t>(y) * kW + x]; }
  bool GuardsIntact() const {
    const auto bg = [](uint8_t b) { return b == kBackground; };
    return std::all_of(bytes.begin(), bytes.begin() + kGuard, bg) &&
           std::all_of(bytes.end() - kGuard, bytes.end(), bg);
  }
  // Counts inside the plane alone. Writes outside it are found by GuardsIntact.
  long Count(uint8_t v) const { return std::count(bytes.begin() + kGuard, bytes.end() - kGuard, v); }
};

TEST(DrawRectangle, RefusesBadBoxesWithTheirMessagesInOrder) {
  const std::string kSmaller = "input xmin or ymin smaller than 0";
  const std::string kBigger = "input xmax or ymax bigger than Width or Height";
  const std::string kThin =
      "boxWidth or BoxHeight is smaller than thickness. please check thickness parameter";
  struct Case {
    int32_t xmin, ymin, xmax, ymax, thick;
    std::vector<std::string> messages;
  };
  // Box sizes include both ends: xmin 10 and xmax 11 give a width of 2, ymin 20 and ymax 100 a
  // height of 81. A size equal to the thickness is already refused, as with width 2 at thickness 2
  // and height 1 at thickness 1.
  const std::vector<Case> cases = {
      {-1, 0, 10, 10, 1, {kSmaller}},
      {0, -1, 10, 10, 1, {kSmaller}},
      {-1, 0, kW, 10, 1, {kSmaller}},  // the first check wins
      {0, 0, kW, 10, 1, {kBigger}},
      {0, 0, 10, kH, 1, {kBigger}},
      {10,
       20,
       11,
       100,
       2,
       {kThin,
        "height 480, width 640, xmin: 10, ymin: 20, xmax: 11, ymax: 100, thick: 2, boxWidth: 2, boxHeight: "
        "81"}},
      {10,
       20,
       100,
       20,
       1,
       {kThin,
        "height 480, width 640, xmin: 10, ymin: 20, xmax: 100, ymax: 20, thick: 1, boxWidth: 91, boxHeight: "
        "1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.messages.front());
    GuardedPlane img;
    LogCapture log;
    EXPECT_FALSE(
        QVVimoraTag::drawRectangle(img.plane(), kH, kW, c.xmin, c.ymin, c.xmax, c.ymax, 9, 9, 9, c.thick));
    const auto lines = log.Lines();
    ASSERT_EQ(lines.size(), c.messages.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_TRUE(HasLine({lines[i]}, 'E', "E", "drawRectangle", c.messages[i])) << lines[i];
    }
    // The whole plane is still background, so the checks finish before any edge is drawn.
    EXPECT_EQ(img.Count(kBackground), static_cast<long>(kPlane));
  }
}

TEST(DrawRectangle, AcceptsBoxesAsThickAsTheyAreWideAndTouchingTheRightEdge) {
  GuardedPlane img;
  LogCapture log;
  // From 10 to 12 the width is 3, one more than the thickness, which makes this the smallest box
  // accepted at thickness 2.
  EXPECT_TRUE(QVVimoraTag::drawRectangle(img.plane(), kH, kW, 10, 20, 12, 22, 7, 7, 7, 2));
  EXPECT_TRUE(QVVimoraTag::drawRectangle(img.plane(), kH, kW, 600, 100, kW - 1, 110, 9, 9, 9, 2));
  EXPECT_TRUE(log.Lines().empty());
  // 2x2 edges around a 2x2 box: rows 20-23 by columns 10-13 less the far corner 2x2.
  EXPECT_EQ(img.Count(7), 16 - 4);
  // The right edge covers columns 639 and 640. Column 640 of row 105 has index 105 * 640 + 640,
  // which is column 0 of row 106. It lies inside the plane, so no error is logged.
  EXPECT_EQ(img.at(639, 105), 9);
  // Pixels address the plane by byte index, so the column past the right edge
  // is the first column of the next row.
  EXPECT_EQ(img.at(0, 106), 9);
  EXPECT_TRUE(img.GuardsIntact());
}

TEST(DrawRectangle, ThickBoxOnTheLastRowsStaysInsideThePlane) {
  GuardedPlane img;
  LogCapture log;
  EXPECT_TRUE(QVVimoraTag::drawRectangle(img.plane(), kH, kW, 100, 400, 200, kH - 1, 200, 201, 202, 2));
  const auto lines = log.Lines();
  // The bottom edge's second row would be row 480: one error per pixel.
  EXPECT_EQ(CountLines(lines, "drawHorizontalLine", "draw Box Error"), 100);
  // The 100 errors stand for columns 100 to 199 of row 480. They do not make drawRectangle fail,
  // and the other edges log nothing.
  EXPECT_EQ(lines.size(), 100u);
  EXPECT_EQ(img.at(150, kH - 1), 200);
  EXPECT_TRUE(img.GuardsIntact());
  // The three colour arguments differ on purpose: just the first one may appear in a single-plane
  // image.
  EXPECT_EQ(img.Count(201) + img.Count(202), 0);
}

TEST(DrawLine, NullImageIsRefused) {
  LogCapture log;
  EXPECT_FALSE(QVVimoraTag::drawHorizontalLine(nullptr, kH, kW, 0, 0, 10, 1, 1, 1, 1));
  EXPECT_FALSE(QVVimoraTag::drawVerticalLine(nullptr, kH, kW, 0, 0, 10, 1, 1, 1, 1));
  EXPECT_FALSE(QVVimoraTag::drawRectangle(nullptr, kH, kW, 0, 0, 10, 10, 1, 1, 1, 1));
  const auto lines = log.Lines();
  EXPECT_TRUE(HasLine(lines, 'E', "E", "drawHorizontalLine", "rrrgggbbbImg is nullptr"));
  EXPECT_TRUE(HasLine(lines, 'E', "E", "drawVerticalLine", "rrrgggbbbImg is nullptr"));
  // The two direct calls log one line each and the rectangle logs four, one per edge, so it goes
  // on after a failed edge.
  EXPECT_EQ(lines.size(), 2u + 4u);
}

TEST(DrawLine, PixelsBeforeThePlaneAreSkipped) {
  GuardedPlane img;
  LogCapture log;
  // Rows -3 .. 1 of columns 0 .. 9: the first three rows lie before the plane.
  EXPECT_TRUE(QVVimoraTag::drawHorizontalLine(img.plane(), kH, kW, -3, 0, 10, 5, 5, 5, 5));
  // Columns -2 .. 1 of row 0: bytes -2 and -1 lie before the plane.
  EXPECT_TRUE(QVVimoraTag::drawVerticalLine(img.plane(), kH, kW, -2, 0, 1, 6, 6, 6, 4));
  const auto lines = log.Lines();
  EXPECT_EQ(CountLines(lines, "drawHorizontalLine", "draw Box Error"), 30);
  EXPECT_EQ(CountLines(lines, "drawVerticalLine", "draw Box Error"), 2);
  // Rows 0 and 1 give 20 pixels of value 5, and the vertical line then overwrites two of them with
  // 6.
  EXPECT_EQ(img.Count(5), 20 - 2);
  EXPECT_EQ(img.at(9, 1), 5);
  EXPECT_EQ(img.at(0, 0), 6);
  EXPECT_EQ(img.at(1, 0), 6);
  EXPECT_TRUE(img.GuardsIntact());
}

// Wild coordinates and thicknesses finish at once, write nothing outside the
// plane and log at most one row's worth of errors.
TEST(DrawLine, ExtremeArgumentsAreBounded) {
  struct Case {
    const char* name;
    bool vertical;
    int32_t pos, start, end, thick;
    long written;  // plane bytes that get the value
  };
  // In the first case just rows 470 to 479 lie in the plane, hence 10 * 640 pixels. In the third
  // the rows end at -2, but the column range is so wide that the byte indexes still run across the
  // whole plane. Products such as INT32_MIN * 640 do not fit in 32 bits.
  const std::vector<Case> cases = {
      {"thick horizontal from row 470", false, 470, 0, kW, INT32_MAX, 10L * kW},
      {"huge horizontal far below", false, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX, 0},
      {"huge horizontal far above", false, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX,
       static_cast<long>(kPlane)},
      {"thick vertical sweeps the plane", true, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX,
       static_cast<long>(kPlane)},
      {"vertical far right", true, INT32_MAX, 0, kH, INT32_MAX, 0},
      {"negative thickness", true, 10, 0, kH, INT32_MIN, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GuardedPlane img;
    LogCapture log;
    const bool ok =
        c.vertical
            ? QVVimoraTag::drawVerticalLine(img.plane(), kH, kW, c.pos, c.start, c.end, 3, 3, 3, c.thick)
            : QVVimoraTag::drawHorizontalLine(img.plane(), kH, kW, c.pos, c.start, c.end, 3, 3, 3, c.thick);
    EXPECT_TRUE(ok);
    const auto lines = log.Lines();
    EXPECT_EQ(img.Count(3), c.written);
    // A positive thickness gives exactly 640 errors, the cap of one row, however many pixels are
    // skipped. A negative one gives no pixels and so no errors.
    EXPECT_EQ(lines.size(), c.thick > 0 ? static_cast<std::size_t>(kW) : 0u);
    EXPECT_TRUE(img.GuardsIntact());
  }
}

TEST(DrawLine, EmptyPlaneSkipsEveryPixel) {
  uint8_t byte = kBackground;
  LogCapture log;
  // With height 0 the plane has no bytes, so even pixel (0, 0) must be skipped. A write there
  // would change the single byte.
  EXPECT_TRUE(QVVimoraTag::drawHorizontalLine(&byte, 0, kW, 0, 0, 10, 1, 1, 1, 1));
  EXPECT_TRUE(QVVimoraTag::drawVerticalLine(&byte, kH, -5, 0, 0, 10, 1, 1, 1, 1));
  EXPECT_EQ(byte, kBackground);
  const auto lines = log.Lines();
  EXPECT_EQ(CountLines(lines, "drawHorizontalLine", "draw Box Error"), 10);
  EXPECT_EQ(CountLines(lines, "drawVerticalLine", "draw Box Error"), 1);  // row limit of a width below 1
}

}  // namespace

// ---- through the exported functions ----

// An analyzer created by VimoraTagInit under the given switches, dumping under
// a fresh temporary root.
class ApiDumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vimoratag_dump_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mRoot = pattern;
    fs::create_directory(mRoot / "dump_img");
    fs::create_directory(mRoot / "offline_data");
  }
  void TearDown() override {
    // The analyzer is released while its folders and switches are still in place.
    mApi.reset();
    vt_test::ClearSwitches();
    QVVimoraTag::ReadSwitches();
    fs::remove_all(mRoot);
  }

  // The order matters: properties first, because initialization reads them, and paths last,
  // because it would replace them. EXPECT is used since ASSERT cannot appear in a function that
  // returns a value.
  VimoraTag& Init(std::initializer_list<const char*> switches) {
    for (const char* property : switches) vt_test::SetSwitch(property, "1");
    mApi = std::make_unique<vt_test::ApiAnalyzer>();
    EXPECT_EQ(mApi->initResult(), 0);
    auto* analyzer = static_cast<VimoraTag*>(mApi->handle());
    analyzer->mDumpImgPath = (mRoot / "dump_img").string() + "/";
    analyzer->mOfflineDataPath = (mRoot / "offline_data").string() + "/";
    return *analyzer;
  }

  std::size_t FileCount() const { return DumpFileCount(mRoot); }

  fs::path mRoot;
  std::unique_ptr<vt_test::ApiAnalyzer> mApi;
};

TEST_F(ApiDumpTest, ProcessDumpsEveryFrameWithItsBoxes) {
  VimoraTag& analyzer = Init({"vendor.qvVimoraTag.enableDump", "vendor.qvVimoraTag.enableDrawBox"});
  EXPECT_EQ(analyzer.mSavedImgSize, kPlane);
  TestFrame frame(kW, kH, kBackground);
  FillPattern(frame);
  frame.info.frameNumber = 41;
  frame.info.object.personCnt = 1;
  SetBox(frame.info.object.person[0].person_faceBox, 30, 40, 60, 80);
  const std::vector<uint8_t> original = frame.image;
  ASSERT_EQ(mApi->Process(frame), 0);

  const std::vector<uint8_t> boxed = ReadFile(mRoot / "dump_img" / "41.raw");
  ASSERT_EQ(boxed.size(), kPlane);
  // The pattern has 56 at this byte, so the 0 comes from the box corner at column 30, row 40.
  // Column 45 of row 41 lies just inside the one-pixel edge and stays unchanged.
  EXPECT_EQ(boxed[40 * kW + 30], 0);
  EXPECT_EQ(boxed[41 * kW + 45], original[41 * kW + 45]);
  EXPECT_EQ(ReadFile(mRoot / "offline_data" / "41.raw"), original);
  // A heat-escape frame is dumped too.
  frame.info.frameNumber = 42;
  ASSERT_EQ(mApi->Process(frame, 1), 0);
  EXPECT_EQ(FileCount(), 4u);
}

TEST_F(ApiDumpTest, OversizedFrameIsSkippedWhileProcessSucceeds) {
  Init({"vendor.qvVimoraTag.enableDump"});
  TestFrame frame(720, 480);
  LogCapture log;
  // A failed dump is logged but does not change the result of Process.
  EXPECT_EQ(mApi->Process(frame), 0);
  EXPECT_TRUE(HasLine(log.Lines(), 'E', "E", "SetInputData", "memcpy_s failed, err = 162."));
  EXPECT_EQ(FileCount(), 0u);
}

TEST_F(ApiDumpTest, DrawBoxSwitchAloneWritesNothing) {
  VimoraTag& analyzer = Init({"vendor.qvVimoraTag.enableDrawBox"});
  // Without the dump switch initialization allocates no buffer, and mCurImg is still null after
  // Process, so the dump step was not entered at all.
  EXPECT_EQ(analyzer.mSavedImg, nullptr);
  TestFrame frame;
  frame.info.object.personCnt = 1;
  SetBox(frame.info.object.person[0].person_bodyBbox, 10, 20, 100, 200);
  LogCapture log;
  EXPECT_EQ(mApi->Process(frame), 0);
  EXPECT_EQ(FileCount(), 0u);
  EXPECT_EQ(analyzer.mCurImg, nullptr);
  for (const auto& line : log.Lines()) {
    EXPECT_EQ(line.find("draw"), std::string::npos) << line;
  }
}
