// The input dump: every field of the frame input record as [D] lines.
#include "diag/offline_out.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "QvVimoraTag.h"
#include "tests/api_test_support.h"
#include "tests/offline_out_frame.h"
#include "tests/test_support.h"

namespace {

using vt_test::ScopedSwitches;

// Adjacent literals join into one string, so the commas alone split this into five entries, one
// per log line: the input parameters, then one theme, person, animal and ordinary-object line. A
// dropped comma would merge two entries, and the runs of spaces are part of the comparison.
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
  vt_test::TestFrame frame = vt_test::OfflineOutFrame();
  std::vector<std::string> lines;
  {
    // The capture lives in its own block and its lines are copied out, so it has ended before the
    // assertions below run.
    vt_test::LogCapture capture;
    EXPECT_EQ(QVVimoraTag::OfflineOut(frame.Param()), 0);
    lines = capture.Lines();
  }
  // This has to be an ASSERT: the loop indexes ExpectedDump() with the position of a captured line
  // and would read past its end if extra lines were logged.
  ASSERT_EQ(lines.size(), ExpectedDump().size());
  for (size_t i = 0; i < lines.size(); ++i) {
    // rfind with position 0 can match only at the start of the string, which makes this a prefix
    // test.
    EXPECT_EQ(lines[i].rfind("D/VimoraTag: [D] OfflineOut ", 0), 0u) << lines[i];
    EXPECT_EQ(vt_test::MessageOf(lines[i]), ExpectedDump()[i]) << i;
  }
}

TEST(OfflineOut, NegativeCountsPrintNoEntries) {
  // The dump switch stays unset, yet the parameter line is still expected, so OfflineOut itself
  // depends on the log switch and not on the dump switch.
  ScopedSwitches scoped({{vt_test::kLogProperty, "1"}});
  vt_test::TestFrame frame = vt_test::OfflineOutFrame();
  frame.info.object.personCnt = -1;
  frame.info.object.animalCnt = -3;
  frame.info.object.ordinatyCnt = 0;
  // INT32_MIN is the harshest count: read as unsigned it would be 2147483648 entries, far past the
  // end of the array. Together with -1, -3 and 0 it covers the four counts that drive the entry
  // lines.
  frame.info.theme.cnt = INT32_MIN;
  vt_test::LogCapture capture;
  EXPECT_EQ(QVVimoraTag::OfflineOut(frame.Param()), 0);
  const auto lines = capture.Lines();
  // The unmodified frame gives five lines, one for the parameters and one for each of four
  // entries. With no count above zero just the parameter line remains, and its start alone is
  // compared because the counts printed in it have changed.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(vt_test::MessageOf(lines[0]).rfind("OfflineParams: Input Params: ,", 0), 0u);
}

}  // namespace
