// The switches, the log line and the input dump.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "QvVimoraTag.h"
#include "log/offline_out.h"
#include "log/switches.h"
#include "log/vt_log.h"
#include "tests/api_test_support.h"
#include "tests/test_support.h"

namespace {

using QVVimoraTag::LogLevel;
using QVVimoraTag::VtLog;
using vt_test::HasLine;
using vt_test::ScopedSwitches;

TEST(Switches, OnlyAValueStartingWithOneSwitchesOn) {
  const struct {
    const char* value;  // null: property unset
    bool on;
  } cases[] = {{"1", true}, {"10", true},  {"1abc", true}, {"0", false},    {"true", false},
               {"", false}, {" 1", false}, {"01", false},  {nullptr, false}};
  for (const auto& c : cases) {
    ScopedSwitches scoped({});
    vt_test::SetSwitch(vt_test::kLogProperty, c.value);
    QVVimoraTag::ReadSwitches();
    EXPECT_EQ(QVVimoraTag::IsLogOn(), c.on) << (c.value ? c.value : "(unset)");
  }
}

TEST(Switches, EachPropertySetsItsOwnFlag) {
  const std::vector<std::pair<const char*, std::function<bool()>>> flags = {
      {vt_test::kBypassProperty, QVVimoraTag::IsBypassOn},
      {vt_test::kTraceProperty, QVVimoraTag::IsTraceOn},
      {vt_test::kLogProperty, QVVimoraTag::IsLogOn},
      {vt_test::kDumpProperty, QVVimoraTag::IsDumpOn},
      {vt_test::kDrawBoxProperty, QVVimoraTag::IsDrawBoxOn},
  };
  for (const auto& on : flags) {
    ScopedSwitches scoped({{on.first, "1"}});
    for (const auto& flag : flags)
      EXPECT_EQ(flag.second(), flag.first == on.first) << on.first << " " << flag.first;
  }
  for (const auto& flag : flags) EXPECT_FALSE(flag.second()) << flag.first;
}

TEST(Switches, HoldUntilTheyAreReadAgain) {
  ScopedSwitches scoped({{vt_test::kLogProperty, "1"}});
  vt_test::ClearSwitches();
  EXPECT_TRUE(QVVimoraTag::IsLogOn());
  QVVimoraTag::ReadSwitches();
  EXPECT_FALSE(QVVimoraTag::IsLogOn());
}

std::vector<std::string> CaptureLines(const std::function<void()>& body) {
  vt_test::LogCapture capture;
  body();
  return capture.Lines();
}

TEST(LogLine, PadsTheNameAndTheLineNumber) {
  const auto lines = CaptureLines([] {
    VtLog(LogLevel::kInfo, "Fn", 12, "value %d", 5);
    VtLog(LogLevel::kError, "CheckProcessParam", 212, "exposureTime -1 < 0.");
    VtLog(LogLevel::kWarn, "VimoraTagInit", 7, "bypass VimoraTag algo.");
    VtLog(LogLevel::kDebug, "AFunctionNameLongerThanThirtyFiveChars", 123456, "x");
  });
  const std::vector<std::string> expected = {
      "I/VimoraTag: [I] Fn                                  : 12    [VimoraTag] value 5",
      "E/VimoraTag: [E] CheckProcessParam                   : 212   [VimoraTag] exposureTime -1 < 0.",
      "I/VimoraTag: [W] VimoraTagInit                       : 7     [VimoraTag] bypass VimoraTag algo.",
      "D/VimoraTag: [D] AFunctionNameLongerThanThirtyFiveChars : 123456 [VimoraTag] x",
  };
  EXPECT_EQ(lines, expected);
}

TEST(LogLine, DebugLinesFollowTheLogSwitch) {
  const auto emit = [] {
    VT_LOGD_AS("Fn", "debug %d", 1);
    VT_LOGI_AS("Fn", "info");
    VT_LOGW_AS("Fn", "warn");
    VT_LOGE_AS("Fn", "error");
  };
  {
    ScopedSwitches off({});
    const auto lines = CaptureLines(emit);
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_TRUE(HasLine(lines, 'I', "I", "Fn", "info"));
    EXPECT_TRUE(HasLine(lines, 'I', "W", "Fn", "warn"));
    EXPECT_TRUE(HasLine(lines, 'E', "E", "Fn", "error"));
  }
  ScopedSwitches on({{vt_test::kLogProperty, "1"}});
  const auto lines = CaptureLines(emit);
  EXPECT_EQ(lines.size(), 4u);
  EXPECT_TRUE(HasLine(lines, 'D', "D", "Fn", "debug 1"));
}

// A record with one entry of each list, every printed field distinct.
vt_test::TestFrame DumpFrame() {
  vt_test::TestFrame f;
  FrameInputInfo& in = f.info;
  in.cameraid = 2;
  in.isFront = 0;
  in.angle = 90;
  in.exposureTime = 33;
  in.luxIndex = 250.5f;
  in.frameTime = 123456789012LL;
  in.frameNumber = 42;
  in.gyroInfo.x = -1.5f;
  in.gyroInfo.y = 2.25f;
  in.gyroInfo.z = 0.0f;
  in.image.ds = 460800;
  in.image.stridel = 480;
  in.image.channel = 3;
  in.image.format = 17;
  in.iqa.isFyroMove = 3;
  in.iqa.clarity = 80.25f;
  in.iqa.layout = 50.5f;
  in.iqa.faceScore = 66;
  in.trans.time = 1000;
  in.trans.encodeTime = 2000;
  in.trans.type = 3;
  in.trans.detailType = 9;
  in.action.isJump = 1;
  in.action.jumpTime = 123456789000LL;
  in.action.jumpScore = 0.75f;
  in.motion.cls = 4;
  in.motion.qvmotion = 1.25f;
  in.motion.morphy = 2.5;
  in.object.personCnt = 1;
  in.object.animalCnt = 1;
  in.object.animalBodyCnt = 7;
  in.object.ordinatyCnt = 1;
  in.theme.detFrame = 1;
  in.theme.valid = 1;
  in.theme.cnt = 1;
  in.theme.theme[0].scene = 13;
  in.theme.theme[0].confidence = 0.875f;

  PersonInfo& p = in.object.person[0];
  p.person_id = 5;
  p.person_isBodyExist = 1;
  p.person_isFaceExist = 1;
  p.person_isSmile = 0;
  p.person_isChild = 1;
  p.person_isOpenEye = 1;
  p.person_isDecorous = 0;
  p.person_isMainPeople = 1;
  p.person_isValidPeople = 1;
  p.person_isCurrentMatch = 2;
  p.person_smileScore = 0.5f;
  p.openEyeScore = 0.9f;  // not printed
  p.faceArea = 0.3;       // not printed
  p.person_pose[0] = 10;
  p.person_pose[1] = -20;
  p.person_pose[2] = 30;
  p.person_faceBox = BoxInfo{100, 120, 200, 240, 0.95f};
  p.person_bodyBbox = BoxInfo{80, 100, 260, 470, 0.875f};
  for (int i = 0; i < VIMORATAG_KEYPOINTS; ++i) {
    p.person_bodyKpts[i].x = static_cast<float>(i) + 0.5f;
    p.person_bodyKpts[i].y = 2.0f * static_cast<float>(i) + 0.25f;
    p.person_bodyKpts[i].score = static_cast<float>(i) / 16.0f;
  }
  in.object.person[1].person_id = 99;  // beyond the count: not printed

  AnimalInfo& a = in.object.animal[0];
  a.animal_id = 9;
  a.animal_isFaceExist = 1;
  a.animal_cls = 2;
  a.animal_faceBox = BoxInfo{1, 2, 3, 4, 0.5f};
  a.animal_bodyBbox = BoxInfo{5, 6, 7, 8, 0.25f};

  ObjectInfo& o = in.object.ordinaryObj[0];
  o.ordinaryObj_id = 11;
  o.cls = 6;
  o.bbox = BoxInfo{10, 20, 30, 40, 0.125f};
  return f;
}

const std::vector<std::string>& ExpectedDump() {
  static const std::vector<std::string> lines = {
      "OfflineParams: Input Params: ,             cameraid: 2 ,            isFront: 0 ,          "
      "  angle: 90 ,            exposureTime: 33 ,            luxIndex: 250.500000 ,            frameTime: "
      " 123456789012 ,            frameNumber: 42 ,            "
      "gyroInfo_X_Y_Z_isPositive_isPositive_isPositive: "
      " 1.500000 2.250000 0.000000 0 1 0,            image_ds_w_h_stridew_stridel_channel_format: "
      "460800 640 480 640 480 3 17,            iqa_isFyroMove_clarity_layout_faceScore: 3 80.250000 "
      "50.500000 66,            trans_time_encodeTime_type_detailType: 1000 2000 3 9,            "
      "action_isJump_jumpTime_jumpScore: 1 123456789000 0.750000,            motion_cls_qvmotion_morphy: "
      "4 1.250000 2.500000,            object_personCnt_animalCnt_animalBodyCnt_ordinatyCnt: 1 1 "
      "7 1,            theme_detFrame_valid_cnt: 1 1 1.",

      "OfflineParams:theme_scene_conf: 13, 0.875000",

      "OfflineParams:person_id: 5                      person_isBodyExist: 1                     "
      " person_isFaceExist: 1                      person_isSmile: 0                      person_isChild: "
      "1                      person_isOpenEye: 1                      person_isDecorous: 0      "
      "                person_isMainPeople: 1                      person_isValidPeople: 1       "
      "               person_isCurrentMatch: 2                      person_smileScore: 0.500000  "
      "                    person_pose: 10 -20 30                      person_faceBox: 100 120 200 "
      "240 0.950000                      person_bodyBbox: 80 100 260 470 0.875000                "
      "      person_bodyKpts: 0.500000 0.250000 0.000000 1.500000 2.250000 0.062500 2.500000 4.250000 "
      "0.125000 3.500000 6.250000 0.187500 4.500000 8.250000 0.250000 5.500000 10.250000 0.312500 "
      "6.500000 12.250000 0.375000 7.500000 14.250000 0.437500 8.500000 16.250000 0.500000 9.500000 "
      "18.250000 0.562500 10.500000 20.250000 0.625000 11.500000 22.250000 0.687500 12.500000 24.250000 "
      "0.750000 13.500000 26.250000 0.812500 ",

      "OfflineParams:animal_id: 9                      animal_isFaceExist: 1                     "
      " animal_cls: 2                      animal_faceBox: 1 2 3 4 0.500000                      "
      "animal_bodyBbox: 5 6 7 8 0.250000",

      "OfflineParams:ordinaryObj_id: 11                      object cls: 6                      object "
      "bbox: 10 20 30 40 0.125000",
  };
  return lines;
}

TEST(OfflineOut, PrintsTheWholeRecordWithDumpAndLogOn) {
  ScopedSwitches scoped({{vt_test::kDumpProperty, "1"}, {vt_test::kLogProperty, "1"}});
  vt_test::TestFrame frame = DumpFrame();
  std::vector<std::string> lines;
  {
    vt_test::LogCapture capture;
    EXPECT_EQ(QVVimoraTag::OfflineOut(frame.Param()), 0);
    lines = capture.Lines();
  }
  ASSERT_EQ(lines.size(), ExpectedDump().size());
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].rfind("D/VimoraTag: [D] OfflineOut ", 0), 0u) << lines[i];
    EXPECT_EQ(vt_test::MessageOf(lines[i]), ExpectedDump()[i]) << i;
  }
}

TEST(OfflineOut, NegativeCountsPrintNoEntries) {
  ScopedSwitches scoped({{vt_test::kLogProperty, "1"}});
  vt_test::TestFrame frame = DumpFrame();
  frame.info.object.personCnt = -1;
  frame.info.object.animalCnt = -3;
  frame.info.object.ordinatyCnt = 0;
  frame.info.theme.cnt = INT32_MIN;
  vt_test::LogCapture capture;
  EXPECT_EQ(QVVimoraTag::OfflineOut(frame.Param()), 0);
  const auto lines = capture.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(vt_test::MessageOf(lines[0]).rfind("OfflineParams: Input Params: ,", 0), 0u);
}

// Through the exported function: the dump runs after the record check, and
// prints nothing while the log switch is off.
TEST(OfflineOut, ProcessDumpsOnlyWithTheLogSwitch) {
  vt_test::TestFrame frame = DumpFrame();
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
