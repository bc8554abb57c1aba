/*
 * Runs whole frames through the analyzer and checks what comes out: the two answers, the tag queue
 * and the log lines. The fixture makes the analyzer through the exported functions and keeps a
 * typed pointer to the same object, so a test can feed frames like a caller and then look inside.
 * Log captures serve as the trace of which stages ran and in what order. The analyzer keeps state
 * between frames, so many tests send a plain first frame to have a known queue before the frame
 * under test. The PipelineInput tests skip the fixture and call SetInputData directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "analyzer/vimora_tag.h"
#include "log/switches.h"
#include "similarity/ahash.h"
#include "tests/frame_builders.h"
#include "tests/test_support.h"

namespace {

using QVVimoraTag::VimoraTag;
using vt_test::HasLine;
using vt_test::TestFrame;

using vt_test::Val;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

void AddSubjects(FrameInputInfo& in) { vt_test::AddThreePersonsAndScenes(in, false); }

// The text of %p depends on the C library, so the expected address is formatted by the same
// library instead of being spelled out.
std::string PointerText(const void* p) {
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%p", p);
  return buf;
}

// An analyzer made through the exported functions, with thresholds the tests
// can reason about: main camera light thresholds 1000/900, front 100/50;
// fast motion above 0.5 (secondary axis) or 2 (primary axis).
class Pipeline : public testing::Test {
 protected:
  void SetUp() override { Create(false); }
  // The switch flags outlive the analyzer; without clearing and reading them again, debug logging
  // would stay on for the next test.
  void TearDown() override {
    api.reset();
    vt_test::ClearSwitches();
    QVVimoraTag::ReadSwitches();
  }

  // Replaces any earlier analyzer, so a test that needs debug lines calls this again after SetUp.
  // The fixture does not call ReadSwitches itself: the property is set before the analyzer is
  // made, and the exported calls are left to pick it up.
  void Create(bool debugLog) {
    api.reset();
    vt_test::ClearSwitches();
    if (debugLog) vt_test::SetSwitch("vendor.qvVimoraTag.enableLog", "1");
    vt_test::LogCapture quiet;
    api = std::make_unique<vt_test::ApiAnalyzer>();
    ASSERT_EQ(api->initResult(), 0);
    // The handle is the analyzer object itself. `a` only borrows it and dangles once `api` is
    // reset.
    a = static_cast<VimoraTag*>(api->handle());
    // Pairs of upper and lower threshold, one pair per camera slot. SetInputData picks the pair
    // for each frame, so values written here after the initialisation apply from the next frame
    // on.
    const int32_t thresholds[QVVimoraTag::MAX_CAMERA_NUM] = {1000, 900, 1000, 900, 1000, 900, 100, 50};
    std::memcpy(a->mSettings.mLightThresh, thresholds, sizeof(thresholds));
    a->mSettings.motionThresh1 = 0.5f;
    a->mSettings.motionThresh2 = 2.0f;
  }

  int32_t Run(TestFrame& f, uint8_t heatEscape = 0) { return api->Process(f, heatEscape); }

  int32_t RunQuiet(TestFrame& f, uint8_t heatEscape = 0) {
    // Swallows the lines of preparatory frames, so that a capture opened later in the test holds
    // just the frame under test.
    vt_test::LogCapture quiet;
    return Run(f, heatEscape);
  }

  std::unique_ptr<vt_test::ApiAnalyzer> api;
  VimoraTag* a = nullptr;
};

// Returns the first matching line, or lines.size() when there is none. A missing line thus sorts
// after all found ones, which lets the order checks catch it too.
std::size_t IndexOf(const std::vector<std::string>& lines, const std::string& func,
                    const std::string& msgPrefix) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    // The blank after the name matters: without it "GetTrans" would also match the lines of
    // "GetTransClip".
    if (l.find("[D] " + func + " ") != std::string::npos &&
        vt_test::MessageOf(l).compare(0, msgPrefix.size(), msgPrefix) == 0) {
      return i;
    }
  }
  return lines.size();
}

TEST_F(Pipeline, StagesRunInOrderAndTheTagIsQueued) {
  Create(true);
  TestFrame f;
  std::memset(f.image.data() + 640 * 240, 255, 640 * 240);  // lower half white
  f.info.luxIndex = 1500.0f;
  // 3 on the x axis is above both motion thresholds, so the first answer is 1.
  f.info.gyroInfo = GyroInfo{3.0f, 1.0f, 0.0f};
  f.info.frameTime = 777;
  f.info.frameNumber = 42;
  f.info.trans.time = 770;
  f.info.trans.type = 4;
  f.info.trans.detailType = 2;
  // A reserved byte is set so that the comparison of frameTrans below proves the whole record is
  // copied, not just its named fields.
  f.info.trans.reserved[9] = 0x5C;
  // The first pass fills the lux history, which is logged only when it is not empty, and makes the
  // queue size 2 on the captured pass.
  ASSERT_EQ(RunQuiet(f), 0);
  vt_test::LogCapture log;
  ASSERT_EQ(Run(f), 0);
  const auto lines = log.Lines();

  const std::size_t lux = IndexOf(lines, "GetSmoothLux", "mHistoryLuxQueue: 0.");
  const std::size_t motion =
      IndexOf(lines, "GetTransClip", "angle 0, gyro(x,y,z) 3.000000 1.000000 0.000000");
  const std::size_t trans = IndexOf(lines, "GetTrans", "VimoraTrans Enter, transFrameTime:770, transType:4");
  const std::size_t push = IndexOf(lines, "VmtProcess", "frameTagQueue size is 2");
  const std::size_t out =
      IndexOf(lines, "SetOutputData",
              "mLux is 1500.000000, camearaid is 0, lightThresh1 is 1000, lightThresh2 is 900, "
              "lux res is 0.");
  // One chain covers order and presence: a missing stage has index lines.size(), which cannot be
  // less than the next index, and the last check covers the output stage.
  EXPECT_LT(lux, motion);
  EXPECT_LT(motion, trans);
  EXPECT_LT(trans, push);
  EXPECT_LT(push, out);
  EXPECT_LT(out, lines.size());

  EXPECT_EQ(Val(f.output.results[0].value), 1);
  EXPECT_EQ(Val(f.output.results[1].value), 0);
  ASSERT_EQ(a->frameTagQueue.size(), 2u);
  // The tag is packed, so its fields are read through Val instead of being bound by reference in
  // EXPECT_EQ.
  const QVVimoraTag::FrameTag& tag = a->frameTagQueue.back();
  EXPECT_EQ(Val(tag.frameTime), 777);
  EXPECT_EQ(Val(tag.frameNumber), 42);
  EXPECT_EQ(std::memcmp(&tag.frameTrans, &f.info.trans, sizeof(TransInfo)), 0);
  int32_t hash[144];
  ASSERT_EQ(QVVimoraTag::AHash12x12_C(f.image.data(), 640, 480, hash), 0);
  EXPECT_EQ(std::memcmp(tag.aHash, hash, sizeof(hash)), 0);
  // Each of the 12 hash rows covers 40 image rows, so the white half starts at row 6. Cell 71
  // closes row 5 and is dark; cell 72 opens row 6 and is bright.
  EXPECT_EQ(Val(tag.aHash[71]), 0);
  EXPECT_EQ(Val(tag.aHash[72]), 1);
}

// Front-camera and heat-escape frames get both answers but are not analysed
// further; only bit 0 of the heat-escape byte counts.
TEST_F(Pipeline, EarlyExits) {
  struct Case {
    int32_t cameraid;
    uint8_t isFront;
    uint8_t heatEscape;
    bool queued;
    const char* line;  // debug line of the early exit
    int32_t light;
  };
  // Lux 500 is above the front camera's 100, so light is 0, but below the main camera's 900, so
  // light is 1. A front frame with heat escape reports the front exit, which is tested first. Of
  // the heat bytes, 3 and 1 have bit 0 set; 2 and 0xFE do not.
  const Case cases[] = {
      {15, 1, 0, false, "FRONT CAMERA.", 0},  // front thresholds 100/50
      {15, 1, 1, false, "FRONT CAMERA.", 0}, {0, 0, 3, false, "HEAT ESCAPE.", 1},
      {0, 0, 1, false, "HEAT ESCAPE.", 1},   {0, 0, 2, true, nullptr, 1},
      {0, 0, 0xFE, true, nullptr, 1},
  };
  Create(true);
  for (const Case& c : cases) {
    // Empties the queue, on which the expected sizes of 1 and 2 rely.
    ASSERT_EQ(a->ResetHandle(), 0);
    TestFrame first;
    first.info.frameTime = 1;
    ASSERT_EQ(RunQuiet(first), 0);
    TestFrame f;
    f.info.cameraid = c.cameraid;
    f.info.isFront = c.isFront;
    f.info.frameTime = 2;
    f.info.luxIndex = 500.0f;
    // 0.75 passes the secondary threshold of 0.5 but not the primary one of 2, so the motion
    // answer of 1 comes from the secondary axis.
    f.info.gyroInfo = GyroInfo{0.0f, 0.75f, 0.0f};
    vt_test::LogCapture log;
    EXPECT_EQ(Run(f, c.heatEscape), 0);
    const auto lines = log.Lines();
    const std::string what = "camera " + std::to_string(c.cameraid) + " heat " + std::to_string(c.heatEscape);
    EXPECT_EQ(Val(f.output.results[0].type), 1) << what;
    EXPECT_EQ(Val(f.output.results[0].value), 1) << what;
    EXPECT_EQ(Val(f.output.results[1].type), 2) << what;
    EXPECT_EQ(Val(f.output.results[1].value), c.light) << what;
    EXPECT_EQ(a->frameTagQueue.size(), c.queued ? 2u : 1u) << what;
    EXPECT_EQ(Val(a->frameTagQueue.back().frameTime), c.queued ? 2 : 1) << what;
    // The transition stage leaves its line exactly for the frames that get queued, which shows
    // that the early exits come before it.
    EXPECT_EQ(IndexOf(lines, "GetTrans", "VimoraTrans Enter") < lines.size(), c.queued) << what;
    if (c.line != nullptr) {
      EXPECT_TRUE(HasLine(lines, 'D', "D", "VmtProcess", c.line)) << what;
    } else {
      EXPECT_EQ(IndexOf(lines, "VmtProcess", "HEAT ESCAPE."), lines.size()) << what;
    }
  }
}

// A frame the hash refuses fails the call, is not queued and does not touch
// the output record; the next frame is processed as usual.
TEST_F(Pipeline, RefusedImageLeavesQueueAndOutputUntouched) {
  struct Case {
    uint32_t w;
    uint32_t h;
  };
  // 11 pixels are too few for 12 cells along one side. 0x80000000 becomes -2147483648 as a signed
  // width, and the log line below prints it that way.
  for (const Case& c : {Case{11, 480}, Case{640, 11}, Case{0x80000000u, 480}}) {
    ASSERT_EQ(a->ResetHandle(), 0);
    TestFrame first;
    first.info.frameTime = 1;
    ASSERT_EQ(RunQuiet(first), 0);

    // The huge width goes into the record only; the buffer is built 640 wide, so the test
    // allocates nothing of that size.
    TestFrame f(c.w == 11 ? 11 : 640, c.h);
    f.info.image.w = c.w;
    f.info.image.stridew = c.w;
    f.info.frameTime = 2;
    // A fill pattern makes any write to the output record visible, even a write of zeros.
    std::memset(&f.output, 0xAB, sizeof(f.output));
    vt_test::LogCapture log;
    EXPECT_EQ(Run(f), -1);
    const auto lines = log.Lines();
    const std::string hashLine = "error: param src " + PointerText(f.image.data()) + ", width " +
                                 std::to_string(static_cast<int32_t>(c.w)) + ", height " +
                                 std::to_string(c.h) + ".";
    // The failure is logged once per layer, from the hash up to the exported function, so each
    // line names the level that passed it on.
    EXPECT_TRUE(HasLine(lines, 'E', "E", "AHash12x12", hashLine)) << hashLine;
    EXPECT_TRUE(HasLine(lines, 'E', "E", "GetFeature", "get AHash12x12 error!"));
    EXPECT_TRUE(HasLine(lines, 'E', "E", "VmtProcess", "GetFeature Error"));
    EXPECT_TRUE(HasLine(lines, 'E', "E", "Process", "vimoratag Error"));
    EXPECT_TRUE(HasLine(lines, 'E', "E", "VimoraTagProcess", "process failed"));
    ASSERT_EQ(a->frameTagQueue.size(), 1u);
    EXPECT_EQ(Val(a->frameTagQueue.back().frameTime), 1);
    const std::vector<uint8_t> untouched(sizeof(f.output), 0xAB);
    EXPECT_EQ(std::memcmp(&f.output, untouched.data(), untouched.size()), 0);

    TestFrame next;
    next.info.frameTime = 3;
    EXPECT_EQ(RunQuiet(next), 0);
    ASSERT_EQ(a->frameTagQueue.size(), 2u);
    EXPECT_EQ(Val(a->frameTagQueue.back().frameTime), 3);
  }
}

// A stage failing after the hash fails the call the same way: its line, then
// "vimoratag Error"; the queue keeps what it had.
TEST_F(Pipeline, LaterFailingStagesLeaveTheQueueUnchanged) {
  struct Case {
    void (*spoil)(FrameInputInfo&);
    const char* stageLine;
  };
  const Case cases[] = {
      {[](FrameInputInfo& in) {
         // Gives the second person a body box of zero width: xmin and xmax are both 250.
         AddSubjects(in);
         in.object.person[1].person_bodyBbox.xmax = in.object.person[1].person_bodyBbox.xmin;
       },
       "GetScore Error"},
      {[](FrameInputInfo& in) {
         in.action.isJump = 1;
         in.action.jumpTime = 12345;  // no queued frame has this time
       },
       "updateFrameScore Error"},
  };
  // Both failures come before the frame is queued, so the queue needs no undoing: it still holds
  // just the tag with time 1.
  for (const Case& c : cases) {
    ASSERT_EQ(a->ResetHandle(), 0);
    TestFrame first;
    first.info.frameTime = 1;
    ASSERT_EQ(RunQuiet(first), 0);
    TestFrame f;
    f.info.frameTime = 2;
    c.spoil(f.info);
    vt_test::LogCapture log;
    EXPECT_EQ(Run(f), -1);
    const auto lines = log.Lines();
    EXPECT_TRUE(HasLine(lines, 'E', "E", "VmtProcess", c.stageLine)) << c.stageLine;
    EXPECT_TRUE(HasLine(lines, 'E', "E", "Process", "vimoratag Error"));
    ASSERT_EQ(a->frameTagQueue.size(), 1u);
    EXPECT_EQ(Val(a->frameTagQueue.back().frameTime), 1);

    TestFrame next;
    next.info.frameTime = 3;
    EXPECT_EQ(RunQuiet(next), 0);
    EXPECT_EQ(a->frameTagQueue.size(), 2u);
  }
}

// The face score runs only when the frame lists persons; it replaces the
// caller's iqa.faceScore in the analyzer's copy.
TEST_F(Pipeline, FaceScoreOnlyWithPersons) {
  TestFrame f;
  // A value the face score is not expected to produce, so its survival or loss tells whether the
  // stage ran.
  f.info.iqa.faceScore = -12345;
  ASSERT_EQ(RunQuiet(f), 0);
  EXPECT_EQ(Val(a->mCurInput.iqa.faceScore), -12345);
  AddSubjects(f.info);
  ASSERT_EQ(RunQuiet(f), 0);
  EXPECT_NE(Val(a->mCurInput.iqa.faceScore), -12345);
}

TEST_F(Pipeline, QueueKeepsTheNewest120Frames) {
  TestFrame f;
  for (int32_t i = 0; i < 125; ++i) {
    f.info.frameTime = 1000 + i;
    f.info.frameNumber = i;
    ASSERT_EQ(RunQuiet(f), 0);
    // The 121st frame is the first to push one out: time 1000 leaves and 1001 becomes the oldest.
    // After 125 frames five are gone, so the front is 1005 and the back 1124.
    if (i == 120) {
      ASSERT_EQ(a->frameTagQueue.size(), 120u);
      EXPECT_EQ(Val(a->frameTagQueue.front().frameTime), 1001);
    }
  }
  ASSERT_EQ(a->frameTagQueue.size(), 120u);
  EXPECT_EQ(Val(a->frameTagQueue.front().frameTime), 1005);
  EXPECT_EQ(Val(a->frameTagQueue.front().frameNumber), 5);
  EXPECT_EQ(Val(a->frameTagQueue.back().frameTime), 1124);
}

TEST_F(Pipeline, OutputWritesOnlyTypeAndValue) {
  TestFrame f;
  f.info.luxIndex = 2000.0f;                     // dark
  f.info.gyroInfo = GyroInfo{0.0f, 0.0f, 9.0f};  // still
  uint8_t bytes[sizeof(FrameOutputInfo)];
  std::memset(&f.output, 0x5A, sizeof(f.output));
  ASSERT_EQ(RunQuiet(f), 0);
  std::memcpy(bytes, &f.output, sizeof(bytes));
  // Type and value of the two entries in turn: 1, 0 for no fast motion, as 9 on z alone does not
  // count, and 2, 0 for dark.
  const int32_t expected[4] = {1, 0, 2, 0};
  for (int e = 0; e < 2; ++e) {
    int32_t words[2];
    std::memcpy(words, bytes + 16 * e, 8);
    EXPECT_EQ(words[0], expected[2 * e]);
    EXPECT_EQ(words[1], expected[2 * e + 1]);
    // Each entry takes 16 bytes, and the 8 after type and value must keep the caller's 0x5A.
    for (int b = 8; b < 16; ++b) EXPECT_EQ(bytes[16 * e + b], 0x5A) << "entry " << e << " byte " << b;
  }
}

// Every byte of the record arrives in the analyzer, including the reserved
// ones and float bit patterns that are not numbers.
TEST(PipelineInput, CopiesTheRecordByteForByte) {
  std::mt19937 rng(99);
  FrameInputInfo in;
  uint8_t* raw = reinterpret_cast<uint8_t*>(&in);
  for (size_t i = 0; i < sizeof(in); ++i) raw[i] = static_cast<uint8_t>(rng());
  // A signalling NaN: copied as a float it may come back with its quiet bit set, as 0x7FC00001,
  // while a byte copy keeps it.
  const uint32_t signallingNaN = 0x7F800001u;
  std::memcpy(raw + offsetof(FrameInputInfo, luxIndex), &signallingNaN, 4);
  // Random bytes would give an id that is likely refused. Camera 2 selects table entries 4 and 5,
  // hence 40 and 50 below.
  in.cameraid = 2;
  in.image.w = 321;
  in.image.h = 123;
  VimoraTag a;
  for (int i = 0; i < QVVimoraTag::MAX_CAMERA_NUM; ++i) a.mSettings.mLightThresh[i] = 10 * i;
  vt_test::LogCapture quiet;
  ASSERT_EQ(a.SetInputData(&in), 0);
  EXPECT_EQ(std::memcmp(&a.mCurInput, &in, sizeof(in)), 0);
  EXPECT_EQ(a.mLightThresh1, 40);
  EXPECT_EQ(a.mLightThresh2, 50);
  EXPECT_EQ(a.mImgWidth, 321);
  EXPECT_EQ(a.mImgHeight, 123);
}

TEST(PipelineInput, CameraTableByLowByteOfTheId) {
  struct Case {
    int32_t cameraid;
    int32_t thresh1;  // -1: the id is refused
  };
  // Just the low byte selects the slot: 257 is 0x101 and acts as camera 1, 0x10F acts as 15. -1
  // has the low byte 255 and is refused like 3 and 14.
  const Case cases[] = {{0, 0},      {1, 20}, {2, 40},  {15, 60}, {257, 20},
                        {0x10F, 60}, {3, -1}, {-1, -1}, {14, -1}};
  for (const Case& c : cases) {
    VimoraTag a;
    for (int i = 0; i < QVVimoraTag::MAX_CAMERA_NUM; ++i) a.mSettings.mLightThresh[i] = 10 * i;
    TestFrame f;
    f.info.cameraid = c.cameraid;
    vt_test::LogCapture log;
    const int32_t rc = a.SetInputData(&f.info);
    const auto lines = log.Lines();
    if (c.thresh1 < 0) {
      EXPECT_EQ(rc, -1) << c.cameraid;
      EXPECT_TRUE(
          HasLine(lines, 'E', "E", "SetInputData", "Invalid cameraid " + std::to_string(c.cameraid) + "."));
      // The analyzer is new in each round, so 10 and 20 are its starting values. No pair in the
      // table is 10, 20, which proves that a refused id selects nothing.
      EXPECT_EQ(a.mLightThresh1, 10);  // still the previous camera's values
      EXPECT_EQ(a.mLightThresh2, 20);
    } else {
      EXPECT_EQ(rc, 0) << c.cameraid;
      EXPECT_EQ(a.mLightThresh1, c.thresh1) << c.cameraid;
      EXPECT_EQ(a.mLightThresh2, c.thresh1 + 10) << c.cameraid;
    }
  }
}

TEST(PipelineInput, SceneRecallValuesFromTheConfigMap) {
  VimoraTag a;
  // mSceneThdDec is left out on purpose: its value below, 0.1, is the fallback, and its absence is
  // reported on each SetInputData call.
  a.mSettings.mConfigParamMap = {{"mConfigParameters", 0.7f},
                                 {"mAIClassRecallH", 0.3f},
                                 {"mAIClassRecallL", 0.05f},
                                 {"mOtherClassRecall", 0.6f}};
  // Runs before the capture opens, so the two lines counted below come from the two SetInputData
  // calls.
  a.CacheRecallValues();  // what Init does once the configuration is read
  TestFrame f;
  vt_test::LogCapture log;
  ASSERT_EQ(a.SetInputData(&f.info), 0);
  ASSERT_EQ(a.SetInputData(&f.info), 0);
  const auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 2u);  // one line per frame
  for (const auto& line : lines) {
    EXPECT_TRUE(HasLine({line}, 'E', "E", "GetParamByString", "config param mSceneThdDec not found."));
  }
  EXPECT_EQ(a.mThemeRecall.mConfigParameters, 0.7f);
  EXPECT_EQ(a.mThemeRecall.mAIClassRecallH, 0.3f);
  EXPECT_EQ(a.mThemeRecall.mAIClassRecallL, 0.05f);
  EXPECT_EQ(a.mThemeRecall.mSceneThdDec, 0.1f);
  EXPECT_EQ(a.mThemeRecall.mOtherClassRecall, 0.6f);
}

// Non-finite gyro and lux values give defined answers.
TEST_F(Pipeline, NonFiniteLuxAndGyro) {
  TestFrame f;
  f.info.luxIndex = kNaN;
  f.info.gyroInfo = GyroInfo{kNaN, -kInf, kNaN};
  // Non-finite input is no error: the call succeeds and the frame is queued like others.
  ASSERT_EQ(RunQuiet(f), 0);
  EXPECT_EQ(Val(f.output.results[0].value), 1);  // NaN is not above |gy|: infinity against 0.5
  EXPECT_EQ(Val(f.output.results[1].value), 1);  // NaN is never dark
  EXPECT_EQ(a->frameTagQueue.size(), 1u);
}

// Every float of the record non-finite or extreme, with persons and scenes:
// whatever the stages decide, nothing is undefined (the sanitizer build aborts
// on that) and the analyzer stays usable.
TEST_F(Pipeline, NonFiniteFloatsEverywhere) {
  // Besides NaN and the infinities: values near the largest float, which overflow when scaled up,
  // and 1e-45f, which rounds to the smallest subnormal.
  const float values[] = {kNaN, kInf, -kInf, 3.4e38f, -3.4e38f, 1e-45f};
  for (float v : values) {
    TestFrame f;
    AddSubjects(f.info);
    f.info.luxIndex = v;
    f.info.gyroInfo = GyroInfo{v, v, v};
    f.info.iqa.clarity = v;
    f.info.iqa.layout = v;
    f.info.action.isJump = 1;
    f.info.action.jumpTime = 0;
    f.info.action.jumpScore = v;
    f.info.motion.qvmotion = v;
    f.info.motion.morphy = static_cast<double>(v);
    // Fills the entries beyond the three counted persons too, so a stage that reads past the count
    // also meets the odd value.
    for (int i = 0; i < VIMORATAG_MAX_OBJECTS; ++i) {
      PersonInfo& p = f.info.object.person[i];
      p.person_smileScore = p.openEyeScore = p.decorousScore = v;
      p.faceArea = static_cast<double>(v);
      p.person_faceBox.conf = p.person_bodyBbox.conf = v;
      for (auto& k : p.person_bodyKpts) k = KeyPoint{v, v, v};
      f.info.object.animal[i].animal_faceBox.conf = v;
    }
    for (auto& s : f.info.theme.theme) s.confidence = v;
    // The result is ignored because a frame may be refused. The same analyzer takes all six
    // frames, so harm to its state would carry over to the clean frame below.
    RunQuiet(f);
  }
  TestFrame clean;
  clean.info.frameTime = 99;
  ASSERT_EQ(RunQuiet(clean), 0);
  EXPECT_EQ(Val(a->frameTagQueue.back().frameTime), 99);
}

}  // namespace
