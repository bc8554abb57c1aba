#include "tools/vimoratag/capture_session.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>

#include "tools/vimoratag/replay_output.h"
#include "tools/vimoratag/session_image.h"

namespace vimoratag_tool {

namespace {

// Appends "key":value pairs of the fields that are not zero.
class JsonObject {
 public:
  template <typename T>
  void Int(const char* key, T value) {
    if (value != 0) Raw(key, std::to_string(value));
  }
  void Float(const char* key, float value) {
    // JSON's "-0" reads as the integer 0: a negative zero is written as a float.
    if (value == 0.0f && std::signbit(value)) {
      Raw(key, "-0.0");
    } else if (value != 0.0f) {
      Raw(key, FormatFloat(value));
    }
  }
  void Double(const char* key, double value) {
    if (value == 0.0 && !std::signbit(value)) return;
    if (std::isnan(value) || std::isinf(value)) {
      Raw(key, std::isnan(value) ? "\"nan\"" : (value > 0 ? "\"inf\"" : "\"-inf\""));
      return;
    }
    char text[40];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    Raw(key, std::string(text, end));
  }
  void Object(const char* key, const JsonObject& inner) {
    if (!inner.Empty()) Raw(key, inner.Text());
  }
  void Raw(const char* key, const std::string& value) {
    mText += (mText.empty() ? "" : ",") + std::string("\"") + key + "\":" + value;
  }
  bool Empty() const { return mText.empty(); }
  std::string Text() const { return "{" + mText + "}"; }

 private:
  std::string mText;
};

JsonObject BoxJson(const BoxInfo& b) {
  JsonObject o;
  o.Int("xmin", b.xmin);
  o.Int("ymin", b.ymin);
  o.Int("xmax", b.xmax);
  o.Int("ymax", b.ymax);
  o.Float("conf", b.conf);
  return o;
}

std::string PersonJson(const PersonInfo& p) {
  JsonObject o;
  o.Int("person_id", p.person_id);
  o.Int("person_isBodyExist", p.person_isBodyExist);
  o.Int("person_isFaceExist", p.person_isFaceExist);
  o.Int("person_isSmile", p.person_isSmile);
  o.Int("person_isChild", p.person_isChild);
  o.Int("person_isOpenEye", p.person_isOpenEye);
  o.Int("person_isDecorous", p.person_isDecorous);
  o.Int("person_isMainPeople", p.person_isMainPeople);
  o.Int("person_isValidPeople", p.person_isValidPeople);
  o.Int("person_isCurrentMatch", p.person_isCurrentMatch);
  o.Float("person_smileScore", p.person_smileScore);
  if (p.person_pose[0] != 0 || p.person_pose[1] != 0 || p.person_pose[2] != 0) {
    o.Raw("person_pose", "[" + std::to_string(p.person_pose[0]) + "," + std::to_string(p.person_pose[1]) +
                             "," + std::to_string(p.person_pose[2]) + "]");
  }
  o.Object("person_faceBox", BoxJson(p.person_faceBox));
  o.Object("person_bodyBbox", BoxJson(p.person_bodyBbox));
  // Key points up to the last one that is not zero.
  int32_t last = -1;
  for (int32_t i = 0; i < VIMORATAG_KEYPOINTS; ++i) {
    const KeyPoint& k = p.person_bodyKpts[i];
    if (k.x != 0.0f || k.y != 0.0f || k.score != 0.0f) last = i;
  }
  if (last >= 0) {
    std::string points = "[";
    for (int32_t i = 0; i <= last; ++i) {
      JsonObject k;
      k.Float("x", p.person_bodyKpts[i].x);
      k.Float("y", p.person_bodyKpts[i].y);
      k.Float("score", p.person_bodyKpts[i].score);
      points += (i == 0 ? "" : ",") + k.Text();
    }
    o.Raw("person_bodyKpts", points + "]");
  }
  return o.Text();
}

std::string AnimalJson(const AnimalInfo& a) {
  JsonObject o;
  o.Int("animal_id", a.animal_id);
  o.Int("animal_isFaceExist", a.animal_isFaceExist);
  o.Int("animal_cls", a.animal_cls);
  o.Object("animal_faceBox", BoxJson(a.animal_faceBox));
  o.Object("animal_bodyBbox", BoxJson(a.animal_bodyBbox));
  return o.Text();
}

std::string ObjectJson(const ObjectInfo& b) {
  JsonObject o;
  o.Int("ordinaryObj_id", b.ordinaryObj_id);
  o.Int("cls", b.cls);
  o.Object("bbox", BoxJson(b.bbox));
  return o.Text();
}

template <typename T, typename Fn>
std::string ArrayJson(const T* items, int32_t count, Fn toJson) {
  std::string text = "[";
  for (int32_t i = 0; i < count; ++i) text += (i == 0 ? "" : ",") + toJson(items[i]);
  return text + "]";
}

JsonObject ObjectSetJson(const ObjectSet& s) {
  JsonObject o;
  o.Int("personCnt", s.personCnt);
  o.Int("animalCnt", s.animalCnt);
  o.Int("animalBodyCnt", s.animalBodyCnt);
  o.Int("ordinatyCnt", s.ordinatyCnt);
  if (s.personCnt > 0) o.Raw("person", ArrayJson(s.person, s.personCnt, PersonJson));
  if (s.animalCnt > 0) o.Raw("animal", ArrayJson(s.animal, s.animalCnt, AnimalJson));
  if (s.ordinatyCnt > 0) o.Raw("ordinaryObj", ArrayJson(s.ordinaryObj, s.ordinatyCnt, ObjectJson));
  return o;
}

std::string SceneJson(const SceneConf& c) {
  JsonObject o;
  o.Int("scene", c.scene);
  o.Float("confidence", c.confidence);
  return o.Text();
}

}  // namespace

std::string FrameSessionLine(const FrameInputInfo& f, const std::string& image, uint8_t heatEscape) {
  JsonObject o;
  o.Int("cameraid", f.cameraid);
  o.Int("isFront", f.isFront);
  o.Int("angle", f.angle);
  o.Int("exposureTime", f.exposureTime);
  o.Float("luxIndex", f.luxIndex);
  o.Int("frameTime", f.frameTime);
  o.Int("frameNumber", f.frameNumber);
  JsonObject gyro;
  gyro.Float("x", f.gyroInfo.x);
  gyro.Float("y", f.gyroInfo.y);
  gyro.Float("z", f.gyroInfo.z);
  o.Object("gyroInfo", gyro);
  JsonObject im;
  im.Raw("data", image);
  im.Int("w", f.image.w);
  im.Int("h", f.image.h);
  im.Int("stridew", f.image.stridew);
  im.Int("stridel", f.image.stridel);
  im.Int("channel", f.image.channel);
  im.Int("format", f.image.format);
  o.Object("image", im);
  JsonObject iqa;
  iqa.Int("isFyroMove", f.iqa.isFyroMove);
  iqa.Float("clarity", f.iqa.clarity);
  iqa.Float("layout", f.iqa.layout);
  iqa.Int("faceScore", f.iqa.faceScore);
  o.Object("iqa", iqa);
  JsonObject trans;
  trans.Int("time", f.trans.time);
  trans.Int("encodeTime", f.trans.encodeTime);
  trans.Int("type", f.trans.type);
  trans.Int("detailType", f.trans.detailType);
  o.Object("trans", trans);
  JsonObject action;
  action.Int("isJump", f.action.isJump);
  action.Int("jumpTime", f.action.jumpTime);
  action.Float("jumpScore", f.action.jumpScore);
  o.Object("action", action);
  JsonObject motion;
  motion.Int("cls", f.motion.cls);
  motion.Float("qvmotion", f.motion.qvmotion);
  motion.Double("morphy", f.motion.morphy);
  o.Object("motion", motion);
  o.Object("object", ObjectSetJson(f.object));
  JsonObject theme;
  theme.Int("detFrame", f.theme.detFrame);
  theme.Int("valid", f.theme.valid);
  theme.Int("cnt", f.theme.cnt);
  if (f.theme.cnt > 0) theme.Raw("theme", ArrayJson(f.theme.theme, f.theme.cnt, SceneJson));
  o.Object("theme", theme);
  std::string line = "{\"frame\":" + o.Text();
  if (heatEscape != 0) line += ",\"heatEscape\":" + std::to_string(heatEscape);
  return line + "}";
}

std::string TagSessionLine(const TagInputInfo& tag) {
  return "{\"tag\":{\"id\":" + std::to_string(tag.id) +
         ",\"startTimestamp\":" + std::to_string(tag.startTimestamp) +
         ",\"endTimestamp\":" + std::to_string(tag.endTimestamp) +
         ",\"captureTimestamp\":" + std::to_string(tag.captureTimestamp) + "}}";
}

HiddenFieldUse HiddenFieldsOf(const FrameInputInfo& frame) {
  HiddenFieldUse use;
  const int32_t count = frame.object.personCnt;  // a copy: std::min takes references
  // Caps the loop at VIMORATAG_MAX_OBJECTS whatever count the record carries; a zero or negative
  // count reads no person.
  const int32_t persons = count < VIMORATAG_MAX_OBJECTS ? count : VIMORATAG_MAX_OBJECTS;
  for (int32_t i = 0; i < persons; ++i) {
    const PersonInfo& p = frame.object.person[i];
    if (p.person_isFaceExist == 0) continue;
    ++use.faces;
    // The area matters for each face, whereas the other two flags need a person marked open-eyed
    // or decorous.
    use.faceArea = true;
    use.openEye = use.openEye || p.person_isOpenEye != 0;
    use.decorous = use.decorous || p.person_isDecorous != 0;
  }
  return use;
}

bool ReadCaptureFile(const std::string& path, Capture& capture, std::string& error) {
  if (path == "-") return ParseCapture(std::cin, "<stdin>", capture, error);
  if (IsDirectory(path)) {
    error = "cannot read capture \"" + path + "\": is a directory";
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot open capture \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  return ParseCapture(file, path, capture, error);
}

}  // namespace vimoratag_tool
