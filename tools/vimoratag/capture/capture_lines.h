// Internal to the capture parser: the library's message formats and the
// readers that turn their values into records.
#ifndef VIMORATAG_TOOLS_CAPTURE_LINES_H
#define VIMORATAG_TOOLS_CAPTURE_LINES_H

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "QvVimoraTag.h"
#include "tools/vimoratag/capture/capture_parser.h"

namespace vimoratag_tool {

// The library's messages, as its log statements write them.
extern const char kFrameFormat[];
extern const char kThemeFormat[];
extern const char kPersonFormat[];
extern const char kAnimalFormat[];
extern const char kObjectFormat[];
extern const char kRequestFormat[];
extern const char kScoreFormat[];
extern const char kBestFormat[];
extern const char kSimilarityFormat[];
extern const char kSummaryFormat[];
extern const char kSliceFormat[];
extern const char kJumpFormat[];
extern const char kOutputFormat[];

inline bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

inline std::string TrimRight(const std::string& text) {
  size_t end = text.size();
  while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1])) != 0) --end;
  return text.substr(0, end);
}

// Converts the matched texts of one line into record fields, failing with
// the field's name. The records are packed, so a value is handed to a setter
// instead of being written through a reference to its field (VT_INT and the
// other macros below).
class Values {
 public:
  Values(const std::vector<std::string>& values, std::string& error) : mValues(values), mError(error) {}

  template <typename T, typename Set>
  bool Int(const char* name, Set set) {
    const std::string& text = Next();
    errno = 0;
    char* end = nullptr;
    bool ok = false;
    if (std::numeric_limits<T>::is_signed) {
      const long long value = std::strtoll(text.c_str(), &end, 10);
      ok = errno == 0 && end != nullptr && *end == '\0' && !text.empty() &&
           value >= static_cast<long long>(std::numeric_limits<T>::min()) &&
           value <= static_cast<long long>(std::numeric_limits<T>::max());
      if (ok) set(static_cast<T>(value));
    } else {
      const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
      ok = errno == 0 && end != nullptr && *end == '\0' && !text.empty() && text[0] != '-' &&
           value <= static_cast<unsigned long long>(std::numeric_limits<T>::max());
      if (ok) set(static_cast<T>(value));
    }
    if (!ok) Fail(name, text);
    return ok;
  }
  template <typename Set>
  bool Byte(const char* name, Set set) {
    int32_t value = 0;
    if (!Int<int32_t>(name, [&](int32_t v) { value = v; })) return false;
    if (value < 0 || value > 255) {
      mError = std::string(name) + ": value " + std::to_string(value) + " is not a byte";
      return false;
    }
    set(static_cast<uint8_t>(value));
    return true;
  }
  template <typename Set>
  bool Double(const char* name, Set set) {
    const std::string& text = Next();
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end == nullptr || *end != '\0') {
      Fail(name, text);
      return false;
    }
    set(value);
    return true;
  }
  template <typename Set>
  bool Float(const char* name, Set set) {
    const std::string& text = Next();
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    if (text.empty() || end == nullptr || *end != '\0') {
      Fail(name, text);
      return false;
    }
    set(value);
    return true;
  }

 private:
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

// The field's own type (an element of an array names a reference).
#define VT_FIELD_TYPE(field) std::remove_reference_t<decltype(field)>
#define VT_INT(v, field, name) (v).Int<VT_FIELD_TYPE(field)>(name, [&](VT_FIELD_TYPE(field) x) { field = x; })
#define VT_BYTE(v, field, name) (v).Byte(name, [&](uint8_t x) { field = x; })
#define VT_FLOAT(v, field, name) (v).Float(name, [&](float x) { field = x; })
#define VT_DOUBLE(v, field, name) (v).Double(name, [&](double x) { field = x; })
#define VT_BOX(v, box, name)                                                                    \
  (VT_INT(v, (box).xmin, name) && VT_INT(v, (box).ymin, name) && VT_INT(v, (box).xmax, name) && \
   VT_INT(v, (box).ymax, name) && VT_FLOAT(v, (box).conf, name))

// Each fills a record from the values of its line, in the format's order;
// on failure the Values' error names the field.
bool ReadFrame(Values& v, FrameInputInfo& in);
bool ReadPerson(Values& v, PersonInfo& p);
bool ReadAnimal(Values& v, AnimalInfo& a);
bool ReadObject(Values& v, ObjectInfo& o);
bool ReadScore(Values& v, const std::vector<std::string>& text, ScoreLine& s);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_CAPTURE_LINES_H
