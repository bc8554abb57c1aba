/*
 * Prints one frame input record to the debug log as text. OfflineOut first logs the frame-wide
 * fields in a single entry, then walks the theme, person, animal and ordinary object arrays and
 * logs one entry per element through the helpers above it. The code keeps no state and changes
 * nothing in the record. The loops trust the record's counts as array bounds, so the parameter
 * check has to run before this call.
 */
#include "diag/offline_out.h"

#include <cmath>

#include "log/vt_log.h"

namespace QVVimoraTag {

namespace {

// Gyro readings are split into magnitude and sign: x = -0.5 prints as 0.500000 with flag 0, and x
// = 0.5 as 0.500000 with flag 1. Zero and NaN also give flag 0.
void LogFrameFields(const FrameInputInfo& in) {
  const GyroInfo& g = in.gyroInfo;
  // The adjacent literals join into one format string, and its specifiers pair with the arguments
  // by position alone. A field added or moved in the text must be added or moved at the same place
  // in the argument list, with a matching type. The casts to long and unsigned long make the
  // arguments fit %ld and %lu.
  VT_LOGD_AS("OfflineOut",
             "OfflineParams: Input Params: ,             cameraid: %d ,            isFront: %d ,"
             "            angle: %d ,            exposureTime: %d ,            luxIndex: %f ,"
             "            frameTime:  %ld ,            frameNumber: %d ,"
             "            gyroInfo_X_Y_Z_isPositive_isPositive_isPositive:  %f %f %f %d %d %d,"
             "            image_ds_w_h_stridew_stridel_channel_format: %lu %u %u %u %u %u %d,"
             "            iqa_isFyroMove_clarity_layout_faceScore: %d %f %f %d,"
             "            trans_time_encodeTime_type_detailType: %ld %ld %d %d,"
             "            action_isJump_jumpTime_jumpScore: %d %ld %f,"
             "            motion_cls_qvmotion_morphy: %d %f %f,"
             "            object_personCnt_animalCnt_animalBodyCnt_ordinatyCnt: %d %d %d %d,"
             "            theme_detFrame_valid_cnt: %d %d %d.",
             in.cameraid, in.isFront, in.angle, in.exposureTime, static_cast<double>(in.luxIndex),
             static_cast<long>(in.frameTime), in.frameNumber, static_cast<double>(std::fabs(g.x)),
             static_cast<double>(std::fabs(g.y)), static_cast<double>(std::fabs(g.z)), g.x > 0 ? 1 : 0,
             g.y > 0 ? 1 : 0, g.z > 0 ? 1 : 0, static_cast<unsigned long>(in.image.ds), in.image.w,
             in.image.h, in.image.stridew, in.image.stridel, in.image.channel, in.image.format,
             in.iqa.isFyroMove, static_cast<double>(in.iqa.clarity), static_cast<double>(in.iqa.layout),
             in.iqa.faceScore, static_cast<long>(in.trans.time), static_cast<long>(in.trans.encodeTime),
             in.trans.type, in.trans.detailType, in.action.isJump, static_cast<long>(in.action.jumpTime),
             static_cast<double>(in.action.jumpScore), in.motion.cls, static_cast<double>(in.motion.qvmotion),
             in.motion.morphy, in.object.personCnt, in.object.animalCnt, in.object.animalBodyCnt,
             in.object.ordinatyCnt, in.theme.detFrame, in.theme.valid, in.theme.cnt);
}

void LogPerson(const PersonInfo& p) {
  const BoxInfo& f = p.person_faceBox;
  const BoxInfo& b = p.person_bodyBbox;
  // Key points are flattened to x, y, score triples, so point i starts at index 3 * i; point 13,
  // for example, fills 39, 40 and 41.
  float k[3 * VIMORATAG_KEYPOINTS];
  for (int i = 0; i < VIMORATAG_KEYPOINTS; ++i) {
    k[3 * i] = p.person_bodyKpts[i].x;
    k[3 * i + 1] = p.person_bodyKpts[i].y;
    k[3 * i + 2] = p.person_bodyKpts[i].score;
  }
// Widens one flattened value to the double that %f reads. The call below names indexes 0 to 41 one
// by one, which is 14 key points, so the format, the argument list and VIMORATAG_KEYPOINTS have to
// change together. The macro is undefined again right after the call to keep it local to this
// function.
#define VT_K(i) static_cast<double>(k[i])
  VT_LOGD_AS(
      "OfflineOut",
      "OfflineParams:person_id: %d                      person_isBodyExist: %d"
      "                      person_isFaceExist: %d                      person_isSmile: %d"
      "                      person_isChild: %d                      person_isOpenEye: %d"
      "                      person_isDecorous: %d                      person_isMainPeople: %d"
      "                      person_isValidPeople: %d                      person_isCurrentMatch: %d"
      "                      person_smileScore: %f                      person_pose: %d %d %d"
      "                      person_faceBox: %d %d %d %d %f                      person_bodyBbox: %d %d %d "
      "%d %f"
      "                      person_bodyKpts: %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f"
      " %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f ",
      p.person_id, p.person_isBodyExist, p.person_isFaceExist, p.person_isSmile, p.person_isChild,
      p.person_isOpenEye, p.person_isDecorous, p.person_isMainPeople, p.person_isValidPeople,
      p.person_isCurrentMatch, static_cast<double>(p.person_smileScore), p.person_pose[0], p.person_pose[1],
      p.person_pose[2], f.xmin, f.ymin, f.xmax, f.ymax, static_cast<double>(f.conf), b.xmin, b.ymin, b.xmax,
      b.ymax, static_cast<double>(b.conf), VT_K(0), VT_K(1), VT_K(2), VT_K(3), VT_K(4), VT_K(5), VT_K(6),
      VT_K(7), VT_K(8), VT_K(9), VT_K(10), VT_K(11), VT_K(12), VT_K(13), VT_K(14), VT_K(15), VT_K(16),
      VT_K(17), VT_K(18), VT_K(19), VT_K(20), VT_K(21), VT_K(22), VT_K(23), VT_K(24), VT_K(25), VT_K(26),
      VT_K(27), VT_K(28), VT_K(29), VT_K(30), VT_K(31), VT_K(32), VT_K(33), VT_K(34), VT_K(35), VT_K(36),
      VT_K(37), VT_K(38), VT_K(39), VT_K(40), VT_K(41));
#undef VT_K
}

// Both boxes print as xmin, ymin, xmax, ymax and then conf, the same order LogPerson uses. The
// face box is printed even when animal_isFaceExist is 0, so read the flag before the numbers.
void LogAnimal(const AnimalInfo& a) {
  const BoxInfo& f = a.animal_faceBox;
  const BoxInfo& b = a.animal_bodyBbox;
  VT_LOGD_AS("OfflineOut",
             "OfflineParams:animal_id: %d                      animal_isFaceExist: %d"
             "                      animal_cls: %d                      animal_faceBox: %d %d %d %d %f"
             "                      animal_bodyBbox: %d %d %d %d %f",
             a.animal_id, a.animal_isFaceExist, a.animal_cls, f.xmin, f.ymin, f.xmax, f.ymax,
             static_cast<double>(f.conf), b.xmin, b.ymin, b.xmax, b.ymax, static_cast<double>(b.conf));
}

// An ordinary object has a single box, printed in the same corner order as the others.
void LogObject(const ObjectInfo& o) {
  const BoxInfo& b = o.bbox;
  VT_LOGD_AS("OfflineOut",
             "OfflineParams:ordinaryObj_id: %d                      object cls: %d"
             "                      object bbox: %d %d %d %d %f",
             o.ordinaryObj_id, o.cls, b.xmin, b.ymin, b.xmax, b.ymax, static_cast<double>(b.conf));
}

}  // namespace

// Both param and its inputInfo are dereferenced at once, so neither may be null.
int32_t OfflineOut(const ProcessParam* param) {
  const FrameInputInfo& in = *param->inputInfo;
  LogFrameFields(in);
  // Counts are signed: a negative count prints nothing. The parameter check
  // has already capped them at the array sizes.
  for (int32_t i = 0; i < in.theme.cnt; ++i) {
    VT_LOGD_AS("OfflineOut", "OfflineParams:theme_scene_conf: %d, %f", in.theme.theme[i].scene,
               static_cast<double>(in.theme.theme[i].confidence));
  }
  for (int32_t i = 0; i < in.object.personCnt; ++i) {
    LogPerson(in.object.person[i]);
  }
  // animalCnt alone bounds this loop; animalBodyCnt appears only as a number in the frame entry.
  for (int32_t i = 0; i < in.object.animalCnt; ++i) {
    LogAnimal(in.object.animal[i]);
  }
  for (int32_t i = 0; i < in.object.ordinatyCnt; ++i) {
    LogObject(in.object.ordinaryObj[i]);
  }
  // No step here reports a failure, so the result is 0 on every call, including for a record whose
  // counts are all zero, which logs just the frame entry.
  return 0;
}

}  // namespace QVVimoraTag
