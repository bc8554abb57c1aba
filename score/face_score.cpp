// Face score of a frame with persons. The result replaces iqa.faceScore in
// the analyzer's input copy.
#include "score/face_score.h"

#include <cmath>

#include "bounded/memcpy_s.h"
#include "core/constants.h"
#include "core/numeric.h"
#include "log/vt_log.h"
#include "score/frame_score.h"

namespace QVVimoraTag {

namespace {

// Also the last index of mFaceNumWeight, which has seven entries, so raising it needs a longer
// table.
constexpr int32_t kWeightedFaceMax = 6;  // more faces than this weigh 0

}  // namespace

// Filters the usable faces, orders their indices, copies the records into state and lets
// AvgFaceScore score the copies, so objects stays unchanged. On -1 iqa.faceScore keeps its earlier
// value.
int32_t GetHumanFaceScore(const FaceScoreParams& params, FaceScoreState& state, const ObjectSet& objects,
                          IqaInfo& iqa) {
  const int32_t personNum = objects.personCnt;
  if (personNum < 1) {
    iqa.faceScore = 0;
    return 0;
  }
  // Only array reads are bounded here. AvgFaceScore gets the full personNum, so skipped or unread
  // persons still count as persons without a face.
  const int32_t walked = personNum < VIMORATAG_MAX_OBJECTS ? personNum : VIMORATAG_MAX_OBJECTS;
  // The faces are ordered by area (largest first, stable) before any is
  // copied, so each record is copied once, to its place.
  double areas[VIMORATAG_MAX_OBJECTS];
  int32_t from[VIMORATAG_MAX_OBJECTS];
  int32_t faceNum = 0;
  for (int32_t i = 0; i < walked; ++i) {
    const PersonInfo& person = objects.person[i];
    if (person.person_isValidPeople == 0) {
      continue;
    }
    // Written as a negated test so that a NaN area is not usable either.
    if (faceNum >= VIMORATAG_MAX_OBJECTS || !(person.faceArea > 0.0)) {
      continue;
    }
    areas[faceNum] = person.faceArea;
    from[faceNum] = i;
    ++faceNum;
  }
  // With no usable face the score is 0 and no penalty is taken, while one usable face among three
  // persons costs 40 at the default penalty.
  if (faceNum == 0) {
    iqa.faceScore = 0;
    return 0;
  }
  StableOrderLargestFirst(areas, from, faceNum);
  for (int32_t k = 0; k < faceNum; ++k) {
    const int32_t err =
        memcpy_s(&state.mHumanFaces[k], sizeof(PersonInfo), &objects.person[from[k]], sizeof(PersonInfo));
    if (err != 0) {
      VT_LOGE("memcpy_s failed, err = %d.", err);
      return -1;
    }
  }
  iqa.faceScore = AvgFaceScore(params, state, faceNum, personNum);
  return 0;
}

// Reads the entries GetHumanFaceScore has just filled. With default parameters, two faces of
// expression score 50 and size weight 1 give 0.55 * 50 * 2 = 55; a third person without a usable
// face lowers that to 35.
int32_t AvgFaceScore(const FaceScoreParams& params, FaceScoreState& state, int32_t faceNum,
                     int32_t personNum) {
  float sumScore = 0.0f;
  if (faceNum >= 1) {
    // The bound keeps the index inside the table. Seven or more faces add nothing to the sum,
    // which leaves only the penalty.
    const float weight = faceNum <= kWeightedFaceMax ? params.mFaceNumWeight[faceNum] : 0.0f;
    const int32_t visited = faceNum < VIMORATAG_MAX_OBJECTS ? faceNum : VIMORATAG_MAX_OBJECTS;
    for (int32_t i = 0; i < visited; ++i) {
      PersonInfo& face = state.mHumanFaces[i];
      const float faceScale = static_cast<float>(std::sqrt(face.faceArea));
      // A weight under 0.7 triggers the cap of 50 below. With the defaults that happens at scales
      // under about 0.04, and also over about 0.74.
      const float weightS4 = GetScaleWeightS4(params, faceScale);
      const int32_t faceScore = GetFaceScore(face);
      // A small face cannot carry a top expression score.
      const float curFaceScore = (faceScore > 50 && weightS4 < 0.7f) ? 50.0f : static_cast<float>(faceScore);
      sumScore += weight * (weightS4 * curFaceScore);
      VT_LOGD("AvgFaceScore faceID: %d, faceScale: %.4f, S4: %.4f, curFaceScore: %f, sumScore %.4f.",
              face.person_id, faceScale, weightS4, curFaceScore, sumScore);
    }
  }
  VT_LOGD("AvgFaceScore faceNum: %d, personNum: %d.", faceNum, personNum);
  if (personNum > faceNum) {
    sumScore -= params.mNoFacePenalty * static_cast<float>(WrapSub32(personNum, faceNum));
  }
  return SaturateToInt32(sumScore);
}

// Adds up to 30 for decorum, 40 for smile and 30 for open eyes when each input score is at most 1.
// A cleared flag drops its part whatever the stored score.
int32_t GetFaceScore(PersonInfo& face) {
  if (face.person_isFaceExist == 0) {
    return 0;
  }
  // The detector reports exactly 0.49 for a smile it could not grade.
  if (face.person_isSmile != 0 && std::fabs(face.person_smileScore - 0.49f) < kFloatEqualEpsilon) {
    // Must precede the smile term, which then yields 24 points instead of 19.6.
    face.person_smileScore = 0.6f;
  }
  const float decorous = face.person_isDecorous != 0 ? face.decorousScore : 0.0f;
  const float smile = face.person_isSmile != 0 ? face.person_smileScore * 40.0f : 0.0f;
  const float openEye = face.person_isOpenEye != 0 ? face.openEyeScore * 30.0f : 0.0f;
  float score = decorous * 30.0f + smile + openEye;
  // A valid person who is not a main one keeps 60 percent, so 100 becomes 60.
  if (face.person_isValidPeople != 0 && face.person_isMainPeople == 0) {
    score = score * 0.6f;
  }
  VT_LOGD("GetFaceScore isSmile: %d - %.4f isOpenEye: %d - %.4f isDecorous %d - %.4f FaceScore %.4f.",
          face.person_isSmile, face.person_smileScore, face.person_isOpenEye, face.openEyeScore,
          face.person_isDecorous, decorous, score);
  return SaturateToInt32(score);
}

// Bell curve exp(-(k * diff)^2 / 2), where a larger k makes it narrower. The middle band is the
// default and includes both bounds. With the default parameters neighbouring curves nearly meet
// there: at 0.1963 the lower band gives about 0.814 and the middle one 0.810, so changing one
// mean, k or bound alone opens a step.
float GetScaleWeightS4(const FaceScoreParams& params, float faceSizeScale) {
  float mean = params.mScaleMean[2];
  float k = params.mScaleK[2];
  if (faceSizeScale < params.mScaleBound[1]) {
    mean = params.mScaleMean[1];
    k = params.mScaleK[1];
  } else if (faceSizeScale > params.mScaleBound[2]) {
    mean = params.mScaleMean[3];
    k = params.mScaleK[3];
  }
  const float diff = faceSizeScale - mean;
  const float weightS4 = std::exp(k * (k * ((diff * diff) * -0.5f)));
  VT_LOGD("GetScaleWeightS4 faceSizeScale: %f, weightS4: %f.", faceSizeScale, weightS4);
  return weightS4;
}

}  // namespace QVVimoraTag
