// Face score of a frame with persons: expression quality of each usable face,
// weighted by face size and face count, minus a penalty per person without a
// usable face.
#ifndef VIMORATAG_SCORE_FACE_SCORE_H
#define VIMORATAG_SCORE_FACE_SCORE_H

#include <cstdint>

#include "QvVimoraTag.h"

namespace QVVimoraTag {

// Fixed parameters of the face score: set at creation, never changed. Each
// array is indexed from 1; element 0 is never read.
struct FaceScoreParams {
  float mNoFacePenalty = 20.0f;
  float mScaleMean[4] = {0.0f, 0.1287f, 0.3819f, 0.65f};
  float mScaleBound[3] = {0.0f, 0.1963f, 0.578f};
  float mScaleK[4] = {0.0f, 9.5f, 3.5f, 9.5f};
  float mFaceNumWeight[7] = {0.0f, 1.0f, 0.55f, 0.4f, 0.325f, 0.28f, 0.24f};
};

// Copies of the usable faces of the current frame, largest faceArea first.
// Overwritten frame by frame and never cleared: only the entries filled for
// the current frame mean anything.
struct FaceScoreState {
  PersonInfo mHumanFaces[VIMORATAG_MAX_OBJECTS] = {};
};

// Replaces iqa.faceScore by the face score of the frame's persons. 0, or -1
// when a face cannot be copied.
[[nodiscard]] int32_t GetHumanFaceScore(const FaceScoreParams& params, FaceScoreState& state,
                                        const ObjectSet& objects, IqaInfo& iqa);

// Face score of the first faceNum entries of state.mHumanFaces among
// personNum persons; may be negative.
int32_t AvgFaceScore(const FaceScoreParams& params, FaceScoreState& state, int32_t faceNum,
                     int32_t personNum);

// Expression score of one face copy; an ungraded smile of 0.49 becomes 0.6 in
// the copy.
int32_t GetFaceScore(PersonInfo& face);

// Size weight S4 of a face scale (the square root of its area): 1 at the mean
// of the scale's band.
float GetScaleWeightS4(const FaceScoreParams& params, float faceSizeScale);

}  // namespace QVVimoraTag

#endif  // VIMORATAG_SCORE_FACE_SCORE_H
