// The --video replay's record side: detections written into frame records
// (tracks, estimated bodies, the main person), the clip requests it asks
// for, and the session writer whose lines read back as the same bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "QvVimoraTag.h"
#include "tools/vimoratag/session/session_fields.h"
#include "tools/vimoratag/video/clip_requests.h"
#include "tools/vimoratag/video/tracker.h"
#include "tools/vimoratag/video/video_progress.h"

namespace {

using vimoratag_tool::BodyFromFace;
using vimoratag_tool::ClipRequest;
using vimoratag_tool::ClipSchedule;
using vimoratag_tool::FaceDetection;
using vimoratag_tool::FrameDetections;
using vimoratag_tool::FrameSize;
using vimoratag_tool::PixelBox;
using vimoratag_tool::RecordFiller;

// The records are packed: their fields are compared by value, never bound
// to a reference.
template <typename T>
T Val(T value) {
  return value;
}

PixelBox Box(int32_t x0, int32_t y0, int32_t x1, int32_t y1, float conf = 0.0f) {
  PixelBox box;
  box.x0 = x0;
  box.y0 = y0;
  box.x1 = x1;
  box.y1 = y1;
  box.conf = conf;
  return box;
}

FaceDetection Face(const PixelBox& box, int32_t eyes = 0, float smile = 0.0f) {
  FaceDetection face;
  face.box = box;
  face.eyes = eyes;
  face.openEyeScore = static_cast<float>(eyes) / 2.0f;
  face.smile = smile > 0.0f;
  face.smileScore = smile;
  return face;
}

void ExpectBox(const BoxInfo& got, int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax, const char* what) {
  EXPECT_EQ(Val(got.xmin), xmin) << what;
  EXPECT_EQ(Val(got.ymin), ymin) << what;
  EXPECT_EQ(Val(got.xmax), xmax) << what;
  EXPECT_EQ(Val(got.ymax), ymax) << what;
}

TEST(VideoRecords, BodyFromFace) {
  const FrameSize vga{640, 480};
  // 40 x 40 face centred at x 120: x 120 -+ 60, y from 50 - 20 to 50 + 7 x 40.
  PixelBox body = BodyFromFace(Box(100, 50, 140, 90, 0.9f), vga);
  EXPECT_EQ(Val(body.x0), 60);
  EXPECT_EQ(Val(body.x1), 180);
  EXPECT_EQ(Val(body.y0), 30);
  EXPECT_EQ(Val(body.y1), 330);
  EXPECT_EQ(Val(body.conf), 0.0f);
  // In the bottom right corner it is clipped to the frame and keeps an area.
  body = BodyFromFace(Box(600, 440, 640, 480), vga);
  EXPECT_EQ(Val(body.x0), 560);
  EXPECT_EQ(Val(body.x1), 640);
  EXPECT_EQ(Val(body.y0), 420);
  EXPECT_EQ(Val(body.y1), 480);
}

TEST(VideoRecords, PersonsFromFacesAndBodies) {
  const FrameSize vga{640, 480};
  FrameDetections found;
  found.faces = {Face(Box(300, 60, 340, 100, 0.8f), 2, 0.75f), Face(Box(50, 50, 110, 110, 0.6f))};
  // The first face sits in this body's upper half; the second body has no face.
  found.bodies = {Box(280, 40, 360, 300, 0.7f), Box(500, 100, 560, 400, 0.65f)};
  found.clarity = 80.0f;
  found.layout = 40.0f;
  found.luxIndex = 300.0f;
  RecordFiller filler;
  FrameInputInfo frame{};
  filler.Fill(found, vga, frame);
  EXPECT_EQ(Val(frame.iqa.clarity), 80.0f);
  EXPECT_EQ(Val(frame.iqa.layout), 40.0f);
  EXPECT_EQ(Val(frame.luxIndex), 300.0f);
  ASSERT_EQ(Val(frame.object.personCnt), 3);
  EXPECT_EQ(Val(frame.object.animalCnt), 0);

  // Largest face first: 60 x 60 without a body, so with the estimated one.
  PersonInfo p{};
  std::memcpy(&p, &frame.object.person[0], sizeof p);
  EXPECT_EQ(Val(p.person_id), 1);
  EXPECT_EQ(Val(p.person_isFaceExist), 1);
  EXPECT_EQ(Val(p.person_isBodyExist), 0);
  EXPECT_EQ(Val(p.person_isMainPeople), 1);
  EXPECT_EQ(Val(p.person_isValidPeople), 1);
  EXPECT_EQ(Val(p.faceArea), 3600.0 / 307200.0);
  ExpectBox(p.person_faceBox, 50, 50, 110, 110, "largest face");
  ExpectBox(p.person_bodyBbox, 0, 20, 170, 470, "estimated body");  // x 80 -+ 90 clipped at 0

  std::memcpy(&p, &frame.object.person[1], sizeof p);
  EXPECT_EQ(Val(p.person_id), 2);
  EXPECT_EQ(Val(p.person_isFaceExist), 1);
  EXPECT_EQ(Val(p.person_isBodyExist), 1);
  EXPECT_EQ(Val(p.person_isMainPeople), 0);
  EXPECT_EQ(Val(p.person_isOpenEye), 1);
  EXPECT_EQ(Val(p.openEyeScore), 1.0f);
  EXPECT_EQ(Val(p.person_isSmile), 1);
  EXPECT_EQ(Val(p.person_smileScore), 0.75f);
  EXPECT_EQ(Val(p.person_bodyBbox.conf), 0.7f);
  ExpectBox(p.person_bodyBbox, 280, 40, 360, 300, "matched body");

  std::memcpy(&p, &frame.object.person[2], sizeof p);
  EXPECT_EQ(Val(p.person_id), 3);
  EXPECT_EQ(Val(p.person_isFaceExist), 0);
  EXPECT_EQ(Val(p.person_isBodyExist), 1);
  EXPECT_EQ(Val(p.person_isValidPeople), 1);
  EXPECT_EQ(Val(p.faceArea), 0.0);
  ExpectBox(p.person_bodyBbox, 500, 100, 560, 400, "body alone");

  // The next frame: the first face moved a little, the body alone is gone,
  // a new face far away appears. Ids follow the overlap.
  found.faces = {Face(Box(305, 60, 345, 100)), Face(Box(55, 50, 115, 110)), Face(Box(560, 10, 600, 50))};
  found.bodies = {Box(285, 40, 365, 300)};
  frame = FrameInputInfo{};
  filler.Fill(found, vga, frame);
  ASSERT_EQ(Val(frame.object.personCnt), 3);
  int32_t ids[3];
  for (int i = 0; i < 3; ++i) std::memcpy(&ids[i], &frame.object.person[i].person_id, sizeof ids[i]);
  EXPECT_EQ(Val(ids[0]), 1);
  EXPECT_EQ(Val(ids[1]), 2);
  EXPECT_EQ(Val(ids[2]), 4);
}

TEST(VideoRecords, AtMostTenPersonsAndCatFaces) {
  FrameDetections found;
  for (int i = 0; i < 12; ++i) {
    found.faces.push_back(Face(Box(i * 50, 10, i * 50 + 30 + i, 40 + i)));
    found.catFaces.push_back(Box(i * 50, 300, i * 50 + 30, 330 + i));
  }
  RecordFiller filler;
  FrameInputInfo frame{};
  filler.Fill(found, {640, 480}, frame);
  EXPECT_EQ(Val(frame.object.personCnt), 10);
  ASSERT_EQ(Val(frame.object.animalCnt), 10);
  // The largest (the last ones) are kept, largest first.
  AnimalInfo cat{};
  std::memcpy(&cat, &frame.object.animal[0], sizeof cat);
  EXPECT_EQ(Val(cat.animal_isFaceExist), 1);
  ExpectBox(cat.animal_faceBox, 550, 300, 580, 341, "largest cat face");
  std::memcpy(&cat, &frame.object.animal[9], sizeof cat);
  ExpectBox(cat.animal_faceBox, 100, 300, 130, 332, "tenth cat face");
}

std::vector<TagInputInfo> Due(ClipSchedule& schedule, int64_t index, int64_t time) {
  std::vector<TagInputInfo> due;
  schedule.DueBefore(index, time, due);
  return due;
}

void ExpectTag(const TagInputInfo& tag, int32_t id, int64_t start, int64_t end, int64_t capture) {
  EXPECT_EQ(Val(tag.id), id);
  EXPECT_EQ(Val(tag.startTimestamp), start);
  EXPECT_EQ(Val(tag.endTimestamp), end);
  EXPECT_EQ(Val(tag.captureTimestamp), capture);
}

TEST(VideoRecords, ClipEveryThreeFrames) {
  ClipSchedule schedule(3);
  std::vector<std::vector<TagInputInfo>> due;
  for (int64_t i = 0; i < 7; ++i) due.push_back(Due(schedule, i, i * 40));
  for (int64_t i : {0, 1, 2, 4, 5}) EXPECT_TRUE(due[static_cast<size_t>(i)].empty()) << i;
  ASSERT_EQ(due[3].size(), 1u);
  ExpectTag(due[3][0], 0, 0, 80, 40);
  ASSERT_EQ(due[6].size(), 1u);
  ExpectTag(due[6][0], 1, 120, 200, 160);
  std::vector<TagInputInfo> last;
  std::vector<std::string> warnings;
  schedule.DueAtEnd(last, warnings, "clips.jsonl");
  ASSERT_EQ(last.size(), 1u);
  ExpectTag(last[0], 2, 240, 240, 240);  // the shorter last clip
  EXPECT_TRUE(warnings.empty());
}

TEST(VideoRecords, ClipsByTimeAndFrame) {
  ClipRequest byTime;
  byTime.id = 5;
  byTime.start = 0;
  byTime.end = 100;
  ClipRequest byFrame;
  byFrame.id = 6;
  byFrame.byFrame = true;
  byFrame.start = 1;
  byFrame.end = 2;
  byFrame.capture = 1;
  byFrame.captureGiven = true;
  ClipRequest tooLate;
  tooLate.line = 3;
  tooLate.byFrame = true;
  tooLate.start = 2;
  tooLate.end = 4;
  ClipSchedule schedule({byTime, byFrame, tooLate});
  EXPECT_TRUE(Due(schedule, 0, 0).empty());
  EXPECT_TRUE(Due(schedule, 1, 40).empty());
  EXPECT_TRUE(Due(schedule, 2, 80).empty());
  // Frame 3 lies past both ends: the requests come in file order.
  const std::vector<TagInputInfo> due = Due(schedule, 3, 120);
  ASSERT_EQ(due.size(), 2u);
  ExpectTag(due[0], 5, 0, 100, 50);
  ExpectTag(due[1], 6, 40, 80, 40);
  std::vector<TagInputInfo> last;
  std::vector<std::string> warnings;
  schedule.DueAtEnd(last, warnings, "clips.jsonl");
  EXPECT_TRUE(last.empty());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0],
            "clips.jsonl:3: endFrame 4 lies past the video's last frame 3; the clip is not asked for");
}

TEST(VideoRecords, WrittenRecordsReadBackAsTheSameBytes) {
  FrameInputInfo frame{};
  frame.cameraid = 2;
  frame.angle = 270;
  frame.luxIndex = 312.77533f;
  frame.frameTime = INT64_MAX;
  frame.frameNumber = -5;
  frame.gyroInfo.z = -0.0f;
  frame.image.w = 640;
  frame.image.h = 480;
  frame.image.stridew = 640;
  frame.image.ds = UINT64_MAX;
  frame.image.reserved[6] = 7;
  frame.iqa.clarity = 0.1f;
  frame.iqa.layout = INFINITY;
  frame.trans.type = 3;
  frame.object.personCnt = 4;
  PersonInfo person{};
  person.person_id = 9;
  person.faceArea = 1.0 / 3.0;
  person.person_smileScore = 0.49f;
  person.person_pose[1] = -1;
  person.person_bodyKpts[13].score = 0.5f;
  person.person_bodyBbox.conf = 1e-30f;
  std::memcpy(&frame.object.person[3], &person, sizeof person);
  frame.theme.theme[4].confidence = 0.85f;

  const nlohmann::json written = vimoratag_tool::WriteFrameRecord(frame);
  const std::string text = written.dump();
  FrameInputInfo back{};
  vimoratag_tool::FrameImageRequest image;
  vimoratag_tool::FieldError error;
  ASSERT_TRUE(vimoratag_tool::ParseFrameRecord(nlohmann::json::parse(text), back, image, error))
      << error.key << ": " << error.message << "\n"
      << text;
  EXPECT_EQ(std::memcmp(&back, &frame, sizeof frame), 0) << text;
  EXPECT_EQ(Val(image.data), nullptr);  // the image source is the caller's to add
  // Zero fields and entries past the last one in use are left out.
  EXPECT_EQ(written["object"]["person"].size(), 4u);
  EXPECT_EQ(written["object"]["person"][0].dump(), "{}");
  EXPECT_EQ(written["object"].count("animal"), 0u);
  EXPECT_EQ(written["image"]["reserved"].dump(), "[0,0,0,0,0,0,7]");
  EXPECT_EQ(written["iqa"]["layout"].dump(), "\"inf\"");
  EXPECT_EQ(written["gyroInfo"].dump(), "{\"z\":-0.0}");
  EXPECT_EQ(written.count("isFront"), 0u);

  TagInputInfo tag{};
  tag.id = 3;
  tag.endTimestamp = -1;
  EXPECT_EQ(vimoratag_tool::WriteTagRecord(tag).dump(), "{\"endTimestamp\":-1,\"id\":3}");
  EXPECT_EQ(vimoratag_tool::WriteTagRecord(TagInputInfo{}).dump(), "{}");
}

}  // namespace

namespace {

TEST(VideoRecords, ProgressLine) {
  using std::chrono::seconds;
  EXPECT_EQ(vimoratag_tool::VideoProgressLine(300, 600, seconds(5)),
            "replay: [############------------]  50%  300/600 frames, 60.0 frames/s, 5 s left");
  EXPECT_EQ(vimoratag_tool::VideoProgressLine(1, 3, seconds(2)),
            "replay: [########----------------]  33%  1/3 frames, 0.5 frames/s, 4 s left");
  // A stream that does not say how many frames it holds, or holds more than it said.
  EXPECT_EQ(vimoratag_tool::VideoProgressLine(90, 0, seconds(3)), "replay: 90 frames, 30.0 frames/s");
  EXPECT_EQ(vimoratag_tool::VideoProgressLine(90, 80, seconds(3)), "replay: 90 frames, 30.0 frames/s");
}

}  // namespace

namespace {

// A clips file is written by hand: a number beyond a double or a value
// nested deeply is a located problem, never an abort or a crash.
TEST(VideoRecords, ClipsFileValuesAreCheckedNotEchoed) {
  const std::string path = ::testing::TempDir() + "/clips_" + std::to_string(::getpid()) + ".jsonl";
  const struct {
    std::string line;
    std::string error;
  } cases[] = {
      {R"({"start":0,"end":1e400})", ":1: invalid JSON"},
      {R"({"start":0,"end":)" + std::string(100000, '[') + std::string(100000, ']') + "}",
       ":1: end: expected an integer -9223372036854775808..9223372036854775807, got an array"},
  };
  for (const auto& c : cases) {
    std::ofstream(path, std::ios::binary) << c.line << "\n";
    std::vector<ClipRequest> requests;
    std::string error;
    EXPECT_FALSE(vimoratag_tool::ReadClipRequests(path, requests, error));
    EXPECT_EQ(error, path + c.error);
  }
  std::remove(path.c_str());
}

}  // namespace
