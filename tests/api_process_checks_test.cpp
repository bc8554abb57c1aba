// VimoraTagProcess: the size check and the checks of the frame input record.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QvVimoraTag.h"
#include "api/param_checks.h"
#include "tests/api_test_support.h"
#include "tests/test_support.h"

namespace {

using vt_test::HasLine;
using vt_test::Ptr;
using vt_test::TestFrame;

// Passes faulty arguments and records to VimoraTagProcess and checks the result and the exact log
// text. A wrong size or a null argument ends the call with one line; otherwise CheckProcessParam
// examines the record, logs the first fault it meets, and Process adds a second line. Some rows
// carry two faults, which pins the order of the checks. The last test calls CheckProcessParam
// directly with values at the edge of the accepted ranges, so no analyzer is needed there.
TEST(VimoraTagProcess, SizeAndNullArgumentsFailBeforeTheRecordIsRead) {
  vt_test::ApiAnalyzer analyzer;
  ASSERT_EQ(analyzer.initResult(), 0);
  TestFrame frame;
  ProcessParam* param = frame.Param();
  // The record takes 33 bytes, so 32 and 34 lie one to either side: the size has to match exactly,
  // and a larger record is refused too. The last two rows have the right size and one null
  // argument, and all four share one message format.
  const struct {
    void* handle;
    const ProcessParam* param;
    uint64_t size;
  } cases[] = {
      {analyzer.handle(), param, 32},
      {analyzer.handle(), param, 34},
      {analyzer.handle(), nullptr, 33},
      {nullptr, param, 33},
  };
  for (const auto& c : cases) {
    vt_test::LogCapture capture;
    EXPECT_EQ(VimoraTagProcess(c.handle, c.param, c.size), -1);
    const auto lines = capture.Lines();
    // A single line means that CheckProcessParam logged nothing, so the call ended before the
    // record was examined.
    ASSERT_EQ(lines.size(), 1u) << c.size;
    EXPECT_TRUE(
        HasLine(lines, 'E', "E", "VimoraTagProcess", vt_test::SizeMessage(c.handle, c.param, 33, c.size)));
  }
}

// The expected text is built by a function because some messages contain addresses that exist only
// once the frame does. The edit receives the record as well as the frame, since the pointer cases
// change the record's own members.
struct CheckCase {
  const char* name;
  std::function<void(TestFrame&, ProcessParam&)> edit;
  // The CheckProcessParam message, or empty when the record passes.
  std::function<std::string(const TestFrame&, const ProcessParam&)> message;
};

std::string Fixed(const char* text) { return text; }

// Each edit works on a fresh frame. Where it breaks two things, the expected message names the one
// that is checked first.
std::vector<CheckCase> FailingCases() {
  return {
      {"null output",
       [](TestFrame& f, ProcessParam& p) {
         p.outputInfo = nullptr;
         f.info.image.data = nullptr;  // checked later: the pointers come first
       },
       [](const TestFrame& f, const ProcessParam&) {
         return "inputInfo = " + Ptr(&f.info) + ", outputInfo = " + Ptr(nullptr);
       }},
      {"null input", [](TestFrame&, ProcessParam& p) { p.inputInfo = nullptr; },
       [](const TestFrame& f, const ProcessParam&) {
         return "inputInfo = " + Ptr(nullptr) + ", outputInfo = " + Ptr(&f.output);
       }},
      {"null image",
       [](TestFrame& f, ProcessParam&) {
         f.info.image.data = nullptr;
         // Angle 45 is invalid as well; the image message shows that the image pointer is tested
         // before the angle.
         f.info.angle = 45;
       },
       [](const TestFrame&, const ProcessParam&) { return "input image = " + Ptr(nullptr) + ", nullptr"; }},
      {"angle 45",
       [](TestFrame& f, ProcessParam&) {
         f.info.angle = 45;
         // A second fault: the angle message shows that the angle is tested before the exposure
         // time.
         f.info.exposureTime = -1;
       },
       [](const TestFrame&, const ProcessParam&) {
         return Fixed("Invalid angle 45, input image angle not in [0,90,180,270].");
       }},
      {"angle -90", [](TestFrame& f, ProcessParam&) { f.info.angle = -90; },
       [](const TestFrame&, const ProcessParam&) {
         // Angles are not normalised, so -90 is refused although it describes the same rotation as
         // 270.
         return Fixed("Invalid angle -90, input image angle not in [0,90,180,270].");
       }},
      {"11 persons", [](TestFrame& f, ProcessParam&) { f.info.object.personCnt = 11; },
       [](const TestFrame&, const ProcessParam&) {
         return Fixed(
             "input Num = person: 11 animal: 0 ordinaryObj: 0 theme: 0, larger than max boxNum 10, "
             "max themeNum 5.");
       }},
      {"11 animals",
       [](TestFrame& f, ProcessParam&) {
         f.info.object.animalCnt = 11;
         // Within the limit, but the message prints all four counts and not just the offending
         // one, so the 2 shows up there.
         f.info.object.personCnt = 2;
       },
       [](const TestFrame&, const ProcessParam&) {
         return Fixed(
             "input Num = person: 2 animal: 11 ordinaryObj: 0 theme: 0, larger than max boxNum 10, "
             "max themeNum 5.");
       }},
      {"11 objects", [](TestFrame& f, ProcessParam&) { f.info.object.ordinatyCnt = 11; },
       [](const TestFrame&, const ProcessParam&) {
         return Fixed(
             "input Num = person: 0 animal: 0 ordinaryObj: 11 theme: 0, larger than max boxNum 10, "
             "max themeNum 5.");
       }},
      {"6 scenes",
       [](TestFrame& f, ProcessParam&) {
         // Scenes have their own limit of 5, so 6 fails although it would pass as a box count.
         f.info.theme.cnt = 6;
         // Does not cause the failure: a negative count passes the upper limit and is printed as
         // it stands.
         f.info.object.ordinatyCnt = -4;
       },
       [](const TestFrame&, const ProcessParam&) {
         return Fixed(
             "input Num = person: 0 animal: 0 ordinaryObj: -4 theme: 6, larger than max boxNum 10, "
             "max themeNum 5.");
       }},
      {"camera 15 not front", [](TestFrame& f, ProcessParam&) { f.info.cameraid = 15; },
       [](const TestFrame&, const ProcessParam&) {
         // Id 15 is accepted only together with isFront; the same id passes in BoundaryValuesPass
         // once the flag is 1.
         return Fixed("input camera 15 isFront 0 invalid, valid id is 0,1,2,(15 and isFront = true).");
       }},
      {"camera 3 front",
       [](TestFrame& f, ProcessParam&) {
         // The front flag helps id 15 alone, so 3 stays invalid with it set.
         f.info.cameraid = 3;
         f.info.isFront = 7;  // printed as the stored byte
       },
       [](const TestFrame&, const ProcessParam&) {
         return Fixed("input camera 3 isFront 7 invalid, valid id is 0,1,2,(15 and isFront = true).");
       }},
      {"camera -1", [](TestFrame& f, ProcessParam&) { f.info.cameraid = -1; },
       [](const TestFrame&, const ProcessParam&) {
         return Fixed("input camera -1 isFront 0 invalid, valid id is 0,1,2,(15 and isFront = true).");
       }},
      {"exposure -1", [](TestFrame& f, ProcessParam&) { f.info.exposureTime = -1; },
       [](const TestFrame&, const ProcessParam&) { return Fixed("exposureTime -1 < 0."); }},
      {"trans type 8", [](TestFrame& f, ProcessParam&) { f.info.trans.type = 8; },
       [](const TestFrame&, const ProcessParam&) {
         return Fixed(
             "transType 8 or detailTransType 0 large than TRANS_DET_MAX 7 or TRANS_DET_DETAIL_MAX 9.");
       }},
      {"detail type 10",
       [](TestFrame& f, ProcessParam&) {
         // Type 7 is the highest accepted value, which leaves detail type 10, one above its own
         // limit of 9, as the cause.
         f.info.trans.type = 7;
         f.info.trans.detailType = 10;
       },
       [](const TestFrame&, const ProcessParam&) {
         return Fixed(
             "transType 7 or detailTransType 10 large than TRANS_DET_MAX 7 or TRANS_DET_DETAIL_MAX 9.");
       }},
      {"stride below width", [](TestFrame& f, ProcessParam&) { f.info.image.stridew = 639; },
       [](const TestFrame&, const ProcessParam&) {
         // One below the width of 640. A stride above the width, such as 704, is accepted as row
         // padding.
         return Fixed("input image stridew 639 < width 640, invalid NV12 layout.");
       }},
  };
}

TEST(CheckProcessParam, EachFailingCheckLogsItsMessageAndFailsTheCall) {
  vt_test::ApiAnalyzer analyzer;
  ASSERT_EQ(analyzer.initResult(), 0);
  for (const auto& c : FailingCases()) {
    // Built anew for each row so that no edit carries over to the next; the analyzer is shared.
    TestFrame frame;
    ProcessParam* param = frame.Param();
    c.edit(frame, *param);
    vt_test::LogCapture capture;
    EXPECT_EQ(VimoraTagProcess(analyzer.handle(), param, sizeof(ProcessParam)), -1) << c.name;
    const auto lines = capture.Lines();
    // One line from the check and one from Process: checking stops at the first fault even where
    // the edit made two.
    ASSERT_EQ(lines.size(), 2u) << c.name;
    // The message is built from the same, already edited frame, so its addresses match the logged
    // ones.
    EXPECT_TRUE(HasLine(lines, 'E', "E", "CheckProcessParam", c.message(frame, *param))) << c.name << "\n"
                                                                                         << lines[0];
    EXPECT_TRUE(HasLine(lines, 'E', "E", "VimoraTagProcess", "CheckProcessParam Failed! checkRet = -1"))
        << c.name;
  }
}

TEST(CheckProcessParam, BoundaryValuesPass) {
  const std::vector<std::pair<const char*, std::function<void(TestFrame&)>>> cases = {
      {"angle 90", [](TestFrame& f) { f.info.angle = 90; }},
      {"angle 180", [](TestFrame& f) { f.info.angle = 180; }},
      {"angle 270", [](TestFrame& f) { f.info.angle = 270; }},
      {"10 persons, 10 animals, 10 objects, 5 scenes",
       [](TestFrame& f) {
         // All four counts sit at their limits at once. They are compared one by one: the boxes
         // add up to 30 and still pass.
         f.info.object.personCnt = 10;
         f.info.object.animalCnt = 10;
         f.info.object.ordinatyCnt = 10;
         f.info.theme.cnt = 5;
       }},
      {"negative counts",
       [](TestFrame& f) {
         f.info.object.personCnt = -1;
         // Counts have an upper limit only and are compared as signed values; read as unsigned,
         // this one would be 2147483648 and fail.
         f.info.object.animalCnt = INT32_MIN;
         f.info.theme.cnt = -5;
       }},
      {"50 animal bodies", [](TestFrame& f) { f.info.object.animalBodyCnt = 50; }},
      {"camera 1", [](TestFrame& f) { f.info.cameraid = 1; }},
      {"camera 2", [](TestFrame& f) { f.info.cameraid = 2; }},
      {"camera 15 front",
       [](TestFrame& f) {
         f.info.cameraid = 15;
         f.info.isFront = 1;
       }},
      {"camera 0 marked front", [](TestFrame& f) { f.info.isFront = 1; }},
      {"exposure 0", [](TestFrame& f) { f.info.exposureTime = 0; }},
      {"trans 7 and 9",
       [](TestFrame& f) {
         f.info.trans.type = 7;
         f.info.trans.detailType = 9;
       }},
      {"trans -1 and -1",
       [](TestFrame& f) {
         // Both transition types are checked against their maximum only, so -1 passes.
         f.info.trans.type = -1;
         f.info.trans.detailType = -1;
       }},
      {"stride above width", [](TestFrame& f) { f.info.image.stridew = 704; }},
  };
  for (const auto& c : cases) {
    TestFrame frame;
    c.second(frame);
    vt_test::LogCapture capture;
    EXPECT_EQ(QVVimoraTag::CheckProcessParam(frame.Param()), 0) << c.first;
    // A record that passes leaves no log line.
    EXPECT_TRUE(capture.Lines().empty()) << c.first;
  }
}

}  // namespace
