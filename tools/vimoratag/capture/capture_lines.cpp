/*
 * Takes text log lines apart and loads their printed values into input structures.
 * SplitLibraryLine strips the logger's prefix and the library's own header, leaving the message;
 * MatchFormat checks a message against a printf format and cuts out the converted values as
 * strings; the Read functions load such values into frame, person, animal, object and score
 * records. The format strings tie these steps together: a reader's calls follow the order of the
 * conversions in its format, so both have to change together. Literal text is matched exactly,
 * down to runs of blanks.
 */
#include "tools/vimoratag/capture/capture_lines.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace vimoratag_tool {

// Runs parallel to the 18 conversions of kScoreFormat: entry i names the value MatchFormat stores
// at index i, so index 14 is "lux res". A name added without its conversion would shift the names
// after it.
const std::vector<std::string> kScoreFieldNames = {
    "personCnt",    "mainCnt",      "faceCnt",    "animalCnt",   "mainAnimalCnt", "basic",
    "faceScore",    "compScore",    "totalScore", "heatEscape",  "mLux",          "camearaid",
    "lightThresh1", "lightThresh2", "lux res",    "transThresh", "transType",     "moveFast res"};

// Parallel in the same way to the seven conversions of kSummaryFormat.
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
// Against "OfflineParams:theme_scene_conf: 3, 0.25" MatchFormat yields the values "3" and "0.25".
const char kThemeFormat[] = "OfflineParams:theme_scene_conf: %d, %f";
// The closing blank is part of the pattern, so a message without it does not match. The keypoints
// are printed as x, y, score triples, which makes the number of %f after person_bodyKpts three
// times VIMORATAG_KEYPOINTS, as ReadPerson expects.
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
// Spellings such as "captuerFrame" are compared character by character and must stay as the log
// prints them. The final full stop is literal too: for "0.500000." the %f takes "0.500000" and
// leaves the second point to the pattern.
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
// Shares its wording with the middle of kScoreFormat, but MatchFormat demands a match from the
// first character to the last, so neither format accepts the other's lines.
const char kOutputFormat[] =
    "mLux is %f, camearaid is %d, lightThresh1 is %d, lightThresh2 is %d, lux res is %d.";

namespace {

// A plain range test is independent of the locale and defined for negative char values, which
// std::isdigit is not without a cast.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Skips the characters of `set` from `pos`; returns how many were skipped.
size_t SkipWhile(const std::string& text, size_t& pos, bool (*accept)(char)) {
  // A result of 0 leaves pos where it was. Callers compare the result where a field is required
  // and ignore it where the characters are optional.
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
  // On success messageStart is at most text.size(), since the separator before it has been found
  // in full; SplitLibraryLine relies on this when it calls compare and substr at that position.
  size_t pos = 0;
  // An optional "MM-DD HH:MM:SS.mmm" (time, threadtime).
  size_t probe = 0;
  // The timestamp is tried on probe, and pos moves only when both parts fit. A line starting
  // "12345 5678 I " passes the date test with its five digits, but "5678" is shorter than the 8
  // characters of HH:MM:SS, so pos stays 0 and the digits are read below as the PID.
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
    // The length test comes first so that text[pos + 1] is inside the string.
    if (pos + 2 > text.size() || !IsLevelLetter(text[pos]) || text[pos + 1] != ' ') return false;
    pos += 2;
    const size_t colon = text.find(": ", pos);
    if (colon == std::string::npos) return false;
    // The tag runs to the first ": ", and blanks that pad it before the colon are trimmed so that
    // it can be compared for equality.
    tag = TrimRight(text.substr(pos, colon - pos));
    messageStart = colon + 2;
    return true;
  }
  // brief, time, workstation: "L/TAG( PID): " or "L/TAG: "
  if (pos + 2 > text.size() || !IsLevelLetter(text[pos]) || text[pos + 1] != '/') return false;
  pos += 2;
  // Whichever of '(' and ':' comes first ends the tag and tells the two forms apart: "I/VimoraTag(
  // 123): x" stops at the bracket, "I/VimoraTag: x" at the colon.
  const size_t end = text.find_first_of("(:", pos);
  if (end == std::string::npos) return false;
  tag = TrimRight(text.substr(pos, end - pos));
  if (text[end] == '(') {
    const size_t close = text.find("): ", end);
    if (close == std::string::npos) return false;
    messageStart = close + 3;
    return true;
  }
  // Without a PID the colon must be followed by a blank, so the message starts two characters
  // after the colon.
  if (end + 1 >= text.size() || text[end + 1] != ' ') return false;
  messageStart = end + 2;
  return true;
}

// Reads one converted value of a %-conversion at `pos` of `text`.
bool MatchValue(char conversion, const std::string& text, size_t& pos, char stop) {
  // On failure pos may already have moved, for example past the '-' of "-x" for %d, so the caller
  // keeps its own copy of the start. Neither a plus sign nor leading blanks are accepted for
  // numbers.
  const size_t start = pos;
  switch (conversion) {
    case 'd':
    case 'i':
      if (pos < text.size() && text[pos] == '-') ++pos;
      return SkipWhile(text, pos, IsDigit) > 0;
    case 'u':
      return SkipWhile(text, pos, IsDigit) > 0;
    case 'f': {
      if (pos < text.size() && text[pos] == '-') ++pos;
      // printf writes non-finite values as words, and the sign has been taken above, so "-inf"
      // matches as well. At the end of the text compare sees an empty piece and simply differs.
      for (const char* word : {"nan", "inf"}) {
        if (text.compare(pos, 3, word) == 0) {
          pos += 3;
          return true;
        }
      }
      if (SkipWhile(text, pos, IsDigit) == 0) return false;
      // The fraction is optional and may be empty: "5", "5." and "5.25" all match, but ".5" fails
      // for want of a leading digit.
      if (pos < text.size() && text[pos] == '.') {
        ++pos;
        SkipWhile(text, pos, IsDigit);
      }
      return true;
    }
    case 'p':
      while (pos < text.size() && text[pos] != stop && text[pos] != ' ') ++pos;
      return pos > start;
    // A string may be empty and may contain blanks. It ends at the first occurrence of stop, so a
    // value that itself contains the format's next character is cut short there and the literal
    // comparison goes on from that point.
    case 's':
      while (pos < text.size() && text[pos] != stop) ++pos;
      return true;
    default:
      return false;
  }
}

}  // namespace

// Returns true only when the format and the whole text are used up together. On a mismatch column
// receives the 1-based position where matching failed, and values keeps what was converted before
// it; on success column is left untouched.
bool MatchFormat(const std::string& format, const std::string& text, std::vector<std::string>& values,
                 size_t& column) {
  values.clear();
  size_t pos = 0;
  size_t f = 0;
  while (f < format.size()) {
    if (format[f] != '%') {
      // When the text ends too early, column is one past its last character.
      if (pos >= text.size() || text[pos] != format[f]) {
        column = pos + 1;
        return false;
      }
      ++pos;
      ++f;
      continue;
    }
    ++f;
    // "%%" stands for one percent sign in the text and adds nothing to values.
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
    // A format that ends inside a conversion leaves the loop here, and the check for leftover text
    // decides the result.
    if (f >= format.size()) break;
    const char conversion = format[f++];
    // The literal that follows the conversion bounds %s and %p. At the end of the format it is
    // '\0', which lets %s run to the end of ordinary text.
    const char stop = f < format.size() ? format[f] : '\0';
    const size_t start = pos;
    if (!MatchValue(conversion, text, pos, stop)) {
      // Reports where the value begins, not where MatchValue gave up.
      column = start + 1;
      return false;
    }
    // Values stay as printed, with no conversion or range check here, so "007" is kept as three
    // characters.
    values.push_back(text.substr(start, pos - start));
  }
  if (pos != text.size()) {
    column = pos + 1;
    return false;
  }
  return true;
}

// A false result has two meanings, told apart by malformed: false for a line that is not the
// library's, true for one that carries its tag but breaks its layout. In the second case out may
// be partly filled.
bool SplitLibraryLine(const std::string& raw, LibraryLine& out, bool& malformed) {
  malformed = false;
  std::string text = raw;
  if (!text.empty() && text.back() == '\r') text.pop_back();
  std::string tag;
  size_t pos = 0;
  if (!SplitPrefix(text, tag, pos) || tag != "VimoraTag") return false;
  // Set ahead of the checks so that each early return below reports a damaged line; it is cleared
  // once the header has been read completely.
  malformed = true;
  // "[L] %-35s : %-5d [VimoraTag] message"
  if (pos + 4 > text.size() || text[pos] != '[' || !IsLevelLetter(text[pos + 1]) || text[pos + 2] != ']' ||
      text[pos + 3] != ' ') {
    return false;
  }
  out.level = text[pos + 1];
  pos += 4;
  const size_t sep = text.find(" : ", pos);
  if (sep == std::string::npos) return false;
  // The name is padded to 35 columns, so "GetTheme" arrives with 27 blanks behind it, which are
  // trimmed. Searching for the first " : " keeps a later one in the message from being taken as
  // the separator.
  out.function = TrimRight(text.substr(pos, sep - pos));
  pos = sep + 3;
  // The number must be present but is not stored; the blanks after it are the padding of %-5d.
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

// Reads the 41 values of kFrameFormat in order and stops at the first that fails, because &&
// evaluates no further.
bool ReadFrame(Values& v, FrameInputInfo& in) {
  GyroInfo& g = in.gyroInfo;
  int32_t px = 0, py = 0, pz = 0;
  ImageInfo& im = in.image;
  double lux = 0, clarity = 0, layout = 0, jump = 0, qv = 0;
  bool ok =
      VT_INT(v, in.cameraid, "cameraid") && VT_BYTE(v, in.isFront, "isFront") &&
      VT_INT(v, in.angle, "angle") && VT_INT(v, in.exposureTime, "exposureTime") &&
      VT_DOUBLE(v, lux, "luxIndex") && VT_INT(v, in.frameTime, "frameTime") &&
      VT_INT(v, in.frameNumber, "frameNumber") && VT_FLOAT(v, g.x, "gyroInfo.x") &&
      VT_FLOAT(v, g.y, "gyroInfo.y") && VT_FLOAT(v, g.z, "gyroInfo.z") && VT_INT(v, px, "gyroInfo.x sign") &&
      VT_INT(v, py, "gyroInfo.y sign") && VT_INT(v, pz, "gyroInfo.z sign") && VT_INT(v, im.ds, "image.ds") &&
      VT_INT(v, im.w, "image.w") && VT_INT(v, im.h, "image.h") && VT_INT(v, im.stridew, "image.stridew") &&
      VT_INT(v, im.stridel, "image.stridel") && VT_INT(v, im.channel, "image.channel") &&
      VT_INT(v, im.format, "image.format") && VT_BYTE(v, in.iqa.isFyroMove, "iqa.isFyroMove") &&
      VT_DOUBLE(v, clarity, "iqa.clarity") && VT_DOUBLE(v, layout, "iqa.layout") &&
      VT_INT(v, in.iqa.faceScore, "iqa.faceScore") && VT_INT(v, in.trans.time, "trans.time") &&
      VT_INT(v, in.trans.encodeTime, "trans.encodeTime") && VT_INT(v, in.trans.type, "trans.type") &&
      VT_INT(v, in.trans.detailType, "trans.detailType") && VT_BYTE(v, in.action.isJump, "action.isJump") &&
      VT_INT(v, in.action.jumpTime, "action.jumpTime") && VT_DOUBLE(v, jump, "action.jumpScore") &&
      VT_INT(v, in.motion.cls, "motion.cls") && VT_DOUBLE(v, qv, "motion.qvmotion") &&
      VT_DOUBLE(v, in.motion.morphy, "motion.morphy") && VT_INT(v, in.object.personCnt, "object.personCnt") &&
      VT_INT(v, in.object.animalCnt, "object.animalCnt") &&
      VT_INT(v, in.object.animalBodyCnt, "object.animalBodyCnt") &&
      VT_INT(v, in.object.ordinatyCnt, "object.ordinatyCnt") &&
      VT_BYTE(v, in.theme.detFrame, "theme.detFrame") && VT_INT(v, in.theme.valid, "theme.valid") &&
      VT_INT(v, in.theme.cnt, "theme.cnt");
  // On failure the gyro signs are not applied, and luxIndex, clarity, layout, jumpScore and
  // qvmotion keep the values they had before the call.
  if (!ok) return false;
  // The gyro is printed as magnitudes and "is positive" flags.
  // A zero reading prints the flag 0 as well; it stays +0.
  if (px == 0 && g.x != 0.0f) g.x = -g.x;
  // A printed 0.25 with flag 0 becomes -0.25; with flag 1 it stays 0.25.
  if (py == 0 && g.y != 0.0f) g.y = -g.y;
  if (pz == 0 && g.z != 0.0f) g.z = -g.z;
  in.luxIndex = static_cast<float>(lux);
  in.iqa.clarity = static_cast<float>(clarity);
  in.iqa.layout = static_cast<float>(layout);
  in.action.jumpScore = static_cast<float>(jump);
  in.motion.qvmotion = static_cast<float>(qv);
  return true;
}

// Follows kPersonFormat; a VT_BOX stands for five conversions there, four %d and one %f.
bool ReadPerson(Values& v, PersonInfo& p) {
  bool ok =
      VT_INT(v, p.person_id, "person_id") && VT_BYTE(v, p.person_isBodyExist, "person_isBodyExist") &&
      VT_BYTE(v, p.person_isFaceExist, "person_isFaceExist") &&
      VT_BYTE(v, p.person_isSmile, "person_isSmile") && VT_BYTE(v, p.person_isChild, "person_isChild") &&
      VT_BYTE(v, p.person_isOpenEye, "person_isOpenEye") &&
      VT_BYTE(v, p.person_isDecorous, "person_isDecorous") &&
      VT_BYTE(v, p.person_isMainPeople, "person_isMainPeople") &&
      VT_BYTE(v, p.person_isValidPeople, "person_isValidPeople") &&
      VT_BYTE(v, p.person_isCurrentMatch, "person_isCurrentMatch") &&
      VT_FLOAT(v, p.person_smileScore, "person_smileScore") && VT_INT(v, p.person_pose[0], "person_pose") &&
      VT_INT(v, p.person_pose[1], "person_pose") && VT_INT(v, p.person_pose[2], "person_pose") &&
      VT_BOX(v, p.person_faceBox, "person_faceBox") && VT_BOX(v, p.person_bodyBbox, "person_bodyBbox");
  // Testing ok in the loop condition skips the keypoints after a failed field and ends the loop at
  // the first bad one.
  for (int i = 0; ok && i < VIMORATAG_KEYPOINTS; ++i) {
    KeyPoint& k = p.person_bodyKpts[i];
    ok = VT_FLOAT(v, k.x, "person_bodyKpts") && VT_FLOAT(v, k.y, "person_bodyKpts") &&
         VT_FLOAT(v, k.score, "person_bodyKpts");
  }
  return ok;
}

// Follows kAnimalFormat, with the face box before the body box.
bool ReadAnimal(Values& v, AnimalInfo& a) {
  return VT_INT(v, a.animal_id, "animal_id") && VT_BYTE(v, a.animal_isFaceExist, "animal_isFaceExist") &&
         VT_INT(v, a.animal_cls, "animal_cls") && VT_BOX(v, a.animal_faceBox, "animal_faceBox") &&
         VT_BOX(v, a.animal_bodyBbox, "animal_bodyBbox");
}

bool ReadObject(Values& v, ObjectInfo& o) {
  return VT_INT(v, o.ordinaryObj_id, "ordinaryObj_id") && VT_INT(v, o.cls, "object cls") &&
         VT_BOX(v, o.bbox, "object bbox");
}

// Follows kScoreFormat. Fields the record does not keep are still read, into skip and skipF, so
// that the later values stay in step with their conversions.
bool ReadScore(Values& v, const std::vector<std::string>& text, ScoreLine& s) {
  int32_t skip = 0;
  float skipF = 0;
  // Copied before the reads, so the strings are in the record even when a conversion fails.
  s.text = text;
  return VT_INT(v, s.personCnt, "personCnt") && VT_INT(v, skip, "mainCnt") && VT_INT(v, skip, "faceCnt") &&
         VT_INT(v, skip, "animalCnt") && VT_INT(v, skip, "mainAnimalCnt") && VT_FLOAT(v, s.basic, "basic") &&
         VT_FLOAT(v, s.face, "faceScore") && VT_FLOAT(v, s.comp, "compScore") &&
         VT_FLOAT(v, s.total, "totalScore") && VT_INT(v, skip, "heatEscape") && VT_FLOAT(v, s.lux, "mLux") &&
         VT_INT(v, skip, "camearaid") && VT_INT(v, skip, "lightThresh1") && VT_INT(v, skip, "lightThresh2") &&
         VT_INT(v, s.luxRes, "lux res") && VT_FLOAT(v, skipF, "transThresh") &&
         VT_INT(v, s.transType, "transType") && VT_INT(v, s.moveFast, "moveFast res");
}

}  // namespace vimoratag_tool
