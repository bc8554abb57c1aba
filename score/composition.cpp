// Composition measures of one frame's subjects. Each measure is on a scale of
// about 0 to 100; the frame score mixes them into the composition score.
#include "score/composition.h"

#include <algorithm>
#include <cmath>

#include "bounded/memcpy_s.h"
#include "core/constants.h"
#include "core/numeric.h"
#include "log/vt_log.h"

namespace QVVimoraTag {

namespace {

constexpr int32_t kKpts = VIMORATAG_KEYPOINTS;
constexpr uint8_t kPoseBoxCentre = 5;  // pose types from here on carry no usable key points

// Key points averaged into the mass point, per pose type 0 to 4.
constexpr uint8_t kMassPointMasks[5][kKpts] = {
    {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0},
};

// Visible from a score of 0.5 on; the epsilon keeps a score that arrives as
// 0.5 minus rounding noise visible. NaN is never visible.
bool IsVisible(const KeyPoint& kpt) {
  const float score = kpt.score;
  return score > 0.5f || std::fabs(score - 0.5f) < kFloatEqualEpsilon;
}

void SetBoxCentre(SubjectInfo& subject) {
  const BoxInfo& box = subject.bodyBox;
  subject.massPoint[0] = (static_cast<float>(box.xmin) + static_cast<float>(box.xmax)) * 0.5f;
  subject.massPoint[1] = (static_cast<float>(box.ymin) + static_cast<float>(box.ymax)) * 0.5f;
}

// Normalised distance of a point from (px, py): the differences in float, the
// rest in double.
double NormalisedDistance(float x, float y, float px, float py, float w, float h) {
  const float dx = (x - px) / w;
  const float dy = (y - py) / h;
  return std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
}

// Adds weight x distance to the running sum in the distance's precision: a
// float distance in float, a double one through double.
float AddWeighted(float sum, float weight, float distance) { return sum + weight * distance; }
float AddWeighted(float sum, float weight, double distance) {
  return static_cast<float>(sum + weight * distance);
}

// 100 minus the subjects' weighted mean distance in percent; never negative.
// `distance` gives a subject's normalised distance from the reference points.
template <typename Distance>
float WeightedDistanceResult(const SubjectInfo* subjects, int32_t n, Distance distance) {
  float weightedSum = 0.0f;
  float totalWeight = 0.0f;
  for (int32_t k = 0; k < n; ++k) {
    // A subject a quarter the size of the largest pulls four times as hard.
    const float weight = subjects[0].area / subjects[k].area;
    weightedSum = AddWeighted(weightedSum, weight, distance(subjects[k]));
    totalWeight += weight;
  }
  float dis = weightedSum * 100.0f;
  if (totalWeight > 0.0f) {
    dis = dis / totalWeight;
  }
  float result = 100.0f - dis;
  if (result < 0.0f || std::fabs(result) < kFloatEqualEpsilon) {
    result = 0.0f;
  }
  return result;
}

float PopulationStdDev(const float* values, int32_t n) {
  float sum = 0.0f;
  for (int32_t k = 0; k < n; ++k) {
    sum += values[k];
  }
  const float mean = sum / static_cast<float>(n);
  float squares = 0.0f;
  for (int32_t k = 0; k < n; ++k) {
    const float diff = values[k] - mean;
    squares = static_cast<float>(squares + static_cast<double>(diff) * diff);
  }
  return std::sqrt(squares / static_cast<float>(n));
}

}  // namespace

uint8_t PoseTypeForPerson(const SubjectInfo& subject) {
  bool visible[kKpts];
  int32_t visibleCnt = 0;
  for (int32_t k = 0; k < kKpts; ++k) {
    visible[k] = IsVisible(subject.kpts[k]);
    visibleCnt += visible[k] ? 1 : 0;
  }
  if (visibleCnt == 0) {
    return 6;
  }
  if (!visible[0]) {
    return visibleCnt <= 4 ? 5 : 4;
  }
  if (visibleCnt <= 2) {
    return 0;
  }
  if (!visible[1] || visible[12] || visible[13]) {
    return 3;
  }
  if (visible[8] || visible[9]) {
    return 2;
  }
  return 1;
}

int32_t MassPointForPerson(SubjectInfo* subjects, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    SubjectInfo& subject = subjects[i];
    if (subject.poseType >= kPoseBoxCentre) {
      SetBoxCentre(subject);
      continue;
    }
    uint8_t mask[kKpts];
    const int32_t err = memcpy_s(mask, sizeof(mask), kMassPointMasks[subject.poseType], sizeof(mask));
    if (err != 0) {
      VT_LOGE("memcpy_s failed, err = %d.", err);
      return -1;
    }
    float sumX = 0.0f;
    float sumY = 0.0f;
    int32_t used = 0;
    for (int32_t k = 0; k < kKpts; ++k) {
      if (mask[k] != 0 && IsVisible(subject.kpts[k])) {
        sumX += subject.kpts[k].x;
        sumY += subject.kpts[k].y;
        ++used;
      }
    }
    if (used > 0) {
      subject.massPoint[0] = sumX / static_cast<float>(used);
      subject.massPoint[1] = sumY / static_cast<float>(used);
    } else {
      SetBoxCentre(subject);
    }
    subject.massPoint[2] = 0.0f;
  }
  return 0;
}

float InterestPointsToPersonDis(const SubjectInfo* subjects, int32_t n, int32_t height, int32_t width) {
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  const float xs[2] = {w / 3.0f, static_cast<float>(WrapMul32(2, width)) / 3.0f};
  const float ys[2] = {h / 3.0f, static_cast<float>(WrapMul32(2, height)) / 3.0f};
  // The nearest of the four thirds points, narrowed to float.
  const auto nearestThirdsPoint = [&](const SubjectInfo& subject) {
    const float x = subject.massPoint[0];
    const float y = subject.massPoint[1];
    float nearest = static_cast<float>(NormalisedDistance(x, y, xs[0], ys[0], w, h));
    const float others[3] = {static_cast<float>(NormalisedDistance(x, y, xs[1], ys[0], w, h)),
                             static_cast<float>(NormalisedDistance(x, y, xs[0], ys[1], w, h)),
                             static_cast<float>(NormalisedDistance(x, y, xs[1], ys[1], w, h))};
    for (const float d : others) {
      nearest = d < nearest ? d : nearest;
    }
    return nearest;
  };
  const float result = WeightedDistanceResult(subjects, n, nearestThirdsPoint);
  VT_LOGD("PersonNum: %d InterestPointsDis %f.", n, result);
  return result;
}

float CenterToPersonDis(const SubjectInfo* subjects, int32_t n, int32_t height, int32_t width) {
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  // Kept in double: the weighted sum adds it through double.
  const auto centreDistance = [&](const SubjectInfo& subject) {
    return NormalisedDistance(subject.massPoint[0], subject.massPoint[1], w / 2.0f, h / 2.0f, w, h);
  };
  const float result = WeightedDistanceResult(subjects, n, centreDistance);
  VT_LOGD("PersonNum: %d CenterDis %f.", n, result);
  return result;
}

int32_t MultiPersonArrangement(const SubjectInfo* subjects, int32_t n, int32_t height, int32_t width) {
  if (n <= 2) {
    VT_LOGD("PersonNum %d <= 2, No calculation needed!", n);
    return 70;
  }
  const int32_t used = n < VIMORATAG_MAX_OBJECTS ? n : VIMORATAG_MAX_OBJECTS;
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  float u[VIMORATAG_MAX_OBJECTS];
  float v[VIMORATAG_MAX_OBJECTS];
  for (int32_t k = 0; k < used; ++k) {
    u[k] = subjects[k].massPoint[0] / w;
    v[k] = subjects[k].massPoint[1] / h;
  }
  // Lined up along either axis is as good as it gets; spread by a quarter of
  // the image in both directions is as bad.
  const float spread = std::min({PopulationStdDev(u, used), PopulationStdDev(v, used), 0.25f});
  const float result = spread * -400.0f + 100.0f;
  VT_LOGD("personNum: %d multiPersonArrangement %f.", n, result);
  return SaturateToInt32(result);
}

float FrameFaceIntimacy(const FaceInfo* faces, int32_t n) {
  if (n < 2) {
    VT_LOGD("faceNum %d, No calculation needed!", n);
    return 85.0f;
  }
  float sumLength = 0.0f;
  float maxDis = 0.0f;
  for (int32_t i = 0; i < n; ++i) {
    sumLength += static_cast<float>(faces[i].size);
    for (int32_t j = 0; j < n; ++j) {
      if (i == j) {
        continue;
      }
      const float dx = faces[i].center[0] - faces[j].center[0];
      const float dy = faces[i].center[1] - faces[j].center[1];
      const float dis =
          static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
      maxDis = dis > maxDis ? dis : maxDis;
    }
  }
  VT_LOGD("maxDisBetFace: %f, sumLengthFaceBox: %f", maxDis, sumLength);
  float ratio = maxDis > 0.0f ? sumLength / maxDis : 0.0f;
  // Faces closer than their own sizes add little more intimacy.
  if (ratio >= 0.8f && !(std::fabs(ratio - 0.8f) < kFloatEqualEpsilon)) {
    ratio = (ratio - 0.8f) / 6.0f + 0.8f;
  }
  const float result = ratio * 100.0f;
  VT_LOGD("faceNum: %d frameFaceIntimacy %f.", n, result);
  return result;
}

}  // namespace QVVimoraTag
