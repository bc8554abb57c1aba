// The capture parser of vimoratag import, compare and report: the logcat and
// workstation line prefixes, the library's line formats, the split into runs
// and calls, and the errors for bad input.
#include "tools/vimoratag/capture/capture_parser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "QvVimoraTag.h"
#include "diag/offline_out.h"
#include "tests/api_test_support.h"
#include "tests/offline_out_frame.h"
#include "tests/test_support.h"
#include "tools/vimoratag/capture/capture_session.h"
#include "tools/vimoratag/session/session_fields.h"

namespace {

using vimoratag_tool::Capture;
using vimoratag_tool::CaptureEventKind;
using vimoratag_tool::LibraryLine;
using vimoratag_tool::ParseCapture;
using vimoratag_tool::SplitLibraryLine;

// Feeds built or freshly captured log text to the capture parser and checks what it keeps and what
// it reports when it stops. SplitLibraryLine takes one line apart and MatchFormat reads values by
// a printf format, while ParseCapture turns a whole stream into runs with their frames, tags and
// events. Line() and FrameLine() build the input, so a test can put a line exactly where a call
// begins or ends. Two tests make round trips, one through the library's OfflineOut and one through
// the session JSON, and compare whole records byte by byte.
const char kMessage[] = "[I] VimoraTagReset                      : 161   [VimoraTag] Enter VimoraTagReset.";

// The two flags tell three outcomes apart: a library line (true, false), a line from elsewhere
// that is passed over (false, false), and a line with the library's tag but a broken body (false,
// true).
struct PrefixCase {
  const char* name;
  std::string line;
  bool library;
  bool malformed;
};

TEST(CaptureLine, ReadsEveryLogcatFormatAndTheWorkstationLines) {
  // A std::string, because the table joins it to literals with + and two char pointers cannot be
  // added.
  const std::string m = kMessage;
  const std::vector<PrefixCase> cases = {
      {"workstation", "I/VimoraTag: " + m, true, false},
      {"brief", "I/VimoraTag( 1234): " + m, true, false},
      {"time", "12-22 19:41:09.123 I/VimoraTag( 1234): " + m, true, false},
      {"threadtime", "12-22 19:41:09.123  1234  1250 I VimoraTag: " + m, true, false},
      {"threadtime, carriage return", "12-22 19:41:09.123  1234  1250 I VimoraTag: " + m + "\r", true, false},
      {"another tag", "12-22 19:41:09.123  1234  1250 I CameraHal: " + m, false, false},
      {"another tag, brief", "D/CameraHal( 99): something", false, false},
      {"no log line", "--------- beginning of main", false, false},
      {"the library's tag, cut", "I/VimoraTag: [I] VimoraTagRes", false, true},
      {"the library's tag, no format", "I/VimoraTag: hello", false, true},
  };
  for (const PrefixCase& c : cases) {
    LibraryLine line;
    // Starts at true, so that a SplitLibraryLine that does not clear it fails on the good lines.
    bool malformed = true;
    EXPECT_EQ(SplitLibraryLine(c.line, line, malformed), c.library) << c.name;
    EXPECT_EQ(malformed, c.malformed) << c.name;
    // The parts are compared only after a successful split. In the carriage return case the
    // message must still equal the text without its "\r".
    if (c.library) {
      EXPECT_EQ(line.level, 'I') << c.name;
      EXPECT_EQ(line.function, "VimoraTagReset") << c.name;
      EXPECT_EQ(line.message, "Enter VimoraTagReset.") << c.name;
    }
  }
}

// The format serves as a scanning pattern: the values come back as the matched text, unconverted,
// so 61.5 stays "61.5". The %s stops before the literal full stop that follows it, which gives
// "Cat" and not "Cat.".
TEST(CaptureLine, MatchFormatCollectsTheValuesAndNamesTheColumnOfAMismatch) {
  std::vector<std::string> values;
  size_t column = 0;
  ASSERT_TRUE(vimoratag_tool::MatchFormat("id %d at %ld, score %f, %s.", "id -3 at 1200, score 61.5, Cat.",
                                          values, column));
  EXPECT_EQ(values, (std::vector<std::string>{"-3", "1200", "61.5", "Cat"}));
  EXPECT_FALSE(vimoratag_tool::MatchFormat("id %d at %ld", "id 3 at x", values, column));
  // Columns count from 1: the x that fails %ld stands at index 8 of "id 3 at x".
  EXPECT_EQ(column, 9u);
  EXPECT_FALSE(vimoratag_tool::MatchFormat("id %d", "id 3 and more", values, column));
  // Text left after the end of the format is a mismatch too. Here " and more" begins at index 4,
  // hence column 5.
  EXPECT_EQ(column, 5u);
}

// The library's own dump of a record, read back: every printed field comes
// back as it was; the fields the dump leaves out stay zero.
TEST(CaptureParser, ReadsTheLibrarysOwnFrameDumpBack) {
  // Both switches must be set before OfflineOut runs, since the test parses the lines that this
  // call logs.
  vt_test::ScopedSwitches scoped({{vt_test::kDumpProperty, "1"}, {vt_test::kLogProperty, "1"}});
  vt_test::TestFrame frame = vt_test::OfflineOutFrame();
  std::string text;
  {
    // Lives only for this block. Its lines are copied out with a newline added to each, because
    // ParseCapture reads a stream line by line.
    vt_test::LogCapture capture;
    ASSERT_EQ(QVVimoraTag::OfflineOut(frame.Param()), 0);
    for (const std::string& line : capture.Lines()) text += line + "\n";
  }
  std::istringstream in(text);
  Capture capture;
  std::string error;
  ASSERT_TRUE(ParseCapture(in, "c.log", capture, error)) << error;
  ASSERT_EQ(capture.runs.size(), 1u);
  ASSERT_EQ(capture.runs[0].frames.size(), 1u);
  const vimoratag_tool::CaptureFrame& parsed = capture.runs[0].frames[0];
  ASSERT_TRUE(parsed.hasInput);

  FrameInputInfo expected = frame.info;
  // The comparison below covers the pointer's bytes as well, and the log gives no usable address
  // back, so null is expected.
  expected.image.data = nullptr;
  PersonInfo& p = expected.object.person[0];
  p.openEyeScore = 0.0f;
  p.decorousScore = 0.0f;
  p.faceArea = 0.0;
  expected.object.person[1] = PersonInfo{};  // beyond the count
  // Compares bytes and not values, so a zero of the wrong sign or a stray value in a field the
  // dump leaves out fails too.
  EXPECT_EQ(std::memcmp(&parsed.input, &expected, sizeof expected), 0);
  // Copies: the record is packed, and the checks take references.
  const float gyroX = parsed.input.gyroInfo.x;
  const float gyroZ = parsed.input.gyroInfo.z;
  const float lastScore = parsed.input.object.person[0].person_bodyKpts[13].score;
  // -1.5 and 13/16 (0.8125) are exact in binary and short in decimal, so printing and reading them
  // loses nothing and plain equality is right.
  EXPECT_EQ(gyroX, -1.5f);
  EXPECT_FALSE(std::signbit(gyroZ));
  EXPECT_EQ(lastScore, 13.0f / 16.0f);
}

// Pads the function name to 35 characters and the line number, fixed at 1, to 5. For names up to
// 35 characters the head takes 60, which fits the buffer with its NUL. A name longer than 38 would
// make snprintf cut the end of the head.
std::string Line(char level, const std::string& function, const std::string& message) {
  char head[64];
  std::snprintf(head, sizeof head, "[%c] %-35s : %-5d [VimoraTag] ", level, function.c_str(), 1);
  return std::string(1, level) + "/VimoraTag: " + head + message + "\n";
}

// The pieces join into one message. The breaks between them are layout of the source, but the runs
// of spaces inside them are part of the text the parser has to match.
const char kScore[] =
    "Score personCnt: 0, mainCnt: 0, faceCnt: 0, animalCnt: 0, mainAnimalCnt: 0,                 "
    "curFrameSingle "
    "score basic:66.937500 faceScore:0.000000 compScore:0.000000 totalScore 66.937500,                 "
    "heatEscape "
    "= 0, mLux is 120.000000, camearaid is 0, lightThresh1 is 420, lightThresh2 is 380, lux res is 1,        "
    "  "
    "       transThresh is 1.000000, transType is 0, moveFast res is 0.";
// "trans count is 1" announces one slice. Its times come in a "trans result" line of their own,
// which the test has to add right after this one.
const char kSummary[] =
    "Vimora id is 2, trans count is 1, sim result is 1, score result is 71.233879, theme result is single:0, "
    "clip:108, theme:108.";

// Without dump mode the frames show only in their score lines; a capture
// of two runs is split at the second Init.
TEST(CaptureParser, SplitsRunsAndCallsFromTheAlwaysOnLines) {
  // The first Init opens a run of two scored frames, a tag call, a reset and a refused frame; the
  // second opens a run of one frame. The unrelated line between the first two score lines must be
  // counted without disturbing the frames around it.
  const std::string text =
      Line('I', "VimoraTagInit", "Enter VimoraTagInit") + Line('I', "GetScore", kScore) +
      "12-22 19:41:09.123  1  2 I Other: unrelated\n" + Line('I', "GetScore", kScore) +
      Line('I', "VimoraTagGetTag", "Enter VimoraTagGetTag") + Line('I', "SetTagOutput", kSummary) +
      Line('I', "SetTagOutput",
           "trans result is : startTime:2640, endTime:2805, transType:3, detailTransTYpe:0.") +
      Line('I', "VimoraTagGetTag", "vimoraTag getTag success") +
      Line('I', "VimoraTagReset", "Enter VimoraTagReset.") +
      Line('E', "CheckProcessParam", "exposureTime -1 < 0.") +
      Line('E', "VimoraTagProcess", "CheckProcessParam Failed! checkRet = -1") +
      Line('I', "VimoraTagInit", "Enter VimoraTagInit") + Line('I', "GetScore", kScore);
  std::istringstream in(text);
  Capture capture;
  std::string error;
  ASSERT_TRUE(ParseCapture(in, "c.log", capture, error)) << error;
  EXPECT_EQ(capture.otherLines, 1);
  ASSERT_EQ(capture.runs.size(), 2u);
  const vimoratag_tool::CaptureRun& run = capture.runs[0];
  // Three frames, one tag call and one reset. Events keep the order of the calls, while frames and
  // tags are indexed on their own, so the last event, number 4, belongs to frames[2].
  ASSERT_EQ(run.events.size(), 5u);
  EXPECT_EQ(run.events[0].kind, CaptureEventKind::kFrame);
  EXPECT_EQ(run.events[1].kind, CaptureEventKind::kFrame);
  EXPECT_EQ(run.events[2].kind, CaptureEventKind::kTag);
  EXPECT_EQ(run.events[3].kind, CaptureEventKind::kReset);
  EXPECT_EQ(run.events[4].kind, CaptureEventKind::kFrame);
  EXPECT_FLOAT_EQ(run.frames[0].score.total, 66.9375f);
  // The texts are indexed by their place in the score line, from 0: five counts take 0 to 4,
  // basic, faceScore and compScore take 5 to 7, and totalScore is 8.
  EXPECT_EQ(run.frames[0].score.text[8], "66.937500");
  EXPECT_TRUE(run.frames[2].refused);
  // The reason is the first error line, written as function, colon and message. The general line
  // of VimoraTagProcess after it does not replace it.
  EXPECT_EQ(run.frames[2].refusal, "CheckProcessParam: exposureTime -1 < 0.");
  ASSERT_TRUE(run.tags[0].hasSummary);
  EXPECT_EQ(run.tags[0].summary.id, 2);
  EXPECT_EQ(run.tags[0].summary.simResult, 1);
  ASSERT_EQ(run.tags[0].summary.slices.size(), 1u);
  const int64_t sliceEnd = run.tags[0].summary.slices[0].transFrameEndTime;  // a copy of a packed field
  EXPECT_EQ(sliceEnd, 2805);
  EXPECT_EQ(capture.runs[1].frames.size(), 1u);
}

// With the log switch on every Process call ends in the output line or in
// the line of VimoraTagProcess; a step failing after the score line belongs
// to that frame, a refused call after it is the next frame.
TEST(CaptureParser, FramesEndAtTheirOutputOrTheirFailure) {
  // Its lux res is 0 where kScore has 1, so the later check of luxRes shows that the output line's
  // value is the one kept.
  const std::string output =
      Line('D', "SetOutputData",
           "mLux is 120.000000, camearaid is 0, lightThresh1 is 420, lightThresh2 is 380, lux res is 0.");
  // Five calls in order: scored with output, heat escape with output but no score, scored and then
  // failed in a later step, scored with nothing after it, and refused by the parameter check
  // before any score.
  const std::string text =
      Line('I', "GetScore", kScore) + output + Line('D', "VmtProcess", "HEAT ESCAPE.") + output +
      Line('I', "GetScore", kScore) +
      Line('E', "UpdateFrameScore", "don't find sport frame, maybe time interval is too long!") +
      Line('E', "VmtProcess", "updateFrameScore Error") + Line('E', "VimoraTagProcess", "process failed") +
      Line('I', "GetScore", kScore) + Line('E', "CheckProcessParam", "exposureTime -1 < 0.") +
      Line('E', "VimoraTagProcess", "CheckProcessParam Failed! checkRet = -1");
  std::istringstream in(text);
  Capture capture;
  std::string error;
  ASSERT_TRUE(ParseCapture(in, "c.log", capture, error)) << error;
  // The text has no Init line, yet its calls are kept in one run.
  ASSERT_EQ(capture.runs.size(), 1u);
  const auto& frames = capture.runs[0].frames;
  ASSERT_EQ(frames.size(), 5u);
  EXPECT_TRUE(frames[0].hasScore && frames[0].hasOutput && !frames[0].refused);
  EXPECT_EQ(frames[0].luxRes, 0);
  EXPECT_TRUE(frames[1].heatEscapeLine && !frames[1].hasScore);
  EXPECT_TRUE(frames[2].hasScore && frames[2].refused);
  EXPECT_EQ(frames[2].refusal, "UpdateFrameScore: don't find sport frame, maybe time interval is too long!");
  // This frame has no closing line of its own. The CheckProcessParam error after it belongs to the
  // next call, so the refusal must land in frames[4] and leave this one clean of it.
  EXPECT_TRUE(frames[3].hasScore && !frames[3].refused);
  EXPECT_TRUE(frames[4].refused && !frames[4].hasScore);
  EXPECT_EQ(frames[4].refusal, "CheckProcessParam: exposureTime -1 < 0.");
  EXPECT_TRUE(capture.runs[0].debugLines);
}

// PERSONS marks the place of the person count, which FrameLine fills in. The other three counts of
// that group are 0, so a case varies the persons alone.
const char kFrameLine[] =
    "OfflineParams: Input Params: ,             cameraid: 0 ,            isFront: 0 ,            angle: 0 ,  "
    "      "
    "    exposureTime: 10000 ,            luxIndex: 120.000000 ,            frameTime:  0 ,            "
    "frameNumber: "
    "0 ,            gyroInfo_X_Y_Z_isPositive_isPositive_isPositive:  0.020000 0.015000 0.010000 1 0 1,      "
    "      "
    "image_ds_w_h_stridew_stridel_channel_format: 460800 640 480 640 0 0 0,            "
    "iqa_isFyroMove_clarity_layout_faceScore: 0 70.000000 60.000000 0,            "
    "trans_time_encodeTime_type_detailType: 0 0 0 0,            action_isJump_jumpTime_jumpScore: 0 0 "
    "0.000000,  "
    "          motion_cls_qvmotion_morphy: 0 0.000000 0.000000,            "
    "object_personCnt_animalCnt_animalBodyCnt_ordinatyCnt: PERSONS 0 0 0,            "
    "theme_detFrame_valid_cnt: 1 1 "
    "0.";

std::string FrameLine(const std::string& persons) {
  std::string line = kFrameLine;
  // The 7 is the length of "PERSONS" and must change with it. If the word were not in the line,
  // find would return npos and replace would throw std::out_of_range.
  line.replace(line.find("PERSONS"), 7, persons);
  return Line('D', "OfflineOut", line);
}

// The error is the whole expected text, with file name and line number, so a change of wording in
// the parser has to be made here too.
struct BadCase {
  const char* name;
  std::string text;
  std::string error;
};

TEST(CaptureParser, BadInputNamesTheLineAndTheProblem) {
  const std::string frame1 = FrameLine("1");
  // The 30 characters removed include the newline, so 29 go from the message, which then ends in
  // "the", the start of theme_detFrame_valid_cnt. The newline is put back to keep it a complete
  // line.
  const std::string cut = frame1.substr(0, frame1.size() - 30) + "\n";
  // Some cases also fix which check speaks first. With 11 persons announced and none following,
  // the record's capacity is reported and not the missing lines. The count 99999999999 matches the
  // format but not the field's type, so the field is named instead of a column. The cut summary
  // has 42 characters, and column 43 is the place just past them.
  const std::vector<BadCase> cases = {
      {"a frame line without its person line", frame1 + Line('I', "GetScore", kScore),
       "c.log:1: frame line without its person lines: it announces 1, the capture holds 0"},
      {"a truncated frame line", cut,
       "c.log:1: truncated or malformed frame line (column 746 of the message)"},
      {"a number that does not parse", FrameLine("99999999999"),
       "c.log:1: object.personCnt: \"99999999999\" does not parse as its type"},
      {"more persons than the record holds", FrameLine("11"),
       "c.log:1: frame line announces more persons, animals, objects or scenes than the record holds"},
      {"a person line without a frame line",
       Line('D', "OfflineOut", "OfflineParams:person_id: 7                      person_isBodyExist: 1"),
       "c.log:1: person line without its frame line"},
      {"a line of the library's tag without its format", "I/VimoraTag: [I] VimoraTagRes\n",
       "c.log:1: truncated or malformed line of the library's tag (expected \"[L] FUNCTION : LINE "
       "[VimoraTag] "
       "MESSAGE\")"},
      {"a truncated tag summary line",
       Line('I', "VimoraTagGetTag", "Enter VimoraTagGetTag") +
           Line('I', "SetTagOutput", "Vimora id is 2, trans count is 1, sim resu"),
       "c.log:2: truncated or malformed tag summary line (column 43 of the message)"},
  };
  for (const BadCase& c : cases) {
    std::istringstream in(c.text);
    Capture capture;
    std::string error;
    EXPECT_FALSE(ParseCapture(in, "c.log", capture, error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
}

// What import writes for a frame reads back, through the session reader's
// record parser, as the same record.
TEST(ImportSessionLine, FrameLineReadsBackAsTheSameRecord) {
  vt_test::TestFrame frame = vt_test::OfflineOutFrame();
  FrameInputInfo record = frame.info;
  record.image.data = nullptr;
  record.object.person[1] = PersonInfo{};
  record.object.person[0].openEyeScore = 0.0f;  // never in a capture
  record.object.person[0].faceArea = 0.0;
  // Equal to 0.0f as a value but not as bytes, so the sign has to survive the way through JSON.
  record.gyroInfo.z = -0.0f;
  const std::string line = vimoratag_tool::FrameSessionLine(record, "{\"pattern\":\"solid\"}", 1);
  const nlohmann::json event = nlohmann::json::parse(line);
  EXPECT_EQ(event.at("heatEscape"), 1);
  // Zeroed first, so that a field the parser does not set compares as zero and not as leftover
  // memory.
  FrameInputInfo parsed{};
  vimoratag_tool::FrameImageRequest image;
  vimoratag_tool::FieldError error;
  ASSERT_TRUE(vimoratag_tool::ParseFrameRecord(event.at("frame"), parsed, image, error))
      << error.key << error.message;
  ASSERT_NE(image.data, nullptr);
  EXPECT_TRUE(image.dsGiven);
  const auto* a = reinterpret_cast<const unsigned char*>(&parsed);
  const auto* b = reinterpret_cast<const unsigned char*>(&record);
  size_t first = sizeof record;
  // Stops at the first difference, and first stays at sizeof record when there is none. Unlike
  // memcmp this gives the offset, which leads to the field at fault.
  for (size_t i = 0; i < sizeof record && first == sizeof record; ++i) {
    if (a[i] != b[i]) first = i;
  }
  EXPECT_EQ(first, sizeof record) << "first differing byte of the record";
}

}  // namespace
