// The replay's session reader, its image sources and its result lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/vimoratag/common/replay_output.h"
#include "tools/vimoratag/session/session.h"

namespace {

using vimoratag_tool::EventKind;
using vimoratag_tool::ReadStatus;
using vimoratag_tool::SessionEvent;
using vimoratag_tool::SessionReader;

// The records are packed: a field is compared by value, never bound to a reference.
#define EXPECT_FIELD(field, expected)      \
  do {                                     \
    const auto value_ = (field);           \
    EXPECT_EQ(value_, expected) << #field; \
  } while (0)

// A scratch folder with session and image files, removed with the test.
class SessionFiles : public testing::Test {
 protected:
  // gtest skips the test body when this fatal assertion fails but still runs TearDown, so a test
  // never starts without its folder.
  void SetUp() override {
    // A writable array, not a pointer to a literal, because mkdtemp overwrites the six X
    // characters in place with the name it chose.
    char pattern[] = "/tmp/vimoratag_session_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mDir = pattern;
  }
  // rmdir removes only an empty folder, so the files go first. A file that a test creates without
  // Write would leave the folder behind.
  void TearDown() override {
    // A name written more than once is listed more than once. The later removals fail with no
    // effect, as their result is ignored.
    for (const auto& file : mFiles) std::remove(file.c_str());
    rmdir(mDir.c_str());
  }
  // Writing a name again replaces its content, which lets one test run many sessions through the
  // same "s.jsonl". Returns the full path, while session lines refer to the bare name.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = mDir + "/" + name;
    // Binary mode keeps the byte count exact, which the frame size checks depend on. The temporary
    // stream is closed at the end of this statement, so the content is on disk before the path is
    // returned.
    std::ofstream(path, std::ios::binary) << text;
    mFiles.push_back(path);
    return path;
  }
  // Reads every event of a session; returns the reader's error, empty at a clean end.
  std::string ReadAll(const std::string& text, std::vector<SessionEvent>* events = nullptr) {
    // A fresh reader for each call, so line numbers start again at 1. It is gone when the events
    // are examined, so tests that look at image bytes keep a reader of their own.
    SessionReader reader;
    if (!reader.Open(Write("s.jsonl", text))) return reader.Error();
    SessionEvent event;
    for (;;) {
      const ReadStatus status = reader.Next(event);
      if (status == ReadStatus::kEnd) return "";
      if (status == ReadStatus::kError) return reader.Error();
      // Stores a copy, since the same event object is filled again on the next round. Tests that
      // want only the error pass no vector.
      if (events != nullptr) events->push_back(event);
    }
  }
  std::string mDir;
  std::vector<std::string> mFiles;
};

// A fragment that stops inside the "image" object after a comma: each user adds "data" and closes
// the braces itself. 16 x 8 at stride 16 takes 16 * 8 bytes of luma and 16 * 4 of interleaved
// chroma, 192 in all, the number that the size checks below build on.
const char* const kImage = R"("image":{"w":16,"h":8,"stridew":16,)";

TEST_F(SessionFiles, ReportsFileLineKeyAndProblem) {
  const std::string good = "{\"reset\":{}}\n";
  struct Case {
    std::string line;
    std::string expected;  // after "<file>:2: "
  };
  // Built inside the test because some messages contain mDir, which SetUp chooses; relative image
  // names are looked up in the session's folder. Large numbers fail in different ways:
  // 9223372036854775808 (2^63) is still read as an integer and is reported out of range, while
  // 18446744073709551616 (2^64) arrives as a floating-point number and is reported as no integer.
  // Likewise 1e39 fits a double but not a float, and 1e400 fits neither, so the JSON parser itself
  // rejects it. Columns count from 1: in the unfinished "angle" line the stray brace is character
  // 22.
  const std::vector<Case> cases = {
      {R"({"frame":{"iqa":{"clarty":1}}})", "frame.iqa.clarty: unknown key"},
      {R"({"frame":{},"extra":1})", "extra: unknown key"},
      {R"({"frame":{"angle":"90"}})", "frame.angle: expected an integer, got \"90\""},
      {R"({"frame":{"angle":90.5}})", "frame.angle: expected an integer, got 90.5"},
      {R"({"frame":{"gyroInfo":[1,2,3]}})", "frame.gyroInfo: expected an object, got array"},
      {R"({"frame":{"luxIndex":"dark"}})",
       "frame.luxIndex: expected a number, \"nan\", \"inf\" or \"-inf\", got \"dark\""},
      {R"({"frame":{"angle":2147483648}})",
       "frame.angle: value 2147483648 is out of range -2147483648..2147483647"},
      {R"({"frame":{"image":{"w":-1}}})", "frame.image.w: value -1 is out of range 0..4294967295"},
      {R"({"frame":{"isFront":256}})", "frame.isFront: value 256 is out of range 0..255"},
      {R"({"frame":{"luxIndex":1e39}})", "frame.luxIndex: value 1e+39 is out of range for a float"},
      {R"({"frame":{"theme":{"theme":[{},{},{},{},{},{}]}}})",
       "frame.theme.theme: holds 6 entries; the record has room for 5"},
      {R"({"frame":{"object":{"person":[{},{"person_faceBox":{"xmin":true}}]}}})",
       "frame.object.person[1].person_faceBox.xmin: expected an integer, got true"},
      {R"({"frame":{"trans":{"reserved":[0,256]}}})",
       "frame.trans.reserved[1]: value 256 is out of range 0..255"},
      {R"({"frame":{"angle":0,"angle":90}})", "frame.angle: duplicate key"},
      {R"({"frame":{}, "heatEscape":2.5})", "heatEscape: expected true, false or an integer 0..255, got 2.5"},
      {R"({"tag":{"id":1},"heatEscape":1})", "heatEscape: belongs to a frame event"},
      {R"({"tag":{"endTimestamp":9223372036854775808}})",
       "tag.endTimestamp: value 9223372036854775808 is out of range "
       "-9223372036854775808..9223372036854775807"},
      {R"({"reset":{"now":true}})", "reset.now: unknown key"},
      {R"({"frame":{},"tag":{}})", "a line holds one event, got several of frame, tag and reset"},
      {R"({})", "no event: expected one of frame, tag or reset"},
      {R"([{"reset":{}}])", "expected one event object per line, got array"},
      {R"({"frame":{"angle":90,})",
       "invalid JSON at column 22: syntax error while parsing object key - unexpected '}'; expected string "
       "literal"},
      {std::string(R"({"frame":{)") + kImage + R"("data":{"file":"missing.nv12"}}}})",
       "frame.image.data.file: cannot open \"" + mDir + "/missing.nv12\": No such file or directory"},
      {std::string(R"({"frame":{)") + kImage + R"("data":{"pattern":"stripes"}}}})",
       "frame.image.data.pattern: unknown pattern \"stripes\"; expected solid, checker, gradient or noise"},
      {std::string(R"({"frame":{)") + kImage + R"("data":{"pattern":"solid","u":300}}}})",
       "frame.image.data.u: value 300 is out of range 0..255"},
      {std::string(R"({"frame":{)") + kImage + R"("data":{"pattern":"solid","hue":3}}}})",
       "frame.image.data.hue: unknown key"},
      {std::string(R"({"frame":{)") + kImage + R"("data":{"pattern":"solid","file":"x"}}}})",
       "frame.image.data: name exactly one of file, video or pattern"},
      {std::string(R"({"frame":{)") + kImage + R"("ds":193,"data":{"pattern":"solid"}}}})",
       "frame.image.ds: value 193 is larger than the image buffer of 192 bytes"},
      {std::string(R"({"frame":{)") + kImage + R"("data":{"file":"."}}}})",
       "frame.image.data.file: cannot read \"" + mDir + "/.\": is a directory"},
      {std::string(R"({"frame":{)") + kImage + R"("data":{"video":".","frame":0}}}})",
       "frame.image.data.video: cannot read \"" + mDir + "/.\": is a directory"},
      {std::string(R"({"frame":{)") + kImage + R"("data":{"video":"v.mkv","format":"h264"}}}})",
       "frame.image.data.format: expected \"nv12\" or \"ffv1\", got \"h264\""},
      // A key in the wrong object says where it belongs.
      {R"({"frame":{"heatEscape":1}})",
       "frame.heatEscape: unknown key; heatEscape belongs at the top level of a frame line, beside "
       "\"frame\""},
      {R"({"frame":{"personCnt":1}})", "frame.personCnt: unknown key; it belongs in frame.object"},
      {R"({"frame":{},"cameraid":0})", "cameraid: unknown key; it belongs in frame"},
      {R"({"tag":{},"captureTimestamp":0})", "captureTimestamp: unknown key; it belongs in tag"},
      {R"({"frame":{"x":0.5}})",
       "frame.x: unknown key; it belongs in frame.gyroInfo or frame.object.person[].person_bodyKpts[]"},
      {R"({"frame":{"image":{"pattern":"solid"}}})",
       "frame.image.pattern: unknown key; it belongs in "
       "frame.image.data"},
      {R"({"reset":{"tag":{}}})", "reset.tag: unknown key; tag belongs at the top level of a line"},
      {R"({"frame":{"luxIndex":1e400}})", "invalid JSON: number overflow parsing '1e400'"},
      {R"({"frame":{"frameTime":1e30}})", "frame.frameTime: expected an integer, got 1e+30"},
      {R"({"frame":{"frameTime":18446744073709551616}})",
       "frame.frameTime: expected an integer, got 1.8446744073709552e+19"},
      // Nested 100 000 deep inside an image descriptor: refused, never printed back.
      {std::string(R"({"frame":{)") + kImage + R"("data":{"pattern":"solid","y":)" +
           std::string(100000, '[') + std::string(100000, ']') + "}}}}",
       "frame.image.data.y: expected an integer, got array"},
  };
  for (const Case& c : cases) {
    // The non-fatal check lets the remaining cases run, and the streamed line tells which one
    // failed.
    EXPECT_EQ(ReadAll(good + c.line + "\n"), mDir + "/s.jsonl:2: " + c.expected) << c.line;
  }
}

// A single image file has to match the frame size, whereas a video file has to hold a whole number
// of frames and the requested one among them.
TEST_F(SessionFiles, ImageFilesMustHoldWholeFrames) {
  // One byte short of the 192 that a frame needs.
  Write("short.nv12", std::string(191, 'x'));
  // Exactly two frames, so the valid indices are 0 and 1.
  Write("video.nv12", std::string(192 * 2, 'x'));
  // One frame of 192 bytes and 108 left over.
  Write("odd.nv12", std::string(300, 'x'));
  const std::string frame = std::string(R"({"frame":{)") + kImage;
  EXPECT_EQ(ReadAll(frame + R"("data":{"file":"short.nv12"}}}})" + "\n"),
            mDir + "/s.jsonl:1: frame.image.data.file: \"" + mDir +
                "/short.nv12\" holds 191 bytes; a 16x8 NV12 image at stride 16 has 192 bytes");
  // Frame numbers start at 0, so 2 is the first index past a file of two frames.
  EXPECT_EQ(ReadAll(frame + R"("data":{"video":"video.nv12","frame":2}}}})" + "\n"),
            mDir + "/s.jsonl:1: frame.image.data.frame: frame 2 lies beyond the 2 frames of \"" + mDir +
                "/video.nv12\"");
  // Frame 0 would fit in the 300 bytes, yet the file is refused: the whole-frames rule applies to
  // the file, not to the part that is asked for.
  EXPECT_EQ(ReadAll(frame + R"("data":{"video":"odd.nv12","frame":0}}}})" + "\n"),
            mDir + "/s.jsonl:1: frame.image.data.video: \"" + mDir +
                "/odd.nv12\" holds 300 bytes, not a whole number of frames; a 16x8 NV12 image at stride 16 "
                "has 192 bytes");
}

// One long line sets fields in each nested record and skips others on purpose, so the checks cover
// both where a value lands and that its neighbours stay zero.
TEST_F(SessionFiles, FillsEveryNamedFieldAndLeavesTheRestZero) {
  std::vector<SessionEvent> events;
  const std::string text =
      R"({"frame":{"cameraid":15,"isFront":true,"angle":270,"luxIndex":"nan","frameTime":-5,"frameNumber":7,)"
      R"("gyroInfo":{"x":1.5,"z":-2},"iqa":{"faceScore":-40},"trans":{"type":3,"reserved":[9,8]},)"
      R"("action":{"isJump":3,"jumpTime":9007199254740993},"motion":{"morphy":0.1},)"
      R"("object":{"personCnt":2,"person":[{},{"person_id":4,"faceArea":0.09,"person_pose":[1,2,3],)"
      R"("person_bodyBbox":{"xmax":300,"conf":0.5},"person_bodyKpts":[{},{"score":0.75}]}],)"
      R"("animal":[{"animal_cls":2}],"ordinaryObj":[{"cls":6}]},)"
      R"("theme":{"detFrame":1,"cnt":1,"theme":[{"scene":18,"confidence":0.95}]}},"heatEscape":3})"
      "\n\n"
      R"({"tag":{"id":9,"startTimestamp":10,"endTimestamp":20,"captureTimestamp":15}})"
      "\n"
      R"({"reset":{}})"
      "\n";
  ASSERT_EQ(ReadAll(text, &events), "");
  // Fatal, because the checks below index events 0 to 2.
  ASSERT_EQ(events.size(), 3u);
  const FrameInputInfo& f = events[0].frame;
  EXPECT_EQ(events[0].kind, EventKind::kFrame);
  // heatEscape stands beside "frame" in the line, so it is stored on the event and not in the
  // frame record.
  EXPECT_EQ(events[0].heatEscape, 3);
  EXPECT_FIELD(f.cameraid, 15);
  // JSON true is stored as 1 in this integer field, which also takes numbers up to 255.
  EXPECT_FIELD(f.isFront, 1);
  EXPECT_FIELD(f.angle, 270);
  // Not named in the line, so it has to read as zero.
  EXPECT_FIELD(f.exposureTime, 0);
  // JSON has no literal for NaN, so the line spells it as a string. NaN is unequal to itself, so
  // an equality check could not pass; the value is copied out and tested with isnan.
  const float lux = f.luxIndex;
  EXPECT_TRUE(std::isnan(lux));
  EXPECT_FIELD(f.frameTime, -5);
  EXPECT_FIELD(f.frameNumber, 7);
  EXPECT_FIELD(f.gyroInfo.x, 1.5f);
  // Left out between x and z: a gap inside a nested object stays zero too.
  EXPECT_FIELD(f.gyroInfo.y, 0.0f);
  EXPECT_FIELD(f.gyroInfo.z, -2.0f);
  EXPECT_FIELD(f.image.data, nullptr);  // no image source: the null pointer a faulty caller passes
  EXPECT_FIELD(f.image.ds, 0u);
  EXPECT_FIELD(f.iqa.faceScore, -40);
  EXPECT_FIELD(f.trans.type, 3);
  EXPECT_FIELD(f.trans.reserved[0], 9);
  EXPECT_FIELD(f.trans.reserved[1], 8);
  EXPECT_FIELD(f.trans.reserved[2], 0);
  EXPECT_FIELD(f.action.isJump, 3);
  EXPECT_FIELD(f.action.jumpTime, 9007199254740993);  // beyond a double's exact integers
  // No f suffix: 0.1 has no exact binary form, so a value that had been rounded to float on the
  // way would not equal this double. The same holds for faceArea below.
  EXPECT_FIELD(f.motion.morphy, 0.1);
  EXPECT_FIELD(f.object.personCnt, 2);
  // An empty object still takes up its array slot, so the second person lands at index 1 and this
  // one stays zero. The body keypoints below work the same way.
  EXPECT_FIELD(f.object.person[0].person_id, 0);
  EXPECT_FIELD(f.object.person[1].person_id, 4);
  EXPECT_FIELD(f.object.person[1].faceArea, 0.09);
  EXPECT_FIELD(f.object.person[1].person_pose[2], 3);
  EXPECT_FIELD(f.object.person[1].person_bodyBbox.xmax, 300);
  EXPECT_FIELD(f.object.person[1].person_bodyBbox.conf, 0.5f);
  EXPECT_FIELD(f.object.person[1].person_bodyKpts[1].score, 0.75f);
  EXPECT_FIELD(f.object.animal[0].animal_cls, 2);
  EXPECT_FIELD(f.object.ordinaryObj[0].cls, 6);
  EXPECT_FIELD(f.theme.detFrame, 1);
  EXPECT_FIELD(f.theme.cnt, 1);
  EXPECT_FIELD(f.theme.theme[0].scene, 18);
  // The suffix is needed here: the field holds 0.95 rounded to float, which differs from the
  // double 0.95.
  EXPECT_FIELD(f.theme.theme[0].confidence, 0.95f);
  EXPECT_EQ(events[1].kind, EventKind::kTag);
  EXPECT_EQ(events[1].line, 3);  // the blank line is counted, not reported
  EXPECT_FIELD(events[1].tag.id, 9);
  EXPECT_FIELD(events[1].tag.startTimestamp, 10);
  EXPECT_FIELD(events[1].tag.endTimestamp, 20);
  EXPECT_FIELD(events[1].tag.captureTimestamp, 15);
  EXPECT_EQ(events[2].kind, EventKind::kReset);
}

// Bytes of the last frame's image: `count` bytes from `offset`.
std::vector<uint8_t> ImageBytes(const SessionEvent& event, size_t offset, size_t count) {
  // No range or null check: the event needs an image, and offset + count has to stay within its
  // buffer. The test below reads the bytes before it asks for the next event.
  const uint8_t* data = event.frame.image.data;
  return std::vector<uint8_t>(data + offset, data + offset + count);
}

// Covers three image sources in one session, each checked at bytes where a wrong offset, stride or
// frame index would show.
TEST_F(SessionFiles, DrawsPatternsAndReadsVideoFrames) {
  std::string video(192 * 3, '\0');
  // Fills the frames with 1, 2 and 3, so a byte tells which frame it came from, and none equals
  // the zero of an unfilled buffer.
  for (size_t i = 0; i < video.size(); ++i) video[i] = static_cast<char>(i / 192 + 1);
  Write("video.nv12", video);
  const std::string frame = std::string(R"({"frame":{)") + kImage;
  std::vector<SessionEvent> events;
  // Driven by hand rather than through ReadAll, so that the pixels can be examined between two
  // calls of Next.
  SessionReader reader;
  ASSERT_TRUE(reader.Open(Write(
      "p.jsonl", frame + R"("data":{"pattern":"checker","cell":4,"y0":10,"y1":20,"dx":2,"u":30,"v":40}}}})" +
                     "\n" + frame + R"("data":{"video":"video.nv12","frame":2}}}})" + "\n" + frame +
                     R"("data":{"pattern":"gradient","axis":"y","y0":0,"y1":70}}}})" + "\n")));
  SessionEvent event;
  ASSERT_EQ(reader.Next(event), ReadStatus::kEvent);
  // The line gives no "ds", so the size is derived from the geometry: 16 * 8 * 3 / 2.
  EXPECT_FIELD(event.frame.image.ds, 192u);
  // Moved left by 2: columns 0-1 end the first square, 2-5 are the next one.
  EXPECT_EQ(ImageBytes(event, 0, 8), (std::vector<uint8_t>{10, 10, 20, 20, 20, 20, 10, 10}));
  EXPECT_EQ(ImageBytes(event, 16 * 4, 4), (std::vector<uint8_t>{20, 20, 10, 10}));  // next row of squares
  // Offset 16 * 8 = 128 is where the luma plane ends and the first chroma row begins.
  EXPECT_EQ(ImageBytes(event, 16 * 8, 4), (std::vector<uint8_t>{30, 40, 30, 40}));  // interleaved U, V
  ASSERT_EQ(reader.Next(event), ReadStatus::kEvent);
  // Index 2 is the third frame, filled with 3. Checking its first and last byte catches a read
  // that starts or stops off the frame boundary.
  EXPECT_EQ(ImageBytes(event, 0, 2), (std::vector<uint8_t>{3, 3}));
  EXPECT_EQ(ImageBytes(event, 191, 1), (std::vector<uint8_t>{3}));
  ASSERT_EQ(reader.Next(event), ReadStatus::kEvent);
  EXPECT_EQ(ImageBytes(event, 0, 1), (std::vector<uint8_t>{0}));
  // The first byte of row 7, the last luma row: the gradient reaches y1 there and not one row past
  // the image.
  EXPECT_EQ(ImageBytes(event, 16 * 7, 1), (std::vector<uint8_t>{70}));
  EXPECT_EQ(reader.Next(event), ReadStatus::kEnd);
}

// A stride below the width is accepted, but the buffer has to cover what a consumer reading
// full-width rows touches. The last chroma row starts at 32 + 3 * 4 = 44 and runs to byte 60, past
// the 48 that the stride accounts for.
TEST_F(SessionFiles, PadsTheBufferWhenTheStrideIsShorterThanTheWidth) {
  std::vector<SessionEvent> events;
  // 16 x 8 at stride 4: rows of 16 bytes 4 apart reach past the 48 bytes of the image.
  ASSERT_EQ(ReadAll(R"({"frame":{"image":{"w":16,"h":8,"stridew":4,"data":{"pattern":"solid"}}}})"
                    "\n"),
            "");
  // The same numbers as in the line above, set by hand to ask for the two sizes directly.
  vimoratag_tool::ImageGeometry geometry;
  geometry.w = 16;
  geometry.h = 8;
  geometry.stridew = 4;
  EXPECT_EQ(geometry.FrameBytes(), 48u);
  // Equal to 16 * 8 * 3 / 2, the size of the image at its full width.
  EXPECT_EQ(geometry.BufferBytes(), 192u);
}

TEST_F(SessionFiles, VideoSourceRequestsEachClipAndTheShorterLastOne) {
  // Five 4 x 2 frames of 12 bytes each.
  vimoratag_tool::Nv12Options options;
  options.path = Write("clip.nv12", std::string(60, 'x'));
  options.width = 4;
  options.height = 2;
  // 25 frames a second puts the frames 40 ms apart.
  options.fps = 25.0;
  // A tag request follows every two frames, and five frames leave one over for the end.
  options.clipFrames = 2;
  vimoratag_tool::Nv12VideoSource source;
  ASSERT_TRUE(source.Open(options));
  // Logs frames and requests in one list, so the check below covers their order as well as their
  // times.
  std::vector<std::string> seen;
  SessionEvent event;
  while (source.Next(event) == ReadStatus::kEvent) {
    if (event.kind == EventKind::kFrame) {
      EXPECT_FIELD(event.frame.image.w, 4u);
      EXPECT_FIELD(event.frame.image.ds, 12u);
      // A raw video has no sensor readings, so the gyro stays zero.
      const float gyro = event.frame.gyroInfo.x;
      EXPECT_EQ(gyro, 0.0f);
      seen.push_back("F" + std::to_string(event.frame.frameTime));
    } else {
      // Reads as T<id>:<start>-<end>@<capture>.
      seen.push_back("T" + std::to_string(event.tag.id) + ":" + std::to_string(event.tag.startTimestamp) +
                     "-" + std::to_string(event.tag.endTimestamp) + "@" +
                     std::to_string(event.tag.captureTimestamp));
    }
  }
  // Each request comes right after its clip's last frame. Its end is the time of that frame, not
  // the start of the next clip, and the capture time is the clip's first frame. The single frame
  // at 160 gets a request whose start and end are equal.
  EXPECT_EQ(seen, (std::vector<std::string>{"F0", "F40", "T0:0-40@0", "F80", "F120", "T1:80-120@80", "F160",
                                            "T2:160-160@160"}));
  // One past the upper limit; the file and the size are still valid, so only this option can be
  // refused.
  options.clipFrames = 121;
  vimoratag_tool::Nv12VideoSource tooLong;
  EXPECT_FALSE(tooLong.Open(options));
  EXPECT_EQ(tooLong.Error(), "--clip-every must lie in 1..120, the frames the analyzer keeps");
  // Put back so that the next attempt fails on the size alone.
  options.clipFrames = 2;
  // A 6 x 2 frame takes 6 * 2 * 3 / 2 = 18 bytes; 60 bytes hold three of them with 6 left.
  options.width = 6;
  vimoratag_tool::Nv12VideoSource wrongSize;
  EXPECT_FALSE(wrongSize.Open(options));
  EXPECT_EQ(
      wrongSize.Error(),
      "\"" + options.path +
          "\" holds 60 bytes, not a whole number of 6x2 NV12 frames of 18 bytes: 3 frames and 6 bytes over; "
          "no common size divides it");
}

// An id can have several names and all are returned in a fixed order. An id without a name in the
// asked table gives an empty list, not an error.
TEST(ReplayOutput, ShowsEveryNameOfAnId) {
  EXPECT_EQ(vimoratag_tool::ClassNamesOf(18), (std::vector<std::string>{"ChineseBuilding", "OldBuildings"}));
  EXPECT_EQ(vimoratag_tool::ThemeNamesOf(18), (std::vector<std::string>{"ChineseBuilding", "OldBuildings"}));
  EXPECT_EQ(vimoratag_tool::ClassNamesOf(0), (std::vector<std::string>{"Others"}));
  EXPECT_EQ(vimoratag_tool::ThemeNamesOf(107),
            (std::vector<std::string>{}));  // Child is a class, not a theme
  EXPECT_EQ(vimoratag_tool::ClassNamesOf(107), (std::vector<std::string>{"Child"}));
}

TEST(ReplayOutput, FormatsTagResults) {
  TagInputInfo request{};
  request.id = 4;
  // Value-initialised, so the fields not set below, such as detailTransType and single, print as
  // 0.
  TagOutputInfo result{};
  result.scoreResult = 38.375f;
  result.simResult = 1;
  // The count decides how many slots are printed, so only slot 0 appears in the line.
  result.transCount = 1;
  result.transSlice[0].transFrameStartTime = 33;
  result.transSlice[0].transFrameEndTime = 99;
  result.transSlice[0].transType = 3;
  result.clipScene = 18;
  result.themeScene = 121;
  EXPECT_EQ(vimoratag_tool::FormatTagLine(12, request, 0, result),
            "{\"event\":\"tag\",\"line\":12,\"id\":4,\"ret\":0,\"scoreResult\":38.375,\"simResult\":1,"
            "\"transCount\":1,\"transSlice\":[{\"transFrameStartTime\":33,\"transFrameEndTime\":99,"
            "\"transType\":3,\"detailTransType\":0}],\"single\":0,"
            "\"clipScene\":{\"id\":18,\"names\":[\"ChineseBuilding\",\"OldBuildings\"]},"
            "\"themeScene\":{\"id\":121,\"names\":[\"Little_Sad\"]}}");
  // The same filled result with a failing return code: the line stops after "ret", so stale result
  // fields are not printed as an answer.
  EXPECT_EQ(vimoratag_tool::FormatTagLine(12, request, -1, result),
            "{\"event\":\"tag\",\"line\":12,\"id\":4,\"ret\":-1}");
  // A count the record cannot hold is shown as reported, its slices only up to the 45 slots.
  result.transCount = 46;
  const std::string line = vimoratag_tool::FormatTagLine(1, request, 0, result);
  EXPECT_NE(line.find("\"transCount\":46,"), std::string::npos);
  size_t slices = 0;
  // Counts slices by a key that each has once. The search is case-sensitive, so "detailTransType"
  // with its capital T does not match, and at + 1 moves past the hit just found.
  for (size_t at = line.find("transType"); at != std::string::npos; at = line.find("transType", at + 1))
    ++slices;
  EXPECT_EQ(slices, 45u);
}

TEST(ReplayOutput, FloatsReadBackExactly) {
  EXPECT_EQ(vimoratag_tool::FormatFloat(70.25f), "70.25");
  EXPECT_EQ(vimoratag_tool::FormatFloat(0.1f), "0.1");
  // This float lies two steps of 2^-18 above 38.375. Seven digits, 38.37501, would read back as
  // the third step, so eight are needed.
  EXPECT_EQ(vimoratag_tool::FormatFloat(38.37500762939453f), "38.375008");
  // JSON numbers cannot express NaN or infinity, so they are printed as quoted strings, in the
  // spelling the session reader accepts for luxIndex.
  EXPECT_EQ(vimoratag_tool::FormatFloat(std::nanf("")), "\"nan\"");
  EXPECT_EQ(vimoratag_tool::FormatFloat(-HUGE_VALF), "\"-inf\"");
}

TEST(ReplayOutput, FormatsFrameResults) {
  FrameInputInfo frame{};
  frame.frameNumber = 3;
  frame.frameTime = 99;
  FrameOutputInfo result{};
  result.results[0].type = 1;
  result.results[0].value = 1;
  result.results[1].type = 2;
  result.results[1].value = 0;
  // The arguments after the frame are heatEscape and the return code. The second entry is printed
  // although its value is 0.
  EXPECT_EQ(vimoratag_tool::FormatFrameLine(4, frame, 1, 0, result),
            "{\"event\":\"frame\",\"line\":4,\"frameNumber\":3,\"frameTime\":99,\"heatEscape\":1,\"ret\":0,"
            "\"results\":[{\"type\":1,\"value\":1},{\"type\":2,\"value\":0}]}");
  // A reset has no result record, so a failed one shows only its line and return code.
  EXPECT_EQ(vimoratag_tool::FormatResetLine(9, -1), "{\"event\":\"reset\",\"line\":9,\"ret\":-1}");
}

}  // namespace
