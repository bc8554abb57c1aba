// Frame input records shared by the tests and the benchmarks.
#ifndef VIMORATAG_TESTS_FRAME_BUILDERS_H
#define VIMORATAG_TESTS_FRAME_BUILDERS_H

#include <cstdint>

#include "QvVimoraTag.h"

namespace vt_test {

// Three valid persons side by side in a 640 x 480 frame, each with a face,
// a body box and key points (the first is the main person, smiling when
// `firstSmiles`), and three scene results.
inline void AddThreePersonsAndScenes(FrameInputInfo& in, bool firstSmiles) {
  in.object.personCnt = 3;
  for (int i = 0; i < 3; ++i) {
    PersonInfo& p = in.object.person[i];
    p.person_id = i + 1;
    p.person_isBodyExist = 1;
    p.person_isFaceExist = 1;
    p.person_isSmile = (firstSmiles && i == 0) ? 1 : 0;
    p.person_isOpenEye = 1;
    p.person_isValidPeople = 1;
    p.person_isMainPeople = i == 0;
    p.person_smileScore = 0.6f;
    p.openEyeScore = 0.9f;
    p.decorousScore = 0.5f;
    p.faceArea = 0.02 * (i + 1);
    const int32_t x = 60 + 190 * i;
    p.person_faceBox = BoxInfo{x + 30, 80, x + 90, 150, 0.9f};
    p.person_bodyBbox = BoxInfo{x, 60, x + 150, 470, 0.9f};
    for (int k = 0; k < VIMORATAG_KEYPOINTS; ++k) {
      p.person_bodyKpts[k] = KeyPoint{static_cast<float>(x + 10 * k), static_cast<float>(100 + 25 * k), 0.8f};
    }
  }
  in.theme.cnt = 3;
  for (int i = 0; i < 3; ++i) in.theme.theme[i] = SceneConf{i + 1, 0.7f};
}

}  // namespace vt_test

#endif  // VIMORATAG_TESTS_FRAME_BUILDERS_H
