/*
 * Rebuilds the runs, frames and tag requests of a library from its captured log. ParseCapture
 * hands the text lines to SplitLibraryLine, which strips the logcat prefix and isolates level,
 * function and message; lines of other tags are counted and passed over. The Segmenter matches the
 * messages against printf formats with MatchFormat, converts the matched texts through Values and
 * files them under the run, frame or tag that is open. Lines must come in log order, because what
 * is open decides where a line goes. The first error ends the parse.
 */
#include "tools/vimoratag/capture_parser.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace vimoratag_tool {

// Entry i names the i-th conversion of kScoreFormat, and so the i-th string that ReadScore stores
// in ScoreLine::text. A change to one needs the same change in the other.
const std::vector<std::string> kScoreFieldNames = {
    "personCnt",    "mainCnt",      "faceCnt",    "animalCnt",   "mainAnimalCnt", "basic",
    "faceScore",    "compScore",    "totalScore", "heatEscape",  "mLux",          "camearaid",
    "lightThresh1", "lightThresh2", "lux res",    "transThresh", "transType",     "moveFast res"};

// Follows the seven conversions of kSummaryFormat in order, which is also the order of the strings
// that TagLine stores in SummaryLine::text.
const std::vector<std::string> kSummaryFieldNames = {"id",     "trans count", "sim result", "score result",
                                                     "single", "clip",        "theme"};

namespace {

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
// Ends in a blank, as kPersonFormat does. Format and message are both trimmed on the right before
// matching, so a capture that lost its trailing blanks still fits.
const char kRequestFormat[] =
    "OfflineParams: setTagInput:                 id: %d                 startTimeStamp: %ld"
    "                 endTimeStamp: %ld                 captureTimestamp: %ld ";
const char kScoreFormat[] =
    "Score personCnt: %d, mainCnt: %d, faceCnt: %d, animalCnt: %d, mainAnimalCnt: %d,"
    "                 curFrameSingle score basic:%f faceScore:%f compScore:%f totalScore %f,"
    "                 heatEscape = %d, mLux is %f, camearaid is %d, lightThresh1 is %d,"
    " lightThresh2 is %d, lux res is %d,"
    "                 transThresh is %f, transType is %d, moveFast res is %d.";
// Literal text is compared character by character, so odd spellings such as captuerFrame and the
// long runs of blanks must stay exactly as they are.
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

// With position 0, rfind can match at index 0 alone, so a long message is not searched through.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The cast matters because isspace is undefined for the negative values that a plain char can
// hold. A text of blanks alone becomes empty.
std::string TrimRight(const std::string& text) {
  size_t end = text.size();
  while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1])) != 0) --end;
  return text.substr(0, end);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Skips the characters of `set` from `pos`; returns how many were skipped.
size_t SkipWhile(const std::string& text, size_t& pos, bool (*accept)(char)) {
  // `pos` moves in place and may end at text.size(), so callers have to test it before they index
  // with it.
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
  // The time is tried on `probe`, and `pos` moves once both parts fit. In "12345 12346 I
  // VimoraTag: " the five digits and the blank look like a date, but "12346" is too short for a
  // time, so `pos` stays at 0 and the number is read as the PID below.
  if (SkipWhile(text, probe, IsDateChar) >= 5 && probe < text.size() && text[probe] == ' ') {
    ++probe;
    if (SkipWhile(text, probe, IsTimeChar) >= 8) {
      pos = probe;
      // In "01-02 03:04:05.678  1234  5678 I ..." the time ends before index 18; the blanks that
      // pad the PID are skipped from there.
      SkipWhile(text, pos, IsBlankChar);
    }
  }
  // The first character after the optional time selects the layout: a digit means threadtime, a
  // level letter the layouts further down.
  if (pos < text.size() && IsDigit(text[pos])) {
    // threadtime: "PID TID L TAG: "
    SkipWhile(text, pos, IsDigit);
    if (SkipWhile(text, pos, IsBlankChar) == 0) return false;
    if (SkipWhile(text, pos, IsDigit) == 0) return false;
    if (SkipWhile(text, pos, IsBlankChar) == 0) return false;
    if (pos + 2 > text.size() || !IsLevelLetter(text[pos]) || text[pos + 1] != ' ') return false;
    pos += 2;
    // The first ": " ends the tag, so the message may hold more of them. The tag can be padded
    // with blanks, which are trimmed before it is compared.
    const size_t colon = text.find(": ", pos);
    if (colon == std::string::npos) return false;
    tag = TrimRight(text.substr(pos, colon - pos));
    messageStart = colon + 2;
    return true;
  }
  // brief, time, workstation: "L/TAG( PID): " or "L/TAG: "
  if (pos + 2 > text.size() || !IsLevelLetter(text[pos]) || text[pos + 1] != '/') return false;
  pos += 2;
  // The tag ends at the bracket of the PID or at the colon, whichever comes first: "I/VimoraTag(
  // 1234): " and "I/VimoraTag: " both give VimoraTag.
  const size_t end = text.find_first_of("(:", pos);
  if (end == std::string::npos) return false;
  tag = TrimRight(text.substr(pos, end - pos));
  if (text[end] == '(') {
    const size_t close = text.find("): ", end);
    if (close == std::string::npos) return false;
    messageStart = close + 3;
    return true;
  }
  // The blank after the colon is required, because messageStart steps over both characters.
  if (end + 1 >= text.size() || text[end + 1] != ' ') return false;
  messageStart = end + 2;
  return true;
}

// Reads one converted value of a %-conversion at `pos` of `text`.
bool MatchValue(char conversion, const std::string& text, size_t& pos, char stop) {
  // On success `pos` is just past the value. On failure it may already have passed a sign, which
  // is why MatchFormat reports the column from its own copy of the start.
  const size_t start = pos;
  switch (conversion) {
    case 'd':
    case 'i':
      // A minus sign is optional here and refused for %u. A sign without digits does not match.
      if (pos < text.size() && text[pos] == '-') ++pos;
      return SkipWhile(text, pos, IsDigit) > 0;
    case 'u':
      return SkipWhile(text, pos, IsDigit) > 0;
    case 'f': {
      if (pos < text.size() && text[pos] == '-') ++pos;
      // printf writes non-finite numbers as words. The sign is already passed at this point, so
      // "-inf" matches too, and strtof and strtod can read both words later.
      for (const char* word : {"nan", "inf"}) {
        if (text.compare(pos, 3, word) == 0) {
          pos += 3;
          return true;
        }
      }
      // One digit before the point is required, while the point and the decimals are optional. An
      // exponent is not consumed, as %f does not write one.
      if (SkipWhile(text, pos, IsDigit) == 0) return false;
      if (pos < text.size() && text[pos] == '.') {
        ++pos;
        SkipWhile(text, pos, IsDigit);
      }
      return true;
    }
    case 'p':
      while (pos < text.size() && text[pos] != stop && text[pos] != ' ') ++pos;
      return pos > start;
    // Runs up to the next literal character of the format, so an empty string matches as well.
    case 's':
      while (pos < text.size() && text[pos] != stop) ++pos;
      return true;
    default:
      return false;
  }
}

}  // namespace

// Walks format and text together: literal characters must be equal, and a conversion consumes what
// MatchValue accepts. With the format "id: %d, %f" and the text "id: 7, 0.50", `values` becomes
// "7" and "0.50". On failure `column` is the 1-based position where the match broke and `values`
// holds the texts matched so far; on success `column` is left alone.
bool MatchFormat(const std::string& format, const std::string& text, std::vector<std::string>& values,
                 size_t& column) {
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
    // "%%" stands for one percent sign in the text and adds nothing to `values`.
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
    // For "%ld" the loop has passed the l, so `conversion` is 'd'. `stop` is the format character
    // right after the conversion; %s and %p use it as their end.
    const char conversion = format[f++];
    const char stop = f < format.size() ? format[f] : '\0';
    const size_t start = pos;
    if (!MatchValue(conversion, text, pos, stop)) {
      column = start + 1;
      return false;
    }
    values.push_back(text.substr(start, pos - start));
  }
  // The whole text has to be used up. Extra characters, as when two log lines run together, are a
  // mismatch at the first of them.
  if (pos != text.size()) {
    column = pos + 1;
    return false;
  }
  return true;
}

// Returns true with `out` filled for a well-formed library line. A false result has two meanings,
// told apart by `malformed`: it is false for text that is not a line of the VimoraTag tag, and
// true for a line of that tag whose body is broken. In the second case `out` may be partly
// written.
bool SplitLibraryLine(const std::string& raw, LibraryLine& out, bool& malformed) {
  malformed = false;
  std::string text = raw;
  // getline splits at the line feed and leaves the carriage return of a CRLF file in place. Left
  // there, it would break the exact comparisons such as the one with "Enter VimoraTagInit".
  if (!text.empty() && text.back() == '\r') text.pop_back();
  std::string tag;
  size_t pos = 0;
  if (!SplitPrefix(text, tag, pos) || tag != "VimoraTag") return false;
  // From here on the line carries the library's tag, so the early returns below report it as
  // broken; the flag is cleared just before success.
  malformed = true;
  // "[L] %-35s : %-5d [VimoraTag] message"
  if (pos + 4 > text.size() || text[pos] != '[' || !IsLevelLetter(text[pos + 1]) || text[pos + 2] != ']' ||
      text[pos + 3] != ' ') {
    return false;
  }
  out.level = text[pos + 1];
  pos += 4;
  // The function name is padded with blanks up to the separator. "[I] GetScore      : 812
  // [VimoraTag] Score ..." gives level I, function "GetScore" and a message that starts with
  // "Score".
  const size_t sep = text.find(" : ", pos);
  if (sep == std::string::npos) return false;
  out.function = TrimRight(text.substr(pos, sep - pos));
  pos = sep + 3;
  // The number has to be there but is not kept. The blanks skipped next include its padding.
  if (SkipWhile(text, pos, IsDigit) == 0) return false;
  SkipWhile(text, pos, IsBlankChar);
  static const std::string kTagField = "[VimoraTag] ";
  if (text.compare(pos, kTagField.size(), kTagField) != 0) {
    // The tag field with its blank trimmed away: an empty message.
    if (text.compare(pos, std::string::npos, "[VimoraTag]") != 0) return false;
    // ParseCapture passes the same LibraryLine for one line after another, so without this the
    // message of an earlier line would remain.
    out.message.clear();
  } else {
    out.message = text.substr(pos + kTagField.size());
  }
  if (out.function.empty()) return false;
  malformed = false;
  return true;
}

namespace {

// Converts the matched texts of one line into record fields, failing with
// the field's name.
class Values {
 public:
  // The Segmenter constructs this while its `values` is still empty and lets Match fill it
  // afterwards. That works because the vector is held by reference and mNext starts at 0; with a
  // copy the readers would see an empty list.
  Values(const std::vector<std::string>& values, std::string& error) : mValues(values), mError(error) {}

  template <typename T>
  bool Int(T& out, const char* name) {
    const std::string& text = Next();
    // strtoll and strtoull report overflow through errno but do not clear it, so a value left by
    // an earlier call would make a good number fail.
    errno = 0;
    char* end = nullptr;
    long long value = 0;
    unsigned long long uvalue = 0;
    bool ok = false;
    if (std::numeric_limits<T>::is_signed) {
      value = std::strtoll(text.c_str(), &end, 10);
      // *end catches text after the number, the empty test catches a text that has no digits to
      // stop at, and the limits of T catch a value too wide for the field: "3000000000" passes
      // strtoll but is refused for an int32_t.
      ok = errno == 0 && end != nullptr && *end == '\0' && !text.empty() &&
           value >= static_cast<long long>(std::numeric_limits<T>::min()) &&
           value <= static_cast<long long>(std::numeric_limits<T>::max());
      if (ok) out = static_cast<T>(value);
    } else {
      uvalue = std::strtoull(text.c_str(), &end, 10);
      ok = errno == 0 && end != nullptr && *end == '\0' && !text.empty() && text[0] != '-' &&
           uvalue <= static_cast<unsigned long long>(std::numeric_limits<T>::max());
      if (ok) out = static_cast<T>(uvalue);
    }
    if (!ok) Fail(name, text);
    return ok;
  }
  bool Byte(uint8_t& out, const char* name) {
    int32_t value = 0;
    if (!Int(value, name)) return false;
    // The test has to come before the cast, which would turn 300 into 44 without an error.
    if (value < 0 || value > 255) {
      mError = std::string(name) + ": value " + std::to_string(value) + " is not a byte";
      return false;
    }
    out = static_cast<uint8_t>(value);
    return true;
  }
  // errno is not consulted here: nan and inf are accepted, and a number too large for a double
  // comes back as infinity with a true result.
  bool Double(double& out, const char* name) {
    const std::string& text = Next();
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    if (text.empty() || end == nullptr || *end != '\0') {
      Fail(name, text);
      return false;
    }
    return true;
  }
  // Works as Double does, but strtof converts the text straight to float, so it is rounded once.
  bool Float(float& out, const char* name) {
    const std::string& text = Next();
    char* end = nullptr;
    out = std::strtof(text.c_str(), &end);
    if (text.empty() || end == nullptr || *end != '\0') {
      Fail(name, text);
      return false;
    }
    return true;
  }
  // A box is printed as four %d and one %f. The five share `name`, so an error names the box and
  // quotes the text, but does not say which corner it was.
  bool Box(BoxInfo& box, const char* name) {
    return Int(box.xmin, name) && Int(box.ymin, name) && Int(box.xmax, name) && Int(box.ymax, name) &&
           Float(box.conf, name);
  }

 private:
  // kEmpty is static because a reference to it is returned. mNext stays put once the texts have
  // run out.
  const std::string& Next() {
    static const std::string kEmpty;
    return mNext < mValues.size() ? mValues[mNext++] : kEmpty;
  }
  void Fail(const char* name, const std::string& text) {
    mError = std::string(name) + ": \"" + text + "\" does not parse as its type";
  }

  const std::vector<std::string>& mValues;
  std::string& mError;
  size_t mNext = 0;
};

// The chain follows kFrameFormat conversion by conversion. Swapping two reads of the same kind
// would put numbers into the wrong fields without an error. Fields read before a failure remain
// written in `in`.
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
  // With y printed as 0.250000 and its flag 0, the result is -0.25. Without the test for zero, a
  // reading of 0 would become -0.0f, which compares equal to 0 but has a different sign bit.
  if (py == 0 && g.y != 0.0f) g.y = -g.y;
  if (pz == 0 && g.z != 0.0f) g.z = -g.z;
  // These five fields are set after the whole chain has parsed, so a refused line leaves them
  // untouched.
  in.luxIndex = static_cast<float>(lux);
  in.iqa.clarity = static_cast<float>(clarity);
  in.iqa.layout = static_cast<float>(layout);
  in.action.jumpScore = static_cast<float>(jump);
  in.motion.qvmotion = static_cast<float>(qv);
  return true;
}

// Follows kPersonFormat: the id, nine flags, the smile score, three pose numbers, two boxes and
// then the keypoints.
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
  // The keypoints come last, as x, y and score per point. If the format held fewer triples than
  // VIMORATAG_KEYPOINTS, Next would run out of texts and the read would fail.
  for (int i = 0; ok && i < VIMORATAG_KEYPOINTS; ++i) {
    KeyPoint& k = p.person_bodyKpts[i];
    ok = v.Float(k.x, "person_bodyKpts") && v.Float(k.y, "person_bodyKpts") &&
         v.Float(k.score, "person_bodyKpts");
  }
  return ok;
}

// Uses up the 13 texts of kAnimalFormat: three numbers and two boxes of five.
bool ReadAnimal(Values& v, AnimalInfo& a) {
  return v.Int(a.animal_id, "animal_id") && v.Byte(a.animal_isFaceExist, "animal_isFaceExist") &&
         v.Int(a.animal_cls, "animal_cls") && v.Box(a.animal_faceBox, "animal_faceBox") &&
         v.Box(a.animal_bodyBbox, "animal_bodyBbox");
}

// Uses up the seven texts of kObjectFormat: two numbers and one box.
bool ReadObject(Values& v, ObjectInfo& o) {
  return v.Int(o.ordinaryObj_id, "ordinaryObj_id") && v.Int(o.cls, "object cls") &&
         v.Box(o.bbox, "object bbox");
}

// Fields that get no number of their own in the record are still parsed into `skip` and `skipF`.
// That moves on to the next text and checks that the field is a number; its printed form remains
// in s.text.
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

// Splits a capture into runs and calls. Frames are recognised by the
// OfflineParams frame line of dump mode when there is one, otherwise by the
// lines a Process call ends with: the score line (always on), the
// SetOutputData line (log switch on) or the error lines of VimoraTagProcess.
class Segmenter {
 public:
  // `name` is copied and starts the error messages. `capture` is filled in place and has to
  // outlive this object.
  Segmenter(const std::string& name, Capture& capture) : mName(name), mCapture(capture) {}

  // Sub-lines are tried first. SubLine returns false both for a line of another kind and for an
  // error, so mError tells the two apart. A line of another kind ends the block of sub-lines,
  // which must then be complete before the line is dispatched. After a false result the caller has
  // to stop.
  bool Line(int64_t number, const LibraryLine& line) {
    // Set before anything else, because Run, NewFrame and the error messages take the line number
    // from here.
    mNumber = number;
    // Run() creates a run when there is none, so a debug line ahead of the first Init already
    // opens one, which Dispatch then takes over.
    if (line.level == 'D') Run().debugLines = true;
    if (!SubLine(line)) {
      if (!mError.empty()) return false;
      if (!CloseSubLines()) return false;
      Dispatch(line);
    }
    return mError.empty();
  }

  // Needed because a capture can end in the middle of a block of sub-lines, and no later line
  // would then reveal the gap. A frame or tag that is still open is kept as far as it was read.
  bool Finish() {
    if (!CloseSubLines()) return false;
    CloseFrame();
    CloseTag();
    return true;
  }

  const std::string& Error() const { return mError; }

 private:
  // kNone means that no kind has been determined. The order in which the kinds are expected is set
  // by the list in SlotAt.
  enum class Stage { kNone, kTheme, kPerson, kAnimal, kObject };

  // Returns false so that a caller can record the error and leave in one statement.
  bool Fail(int64_t line, const std::string& problem) {
    mError = mName + ":" + std::to_string(line) + ": " + problem;
    return false;
  }

  // A capture may begin after the library was initialised, so the first line that needs a run
  // creates one, with hasInit still unset.
  CaptureRun& Run() {
    if (mCapture.runs.empty()) {
      mCapture.runs.emplace_back();
      mCapture.runs.back().line = mNumber;
    }
    return mCapture.runs.back();
  }

  // The pointer leads into a vector of the last run and holds until that vector grows. The open
  // flags are cleared before Dispatch adds a run, so back() is not taken from the empty vectors of
  // a new one.
  CaptureFrame* OpenFrame() { return mFrameOpen ? &Run().frames.back() : nullptr; }
  CaptureTag* OpenTag() { return mTagOpen ? &Run().tags.back() : nullptr; }

  CaptureFrame& NewFrame() {
    CloseFrame();
    CloseTag();
    CaptureRun& run = Run();
    run.frames.emplace_back();
    run.frames.back().line = mNumber;
    // The event stores the index of the frame, which stays valid when the vector grows and its
    // elements move. run.events thereby keeps frames, tags and resets in log order.
    run.events.push_back({CaptureEventKind::kFrame, run.frames.size() - 1, mNumber});
    mFrameOpen = true;
    return run.frames.back();
  }
  void CloseFrame() { mFrameOpen = false; }
  void CloseTag() { mTagOpen = false; }

  // The frame that the current line belongs to: the open one unless it has
  // already ended (`ended`), otherwise a new one.
  CaptureFrame& FrameFor(bool ended) {
    // `ended` comes from the caller, because the kind of the line decides which records already
    // mark the open frame as finished.
    CaptureFrame* frame = OpenFrame();
    if (frame == nullptr || ended) return NewFrame();
    return *frame;
  }

  // The theme, person, animal and object lines that follow a frame line.
  bool SubLine(const LibraryLine& line) {
    // The frame line starts the same way, with a blank after the first colon. It is left to
    // FrameLine.
    if (line.function != "OfflineOut" || !StartsWith(line.message, "OfflineParams:") ||
        StartsWith(line.message, "OfflineParams: Input Params:")) {
      return false;
    }
    struct Kind {
      const char* prefix;
      const char* format;
      Stage stage;
      const char* what;
    };
    static const Kind kKinds[] = {{"OfflineParams:theme_scene_conf:", kThemeFormat, Stage::kTheme, "scene"},
                                  {"OfflineParams:person_id:", kPersonFormat, Stage::kPerson, "person"},
                                  {"OfflineParams:animal_id:", kAnimalFormat, Stage::kAnimal, "animal"},
                                  {"OfflineParams:ordinaryObj_id:", kObjectFormat, Stage::kObject, "object"}};
    const Kind* kind = nullptr;
    // The prefixes exclude each other, so at most one kind fits. An OfflineParams line of no
    // listed kind goes back to Line as an ordinary line and ends the block.
    for (const Kind& k : kKinds) {
      if (StartsWith(line.message, k.prefix)) kind = &k;
    }
    if (kind == nullptr) return false;
    CaptureFrame* frame = OpenFrame();
    // mSubOpen drops at the first line of another kind, so a sub-line that turns up later is
    // refused even if its frame is still open.
    if (frame == nullptr || !frame->hasInput || !mSubOpen) {
      return Fail(mNumber, std::string(kind->what) + " line without its frame line");
    }
    // Fill the next expected slot, in the order the dump writes them.
    std::vector<std::string> values;
    size_t column = 0;
    if (!MatchFormat(TrimRight(kind->format), TrimRight(line.message), values, column)) {
      return Fail(mNumber, std::string("truncated or malformed ") + kind->what + " line (column " +
                               std::to_string(column) + " of the message)");
    }
    std::string problem;
    Values v(values, problem);
    ObjectSet& object = frame->input.object;
    Stage expected = Stage::kNone;
    int32_t slot = 0;
    // The slot follows from the position in the block and not from the id printed in the line, so
    // repeated or unordered ids do no harm here.
    if (!SlotAt(mConsumed, expected, slot)) {
      return Fail(mNumber, std::string("one ") + kind->what + " line more than the frame line at line " +
                               std::to_string(frame->line) + " announces");
    }
    if (expected != kind->stage) {
      return Fail(mNumber, std::string(kind->what) + " line where the frame line at line " +
                               std::to_string(frame->line) + " announces its " + NameOf(expected) + " lines");
    }
    // `slot` is below the announced count, and FrameLine has refused counts above the record's
    // limits before setting mSubOpen, so the array accesses below stay within those limits.
    bool ok = true;
    switch (kind->stage) {
      case Stage::kTheme:
        ok = v.Int(frame->input.theme.theme[slot].scene, "scene") &&
             v.Float(frame->input.theme.theme[slot].confidence, "confidence");
        break;
      case Stage::kPerson:
        ok = ReadPerson(v, object.person[slot]);
        break;
      case Stage::kAnimal:
        ok = ReadAnimal(v, object.animal[slot]);
        break;
      case Stage::kObject:
        ok = ReadObject(v, object.ordinaryObj[slot]);
        break;
      case Stage::kNone:
        break;
    }
    if (!ok) return Fail(mNumber, problem);
    // Counted once the record has been read in full. CloseSubLines measures this number against
    // the announced counts.
    ++mConsumed;
    return true;
  }

  // Reads the last frame of the last run, so it may be called only once a frame exists; the
  // callers make sure of that through mSubOpen. A negative count is taken as 0, as it would
  // otherwise raise `position` in the subtraction of SlotAt and shift the kinds that follow.
  int32_t CountOf(Stage stage) const {
    const FrameInputInfo& in = mCapture.runs.back().frames.back().input;
    int32_t count = 0;
    switch (stage) {
      case Stage::kTheme:
        count = in.theme.cnt;
        break;
      case Stage::kPerson:
        count = in.object.personCnt;
        break;
      case Stage::kAnimal:
        count = in.object.animalCnt;
        break;
      case Stage::kObject:
        count = in.object.ordinatyCnt;
        break;
      case Stage::kNone:
        break;
    }
    return count < 0 ? 0 : count;
  }

  static const char* NameOf(Stage stage) {
    switch (stage) {
      case Stage::kTheme:
        return "scene";
      case Stage::kPerson:
        return "person";
      case Stage::kAnimal:
        return "animal";
      case Stage::kObject:
        return "object";
      case Stage::kNone:
        break;
    }
    return "";
  }

  // The dump writes the scene, person, animal and object lines in this
  // order, as many of each as the frame line counts: which one is the
  // `position`-th, and its slot.
  bool SlotAt(int32_t position, Stage& stage, int32_t& slot) const {
    // With one scene, two persons, no animals and one object, position 0 is scene slot 0,
    // positions 1 and 2 are person slots 0 and 1, and position 3 passes the empty animal group to
    // reach object slot 0. Position 4 is beyond the announced lines and returns false.
    for (Stage s : {Stage::kTheme, Stage::kPerson, Stage::kAnimal, Stage::kObject}) {
      const int32_t count = CountOf(s);
      if (position < count) {
        stage = s;
        slot = position;
        return true;
      }
      position -= count;
    }
    return false;
  }

  // At the first line after a frame line's sub-lines: all of them must be there.
  bool CloseSubLines() {
    if (!mSubOpen) return true;
    // Cleared before the check, so that a block is judged once, at the next ordinary line or in
    // Finish.
    mSubOpen = false;
    Stage stage = Stage::kNone;
    int32_t slot = 0;
    // A slot still waiting at mConsumed means that lines are missing. With one scene, three
    // persons and two sub-lines read, position 2 is person slot 1, so the error says three
    // announced and one held. It points at the frame line, where the counts stand.
    if (!SlotAt(mConsumed, stage, slot)) return true;
    const CaptureFrame& frame = mCapture.runs.back().frames.back();
    return Fail(frame.line, "frame line without its " + std::string(NameOf(stage)) + " lines: it announces " +
                                std::to_string(CountOf(stage)) + ", the capture holds " +
                                std::to_string(slot));
  }

  // A mismatch has already set mError when this returns false, so callers simply return and Line
  // passes the failure on.
  bool Match(const char* format, const LibraryLine& line, std::vector<std::string>& values,
             const char* what) {
    size_t column = 0;
    if (MatchFormat(TrimRight(format), TrimRight(line.message), values, column)) return true;
    Fail(mNumber, std::string("truncated or malformed ") + what + " (column " + std::to_string(column) +
                      " of the message)");
    return false;
  }

  void Dispatch(const LibraryLine& line) {
    const std::string& fn = line.function;
    const std::string& msg = line.message;
    std::vector<std::string> values;
    std::string problem;
    Values v(values, problem);
    // A last run with neither an init nor events, such as one opened by an early debug line, is
    // taken over. Otherwise Init starts a new run, so that frames from before and after it do not
    // mix.
    if (fn == "VimoraTagInit" && msg == "Enter VimoraTagInit") {
      CloseFrame();
      CloseTag();
      CaptureRun* run = mCapture.runs.empty() ? nullptr : &mCapture.runs.back();
      if (run == nullptr || run->hasInit || !run->events.empty()) {
        mCapture.runs.emplace_back();
        run = &mCapture.runs.back();
      }
      run->hasInit = true;
      run->line = mNumber;
      return;
    }
    // This opens no new run: lines between here and the next Init still go to the current one.
    if (fn == "VimoraTagDeinit" && msg == "Enter VimoraTagDeinit.") {
      CloseFrame();
      CloseTag();
      return;
    }
    if (fn == "VimoraTagReset" && msg == "Enter VimoraTagReset.") {
      CloseFrame();
      CloseTag();
      CaptureRun& run = Run();
      // A reset has no record of its own, so its event carries index 0 and the line number.
      run.events.push_back({CaptureEventKind::kReset, 0, mNumber});
      ++run.resets;
      return;
    }
    if (fn == "VimoraTagGetTag" && msg == "Enter VimoraTagGetTag") {
      CloseFrame();
      CloseTag();
      CaptureRun& run = Run();
      run.tags.emplace_back();
      run.tags.back().line = mNumber;
      run.events.push_back({CaptureEventKind::kTag, run.tags.size() - 1, mNumber});
      mTagOpen = true;
      return;
    }
    // An open tag request receives the remaining lines until a VimoraTagGetTag line or one of the
    // calls above closes it. This has to stay ahead of FrameLine, where an error line of the
    // request would open a frame.
    if (CaptureTag* tag = OpenTag()) {
      TagLine(*tag, line);
      return;
    }
    FrameLine(line);
  }

  // Lines that fit no branch are passed over. The has-flags are set after the whole line has
  // converted, so a set flag stands for a complete record.
  void TagLine(CaptureTag& tag, const LibraryLine& line) {
    const std::string& fn = line.function;
    const std::string& msg = line.message;
    std::vector<std::string> values;
    std::string problem;
    Values v(values, problem);
    if (fn == "CheckGetTagParam" && StartsWith(msg, "OfflineParams: setTagInput:")) {
      if (!Match(kRequestFormat, line, values, "tag request line")) return;
      TagInputInfo& r = tag.request;
      if (!(v.Int(r.id, "id") && v.Int(r.startTimestamp, "startTimeStamp") &&
            v.Int(r.endTimestamp, "endTimeStamp") && v.Int(r.captureTimestamp, "captureTimestamp"))) {
        Fail(mNumber, problem);
        return;
      }
      tag.hasRequest = true;
    } else if (fn == "GetTag" && msg == "SetTagOutput HEAT ESCAPE.") {
      tag.heatEscape = true;
    } else if (fn == "GenerateVMTScore" && line.level == 'I' && StartsWith(msg, "actionFrame:")) {
      if (!Match(kBestFormat, line, values, "best-frame line")) return;
      BestFrameLine& b = tag.best;
      if (!(v.Int(b.action, "actionFrame") && v.Int(b.person, "personFrame") &&
            v.Int(b.other, "otherFrame") && v.Int(b.capture, "captuerFrame") &&
            v.Int(b.index, "vmFrameIndex") && v.Float(b.actionMax, "actionMax") &&
            v.Float(b.personMax, "personMax") && v.Float(b.otherMax, "otherMax") &&
            v.Float(b.captureMax, "captuerMax"))) {
        Fail(mNumber, problem);
        return;
      }
      tag.hasBest = true;
    } else if (fn == "GetSimilarity" && line.level == 'I' && StartsWith(msg, "featureA's")) {
      if (!Match(kSimilarityFormat, line, values, "similarity line")) return;
      // One request can log several of these lines, and they are kept in log order. Both hasObj
      // values are parsed to get at the texts behind them and are then dropped.
      SimilarityLine s;
      int32_t hasObj = 0;
      if (!(v.Int(s.jumpA, "isJump") && v.Int(s.personsA, "personCnt") && v.Int(hasObj, "hasObj") &&
            v.Int(s.objA, "objId") && v.Float(s.scoreA, "score") && v.Int(s.jumpB, "isJump") &&
            v.Int(s.personsB, "personCnt") && v.Int(hasObj, "hasObj") && v.Int(s.objB, "objId") &&
            v.Float(s.scoreB, "score"))) {
        Fail(mNumber, problem);
        return;
      }
      tag.similarity.push_back(s);
    } else if (fn == "SetTagOutput" && StartsWith(msg, "Vimora id is")) {
      if (!Match(kSummaryFormat, line, values, "tag summary line")) return;
      SummaryLine& s = tag.summary;
      // Keeps the values as printed, beside the numbers converted from them below.
      s.text = values;
      if (!(v.Int(s.id, "id") && v.Int(s.transCount, "trans count") && v.Int(s.simResult, "sim result") &&
            v.Float(s.score, "score result") && v.Int(s.single, "single") && v.Int(s.clip, "clip") &&
            v.Int(s.theme, "theme"))) {
        Fail(mNumber, problem);
        return;
      }
      tag.hasSummary = true;
    } else if (fn == "SetTagOutput" && StartsWith(msg, "trans result is :")) {
      if (!Match(kSliceFormat, line, values, "slice line")) return;
      TransSlice slice{};
      if (!(v.Int(slice.transFrameStartTime, "startTime") && v.Int(slice.transFrameEndTime, "endTime") &&
            v.Int(slice.transType, "transType") && v.Int(slice.detailTransType, "detailTransTYpe"))) {
        Fail(mNumber, problem);
        return;
      }
      // Slices are collected one line at a time and independently of hasSummary. Their number is
      // not compared with transCount here.
      tag.summary.slices.push_back(slice);
    } else if (fn == "VimoraTagGetTag" && msg == "vimoraTag getTag success") {
      // The success message must be tested before the next branch, which takes the other messages
      // of VimoraTagGetTag as a failure.
      CloseTag();
    } else if (fn == "VimoraTagGetTag" || line.level == 'E') {
      // The first text wins, so the error of the step that went wrong is kept when VimoraTagGetTag
      // reports after it. An error line of another function leaves `failed` unset and the request
      // open.
      if (tag.failure.empty()) tag.failure = fn + ": " + msg;
      if (fn == "VimoraTagGetTag") {
        tag.failed = true;
        CloseTag();
      }
    }
  }

  // Files a line outside a tag request. The branches differ in what counts as the end of the open
  // frame: a second score line starts a new one, while a jump update or an output line may still
  // follow the score. For the lines score, jump update, output, score, the first three share a
  // frame and the fourth opens the next.
  void FrameLine(const LibraryLine& line) {
    const std::string& fn = line.function;
    const std::string& msg = line.message;
    std::vector<std::string> values;
    std::string problem;
    Values v(values, problem);
    // Holds until NewFrame adds a frame and may move the others. The conditions passed to FrameFor
    // are evaluated before that happens.
    CaptureFrame* open = OpenFrame();
    if (fn == "OfflineOut" && StartsWith(msg, "OfflineParams: Input Params:")) {
      // Matched before NewFrame, so a truncated line fails without leaving an empty frame behind.
      if (!Match(kFrameFormat, line, values, "frame line")) return;
      CaptureFrame& frame = NewFrame();
      if (!ReadFrame(v, frame.input)) {
        Fail(mNumber, problem);
        return;
      }
      const ObjectSet& o = frame.input.object;
      // Must come before mSubOpen is set, because the counts later decide which array slots the
      // sub-lines are written to.
      if (o.personCnt > VIMORATAG_MAX_OBJECTS || o.animalCnt > VIMORATAG_MAX_OBJECTS ||
          o.ordinatyCnt > VIMORATAG_MAX_OBJECTS || frame.input.theme.cnt > VIMORATAG_MAX_SCENES) {
        Fail(mNumber, "frame line announces more persons, animals, objects or scenes than the record holds");
        return;
      }
      frame.hasInput = true;
      mSubOpen = true;
      mConsumed = 0;
    } else if (fn == "GetScore" && line.level == 'I' && StartsWith(msg, "Score personCnt:")) {
      if (!Match(kScoreFormat, line, values, "score line")) return;
      // Without frame and output lines, the score lines alone separate the frames: two in a row
      // give two frames. An open frame without a score, as after a frame line or a HEAT ESCAPE
      // line, receives this one.
      CaptureFrame& frame = FrameFor(open != nullptr && (open->hasScore || open->hasOutput || open->refused));
      if (!ReadScore(v, values, frame.score)) {
        Fail(mNumber, problem);
        return;
      }
      frame.hasScore = true;
    } else if (fn == "VmtProcess" && (msg == "HEAT ESCAPE." || msg == "FRONT CAMERA.")) {
      // This line is expected ahead of the score, so a frame that has its score counts as
      // finished. The score line that follows joins the frame marked here.
      CaptureFrame& frame = FrameFor(open != nullptr && (open->hasScore || open->hasOutput));
      (msg == "HEAT ESCAPE." ? frame.heatEscapeLine : frame.frontCameraLine) = true;
    } else if (fn == "UpdateFrameScore" && StartsWith(msg, "curFrameIndex:")) {
      if (!Match(kJumpFormat, line, values, "jump update line")) return;
      // A score does not end the frame here, since the update belongs to a frame that may already
      // be scored. The four partial scores are parsed and dropped; the queue index and the new
      // total are kept.
      CaptureFrame& frame = FrameFor(open != nullptr && open->hasOutput);
      float skip = 0;
      if (!(v.Int(frame.jumpQueueIndex, "curFrameIndex") && v.Float(skip, "basic") &&
            v.Float(skip, "faceScore") && v.Float(skip, "compScore") && v.Float(skip, "jumpScore") &&
            v.Float(frame.jumpTotal, "totalScore"))) {
        Fail(mNumber, problem);
        return;
      }
      frame.jumpUpdate = true;
    } else if (fn == "SetOutputData" && StartsWith(msg, "mLux is")) {
      if (!Match(kOutputFormat, line, values, "output line")) return;
      CaptureFrame& frame = FrameFor(open != nullptr && open->hasOutput);
      float lux = 0;
      int32_t skip = 0;
      if (!(v.Float(lux, "mLux") && v.Int(skip, "camearaid") && v.Int(skip, "lightThresh1") &&
            v.Int(skip, "lightThresh2") && v.Int(frame.luxRes, "lux res"))) {
        Fail(mNumber, problem);
        return;
      }
      frame.hasOutput = true;
      // The output line is taken as the last one of a call, so whatever follows starts a new
      // frame.
      CloseFrame();
    } else if (fn == "SetInputData" && StartsWith(msg, "memcpy_s failed")) {
      // Opens a frame if none is waiting, so the failure is recorded even without a frame line.
      FrameFor(open != nullptr && (open->hasScore || open->hasOutput)).notDumped = true;
    } else if (fn == "VimoraTagProcess") {
      CaptureFrame& frame = FrameFor(open != nullptr && (open->hasScore || open->hasOutput));
      frame.refused = true;
      // A deeper step may have logged its own error first; that text is kept as the more precise
      // reason. The line of VimoraTagProcess sets `refused` and ends the frame.
      if (frame.refusal.empty()) frame.refusal = fn + ": " + msg;
      CloseFrame();
    } else if (line.level == 'E' && fn != "VimoraTagDeinit" && fn != "VimoraTagReset") {
      // The failing step's own line comes before the line of VimoraTagProcess.
      CaptureFrame& frame = FrameFor(open != nullptr && (open->hasScore || open->hasOutput));
      // Records the reason but leaves `refused` and the frame open for the line of
      // VimoraTagProcess. Errors of Deinit and Reset are kept out of this branch, as they would
      // open a frame that no call produced.
      if (frame.refusal.empty()) frame.refusal = fn + ": " + msg;
    }
  }

  std::string mName;
  Capture& mCapture;
  // Empty while parsing may go on; Line and its callers take a text here as the sign to stop.
  std::string mError;
  int64_t mNumber = 0;
  // This flag and the next say whether the last frame or tag of the last run still accepts lines.
  bool mFrameOpen = false;
  bool mTagOpen = false;
  // Set by a frame line and cleared by the first line that is not one of its sub-lines.
  bool mSubOpen = false;
  int32_t mConsumed = 0;  // sub-lines read after the open frame line
};

}  // namespace

// Starts from an empty `capture`. On failure `error` is set with the file name and line number,
// and `capture` holds what was read up to that point.
bool ParseCapture(std::istream& in, const std::string& name, Capture& capture, std::string& error) {
  capture = Capture{};
  Segmenter segmenter(name, capture);
  std::string text;
  int64_t number = 0;
  LibraryLine line;
  while (std::getline(in, text)) {
    ++number;
    ++capture.lines;
    bool malformed = false;
    if (!SplitLibraryLine(text, line, malformed)) {
      // A broken line of the library's own tag stops the parse, since passing over it could lose a
      // frame or a count without notice.
      if (malformed) {
        error =
            name + ":" + std::to_string(number) +
            ": truncated or malformed line of the library's tag (expected \"[L] FUNCTION : LINE [VimoraTag] "
            "MESSAGE\")";
        return false;
      }
      // Lines of other tags are counted, so after a successful parse `lines` equals otherLines
      // plus libraryLines.
      ++capture.otherLines;
      continue;
    }
    ++capture.libraryLines;
    if (!segmenter.Line(number, line)) {
      error = segmenter.Error();
      return false;
    }
  }
  // The loop ends in the same way at the end of the file and on a read error; bad() tells them
  // apart. It is tested before Finish, so that an interrupted read is not reported as missing
  // sub-lines.
  if (in.bad()) {
    error = name + ":" + std::to_string(number + 1) + ": read error";
    return false;
  }
  if (!segmenter.Finish()) {
    error = segmenter.Error();
    return false;
  }
  return true;
}

}  // namespace vimoratag_tool
