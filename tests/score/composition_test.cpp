/*
 * Checks the geometric scores of a frame: how near its subjects lie to the thirds points and the
 * centre, how they line up, and how close its faces are. Pose type and mass point are linked,
 * since the visible key points decide the pose and the pose then selects the key points to
 * average. Tables carry the expected values, and the last test feeds extreme sizes and non-finite
 * points.
 */
#include "score/composition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace {

using namespace QVVimoraTag;

constexpr int32_t kW = 640;
constexpr int32_t kH = 480;

// A smaller area gives a subject more weight in the two distance scores: areas 400 and 100 weigh 1
// and 4. With one subject the area cancels out.
SubjectInfo Subject(float x, float y, float area = 100.0f) {
  SubjectInfo s{};
  s.area = area;
  s.massPoint[0] = x;
  s.massPoint[1] = y;
  return s;
}

// A subject whose listed key points have the given score and all others 0.
SubjectInfo WithKpts(std::initializer_list<int> visible, float score = 0.9f) {
  SubjectInfo s{};
  for (int k : visible) {
    s.kpts[k].score = score;
    // The points differ in both coordinates, so a mean shows which of them went into it.
    s.kpts[k].x = 10.0f * static_cast<float>(k + 1);
    s.kpts[k].y = 100.0f + static_cast<float>(k);
  }
  s.bodyBox = BoxInfo{100, 200, 300, 600, 0.9f};
  return s;
}

TEST(CompositionTest, DistancesToThirdsAndCentre) {
  struct Case {
    const char* what;
    std::vector<SubjectInfo> subjects;
    float interest;
    float centre;
  };
  const Case cases[] = {
      {"centre", {Subject(320, 240)}, 76.4298f, 100.0f},         // 100 - 100 sqrt(2)/6
      {"top-left corner", {Subject(0, 0)}, 52.8595f, 29.2893f},  // 100 - 100 sqrt(2)/3, 100 - 100 sqrt(.5)
      {"on a thirds point", {Subject(kW / 3.0f, kH / 3.0f)}, 100.0f, 76.4298f},
      {"on the far thirds point", {Subject(2 * kW / 3.0f, 2 * kH / 3.0f)}, 100.0f, 76.4298f},
      // weights 1 and 4: D = 100 (0 + 4 x 0.7071) / 5
      {"quarter-size subject in the corner",
       {Subject(320, 240, 400), Subject(0, 0, 100)},
       57.5736f,
       43.4315f},
      {"no subjects", {}, 100.0f, 100.0f},
      {"far outside: never below 0", {Subject(-5000, -5000)}, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    const auto n = static_cast<int32_t>(c.subjects.size());
    // Height comes before width in these calls. In the empty case data() may be null, so the count
    // of 0 has to be enough.
    EXPECT_NEAR(InterestPointsToPersonDis(c.subjects.data(), n, kH, kW), c.interest, 1e-3f) << c.what;
    EXPECT_NEAR(CenterToPersonDis(c.subjects.data(), n, kH, kW), c.centre, 1e-3f) << c.what;
  }
}

TEST(CompositionTest, Arrangement) {
  struct Case {
    const char* what;
    std::vector<SubjectInfo> subjects;
    int32_t expected;
  };
  // With three subjects the smaller of the two spreads decides, as 100 - 400 sigma. In the
  // diagonal case v has sigma 0.163, which would give 34, but the smaller u gives 67.
  const Case cases[] = {
      {"two subjects", {Subject(10, 10), Subject(600, 400)}, 70},
      {"one row", {Subject(64, 240), Subject(320, 240), Subject(600, 240)}, 100},
      {"one column", {Subject(320, 48), Subject(320, 240), Subject(320, 400)}, 100},
      // normalised (.1,.1) (.5,.9) (.9,.5): sigma 0.327 capped at 0.25
      {"spread both ways", {Subject(64, 48), Subject(320, 432), Subject(576, 240)}, 0},
      // sigma u = sqrt(0.02 / 3) = 0.0816: 100 - 32.66, toward zero
      {"diagonal", {Subject(256, 144), Subject(320, 240), Subject(384, 336)}, 67},
      {"NaN mass point", {Subject(NAN, 10), Subject(NAN, 20), Subject(NAN, 30)}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MultiPersonArrangement(c.subjects.data(), static_cast<int32_t>(c.subjects.size()), kH, kW),
              c.expected)
        << c.what;
  }
}

FaceInfo Face(int32_t size, float x, float y) {
  FaceInfo f{};
  f.size = size;
  f.center[0] = x;
  f.center[1] = y;
  return f;
}

TEST(CompositionTest, FaceIntimacy) {
  struct Case {
    const char* what;
    std::vector<FaceInfo> faces;
    float expected;
  };
  // r is the sum of the face sizes over the largest distance between two faces: 80 + 80 over 200
  // gives 0.8. Beyond 0.8 the excess is divided by 6, so r = 1 becomes 0.8 + 0.2 / 6 = 0.8333.
  const Case cases[] = {
      {"one face", {Face(100, 0, 0)}, 85.0f},
      {"r = 1.0 flattened", {Face(100, 0, 0), Face(100, 200, 0)}, 83.3333f},
      {"r = 0.5", {Face(100, 0, 0), Face(100, 0, 400)}, 50.0f},
      {"r = 0.8 exactly is kept", {Face(80, 0, 0), Face(80, 120, 160)}, 80.0f},
      {"all at one point", {Face(100, 5, 5), Face(100, 5, 5), Face(100, 5, 5)}, 0.0f},
      // largest distance 500 over three faces; r = 6 -> 0.8 + 5.2 / 6, not clamped
      {"close and large", {Face(1000, 0, 0), Face(1000, 300, 400), Face(1000, 0, 400)}, 166.6667f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(FrameFaceIntimacy(c.faces.data(), static_cast<int32_t>(c.faces.size())), c.expected, 1e-3f)
        << c.what;
  }
}

TEST(CompositionTest, PoseTypeFromVisibleKeyPoints) {
  struct Case {
    std::initializer_list<int> visible;
    uint8_t expected;
  };
  // Without point 0 the number of visible points decides: none gives 6, three or four give 5, five
  // give 4. With it, one or two points give 0, and from three on it matters which they are: {0, 1,
  // 2} is 1, adding 8 or 9 makes it 2, and adding 12 or 13 makes it 3.
  const Case cases[] = {
      {{}, 6},           {{1, 2, 3}, 5},    {{1, 2, 3, 4}, 5}, {{1, 2, 3, 4, 5}, 4}, {{0}, 0},
      {{0, 1}, 0},       {{0, 7}, 0},       {{0, 2, 3}, 3},    {{0, 1, 2, 12}, 3},   {{0, 1, 2, 13}, 3},
      {{0, 1, 2, 8}, 2}, {{0, 1, 2, 9}, 2}, {{0, 1, 2}, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PoseTypeForPerson(WithKpts(c.visible)), c.expected) << c.visible.size();
  }
}

TEST(CompositionTest, KeyPointVisibleFromHalf) {
  // Point 0 alone gives type 0 when visible and 6 when not, so the result shows the threshold
  // directly. NaN counts as not visible.
  EXPECT_EQ(PoseTypeForPerson(WithKpts({0}, 0.5f)), 0);
  EXPECT_EQ(PoseTypeForPerson(WithKpts({0}, std::nextafter(0.5f, 0.0f))), 0);  // within the epsilon
  EXPECT_EQ(PoseTypeForPerson(WithKpts({0}, 0.49f)), 6);
  EXPECT_EQ(PoseTypeForPerson(WithKpts({0}, NAN)), 6);
}

TEST(CompositionTest, MassPoints) {
  // Pose 1 averages points 1 to 3 and leaves out the nose: (20, 101), (30, 102) and (40, 103) give
  // (30, 102).
  struct Case {
    const char* what;
    SubjectInfo subject;
    uint8_t poseType;
    float x, y, third;
  };
  // Key point k sits at (10 (k + 1), 100 + k); the body box centre is (200, 400).
  const Case cases[] = {
      {"no visible key point: box centre", WithKpts({}), 6, 200.0f, 400.0f, 7.0f},
      {"few without the nose: box centre", WithKpts({1, 2}), 5, 200.0f, 400.0f, 7.0f},
      {"nose and an unmasked point", WithKpts({0, 7}), 0, 10.0f, 100.0f, 0.0f},
      {"nose and neck averaged", WithKpts({0, 1}), 0, 15.0f, 100.5f, 0.0f},
      {"mask 1..3 of pose 1", WithKpts({0, 1, 2, 3}), 1, 30.0f, 102.0f, 0.0f},
      {"mask without a visible point: box centre", WithKpts({0, 8}), 1, 200.0f, 400.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SubjectInfo s = c.subject;
    s.poseType = c.poseType;
    // A marker that shows whether the third component is written: poses 5 and 6 keep the 7, while
    // poses 0 and 1 set it to 0, even when falling back to the box centre.
    s.massPoint[2] = 7.0f;
    ASSERT_EQ(MassPointForPerson(&s, 1), 0) << c.what;
    EXPECT_FLOAT_EQ(s.massPoint[0], c.x) << c.what;
    EXPECT_FLOAT_EQ(s.massPoint[1], c.y) << c.what;
    EXPECT_FLOAT_EQ(s.massPoint[2], c.third) << c.what;
  }
}

TEST(CompositionTest, ExtremeImageSizesStayDefined) {
  // An image size of 2^31 arrives as INT32_MIN; doubled in int32 it wraps to
  // 0, which puts the far thirds point at the origin.
  const SubjectInfo origin = Subject(0, 0);
  EXPECT_FLOAT_EQ(InterestPointsToPersonDis(&origin, 1, INT32_MIN, INT32_MIN), 100.0f);

  const SubjectInfo subjects[] = {Subject(320, 240), Subject(10, 10), Subject(NAN, INFINITY)};
  for (int32_t size : {INT32_MAX, INT32_MIN, -1, 0}) {
    for (float dis :
         {InterestPointsToPersonDis(subjects, 3, size, size), CenterToPersonDis(subjects, 3, size, size)}) {
      EXPECT_TRUE(std::isnan(dis) || (dis >= 0.0f && dis <= 100.0f)) << size << " " << dis;
    }
    // An integer cannot carry NaN, and converting NaN to int32 is undefined, so unlike the
    // distances above this result has to be in range without exception.
    const int32_t arrangement = MultiPersonArrangement(subjects, 3, size, size);
    EXPECT_TRUE(arrangement >= 0 && arrangement <= 100) << size;
  }
  const FaceInfo faces[] = {Face(INT32_MAX, INFINITY, 0), Face(INT32_MIN, NAN, 0)};
  EXPECT_FLOAT_EQ(FrameFaceIntimacy(faces, 2), 0.0f);  // no finite distance: maxDis stays 0
}

}  // namespace
