/*
 * Recognizes the library's log lines and reads their values back into structures. A raw line
 * passes through SplitLibraryLine, which removes the logcat and library prefixes; MatchFormat then
 * holds the remaining message against a printf format and collects the text of each converted
 * value, and the Read functions store such values in the matching structure. This works only while
 * three things agree: the text of a format, the order of its conversions, and the order of reads
 * in the function for it. Nothing is kept between calls.
 */
#include "tools/vimoratag/capture_lines.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace vimoratag_tool {

// One name per conversion of kScoreFormat, in the same order, because CompareRuns uses one index
// for both the name and the value text. A field added to the format needs its name at the same
// place here. The three threshold names are also spelled out in IsConfigurationField.
const std::vector<std::string> kScoreFieldNames = {
    "personCnt",    "mainCnt",      "faceCnt",    "animalCnt",   "mainAnimalCnt", "basic",
    "faceScore",    "compScore",    "totalScore", "heatEscape",  "mLux",          "camearaid",
    "lightThresh1", "lightThresh2", "lux res",    "transThresh", "transType",     "moveFast res"};

// Parallel to the seven conversions of kSummaryFormat, under the same rule. The transition slices
// are not among them; they come on lines of their own.
const std::vector<std::string> kSummaryFieldNames = {"id",     "trans count", "sim result", "score result",
                                                     "single", "clip",        "theme"};

// The library's messages, as its log statements write them.
const char kFrameFormat[] =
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
    "            theme_detFrame_valid_cnt: %d %d %d.";
// Every blank and comma in these formats counts, since MatchFormat compares them character by
// character. That includes odd spellings and the blank at the end of some messages.
const char kThemeFormat[] = "OfflineParams:theme_scene_conf: %d, %f";
const char kPersonFormat[] =
    "OfflineParams:person_id: %d                      person_isBodyExist: %d"
    "                      person_isFaceExist: %d                      person_isSmile: %d"
    "                      person_isChild: %d                      person_isOpenEye: %d"
    "                      person_isDecorous: %d                      person_isMainPeople: %d"
    "                      person_isValidPeople: %d                      person_isCurrentMatch: %d"
    "                      person_smileScore: %f                      person_pose: %d %d %d"
    "                      person_faceBox: %d %d %d %d %f                      person_bodyBbox: %d %d %d "
    "%d %f"
    "                      person_bodyKpts: %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f"
    " %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f ";
const char kAnimalFormat[] =
    "OfflineParams:animal_id: %d                      animal_isFaceExist: %d"
    "                      animal_cls: %d                      animal_faceBox: %d %d %d %d %f"
    "                      animal_bodyBbox: %d %d %d %d %f";
const char kObjectFormat[] =
    "OfflineParams:ordinaryObj_id: %d                      object cls: %d"
    "                      object bbox: %d %d %d %d %f";
const char kRequestFormat[] =
    "OfflineParams: setTagInput:                 id: %d                 startTimeStamp: %ld"
    "                 endTimeStamp: %ld                 captureTimestamp: %ld ";
const char kScoreFormat[] =
    "Score personCnt: %d, mainCnt: %d, faceCnt: %d, animalCnt: %d, mainAnimalCnt: %d,"
    "                 curFrameSingle score basic:%f faceScore:%f compScore:%f totalScore %f,"
    "                 heatEscape = %d, mLux is %f, camearaid is %d, lightThresh1 is %d,"
    " lightThresh2 is %d, lux res is %d,"
    "                 transThresh is %f, transType is %d, moveFast res is %d.";
const char kBestFormat[] =
    "actionFrame: %d, personFrame: %d, otherFrame: %d, captuerFrame: %d ,                    "
    "vmFrameIndex: %d, actionMax: %f, personMax: %f, otherMax: %f, captuerMax: %f.";
const char kSimilarityFormat[] =
    "featureA's  info is isJump:%d, personCnt:%d, hasObj:%d, objId:%d, score:%f,         "
    "featureB's  info is isJump:%d, personCnt:%d, hasObj:%d, objId:%d, score:%f.";
const char kSummaryFormat[] =
    "Vimora id is %d, trans count is %d, sim result is %d, score result is %f, theme result is single:%d, "
    "clip:%d, theme:%d.";
const char kSliceFormat[] = "trans result is : startTime:%ld, endTime:%ld, transType:%d, detailTransTYpe:%d.";
const char kJumpFormat[] =
    "curFrameIndex: %d, score basic: %f, faceScore: %f, compScore:%f, jumpScore: %f, totalScore %f.";
const char kOutputFormat[] =
    "mLux is %f, camearaid is %d, lightThresh1 is %d, lightThresh2 is %d, lux res is %d.";

namespace {

// A plain range test, so the locale has no say and negative char values are allowed, which
// std::isdigit does not permit.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Skips the characters of `set` from `pos`; returns how many were skipped.
size_t SkipWhile(const std::string& text, size_t& pos, bool (*accept)(char)) {
  const size_t start = pos;
  while (pos < text.size() && accept(text[pos])) ++pos;
  return pos - start;
}

bool IsDateChar(char c) { return IsDigit(c) || c == '-'; }
bool IsTimeChar(char c) { return IsDigit(c) || c == ':' || c == '.'; }
bool IsBlankChar(char c) { return c == ' '; }
bool IsLevelLetter(char c) { return c == 'V' || c == 'D' || c == 'I' || c == 'W' || c == 'E' || c == 'F'; }

// Reads the logcat or workstation prefix up to the message; `tag` receives the tag.
bool SplitPrefix(const std::string& text, std::string& tag, size_t& messageStart) {
  size_t pos = 0;
  // An optional "MM-DD HH:MM:SS.mmm" (time, threadtime).
  size_t probe = 0;
  // At least 5 date characters, a blank and 8 time characters are asked for, so that a bare
  // process number is not taken for a date. In "12345 12350 D VimoraTag: x" the first number
  // passes, but the second has only 5 characters; `pos` stays 0 and both are read as PID and TID
  // below.
  if (SkipWhile(text, probe, IsDateChar) >= 5 && probe < text.size() && text[probe] == ' ') {
    ++probe;
    if (SkipWhile(text, probe, IsTimeChar) >= 8) {
      pos = probe;
      SkipWhile(text, pos, IsBlankChar);
    }
  }
  if (pos < text.size() && IsDigit(text[pos])) {
    // threadtime: "PID TID L TAG: "
    SkipWhile(text, pos, IsDigit);
    if (SkipWhile(text, pos, IsBlankChar) == 0) return false;
    if (SkipWhile(text, pos, IsDigit) == 0) return false;
    if (SkipWhile(text, pos, IsBlankChar) == 0) return false;
    // The length is tested first, since two characters are read from here.
    if (pos + 2 > text.size() || !IsLevelLetter(text[pos]) || text[pos + 1] != ' ') return false;
    pos += 2;
    const size_t colon = text.find(": ", pos);
    if (colon == std::string::npos) return false;
    // Logcat pads short tags with blanks before the colon; without the trim they would not compare
    // equal.
    tag = TrimRight(text.substr(pos, colon - pos));
    messageStart = colon + 2;
    return true;
  }
  // brief, time, workstation: "L/TAG( PID): " or "L/TAG: "
  if (pos + 2 > text.size() || !IsLevelLetter(text[pos]) || text[pos + 1] != '/') return false;
  pos += 2;
  // The first bracket or colon ends the tag and also tells the two forms apart. "D/VimoraTag(
  // 1234): text" stops at the bracket, and the message starts after "): "; "D/VimoraTag: text"
  // stops at the colon, and a blank must follow it.
  const size_t end = text.find_first_of("(:", pos);
  if (end == std::string::npos) return false;
  tag = TrimRight(text.substr(pos, end - pos));
  if (text[end] == '(') {
    const size_t close = text.find("): ", end);
    if (close == std::string::npos) return false;
    messageStart = close + 3;
    return true;
  }
  if (end + 1 >= text.size() || text[end + 1] != ' ') return false;
  messageStart = end + 2;
  return true;
}

// Reads one converted value of a %-conversion at `pos` of `text`.
bool MatchValue(char conversion, const std::string& text, size_t& pos, char stop) {
  const size_t start = pos;
  switch (conversion) {
    case 'd':
    case 'i':
      // A sign alone is no number: at least one digit has to follow it.
      if (pos < text.size() && text[pos] == '-') ++pos;
      return SkipWhile(text, pos, IsDigit) > 0;
    case 'u':
      return SkipWhile(text, pos, IsDigit) > 0;
    case 'f': {
      if (pos < text.size() && text[pos] == '-') ++pos;
      // printf writes values that are not finite as words. The sign has been taken already, so
      // "-inf" and "-nan" pass as well.
      for (const char* word : {"nan", "inf"}) {
        if (text.compare(pos, 3, word) == 0) {
          pos += 3;
          return true;
        }
      }
      if (SkipWhile(text, pos, IsDigit) == 0) return false;
      // The fraction may be missing or empty, so "3", "3." and "3.25" are all taken whole.
      if (pos < text.size() && text[pos] == '.') {
        ++pos;
        SkipWhile(text, pos, IsDigit);
      }
      return true;
    }
    // A pointer ends at a blank or at the next literal of the format, whichever comes first, and
    // may not be empty.
    case 'p':
      while (pos < text.size() && text[pos] != stop && text[pos] != ' ') ++pos;
      return pos > start;
    // Takes all up to the next literal of the format, possibly nothing. Text that itself contains
    // that character is cut there, and the literals after it then decide whether the line still
    // fits.
    case 's':
      while (pos < text.size() && text[pos] != stop) ++pos;
      return true;
    default:
      return false;
  }
}

}  // namespace

bool MatchFormat(const std::string& format, const std::string& text, std::vector<std::string>& values,
                 size_t& column) {
  // Walks format and text side by side: literals must be equal, conversions take as much text as
  // fits. "hasObj:%d, score:%f" against "hasObj:1, score:0.5" gives the values "1" and "0.5".
  // Against "hasObj:x, score:0.5" it fails with `column` 8, the place of the x counted from 1. On
  // failure `values` holds what was read so far, and on success `column` is left alone.
  values.clear();
  size_t pos = 0;
  size_t f = 0;
  while (f < format.size()) {
    if (format[f] != '%') {
      if (pos >= text.size() || text[pos] != format[f]) {
        column = pos + 1;
        return false;
      }
      ++pos;
      ++f;
      continue;
    }
    ++f;
    // A doubled percent sign stands for one literal sign and yields no value.
    if (f < format.size() && format[f] == '%') {
      if (pos >= text.size() || text[pos] != '%') {
        column = pos + 1;
        return false;
      }
      ++pos;
      ++f;
      continue;
    }
    // Flags, width, precision and length do not change what is matched.
    while (f < format.size() && std::strchr("-+ #0123456789.lhzj", format[f]) != nullptr) ++f;
    if (f >= format.size()) break;
    const char conversion = format[f++];
    // The character after the conversion is where %s and %p stop. At the end of the format it is
    // the null character, so a %s there runs to the end of ordinary text.
    const char stop = f < format.size() ? format[f] : '\0';
    const size_t start = pos;
    if (!MatchValue(conversion, text, pos, stop)) {
      column = start + 1;
      return false;
    }
    values.push_back(text.substr(start, pos - start));
  }
  // The whole text must be used up. A message that only begins like the format is a mismatch, and
  // the column points at the first surplus character.
  if (pos != text.size()) {
    column = pos + 1;
    return false;
  }
  return true;
}

// There are three outcomes. A line of another tag returns false with `malformed` false and can be
// skipped; a line with the library's tag but a broken body returns false with `malformed` true; a
// full match returns true. Only in the last case is `out` complete, since its fields are filled
// while the line is still being checked.
bool SplitLibraryLine(const std::string& raw, LibraryLine& out, bool& malformed) {
  malformed = false;
  std::string text = raw;
  // Logs saved with CRLF line ends leave this character behind, and MatchFormat would see it as
  // surplus text. Blanks at the end must stay, because some formats end in one.
  if (!text.empty() && text.back() == '\r') text.pop_back();
  std::string tag;
  size_t pos = 0;
  if (!SplitPrefix(text, tag, pos) || tag != "VimoraTag") return false;
  // From here on the line is the library's own, so each early return reports it as malformed until
  // the last check has passed.
  malformed = true;
  // "[L] %-35s : %-5d [VimoraTag] message"
  if (pos + 4 > text.size() || text[pos] != '[' || !IsLevelLetter(text[pos + 1]) || text[pos + 2] != ']' ||
      text[pos + 3] != ' ') {
    return false;
  }
  out.level = text[pos + 1];
  pos += 4;
  // The function name is padded to 35 characters and the number after it to 5, so the name is
  // trimmed and blanks are skipped after the digits. "[D] Fn" with its padding, then " : 12
  // [VimoraTag] text", gives the function "Fn" and the message "text"; the number itself is
  // checked but not kept.
  const size_t sep = text.find(" : ", pos);
  if (sep == std::string::npos) return false;
  out.function = TrimRight(text.substr(pos, sep - pos));
  pos = sep + 3;
  if (SkipWhile(text, pos, IsDigit) == 0) return false;
  SkipWhile(text, pos, IsBlankChar);
  static const std::string kTagField = "[VimoraTag] ";
  if (text.compare(pos, kTagField.size(), kTagField) != 0) {
    // The tag field with its blank trimmed away: an empty message.
    if (text.compare(pos, std::string::npos, "[VimoraTag]") != 0) return false;
    out.message.clear();
  } else {
    out.message = text.substr(pos + kTagField.size());
  }
  if (out.function.empty()) return false;
  malformed = false;
  return true;
}

// Reads the values in the order of kFrameFormat. The && chain fixes that order and stops at the
// first value that cannot be read, so none is taken for its neighbour. After a failure `in` may be
// partly filled and should not be used.
bool ReadFrame(Values& v, FrameInputInfo& in) {
  GyroInfo& g = in.gyroInfo;
  int32_t px = 0, py = 0, pz = 0;
  ImageInfo& im = in.image;
  double lux = 0, clarity = 0, layout = 0, jump = 0, qv = 0;
  bool ok =
      v.Int(in.cameraid, "cameraid") && v.Byte(in.isFront, "isFront") && v.Int(in.angle, "angle") &&
      v.Int(in.exposureTime, "exposureTime") && v.Double(lux, "luxIndex") &&
      v.Int(in.frameTime, "frameTime") && v.Int(in.frameNumber, "frameNumber") &&
      v.Float(g.x, "gyroInfo.x") && v.Float(g.y, "gyroInfo.y") && v.Float(g.z, "gyroInfo.z") &&
      v.Int(px, "gyroInfo.x sign") && v.Int(py, "gyroInfo.y sign") && v.Int(pz, "gyroInfo.z sign") &&
      v.Int(im.ds, "image.ds") && v.Int(im.w, "image.w") && v.Int(im.h, "image.h") &&
      v.Int(im.stridew, "image.stridew") && v.Int(im.stridel, "image.stridel") &&
      v.Int(im.channel, "image.channel") && v.Int(im.format, "image.format") &&
      v.Byte(in.iqa.isFyroMove, "iqa.isFyroMove") && v.Double(clarity, "iqa.clarity") &&
      v.Double(layout, "iqa.layout") && v.Int(in.iqa.faceScore, "iqa.faceScore") &&
      v.Int(in.trans.time, "trans.time") && v.Int(in.trans.encodeTime, "trans.encodeTime") &&
      v.Int(in.trans.type, "trans.type") && v.Int(in.trans.detailType, "trans.detailType") &&
      v.Byte(in.action.isJump, "action.isJump") && v.Int(in.action.jumpTime, "action.jumpTime") &&
      v.Double(jump, "action.jumpScore") && v.Int(in.motion.cls, "motion.cls") &&
      v.Double(qv, "motion.qvmotion") && v.Double(in.motion.morphy, "motion.morphy") &&
      v.Int(in.object.personCnt, "object.personCnt") && v.Int(in.object.animalCnt, "object.animalCnt") &&
      v.Int(in.object.animalBodyCnt, "object.animalBodyCnt") &&
      v.Int(in.object.ordinatyCnt, "object.ordinatyCnt") && v.Byte(in.theme.detFrame, "theme.detFrame") &&
      v.Int(in.theme.valid, "theme.valid") && v.Int(in.theme.cnt, "theme.cnt");
  if (!ok) return false;
  // The gyro is printed as magnitudes and "is positive" flags.
  // A zero reading prints the flag 0 as well; it stays +0.
  if (px == 0 && g.x != 0.0f) g.x = -g.x;
  // The sign is put back from the flag: a printed 0.5 with flag 0 becomes -0.5, with flag 1 it
  // stays 0.5.
  if (py == 0 && g.y != 0.0f) g.y = -g.y;
  if (pz == 0 && g.z != 0.0f) g.z = -g.z;
  // These five were read as double and are narrowed to the structure's float only once the whole
  // line has been read.
  in.luxIndex = static_cast<float>(lux);
  in.iqa.clarity = static_cast<float>(clarity);
  in.iqa.layout = static_cast<float>(layout);
  in.action.jumpScore = static_cast<float>(jump);
  in.motion.qvmotion = static_cast<float>(qv);
  return true;
}

// Follows kPersonFormat, where flags, smile score, pose and boxes come first and the keypoints
// last. The three pose values share one name, so a message about any of them names the same field.
bool ReadPerson(Values& v, PersonInfo& p) {
  bool ok = v.Int(p.person_id, "person_id") && v.Byte(p.person_isBodyExist, "person_isBodyExist") &&
            v.Byte(p.person_isFaceExist, "person_isFaceExist") &&
            v.Byte(p.person_isSmile, "person_isSmile") && v.Byte(p.person_isChild, "person_isChild") &&
            v.Byte(p.person_isOpenEye, "person_isOpenEye") &&
            v.Byte(p.person_isDecorous, "person_isDecorous") &&
            v.Byte(p.person_isMainPeople, "person_isMainPeople") &&
            v.Byte(p.person_isValidPeople, "person_isValidPeople") &&
            v.Byte(p.person_isCurrentMatch, "person_isCurrentMatch") &&
            v.Float(p.person_smileScore, "person_smileScore") && v.Int(p.person_pose[0], "person_pose") &&
            v.Int(p.person_pose[1], "person_pose") && v.Int(p.person_pose[2], "person_pose") &&
            v.Box(p.person_faceBox, "person_faceBox") && v.Box(p.person_bodyBbox, "person_bodyBbox");
  // Each keypoint is printed as x, y and score in a row, so the values must be taken point by
  // point and not coordinate by coordinate. `ok` in the condition skips the loop if the part
  // before it failed and ends it at the first bad value.
  for (int i = 0; ok && i < VIMORATAG_KEYPOINTS; ++i) {
    KeyPoint& k = p.person_bodyKpts[i];
    ok = v.Float(k.x, "person_bodyKpts") && v.Float(k.y, "person_bodyKpts") &&
         v.Float(k.score, "person_bodyKpts");
  }
  return ok;
}

// Follows kAnimalFormat; the face box is printed before the body box.
bool ReadAnimal(Values& v, AnimalInfo& a) {
  return v.Int(a.animal_id, "animal_id") && v.Byte(a.animal_isFaceExist, "animal_isFaceExist") &&
         v.Int(a.animal_cls, "animal_cls") && v.Box(a.animal_faceBox, "animal_faceBox") &&
         v.Box(a.animal_bodyBbox, "animal_bodyBbox");
}

bool ReadObject(Values& v, ObjectInfo& o) {
  return v.Int(o.ordinaryObj_id, "ordinaryObj_id") && v.Int(o.cls, "object cls") &&
         v.Box(o.bbox, "object bbox");
}

// Keeps the line in two forms: `text` holds all values as printed, for exact comparison, while the
// numeric members hold those stored one by one. Values without a member still have to be read into
// `skip` or `skipF`, or every later read would be one place off; each such read overwrites the one
// before.
bool ReadScore(Values& v, const std::vector<std::string>& text, ScoreLine& s) {
  int32_t skip = 0;
  float skipF = 0;
  s.text = text;
  return v.Int(s.personCnt, "personCnt") && v.Int(skip, "mainCnt") && v.Int(skip, "faceCnt") &&
         v.Int(skip, "animalCnt") && v.Int(skip, "mainAnimalCnt") && v.Float(s.basic, "basic") &&
         v.Float(s.face, "faceScore") && v.Float(s.comp, "compScore") && v.Float(s.total, "totalScore") &&
         v.Int(skip, "heatEscape") && v.Float(s.lux, "mLux") && v.Int(skip, "camearaid") &&
         v.Int(skip, "lightThresh1") && v.Int(skip, "lightThresh2") && v.Int(s.luxRes, "lux res") &&
         v.Float(skipF, "transThresh") && v.Int(s.transType, "transType") &&
         v.Int(s.moveFast, "moveFast res");
}

}  // namespace vimoratag_tool
