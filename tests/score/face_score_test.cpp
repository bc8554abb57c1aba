/*
 * Checks how the persons of a frame are turned into one face score. Usable faces, those of valid
 * persons with an area above 0, are sorted by size into the state, scored one by one, weighted by
 * size and by the number of faces, and summed. If there is at least one, each remaining person
 * costs 20. SetPersons fills the input and Score runs the calculation, after which some tests read
 * the sorted faces from the state.
 */
#include "score/face_score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/test_support.h"

namespace {

using vt_test::Val;

using QVVimoraTag::FaceScoreParams;
using QVVimoraTag::FaceScoreState;

// A valid main person with a smiling, eyes-open face: face score 60.
PersonInfo SmilingPerson(int32_t id, double faceArea) {
  // The smile gives 40 x 0.9 = 36 and the open eyes 30 x 0.8 = 24, which makes the 60 that the
  // size tests build on.
  PersonInfo p{};
  p.person_id = id;
  p.person_isFaceExist = 1;
  p.person_isSmile = 1;
  p.person_smileScore = 0.9f;
  p.person_isOpenEye = 1;
  p.openEyeScore = 0.8f;
  p.person_isMainPeople = 1;
  p.person_isValidPeople = 1;
  p.faceArea = faceArea;
  return p;
}

class FaceScoreTest : public ::testing::Test {
 protected:
  void SetPersons(const std::vector<PersonInfo>& persons) {
    // Entries past the new count keep persons from earlier calls, so personCnt is what ends the
    // list. The vector must not be longer than the person array.
    objects.personCnt = static_cast<int32_t>(persons.size());
    for (size_t i = 0; i < persons.size(); ++i) {
      objects.person[i] = persons[i];
    }
    iqa.faceScore = 55;  // the caller's value, always replaced
  }
  int32_t Score() {
    EXPECT_EQ(QVVimoraTag::GetHumanFaceScore(params, state, objects, iqa), 0);
    return iqa.faceScore;
  }
  float ScaleWeight(float faceSizeScale) const {
    return QVVimoraTag::GetScaleWeightS4(params, faceSizeScale);
  }

  const FaceScoreParams params;
  FaceScoreState state;
  ObjectSet objects{};
  IqaInfo iqa{};
};

// Three persons, one usable face; the other two cost the no-face penalty 2 x 20.
TEST_F(FaceScoreTest, OneFaceAmongThreePersonsBySize) {
  PersonInfo invalid = SmilingPerson(2, 0.09);
  invalid.person_isValidPeople = 0;
  const PersonInfo noFace = SmilingPerson(3, 0.0);
  struct Case {
    double faceArea;
    int32_t expected;  // sum of S4 x 60 (capped to 50 for S4 < 0.7), minus 40
  };
  // S4 is taken at the square root of the area, so 0.09 becomes 0.3 and 0.0025 becomes 0.05.
  // Without the cap the last case would give 0.5295 x 60 - 40 = -8 instead of -13.
  for (const Case& c : {Case{0.09, 17},        // middle band, S4 0.9597: 57.58 - 40
                        Case{0.01, 17},        // lower band, S4 0.9635: 57.81 - 40
                        Case{0.0025, 5},       // S4 0.7562 is not below 0.7, no cap: 45.37 - 40
                        Case{0.0001, -13}}) {  // S4 0.5295 caps 60 to 50: 26.48 - 40, toward zero
    SetPersons({SmilingPerson(1, c.faceArea), invalid, noFace});
    EXPECT_EQ(Score(), c.expected) << c.faceArea;
  }
}

TEST_F(FaceScoreTest, NoUsableFaceGivesZeroWithoutPenalty) {
  PersonInfo invalid = SmilingPerson(1, 0.09);
  invalid.person_isValidPeople = 0;
  SetPersons({invalid, invalid});
  EXPECT_EQ(Score(), 0);
  // Zero, negative and NaN areas are not above 0. With no usable face the three persons cost
  // nothing, whereas beside a usable one they would cost 60.
  SetPersons({SmilingPerson(1, 0.0), SmilingPerson(2, -0.5), SmilingPerson(3, std::nan(""))});
  EXPECT_EQ(Score(), 0);
  SetPersons({});
  EXPECT_EQ(Score(), 0);
  // A negative count acts as an empty list, even though the person array still holds entries.
  objects.personCnt = -3;
  EXPECT_EQ(Score(), 0);
}

TEST_F(FaceScoreTest, SevenFacesWeighNothingLeavingOnlyPenalty) {
  std::vector<PersonInfo> persons;
  for (int32_t i = 0; i < 7; ++i) {
    persons.push_back(SmilingPerson(i, 0.09));
  }
  SetPersons(persons);
  EXPECT_EQ(Score(), 0);
  // Seven faces have count weight 0, so the sum is 0. The two added persons without an area bring
  // the penalty of 2 x 20 but do not change the face count.
  persons.push_back(SmilingPerson(7, 0.0));
  persons.push_back(SmilingPerson(8, 0.0));
  SetPersons(persons);
  EXPECT_EQ(Score(), -40);
}

TEST_F(FaceScoreTest, TwoFacesUseTheirCountWeight) {
  // Both faces in the middle band at 0.3: 0.55 x (S4 x 60) each.
  SetPersons({SmilingPerson(1, 0.09), SmilingPerson(2, 0.09)});
  const double s4 = std::exp(-0.5 * std::pow(3.5 * (0.3 - 0.3819), 2));
  EXPECT_EQ(Score(), static_cast<int32_t>(2 * 0.55 * s4 * 60));  // 63.3
}

TEST_F(FaceScoreTest, FacesSortedLargestFirstKeepingTies) {
  SetPersons(
      {SmilingPerson(1, 0.04), SmilingPerson(2, 0.09), SmilingPerson(3, 0.04), SmilingPerson(4, 0.16)});
  // Called for its effect on the state. Persons 1 and 3 tie at 0.04 and must keep their input
  // order.
  Score();
  const int32_t expectedIds[] = {4, 2, 1, 3};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Val(state.mHumanFaces[i].person_id), expectedIds[i]) << i;
  }
}

// The face records kept are those std::stable_sort gives on the usable
// faces (valid, area above 0), byte for byte; a negative id marks an
// invalid person.
TEST_F(FaceScoreTest, KeptFacesAreTheStableSortOfTheUsableOnes) {
  struct Case {
    std::vector<int32_t> ids;
    std::vector<double> areas;
  };
  const double nan = std::nan("");
  const std::vector<Case> cases = {
      {{1, 2, 3}, {0.04, 0.09, 0.16}},                                    // smallest first: reversed
      {{1, 2, 3}, {0.16, 0.09, 0.04}},                                    // already in order
      {{1, 2, 3, 4, 5}, {0.09, 0.09, 0.09, 0.09, 0.09}},                  // all tied
      {{1, -2, 3, 4, -5, 6}, {0.04, 0.25, 0.09, 0.04, 0.5, 0.09}},        // invalid ones skipped
      {{1, 2, 3, 4, 5, 6, 7}, {0.0, 0.09, nan, -0.1, 0.09, 0.01, 0.16}},  // unusable areas
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0.01, 0.02, 0.01, 0.03, 0.02, 0.01, 0.04, 0.03, 0.02, 0.01}},
  };
  for (const Case& c : cases) {
    std::vector<PersonInfo> persons;
    for (size_t i = 0; i < c.ids.size(); ++i) {
      PersonInfo p = SmilingPerson(c.ids[i] < 0 ? -c.ids[i] : c.ids[i], c.areas[i]);
      p.person_isValidPeople = c.ids[i] < 0 ? 0 : 1;
      // Gives each record its own byte outside the sort key (3, 14, 25 and so on), so the byte
      // comparison notices a record that was only partly moved.
      p.reserved1[0] = static_cast<uint8_t>(i * 11 + 3);
      persons.push_back(p);
    }
    std::vector<PersonInfo> expected;
    for (const PersonInfo& p : persons) {
      // This filter also keeps NaN areas out of the sort below, where they would break the strict
      // ordering that std::stable_sort requires.
      if (p.person_isValidPeople != 0 && p.faceArea > 0.0) {
        expected.push_back(p);
      }
    }
    std::stable_sort(expected.begin(), expected.end(),
                     [](const PersonInfo& a, const PersonInfo& b) { return a.faceArea > b.faceArea; });
    SetPersons(persons);
    Score();
    // Places past the usable faces are not compared, because the state is reused from case to case
    // and may hold older records there.
    for (size_t k = 0; k < expected.size(); ++k) {
      EXPECT_EQ(std::memcmp(&state.mHumanFaces[k], &expected[k], sizeof(PersonInfo)), 0)
          << "place " << k << " of " << c.ids.size() << " persons";
    }
  }
}

TEST_F(FaceScoreTest, ScaleWeightBands) {
  struct Case {
    float scale;
    double mean;
    double k;
  };
  // The band limits themselves belong to the middle band.
  for (const Case& c : {Case{0.1f, 0.1287, 9.5}, Case{0.1963f, 0.3819, 3.5}, Case{0.3f, 0.3819, 3.5},
                        Case{0.578f, 0.3819, 3.5}, Case{0.6f, 0.65, 9.5}}) {
    const double expected = std::exp(-0.5 * std::pow(c.k * (c.scale - c.mean), 2));
    EXPECT_NEAR(ScaleWeight(c.scale), expected, 2e-6) << c.scale;
  }
  EXPECT_FLOAT_EQ(ScaleWeight(0.3819f), 1.0f);
  EXPECT_TRUE(std::isnan(ScaleWeight(std::nanf(""))));
}

TEST_F(FaceScoreTest, SingleFaceScore) {
  struct Case {
    const char* what;
    uint8_t faceExist, smile, openEye, decorous, valid, main;
    float smileScore, decorousScore;
    int32_t expected;
    float smileAfter;
  };
  // Smile counts 40, open eyes 30 and decorous 30, each times its score and just when its flag is
  // set. The eye score stays at 0.8 from SmilingPerson, so open eyes add 24. The factor 0.6
  // applies to a valid person who is not main, and a person with neither flag keeps the full 60.
  const Case cases[] = {
      {"smile and eyes", 1, 1, 1, 0, 1, 1, 0.9f, 0.7f, 60, 0.9f},
      {"valid, not main: 60 %", 1, 1, 1, 0, 1, 0, 0.9f, 0.7f, 36, 0.9f},
      {"neither valid nor main", 1, 1, 1, 0, 0, 0, 0.9f, 0.7f, 60, 0.9f},
      {"no face", 0, 1, 1, 1, 1, 1, 0.9f, 0.7f, 0, 0.9f},
      {"ungraded smile 0.49 -> 0.6", 1, 1, 0, 0, 1, 1, 0.49f, 0.0f, 24, 0.6f},
      {"0.49 without smile flag", 1, 0, 0, 0, 1, 1, 0.49f, 0.0f, 0, 0.49f},
      {"decorous only", 1, 0, 0, 1, 1, 1, 0.9f, 0.5f, 15, 0.9f},
      {"all three", 1, 1, 1, 1, 1, 1, 0.5f, 0.5f, 59, 0.5f},  // 15 + 20 + 24
  };
  for (const Case& c : cases) {
    PersonInfo face = SmilingPerson(1, 0.09);
    face.person_isFaceExist = c.faceExist;
    face.person_isSmile = c.smile;
    face.person_smileScore = c.smileScore;
    face.person_isOpenEye = c.openEye;
    face.person_isDecorous = c.decorous;
    face.decorousScore = c.decorousScore;
    face.person_isValidPeople = c.valid;
    face.person_isMainPeople = c.main;
    // The call can write a raised smile score back into the face, so the field is checked after
    // it.
    EXPECT_EQ(QVVimoraTag::GetFaceScore(face), c.expected) << c.what;
    EXPECT_FLOAT_EQ(Val(face.person_smileScore), c.smileAfter) << c.what;
  }
}

TEST_F(FaceScoreTest, NonFiniteScoresSaturate) {
  PersonInfo face = SmilingPerson(1, 0.09);
  // NaN spreads through the sum although the eyes alone would give 24, and it ends as 0 rather
  // than as a limit.
  face.person_smileScore = std::nanf("");
  EXPECT_EQ(QVVimoraTag::GetFaceScore(face), 0);
  face.person_smileScore = std::numeric_limits<float>::infinity();
  EXPECT_EQ(QVVimoraTag::GetFaceScore(face), INT32_MAX);
  face.person_smileScore = -std::numeric_limits<float>::infinity();
  EXPECT_EQ(QVVimoraTag::GetFaceScore(face), INT32_MIN);

  // Two saturated face scores push the sum beyond int32 (2 x 0.55 x 0.96 x
  // 2^31), which clamps as well.
  PersonInfo huge = SmilingPerson(1, 0.09);
  huge.person_smileScore = std::numeric_limits<float>::infinity();
  SetPersons({huge, huge});
  EXPECT_EQ(Score(), INT32_MAX);
  huge.person_smileScore = -std::numeric_limits<float>::infinity();
  SetPersons({huge, huge});
  EXPECT_EQ(Score(), INT32_MIN);
  // An infinite face area has size weight 0; only the face count matters.
  SetPersons({SmilingPerson(1, std::numeric_limits<double>::infinity()), SmilingPerson(2, 0.0)});
  // The infinite area still counts as a usable face, so the second person's penalty of 20 applies.
  // Were it unusable, the result would be 0.
  EXPECT_EQ(Score(), -20);
}

}  // namespace
