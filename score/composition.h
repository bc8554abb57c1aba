// Composition measures over the subjects (persons or animals) of one frame.
#ifndef VIMORATAG_SCORE_COMPOSITION_H
#define VIMORATAG_SCORE_COMPOSITION_H

#include <cstdint>

#include "QvVimoraTag.h"

namespace QVVimoraTag {

struct SubjectInfo {
  int32_t id;
  float area;
  BoxInfo bodyBox;
  KeyPoint kpts[VIMORATAG_KEYPOINTS];
  uint8_t poseType;
  float massPoint[3];
};

struct FaceInfo {
  int32_t id;
  int32_t size;
  float center[2];
  int32_t reserved;
};

uint8_t PoseTypeForPerson(const SubjectInfo& subject);
int32_t MassPointForPerson(SubjectInfo* subjects, int32_t n);
float InterestPointsToPersonDis(const SubjectInfo* subjects, int32_t n, int32_t height, int32_t width);
float CenterToPersonDis(const SubjectInfo* subjects, int32_t n, int32_t height, int32_t width);
int32_t MultiPersonArrangement(const SubjectInfo* subjects, int32_t n, int32_t height, int32_t width);
float FrameFaceIntimacy(const FaceInfo* faces, int32_t n);

}  // namespace QVVimoraTag

#endif  // VIMORATAG_SCORE_COMPOSITION_H
