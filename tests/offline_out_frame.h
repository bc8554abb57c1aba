// The frame input record the input dump tests print.
#ifndef VIMORATAG_TESTS_OFFLINE_OUT_FRAME_H
#define VIMORATAG_TESTS_OFFLINE_OUT_FRAME_H

#include "QvVimoraTag.h"
#include "tests/test_support.h"

namespace vt_test {

// A record with one entry of each list, every printed field distinct.
inline TestFrame OfflineOutFrame() {
  TestFrame f;
  FrameInputInfo& in = f.info;
  in.cameraid = 2;
  in.isFront = 0;
  in.angle = 90;
  in.exposureTime = 33;
  // 250.5, like the gyro, iqa and motion fractions below, is exact in binary, so its printed
  // digits carry no rounding error.
  in.luxIndex = 250.5f;
  // Needs more than 32 bits, so a printer that narrows the time shows other digits.
  in.frameTime = 123456789012LL;
  in.frameNumber = 42;
  in.gyroInfo.x = -1.5f;
  in.gyroInfo.y = 2.25f;
  in.gyroInfo.z = 0.0f;
  in.image.ds = 460800;
  in.image.stridel = 480;
  in.image.channel = 3;
  in.image.format = 17;
  in.iqa.isFyroMove = 3;
  in.iqa.clarity = 80.25f;
  in.iqa.layout = 50.5f;
  in.iqa.faceScore = 66;
  in.trans.time = 1000;
  in.trans.encodeTime = 2000;
  in.trans.type = 3;
  in.trans.detailType = 9;
  in.action.isJump = 1;
  // Also wider than 32 bits, and 12 below frameTime, so the two times cannot be mistaken for each
  // other.
  in.action.jumpTime = 123456789000LL;
  in.action.jumpScore = 0.75f;
  in.motion.cls = 4;
  in.motion.qvmotion = 1.25f;
  in.motion.morphy = 2.5;
  in.object.personCnt = 1;
  in.object.animalCnt = 1;
  // Differs from the counts of 1 around it, so a swap of the two animal counts is visible.
  in.object.animalBodyCnt = 7;
  in.object.ordinatyCnt = 1;
  in.theme.detFrame = 1;
  in.theme.valid = 1;
  in.theme.cnt = 1;
  in.theme.theme[0].scene = 13;
  in.theme.theme[0].confidence = 0.875f;

  PersonInfo& p = in.object.person[0];
  p.person_id = 5;
  p.person_isBodyExist = 1;
  p.person_isFaceExist = 1;
  p.person_isSmile = 0;
  p.person_isChild = 1;
  p.person_isOpenEye = 1;
  p.person_isDecorous = 0;
  p.person_isMainPeople = 1;
  p.person_isValidPeople = 1;
  // A 2 among flags of 0 and 1 tells this field from its neighbours.
  p.person_isCurrentMatch = 2;
  p.person_smileScore = 0.5f;
  p.openEyeScore = 0.9f;  // not printed
  p.faceArea = 0.3;       // not printed
  p.person_pose[0] = 10;
  p.person_pose[1] = -20;
  p.person_pose[2] = 30;
  p.person_faceBox = BoxInfo{100, 120, 200, 240, 0.95f};
  p.person_bodyBbox = BoxInfo{80, 100, 260, 470, 0.875f};
  // Each point gets its own values, and x never equals y: point 4 is 4.5, 8.25 with score 0.25. A
  // wrong index or swapped coordinates therefore show in the text.
  for (int i = 0; i < VIMORATAG_KEYPOINTS; ++i) {
    p.person_bodyKpts[i].x = static_cast<float>(i) + 0.5f;
    p.person_bodyKpts[i].y = 2.0f * static_cast<float>(i) + 0.25f;
    p.person_bodyKpts[i].score = static_cast<float>(i) / 16.0f;
  }
  in.object.person[1].person_id = 99;  // beyond the count: not printed

  AnimalInfo& a = in.object.animal[0];
  a.animal_id = 9;
  a.animal_isFaceExist = 1;
  a.animal_cls = 2;
  // Edges run from 1 to 8 over the two boxes, so an exchanged edge or box is noticed.
  a.animal_faceBox = BoxInfo{1, 2, 3, 4, 0.5f};
  a.animal_bodyBbox = BoxInfo{5, 6, 7, 8, 0.25f};

  ObjectInfo& o = in.object.ordinaryObj[0];
  o.ordinaryObj_id = 11;
  o.cls = 6;
  o.bbox = BoxInfo{10, 20, 30, 40, 0.125f};
  return f;
}

}  // namespace vt_test

#endif  // VIMORATAG_TESTS_OFFLINE_OUT_FRAME_H
