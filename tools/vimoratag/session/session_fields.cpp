// Field tables of the boundary records. Each field is written at its offset
// with memcpy: the records are packed, so no member is ever bound to a
// pointer or reference of its own type.
#include "tools/vimoratag/session/session_fields.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vimoratag_tool {

namespace {

using nlohmann::json;

enum class Kind {
  kByte,
  kBytes,
  kI32,
  kI32Array,
  kU32,
  kI64,
  kU64,
  kF32,
  kF64,
  kRecord,
  kRecordArray,
  kImageData
};

struct RecordDesc;

struct Field {
  const char* name;
  Kind kind;
  size_t offset;
  size_t count;              // bytes of kBytes, entries of the arrays
  const RecordDesc* record;  // element record of kRecord and kRecordArray
  size_t stride;             // element size of kRecordArray
};

struct RecordDesc {
  const Field* fields;
  size_t size;
};

template <size_t N>
constexpr RecordDesc Desc(const Field (&fields)[N]) {
  return RecordDesc{fields, N};
}

#define VT_SCALAR(T, member, kind) \
  Field { #member, kind, offsetof(T, member), 0, nullptr, 0 }
#define VT_BYTES(T, member) \
  Field { #member, Kind::kBytes, offsetof(T, member), sizeof(T::member), nullptr, 0 }
#define VT_RECORD(T, member, desc) \
  Field { #member, Kind::kRecord, offsetof(T, member), 0, &desc, 0 }
#define VT_ARRAY(T, member, desc, E) \
  Field { #member, Kind::kRecordArray, offsetof(T, member), sizeof(T::member) / sizeof(E), &desc, sizeof(E) }

const Field kBoxFields[] = {VT_SCALAR(BoxInfo, xmin, Kind::kI32), VT_SCALAR(BoxInfo, ymin, Kind::kI32),
                            VT_SCALAR(BoxInfo, xmax, Kind::kI32), VT_SCALAR(BoxInfo, ymax, Kind::kI32),
                            VT_SCALAR(BoxInfo, conf, Kind::kF32)};
const RecordDesc kBox = Desc(kBoxFields);

const Field kKeyPointFields[] = {VT_SCALAR(KeyPoint, x, Kind::kF32), VT_SCALAR(KeyPoint, y, Kind::kF32),
                                 VT_SCALAR(KeyPoint, score, Kind::kF32)};
const RecordDesc kKeyPoint = Desc(kKeyPointFields);

const Field kPersonFields[] = {
    VT_SCALAR(PersonInfo, person_id, Kind::kI32),
    VT_SCALAR(PersonInfo, person_isBodyExist, Kind::kByte),
    VT_SCALAR(PersonInfo, person_isFaceExist, Kind::kByte),
    VT_SCALAR(PersonInfo, person_isSmile, Kind::kByte),
    VT_SCALAR(PersonInfo, person_isChild, Kind::kByte),
    VT_SCALAR(PersonInfo, person_isOpenEye, Kind::kByte),
    VT_SCALAR(PersonInfo, person_isDecorous, Kind::kByte),
    VT_SCALAR(PersonInfo, person_isMainPeople, Kind::kByte),
    VT_SCALAR(PersonInfo, person_isValidPeople, Kind::kByte),
    VT_SCALAR(PersonInfo, person_isCurrentMatch, Kind::kByte),
    VT_SCALAR(PersonInfo, person_smileScore, Kind::kF32),
    VT_SCALAR(PersonInfo, openEyeScore, Kind::kF32),
    VT_SCALAR(PersonInfo, decorousScore, Kind::kF32),
    VT_SCALAR(PersonInfo, faceArea, Kind::kF64),
    VT_BYTES(PersonInfo, reserved0),
    Field{"person_pose", Kind::kI32Array, offsetof(PersonInfo, person_pose), 3, nullptr, 0},
    VT_RECORD(PersonInfo, person_faceBox, kBox),
    VT_RECORD(PersonInfo, person_bodyBbox, kBox),
    VT_ARRAY(PersonInfo, person_bodyKpts, kKeyPoint, KeyPoint),
    VT_BYTES(PersonInfo, reserved1)};
const RecordDesc kPerson = Desc(kPersonFields);

const Field kAnimalFields[] = {
    VT_SCALAR(AnimalInfo, animal_id, Kind::kI32),  VT_SCALAR(AnimalInfo, animal_isFaceExist, Kind::kByte),
    VT_SCALAR(AnimalInfo, animal_cls, Kind::kI32), VT_RECORD(AnimalInfo, animal_faceBox, kBox),
    VT_RECORD(AnimalInfo, animal_bodyBbox, kBox),  VT_BYTES(AnimalInfo, reserved)};
const RecordDesc kAnimal = Desc(kAnimalFields);

const Field kObjectFields[] = {VT_SCALAR(ObjectInfo, ordinaryObj_id, Kind::kI32),
                               VT_SCALAR(ObjectInfo, cls, Kind::kI32), VT_RECORD(ObjectInfo, bbox, kBox),
                               VT_BYTES(ObjectInfo, reserved)};
const RecordDesc kObject = Desc(kObjectFields);

const Field kSceneFields[] = {VT_SCALAR(SceneConf, scene, Kind::kI32),
                              VT_SCALAR(SceneConf, confidence, Kind::kF32)};
const RecordDesc kScene = Desc(kSceneFields);

const Field kGyroFields[] = {VT_SCALAR(GyroInfo, x, Kind::kF32), VT_SCALAR(GyroInfo, y, Kind::kF32),
                             VT_SCALAR(GyroInfo, z, Kind::kF32)};
const RecordDesc kGyro = Desc(kGyroFields);

const Field kImageFields[] = {
    VT_SCALAR(ImageInfo, data, Kind::kImageData), VT_BYTES(ImageInfo, reserved),
    VT_SCALAR(ImageInfo, ds, Kind::kU64),         VT_SCALAR(ImageInfo, w, Kind::kU32),
    VT_SCALAR(ImageInfo, h, Kind::kU32),          VT_SCALAR(ImageInfo, stridew, Kind::kU32),
    VT_SCALAR(ImageInfo, stridel, Kind::kU32),    VT_SCALAR(ImageInfo, channel, Kind::kU32),
    VT_SCALAR(ImageInfo, format, Kind::kI32)};
const RecordDesc kImage = Desc(kImageFields);

const Field kIqaFields[] = {VT_SCALAR(IqaInfo, isFyroMove, Kind::kByte),
                            VT_SCALAR(IqaInfo, clarity, Kind::kF32), VT_SCALAR(IqaInfo, layout, Kind::kF32),
                            VT_SCALAR(IqaInfo, faceScore, Kind::kI32)};
const RecordDesc kIqa = Desc(kIqaFields);

const Field kTransFields[] = {VT_SCALAR(TransInfo, time, Kind::kI64),
                              VT_SCALAR(TransInfo, encodeTime, Kind::kI64),
                              VT_SCALAR(TransInfo, type, Kind::kI32),
                              VT_SCALAR(TransInfo, detailType, Kind::kI32), VT_BYTES(TransInfo, reserved)};
const RecordDesc kTrans = Desc(kTransFields);

const Field kActionFields[] = {VT_SCALAR(ActionInfo, isJump, Kind::kByte),
                               VT_SCALAR(ActionInfo, jumpTime, Kind::kI64),
                               VT_SCALAR(ActionInfo, jumpScore, Kind::kF32)};
const RecordDesc kAction = Desc(kActionFields);

const Field kMotionFields[] = {VT_SCALAR(MotionInfo, cls, Kind::kI32),
                               VT_SCALAR(MotionInfo, qvmotion, Kind::kF32), VT_BYTES(MotionInfo, reserved),
                               VT_SCALAR(MotionInfo, morphy, Kind::kF64)};
const RecordDesc kMotion = Desc(kMotionFields);

const Field kObjectSetFields[] = {
    VT_SCALAR(ObjectSet, personCnt, Kind::kI32),          VT_SCALAR(ObjectSet, animalCnt, Kind::kI32),
    VT_SCALAR(ObjectSet, animalBodyCnt, Kind::kI32),      VT_SCALAR(ObjectSet, ordinatyCnt, Kind::kI32),
    VT_ARRAY(ObjectSet, person, kPerson, PersonInfo),     VT_ARRAY(ObjectSet, animal, kAnimal, AnimalInfo),
    VT_ARRAY(ObjectSet, ordinaryObj, kObject, ObjectInfo)};
const RecordDesc kObjectSet = Desc(kObjectSetFields);

const Field kThemeFields[] = {VT_SCALAR(ThemeInfo, detFrame, Kind::kByte),
                              VT_SCALAR(ThemeInfo, valid, Kind::kI32), VT_SCALAR(ThemeInfo, cnt, Kind::kI32),
                              VT_ARRAY(ThemeInfo, theme, kScene, SceneConf)};
const RecordDesc kTheme = Desc(kThemeFields);

const Field kFrameFields[] = {VT_SCALAR(FrameInputInfo, cameraid, Kind::kI32),
                              VT_SCALAR(FrameInputInfo, isFront, Kind::kByte),
                              VT_SCALAR(FrameInputInfo, angle, Kind::kI32),
                              VT_SCALAR(FrameInputInfo, exposureTime, Kind::kI32),
                              VT_SCALAR(FrameInputInfo, luxIndex, Kind::kF32),
                              VT_SCALAR(FrameInputInfo, frameTime, Kind::kI64),
                              VT_SCALAR(FrameInputInfo, frameNumber, Kind::kI32),
                              VT_RECORD(FrameInputInfo, gyroInfo, kGyro),
                              VT_RECORD(FrameInputInfo, image, kImage),
                              VT_RECORD(FrameInputInfo, iqa, kIqa),
                              VT_RECORD(FrameInputInfo, trans, kTrans),
                              VT_RECORD(FrameInputInfo, action, kAction),
                              VT_RECORD(FrameInputInfo, motion, kMotion),
                              VT_RECORD(FrameInputInfo, object, kObjectSet),
                              VT_RECORD(FrameInputInfo, theme, kTheme)};
const RecordDesc kFrame = Desc(kFrameFields);

const Field kTagFields[] = {
    VT_SCALAR(TagInputInfo, id, Kind::kI32), VT_SCALAR(TagInputInfo, startTimestamp, Kind::kI64),
    VT_SCALAR(TagInputInfo, endTimestamp, Kind::kI64), VT_SCALAR(TagInputInfo, captureTimestamp, Kind::kI64)};
const RecordDesc kTag = Desc(kTagFields);

#undef VT_SCALAR
#undef VT_BYTES
#undef VT_RECORD
#undef VT_ARRAY

// Collects the paths of the records that hold a field called `name`.
void FindField(const RecordDesc& desc, const std::string& path, const std::string& name,
               std::vector<std::string>& places) {
  for (size_t i = 0; i < desc.size; ++i) {
    const Field& field = desc.fields[i];
    if (name == field.name) places.push_back(path);
    if (field.kind == Kind::kRecord) FindField(*field.record, path + "." + field.name, name, places);
    if (field.kind == Kind::kRecordArray)
      FindField(*field.record, path + "." + field.name + "[]", name, places);
  }
}

// A primitive value as it stood in the file, anything else by its JSON type.
std::string Shown(const json& value) {
  return value.is_primitive() ? value.dump() : std::string(value.type_name());
}

std::string OutOfRange(const json& value, const std::string& range) {
  return "value " + value.dump() + " is out of range " + range;
}

template <typename T>
void Store(uint8_t* base, size_t offset, T value) {
  std::memcpy(base + offset, &value, sizeof value);
}

// Reads a JSON integer into [lo, hi] without ever converting out of range.
bool ReadInteger(const json& value, int64_t lo, uint64_t hi, uint64_t& bits, std::string& message) {
  const std::string range = std::to_string(lo) + ".." + std::to_string(hi);
  if (!value.is_number_integer()) {
    message = "expected an integer, got " + Shown(value);
    return false;
  }
  if (value.is_number_unsigned()) {
    const uint64_t v = value.get<uint64_t>();
    if (v > hi) {
      message = OutOfRange(value, range);
      return false;
    }
    bits = v;
    return true;
  }
  const int64_t v = value.get<int64_t>();
  if (v < lo || (v >= 0 && static_cast<uint64_t>(v) > hi)) {
    message = OutOfRange(value, range);
    return false;
  }
  bits = static_cast<uint64_t>(v);
  return true;
}

// Numbers, or the strings "nan", "inf" and "-inf" for the values JSON cannot spell.
bool ReadReal(const json& value, double& out, std::string& message) {
  if (value.is_number()) {
    out = value.get<double>();
    return true;
  }
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    if (text == "nan") out = std::nan("");
    if (text == "inf") out = HUGE_VAL;
    if (text == "-inf") out = -HUGE_VAL;
    if (text == "nan" || text == "inf" || text == "-inf") return true;
  }
  message = "expected a number, \"nan\", \"inf\" or \"-inf\", got " + Shown(value);
  return false;
}

bool ReadScalar(const json& value, Kind kind, uint8_t* base, size_t offset, std::string& message) {
  uint64_t bits = 0;
  double real = 0.0;
  switch (kind) {
    case Kind::kByte: {
      uint8_t byte = 0;
      if (!ParseByteValue(value, byte, message)) return false;
      Store(base, offset, byte);
      return true;
    }
    case Kind::kI32:
      if (!ReadInteger(value, INT32_MIN, INT32_MAX, bits, message)) return false;
      Store(base, offset, static_cast<int32_t>(static_cast<int64_t>(bits)));
      return true;
    case Kind::kU32:
      if (!ReadInteger(value, 0, UINT32_MAX, bits, message)) return false;
      Store(base, offset, static_cast<uint32_t>(bits));
      return true;
    case Kind::kI64:
      if (!ReadInteger(value, INT64_MIN, INT64_MAX, bits, message)) return false;
      Store(base, offset, static_cast<int64_t>(bits));
      return true;
    case Kind::kU64:
      if (!ReadInteger(value, 0, UINT64_MAX, bits, message)) return false;
      Store(base, offset, bits);
      return true;
    case Kind::kF32:
      if (!ReadReal(value, real, message)) return false;
      if (std::isfinite(real) && std::fabs(real) > FLT_MAX) {
        message = "value " + value.dump() + " is out of range for a float";
        return false;
      }
      Store(base, offset, static_cast<float>(real));
      return true;
    case Kind::kF64:
      if (!ReadReal(value, real, message)) return false;
      Store(base, offset, real);
      return true;
    default:
      return false;
  }
}

bool ParseRecord(const json& object, const RecordDesc& desc, uint8_t* base, const std::string& prefix,
                 FrameImageRequest* image, FieldError& error);

bool CheckArray(const json& value, size_t capacity, const std::string& key, FieldError& error) {
  if (!value.is_array()) {
    error = {key, "expected an array, got " + Shown(value)};
    return false;
  }
  if (value.size() > capacity) {
    error = {key, "holds " + std::to_string(value.size()) + " entries; the record has room for " +
                      std::to_string(capacity)};
    return false;
  }
  return true;
}

bool ParseField(const Field& field, const json& value, uint8_t* base, const std::string& key,
                FrameImageRequest* image, FieldError& error) {
  std::string message;
  switch (field.kind) {
    case Kind::kRecord:
      return ParseRecord(value, *field.record, base + field.offset, key + ".", image, error);
    case Kind::kRecordArray:
      if (!CheckArray(value, field.count, key, error)) return false;
      for (size_t i = 0; i < value.size(); ++i) {
        const std::string item = key + "[" + std::to_string(i) + "]";
        if (!ParseRecord(value[i], *field.record, base + field.offset + i * field.stride, item + ".", image,
                         error)) {
          return false;
        }
      }
      return true;
    case Kind::kBytes:
    case Kind::kI32Array: {
      if (!CheckArray(value, field.count, key, error)) return false;
      const Kind element = field.kind == Kind::kBytes ? Kind::kByte : Kind::kI32;
      const size_t width = field.kind == Kind::kBytes ? 1 : 4;
      for (size_t i = 0; i < value.size(); ++i) {
        if (!ReadScalar(value[i], element, base, field.offset + i * width, message)) {
          error = {key + "[" + std::to_string(i) + "]", message};
          return false;
        }
      }
      return true;
    }
    case Kind::kImageData:
      if (image == nullptr) {
        error = {key, "unknown key"};
        return false;
      }
      image->data = &value;
      return true;
    default:
      if (!ReadScalar(value, field.kind, base, field.offset, message)) {
        error = {key, message};
        return false;
      }
      return true;
  }
}

bool ParseRecord(const json& object, const RecordDesc& desc, uint8_t* base, const std::string& prefix,
                 FrameImageRequest* image, FieldError& error) {
  if (!object.is_object()) {
    std::string key = prefix;
    if (!key.empty()) key.pop_back();
    error = {key, "expected an object, got " + Shown(object)};
    return false;
  }
  for (auto it = object.begin(); it != object.end(); ++it) {
    const std::string key = prefix + it.key();
    const Field* field = nullptr;
    for (size_t i = 0; i < desc.size; ++i) {
      if (it.key() == desc.fields[i].name) field = &desc.fields[i];
    }
    if (field == nullptr) {
      error = {key, "unknown key" + WhereKeyBelongs(it.key())};
      return false;
    }
    if (image != nullptr && key == "image.ds") image->dsGiven = true;
    if (!ParseField(*field, it.value(), base, key, image, error)) return false;
  }
  return true;
}

// The writer's side of the tables: only the bytes that are not zero are
// written, since omitted fields read back as zero.
bool AllZero(const uint8_t* bytes, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

size_t FieldSize(const Field& field);

size_t RecordSize(const RecordDesc& desc) {
  const Field& last = desc.fields[desc.size - 1];
  return last.offset + FieldSize(last);
}

size_t FieldSize(const Field& field) {
  switch (field.kind) {
    case Kind::kByte:
      return 1;
    case Kind::kBytes:
      return field.count;
    case Kind::kI32:
    case Kind::kU32:
    case Kind::kF32:
      return 4;
    case Kind::kI32Array:
      return 4 * field.count;
    case Kind::kI64:
    case Kind::kU64:
    case Kind::kF64:
    case Kind::kImageData:
      return 8;
    case Kind::kRecord:
      return RecordSize(*field.record);
    case Kind::kRecordArray:
      return field.count * field.stride;
  }
  return 0;
}

template <typename T>
T Load(const uint8_t* base, size_t offset) {
  T value;
  std::memcpy(&value, base + offset, sizeof value);
  return value;
}

json RealValue(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  return value;
}

json WriteScalar(Kind kind, const uint8_t* base, size_t offset) {
  switch (kind) {
    case Kind::kByte:
      return Load<uint8_t>(base, offset);
    case Kind::kI32:
      return Load<int32_t>(base, offset);
    case Kind::kU32:
      return Load<uint32_t>(base, offset);
    case Kind::kI64:
      return Load<int64_t>(base, offset);
    case Kind::kU64:
      return Load<uint64_t>(base, offset);
    case Kind::kF32:
      return RealValue(Load<float>(base, offset));
    case Kind::kF64:
      return RealValue(Load<double>(base, offset));
    default:
      return nullptr;
  }
}

json WriteRecord(const RecordDesc& desc, const uint8_t* base) {
  json object = json::object();
  for (size_t i = 0; i < desc.size; ++i) {
    const Field& field = desc.fields[i];
    const uint8_t* at = base + field.offset;
    if (field.kind == Kind::kImageData || AllZero(at, FieldSize(field))) continue;
    switch (field.kind) {
      case Kind::kRecord:
        object[field.name] = WriteRecord(*field.record, at);
        break;
      case Kind::kRecordArray:
      case Kind::kBytes:
      case Kind::kI32Array: {
        const size_t width = field.kind == Kind::kRecordArray ? field.stride
                             : field.kind == Kind::kBytes     ? 1
                                                              : 4;
        size_t used = field.count;
        while (used > 0 && AllZero(at + (used - 1) * width, width)) --used;
        json array = json::array();
        for (size_t k = 0; k < used; ++k) {
          if (field.kind == Kind::kRecordArray) {
            array.push_back(WriteRecord(*field.record, at + k * width));
          } else {
            array.push_back(
                WriteScalar(field.kind == Kind::kBytes ? Kind::kByte : Kind::kI32, at, k * width));
          }
        }
        object[field.name] = array;
        break;
      }
      default:
        object[field.name] = WriteScalar(field.kind, base, field.offset);
    }
  }
  return object;
}

}  // namespace

std::string WhereKeyBelongs(const std::string& name) {
  if (name == "heatEscape") return "; heatEscape belongs at the top level of a frame line, beside \"frame\"";
  if (name == "frame" || name == "tag" || name == "reset") {
    return "; " + name + " belongs at the top level of a line";
  }
  if (name == "file" || name == "video" || name == "pattern") return "; it belongs in frame.image.data";
  std::vector<std::string> places;
  FindField(kFrame, "frame", name, places);
  FindField(kTag, "tag", name, places);
  if (places.empty()) return "";
  std::string text = "; it belongs in " + places[0];
  for (size_t i = 1; i < places.size(); ++i) text += (i + 1 == places.size() ? " or " : ", ") + places[i];
  return text;
}

bool ParseByteValue(const json& value, uint8_t& out, std::string& message) {
  if (value.is_boolean()) {
    out = value.get<bool>() ? 1 : 0;
    return true;
  }
  if (!value.is_number_integer()) {
    message = "expected true, false or an integer 0..255, got " + Shown(value);
    return false;
  }
  uint64_t bits = 0;
  if (!ReadInteger(value, 0, 255, bits, message)) return false;
  out = static_cast<uint8_t>(bits);
  return true;
}

bool ParseFrameRecord(const json& object, FrameInputInfo& frame, FrameImageRequest& image,
                      FieldError& error) {
  frame = FrameInputInfo{};
  image = FrameImageRequest{};
  return ParseRecord(object, kFrame, reinterpret_cast<uint8_t*>(&frame), "", &image, error);
}

bool ParseTagRecord(const json& object, TagInputInfo& tag, FieldError& error) {
  tag = TagInputInfo{};
  return ParseRecord(object, kTag, reinterpret_cast<uint8_t*>(&tag), "", nullptr, error);
}

json WriteFrameRecord(const FrameInputInfo& frame) {
  return WriteRecord(kFrame, reinterpret_cast<const uint8_t*>(&frame));
}

json WriteTagRecord(const TagInputInfo& tag) {
  return WriteRecord(kTag, reinterpret_cast<const uint8_t*>(&tag));
}

}  // namespace vimoratag_tool
