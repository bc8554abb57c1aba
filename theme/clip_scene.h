// People counts of one theme block, used by the clip scene decision.
#ifndef VIMORATAG_THEME_CLIP_SCENE_H
#define VIMORATAG_THEME_CLIP_SCENE_H

#include <cstdint>

#include "QvVimoraTag.h"

namespace QVVimoraTag {

// Number of persons among the first count slots whose person_isChild is set
// (any non-zero byte counts once; 0 without persons).
int32_t ChildDetection(const PersonInfo* persons, int32_t count);
// Number of persons among the first count slots whose person_isValidPeople is
// set (any non-zero byte counts once; 0 without persons).
int32_t HumanResDetection(const PersonInfo* persons, int32_t count);

// People codes of a frame; they equal the class ids of "Child", "People" and
// "Relaxed_Cheerful".
constexpr int32_t kHumanResNone = 0;
constexpr int32_t kHumanResChild = 107;
constexpr int32_t kHumanResPerson = 108;
constexpr int32_t kHumanResGroup = 120;

}  // namespace QVVimoraTag

#endif  // VIMORATAG_THEME_CLIP_SCENE_H
