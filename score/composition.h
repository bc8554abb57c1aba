// Composition measures over the subjects (persons or animals) of one frame.
#ifndef VIMORATAG_SCORE_COMPOSITION_H
#define VIMORATAG_SCORE_COMPOSITION_H

#include <cstdint>

#include "QvVimoraTag.h"
#include "core/subjects.h"

namespace QVVimoraTag {

uint8_t PoseTypeForPerson(const SubjectInfo& subject);
// Fills massPoint of each subject; 0, or -1 when a key point mask cannot be copied.
[[nodiscard]] int32_t MassPointForPerson(SubjectInfo* subjects, int32_t n);
float InterestPointsToPersonDis(const SubjectInfo* subjects, int32_t n, int32_t height, int32_t width);
float CenterToPersonDis(const SubjectInfo* subjects, int32_t n, int32_t height, int32_t width);
int32_t MultiPersonArrangement(const SubjectInfo* subjects, int32_t n, int32_t height, int32_t width);
float FrameFaceIntimacy(const FaceInfo* faces, int32_t n);

}  // namespace QVVimoraTag

#endif  // VIMORATAG_SCORE_COMPOSITION_H
