// The per-frame subject records of the scoring: one per person or animal
// (body, key points, pose) and one per face, built from the frame input.
#ifndef VIMORATAG_CORE_SUBJECTS_H
#define VIMORATAG_CORE_SUBJECTS_H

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

}  // namespace QVVimoraTag

#endif  // VIMORATAG_CORE_SUBJECTS_H
