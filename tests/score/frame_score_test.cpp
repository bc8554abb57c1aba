/*
 * Checks frame scoring by giving the score functions hand-built input and comparing what comes out
 * with worked numbers. The stable sort is measured against the standard one. For GetScore, a
 * fixture holds the input, the sorted subjects and the score block; a test fills the input, calls
 * Score and reads the other two, which carry over to a second call unless Fresh clears them. For
 * UpdateFrameScore, another fixture queues tags, reports a jump and checks which tag was
 * rewritten; the last jump time is shared state there, so the same report acts only once.
 */
#include "score/frame_score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/constants.h"
#include "core/fixed_ring.h"
#include "core/frame_tag.h"
#include "score/face_score.h"
#include "tests/test_support.h"

namespace {

using vt_test::Val;

using QVVimoraTag::FrameTag;
using QVVimoraTag::OrdinarySceneFrameScoreCal;
using QVVimoraTag::ScoreBlock;
using vt_test::HasLine;
using vt_test::LogCapture;

// A valid person with no visible key points, so its mass point is the centre
// of its body box.
PersonInfo BoxedPerson(int32_t id, BoxInfo body) {
  // Value-initialising leaves person_isFaceExist and the key points zero, so a test that needs
  // them sets them on the returned copy before AddPerson.
  PersonInfo p{};
  p.person_id = id;
  p.person_isValidPeople = 1;
  p.person_bodyBbox = body;
  return p;
}

// Centred in the 640 x 480 image.
constexpr BoxInfo kCentredBox = {220, 140, 420, 340, 0.9f};

// A record as large as the sorted ones, tagged with its input position.
struct SortRecord {
  double key;
  int32_t position;
  uint8_t payload[200];
};

// The sort against std::stable_sort on the same records: same order, same
// bytes in every record.
void ExpectSameAsStableSort(const std::vector<double>& keys) {
  // Sorts once by a double key and once by a float key. The float run needs keys whose order and
  // ties survive narrowing, as the small integers, quarters and 1e30 used here do.
  std::vector<SortRecord> records(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    records[i] = SortRecord{};
    records[i].key = keys[i];
    records[i].position = static_cast<int32_t>(i);
    // 37 is odd, so the fill byte differs for the first 256 positions (1, 38, 75, ...) and a
    // payload that ends up with the wrong key shows.
    std::fill(std::begin(records[i].payload), std::end(records[i].payload), static_cast<uint8_t>(i * 37 + 1));
  }
  std::vector<SortRecord> expected = records;
  std::stable_sort(expected.begin(), expected.end(),
                   [](const SortRecord& a, const SortRecord& b) { return a.key > b.key; });
  std::vector<SortRecord> byDouble = records;
  QVVimoraTag::StableSortLargestFirst(byDouble.data(), static_cast<int32_t>(byDouble.size()),
                                      [](const SortRecord& r) { return r.key; });
  std::vector<SortRecord> byFloat = records;
  QVVimoraTag::StableSortLargestFirst(byFloat.data(), static_cast<int32_t>(byFloat.size()),
                                      [](const SortRecord& r) { return static_cast<float>(r.key); });
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(std::memcmp(&byDouble[i], &expected[i], sizeof(SortRecord)), 0)
        << "place " << i << " of " << keys.size();
    EXPECT_EQ(std::memcmp(&byFloat[i], &expected[i], sizeof(SortRecord)), 0)
        << "place " << i << " of " << keys.size();
  }
}

TEST(StableSortLargestFirstTest, SameOrderAsStableSortWithTies) {
  const std::vector<std::vector<double>> table = {
      {},
      {5.0},
      {1.0, 2.0, 3.0},                 // smallest first: reversed
      {3.0, 2.0, 1.0},                 // already in order
      {2.0, 2.0, 2.0, 2.0},            // all tied
      {1.0, 3.0, 1.0, 3.0, 2.0, 1.0},  // ties moved across each other
      {0.0, -0.0, 1.0, -0.0, 0.0},     // signed zeros tie
      {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0},
      {4.0, 1.0, 4.0, 2.0, 9.0, 1.0, 4.0, 7.0, 7.0, 3.0, 8.0},  // one more than ten: records moved
      {-1.0, -3.0, -2.0, -1.0, -1e30, 1e30, 0.5, 0.5, 0.25, 0.5, 1.0, 2.0, 2.0},
  };
  for (const std::vector<double>& keys : table) {
    ExpectSameAsStableSort(keys);
  }
  // The fixed seed gives the same lists on each run. Their lengths go from 0 to 12, so they fall
  // on both sides of the ten-record mark named in the table.
  std::mt19937 rng(1234);
  for (int32_t run = 0; run < 2000; ++run) {
    std::vector<double> keys(static_cast<size_t>(rng() % 13));
    for (double& k : keys) {
      k = static_cast<double>(rng() % 4);  // few values: many ties
    }
    ExpectSameAsStableSort(keys);
  }
}

class FrameScoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input.image.w = 640;
    input.image.h = 480;
    input.iqa.clarity = 80.0f;
    input.iqa.layout = 50.0f;
  }
  // A new frame with fresh records, as a new analyzer has them.
  void Fresh() {
    // SetUp must come last, because replacing the input also wipes the image size, clarity and
    // layout. clarityWeight is left as it is.
    input = FrameInputInfo{};
    subjects = QVVimoraTag::ScoreSubjects{};
    block = ScoreBlock{};
    block.scoreType = 2;
    SetUp();
  }
  void AddPerson(const PersonInfo& p) { input.object.person[input.object.personCnt++] = p; }
  void AddAnimal(int32_t id, BoxInfo face) {
    AnimalInfo& a = input.object.animal[input.object.animalCnt++];
    a.animal_id = id;
    a.animal_faceBox = face;
  }
  // Returns 0, or -1 for an illegal box. subjects and block persist, so a second call in one test
  // also shows that old results are overwritten.
  int32_t Score() {
    return QVVimoraTag::GetScore(input, clarityWeight, QVVimoraTag::ScoreLineValues{}, subjects, block);
  }
  const ScoreBlock& Block() const { return block; }

  FrameInputInfo input{};
  float clarityWeight = 0.7f;
  QVVimoraTag::ScoreSubjects subjects;
  ScoreBlock block{0, 0, 0, 0, 0, 0, 2, 0};  // as the analyzer's current tag starts
};

// The score is clarity x w + layout x (1 - w): clarity 80, layout 50 and w 0.675 give 54 + 16.25 =
// 70.25. The weight is 1 at clarity 0, the given weight at 60 and 0.6 at 100, with a parabola on
// either side of 60. With weight 0.5 the second one therefore rises, as in the last case.
TEST_F(FrameScoreTest, OrdinarySceneWeights) {
  struct Case {
    float clarity, layout, weight, expected;
  };
  for (const Case& c : {Case{80, 50, 0.7f, 70.25f},     // w = ((20)^2 (-10/1600) + 70) / 100 = 0.675
                        Case{30, 50, 0.7f, 31.5f},      // w = (900 (-30/3600) + 100) / 100 = 0.925
                        Case{60, 50, 0.7f, 57.0f},      // second parabola, w = weightClarity
                        Case{0, 50, 0.7f, 0.0f},        // w = 1: symmetry does not count
                        Case{100, 0, 0.7f, 60.0f},      // w = 0.6
                        Case{80, 50, 0.5f, 65.75f}}) {  // w = (400 x 10/1600 + 50) / 100 = 0.525
    EXPECT_NEAR(OrdinarySceneFrameScoreCal(c.clarity, c.layout, c.weight), c.expected, 1e-4f) << c.clarity;
  }
}

// With a person the total is 0.1 x composition + 0.5 x face score + 0.3 x clarity. basicScore is
// the plain clarity, 70, so the layout of 50 is not blended in as it is in an ordinary scene. No
// visible key points give pose type 6.
TEST_F(FrameScoreTest, CentredPersonWithoutFace) {
  // IP 76.43, CD 100, AR 70, FI 85: 0.5 x 100 + 0.25 x 70 + 0.25 x 85
  AddPerson(BoxedPerson(1, kCentredBox));
  input.iqa.faceScore = 17;
  input.iqa.clarity = 70.0f;
  ASSERT_EQ(Score(), 0);
  EXPECT_FLOAT_EQ(Val(Block().compScore), 88.75f);
  EXPECT_NEAR(Val(Block().totalScore), 38.375f, 1e-4f);  // 8.875 + 8.5 + 21
  EXPECT_EQ(Val(Block().faceScore), 17.0f);
  EXPECT_EQ(Val(Block().basicScore), 70.0f);
  EXPECT_EQ(Val(Block().scoreType), 0);
  EXPECT_EQ(subjects.mPersonSubjects[0].poseType, 6);
  EXPECT_FLOAT_EQ(subjects.mPersonSubjects[0].area, 40000.0f);

  input.iqa.faceScore = -13;  // penalties never lower the total
  ASSERT_EQ(Score(), 0);
  EXPECT_EQ(Val(Block().faceScore), 0.0f);
  EXPECT_NEAR(Val(Block().totalScore), 8.875f + 21.0f, 1e-4f);
}

// The body areas are 100, 400 and 100, so the ids come out as 2, 1, 3. The only face stays at
// index 0 though its person is now second, so faces and subjects must not be matched by index. The
// face size is the box width, 100, at angle 0 and the height, 50, at angle 90.
TEST_F(FrameScoreTest, SubjectsSortedByAreaAndFacesByAngle) {
  PersonInfo small = BoxedPerson(1, BoxInfo{0, 0, 10, 10, 0});
  small.person_isFaceExist = 1;
  small.person_faceBox = BoxInfo{10, 20, 110, 70, 0};
  AddPerson(small);
  AddPerson(BoxedPerson(2, BoxInfo{0, 0, 20, 20, 0}));
  AddPerson(BoxedPerson(3, BoxInfo{0, 0, 5, 20, 0}));  // ties with person 1, keeps its place after it
  ASSERT_EQ(Score(), 0);
  EXPECT_EQ(subjects.mPersonSubjects[0].id, 2);
  EXPECT_EQ(subjects.mPersonSubjects[1].id, 1);
  EXPECT_EQ(subjects.mPersonSubjects[2].id, 3);
  EXPECT_EQ(subjects.mPersonFaces[0].size, 100);
  EXPECT_FLOAT_EQ(subjects.mPersonFaces[0].center[0], 60.0f);
  EXPECT_FLOAT_EQ(subjects.mPersonFaces[0].center[1], 45.0f);
  input.angle = 90;
  ASSERT_EQ(Score(), 0);
  EXPECT_EQ(subjects.mPersonFaces[0].size, 50);
}

TEST_F(FrameScoreTest, SubjectsKeepTheBodyBoxAndKeyPointsBytes) {
  // Two persons, the smaller first, so the sort moves them.
  for (int32_t i = 0; i < 2; ++i) {
    PersonInfo p = BoxedPerson(i + 1, i == 0 ? BoxInfo{300, 200, 340, 260, 0.5f} : kCentredBox);
    // The pattern differs by 3 between the two persons at the same offset, so key points swapped
    // or left behind by the sort are noticed. Such bytes may form NaNs, which do not equal
    // themselves, hence the memcmp below.
    uint8_t* kpts = reinterpret_cast<uint8_t*>(p.person_bodyKpts);
    for (size_t b = 0; b < sizeof(p.person_bodyKpts); ++b) {
      kpts[b] = static_cast<uint8_t>(b * 7 + i * 3 + 1);
    }
    AddPerson(p);
  }
  ASSERT_EQ(Score(), 0);
  for (int32_t k = 0; k < 2; ++k) {
    const QVVimoraTag::SubjectInfo& subject = subjects.mPersonSubjects[k];
    const PersonInfo& person = input.object.person[1 - k];  // largest first
    EXPECT_EQ(subject.id, Val(person.person_id));
    EXPECT_EQ(std::memcmp(&subject.bodyBox, &person.person_bodyBbox, sizeof(BoxInfo)), 0) << k;
    EXPECT_EQ(std::memcmp(subject.kpts, person.person_bodyKpts, sizeof(subject.kpts)), 0) << k;
  }
}

// Without a valid person the animal supplies the composition: 0.25 x 88.75 + 0.25 x 100 + 0.5 x 80
// = 87.1875. scoreType follows the person count and not validity, so two invalid persons give type
// 0 and face score 0, and the total falls to 62.1875 while the animal's composition stays.
TEST_F(FrameScoreTest, AnimalsScoredWithoutValidPersons) {
  // The animal face box is centred, so its composition matches the centred person.
  AddAnimal(7, kCentredBox);
  ASSERT_EQ(Score(), 0);
  EXPECT_FLOAT_EQ(Val(Block().compScore), 88.75f);
  EXPECT_EQ(Val(Block().scoreType), 1);
  EXPECT_EQ(Val(Block().faceScore), 100.0f);
  EXPECT_NEAR(Val(Block().totalScore), 0.25f * 88.75f + (25.0f + 40.0f), 1e-4f);

  // Persons listed but none valid: face scoring set 0, the animal gives the composition.
  PersonInfo invalid = BoxedPerson(1, BoxInfo{});
  invalid.person_isValidPeople = 0;
  AddPerson(invalid);
  AddPerson(invalid);
  QVVimoraTag::FaceScoreState faces;
  ASSERT_EQ(QVVimoraTag::GetHumanFaceScore(QVVimoraTag::FaceScoreParams{}, faces, input.object, input.iqa),
            0);
  ASSERT_EQ(Score(), 0);
  EXPECT_EQ(Val(Block().scoreType), 0);
  EXPECT_EQ(Val(Block().faceScore), 0.0f);
  EXPECT_NEAR(Val(Block().totalScore), 0.25f * 88.75f + 0.5f * 80.0f, 1e-4f);

  // A negative person count means none: the animal scoring applies.
  input.object.personCnt = -1;
  ASSERT_EQ(Score(), 0);
  EXPECT_EQ(Val(Block().scoreType), 1);
}

// A box passes when its area, width times height in wrapping int32, is above zero. Two reversed
// sides give (-50) x (-100) = 5000 and pass, while 65536 x 32768 wraps to -2^31 and fails. The
// error line has to appear exactly when the result is -1, with the wrapped area printed to six
// decimals.
TEST_F(FrameScoreTest, IllegalBoxAreasFailTheFrame) {
  struct Case {
    const char* what;
    BoxInfo box;
    const char* areaText;  // nullptr: the box passes
  };
  const Case cases[] = {
      {"xmax < xmin", {100, 100, 50, 200, 0}, "-5000.000000"},
      {"zero width", {100, 100, 100, 200, 0}, "0.000000"},
      {"all zero", {0, 0, 0, 0, 0}, "0.000000"},
      {"both reversed: positive area", {100, 200, 50, 100, 0}, nullptr},
      // the int32 arithmetic wraps: width 2^32 - 1 is -1, 2^31 is INT32_MIN, 2^32 is 0
      {"full int32 width", {INT32_MIN, 0, INT32_MAX, 1, 0}, "-1.000000"},
      {"area 2^31", {0, 0, 65536, 32768, 0}, "-2147483648.000000"},
      {"area 2^32", {0, 0, 65536, 65536, 0}, "0.000000"},
      {"area 2^33 + 2^16", {0, 0, 131073, 65536, 0}, nullptr},  // wraps to 65536
  };
  for (const Case& c : cases) {
    for (bool animal : {false, true}) {
      // Records of the previous case would stay otherwise, and a leftover valid person would keep
      // the animal's box from being looked at.
      Fresh();
      if (animal) {
        AddAnimal(1, c.box);
      } else {
        AddPerson(BoxedPerson(1, c.box));
      }
      LogCapture log;
      const int32_t result = Score();
      const auto lines = log.Lines();
      const std::string message = std::string(animal ? "Animal" : "Person") + " bBoX area " +
                                  (c.areaText ? c.areaText : "") + " is illegal, Error.";
      EXPECT_EQ(result, c.areaText ? -1 : 0) << c.what << animal;
      EXPECT_EQ(HasLine(lines, 'E', "E", "GetScore", message), c.areaText != nullptr) << c.what << animal;
    }
  }
}

TEST_F(FrameScoreTest, OnlyValidPersonsBoxesAreChecked) {
  PersonInfo invalid = BoxedPerson(1, BoxInfo{});
  invalid.person_isValidPeople = 0;
  AddPerson(invalid);
  AddPerson(BoxedPerson(2, kCentredBox));
  AddAnimal(3, BoxInfo{});  // not looked at: there is a valid person
  EXPECT_EQ(Score(), 0);
}

// The centre is half the wrapped sum of two edges, so -2 gives -1. The face box has no area here,
// yet the frame passes: the area check applies to the body box.
TEST_F(FrameScoreTest, FaceBoxCentreSumsWrap) {
  PersonInfo p = BoxedPerson(1, kCentredBox);
  p.person_isFaceExist = 1;
  p.person_faceBox = BoxInfo{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, 0};
  AddPerson(p);
  ASSERT_EQ(Score(), 0);
  EXPECT_EQ(subjects.mPersonFaces[0].size, 0);
  EXPECT_FLOAT_EQ(subjects.mPersonFaces[0].center[0], -1.0f);  // 2^32 - 2 wrapped to -2
  EXPECT_FLOAT_EQ(subjects.mPersonFaces[0].center[1], 0.0f);   // -2^32 wrapped to 0
}

// A result of 0 does not mean the scores are finite: NaN clarity comes out as a NaN total. The
// second half only asks for a normal return, with three persons whose key points are not finite
// and image sizes above INT32_MAX.
TEST_F(FrameScoreTest, NonFiniteInputsNeverFail) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  input.iqa.clarity = nan;
  input.iqa.layout = inf;
  ASSERT_EQ(Score(), 0);
  EXPECT_TRUE(std::isnan(Val(Block().totalScore)));

  PersonInfo p = BoxedPerson(1, kCentredBox);
  for (auto& kpt : p.person_bodyKpts) {
    kpt = KeyPoint{nan, inf, 0.9f};
  }
  p.person_isFaceExist = 1;
  p.person_faceBox = kCentredBox;
  AddPerson(p);
  AddPerson(p);
  AddPerson(p);
  input.image.w = UINT32_MAX;
  input.image.h = 0x80000000u;
  input.iqa.clarity = -inf;
  EXPECT_EQ(Score(), 0);
}

class JumpUpdateTest : public ::testing::Test {
 protected:
  int32_t Update() { return QVVimoraTag::UpdateFrameScore(action, motionDelayFrame, lastJumpTime, queue); }
  // Queues tags with frameTime 1000 + i and distinct scores.
  void Queue(int32_t count) {
    // Appends without clearing, so a test that queues twice has to empty the queue first. The
    // basic scores count up from 60 and so tell which tag is being read.
    for (int32_t i = 0; i < count; ++i) {
      FrameTag tag{};
      tag.frameTime = 1000 + i;
      tag.score.basicScore = 60.0f + static_cast<float>(i);
      tag.score.faceScore = 20.0f;
      tag.score.compScore = 80.0f;
      tag.score.totalScore = 50.0f;
      tag.score.scoreType = 0;
      queue.push_back(tag);
    }
  }
  // jumpScore is given as a fraction; the update stores it times 100, so 0.5 becomes 50.
  void Report(int64_t jumpTime, float jumpScore, uint8_t isJump = 1) {
    action.isJump = isJump;
    action.jumpTime = jumpTime;
    action.jumpScore = jumpScore;
  }
  const ScoreBlock& At(size_t i) const { return queue[i].score; }

  ActionInfo action{};
  int32_t motionDelayFrame = 10;  // the configuration's start value
  int64_t lastJumpTime = -1;
  QVVimoraTag::FixedRing<FrameTag, QVVimoraTag::kFrameTagQueueMax> queue;
};

// Time 1007 sits at index 7 of ten tags, inside the searched range. isJump is copied as given, so
// 5 stays 5, and the total becomes 55.1 while the neighbours at 6 and 8 keep theirs.
TEST_F(JumpUpdateTest, RewritesTheTagThreeBackOnce) {
  Queue(10);
  Report(1007, 0.5f, 5);
  ASSERT_EQ(Update(), 0);
  // 0.6 x 50 + (0.3 x 67 + 0.05 x 20 + 0.05 x 80)
  EXPECT_NEAR(Val(At(7).totalScore), 30.0f + 20.1f + 1.0f + 4.0f, 1e-4f);
  EXPECT_EQ(Val(At(7).isJump), 5);
  EXPECT_EQ(Val(At(7).jumpTime), 1007);
  EXPECT_FLOAT_EQ(Val(At(7).jumpScore), 50.0f);
  EXPECT_EQ(Val(At(7).basicScore), 67.0f);
  EXPECT_EQ(Val(At(7).scoreType), 0);
  EXPECT_EQ(lastJumpTime, 1007);
  for (size_t i : {6u, 8u}) {
    EXPECT_EQ(Val(At(i).totalScore), 50.0f);
    EXPECT_EQ(Val(At(i).isJump), 0);
  }

  const float before = At(7).totalScore;
  Report(1007, 0.9f);  // the same jump reported again
  EXPECT_EQ(Update(), 0);
  EXPECT_EQ(Val(At(7).totalScore), before);
}

TEST_F(JumpUpdateTest, NoJumpChangesNothing) {
  Queue(3);
  Report(1002, 0.5f, 0);
  EXPECT_EQ(Update(), 0);
  EXPECT_EQ(lastJumpTime, -1);
  EXPECT_EQ(Val(At(2).totalScore), 50.0f);
}

// With times 1000 to 1010 queued and a delay of 10, the search covers 1001 to 1010, the newest
// included. A delay beyond the queue length covers the whole queue, and zero or less covers
// nothing. INT32_MIN is an edge of its own, because negating it or subtracting it from a length
// overflows int32.
TEST_F(JumpUpdateTest, SearchesOnlyTheNewestMotionDelayFrames) {
  struct Case {
    const char* what;
    int32_t queued;
    int32_t motionDelayFrame;
    int64_t jumpTime;
    bool found;
  };
  const Case cases[] = {
      {"11 back", 11, 10, 1000, false},
      {"10 back", 11, 10, 1001, true},
      {"newest queued tag", 11, 10, 1010, true},
      {"empty queue", 0, 10, 1000, false},
      {"delay longer than the queue", 5, 200, 1000, true},
      {"delay 0", 5, 0, 1004, false},
      {"negative delay", 5, -3, 1004, false},
      {"most negative delay", 5, INT32_MIN, 1004, false},
      {"no tag at that time", 5, 10, 999, false},
  };
  for (const Case& c : cases) {
    // Queue appends and several cases reuse a jump time, so the tags and lastJumpTime both have to
    // be reset, or a case would be answered by the one before.
    queue.clear();
    lastJumpTime = -1;
    motionDelayFrame = c.motionDelayFrame;
    Queue(c.queued);
    Report(c.jumpTime, 0.5f);
    LogCapture log;
    EXPECT_EQ(Update(), c.found ? 0 : -1) << c.what;
    EXPECT_EQ(HasLine(log.Lines(), 'E', "E", "UpdateFrameScore",
                      "don't find sport frame, maybe time interval is too long!"),
              !c.found)
        << c.what;
    // A lost jump is not retried.
    EXPECT_EQ(lastJumpTime, c.jumpTime) << c.what;
    EXPECT_EQ(Update(), 0) << c.what;
  }
}

}  // namespace
