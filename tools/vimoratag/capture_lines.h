// Internal to the capture parser: the library's message formats and the
// readers that turn their values into records.
#ifndef VIMORATAG_TOOLS_CAPTURE_LINES_H
#define VIMORATAG_TOOLS_CAPTURE_LINES_H

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "QvVimoraTag.h"
#include "tools/vimoratag/capture_parser.h"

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
// the field's name.
class Values {
 public:
  // Both arguments are held by reference and must outlive this object. The vector may still be
  // empty at construction, since reading starts with the first call.
  Values(const std::vector<std::string>& values, std::string& error) : mValues(values), mError(error) {}

  // Takes the next text as a base-10 number within the range of T. On failure `out` keeps its
  // value and the error carries `name`; the text is used up either way.
  template <typename T>
  bool Int(T& out, const char* name) {
    const std::string& text = Next();
    errno = 0;
    char* end = nullptr;
    long long value = 0;
    unsigned long long uvalue = 0;
    bool ok = false;
    if (std::numeric_limits<T>::is_signed) {
      value = std::strtoll(text.c_str(), &end, 10);
      ok = errno == 0 && end != nullptr && *end == '\0' && !text.empty() &&
           value >= static_cast<long long>(std::numeric_limits<T>::min()) &&
           value <= static_cast<long long>(std::numeric_limits<T>::max());
      if (ok) out = static_cast<T>(value);
    } else {
      // strtoull accepts a minus sign and wraps the result, so "-1" would arrive as the largest
      // number; the test of text[0] refuses it.
      uvalue = std::strtoull(text.c_str(), &end, 10);
      ok = errno == 0 && end != nullptr && *end == '\0' && !text.empty() && text[0] != '-' &&
           uvalue <= static_cast<unsigned long long>(std::numeric_limits<T>::max());
      if (ok) out = static_cast<T>(uvalue);
    }
    if (!ok) Fail(name, text);
    return ok;
  }
  // Goes through int32_t so that a number out of range is reported with its value: "256" parses
  // and then fails as not a byte, while "x" fails as text that does not parse.
  bool Byte(uint8_t& out, const char* name) {
    int32_t value = 0;
    if (!Int(value, name)) return false;
    if (value < 0 || value > 255) {
      mError = std::string(name) + ": value " + std::to_string(value) + " is not a byte";
      return false;
    }
    out = static_cast<uint8_t>(value);
    return true;
  }
  // Unlike Int, this writes `out` even when the text is refused, with whatever strtod made of it.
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
  // Uses up five texts, four through Int and the last through Float. The && chain stops at the
  // first failure, so the error keeps its first cause.
  bool Box(BoxInfo& box, const char* name) {
    return Int(box.xmin, name) && Int(box.ymin, name) && Int(box.xmax, name) && Int(box.ymax, name) &&
           Float(box.conf, name);
  }

 private:
  // Past the end this gives an empty text, which the readers refuse, so a line with too few values
  // fails instead of reading outside the vector.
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

// Each fills a record from the values of its line, in the format's order;
// on failure the Values' error names the field.
bool ReadFrame(Values& v, FrameInputInfo& in);
bool ReadPerson(Values& v, PersonInfo& p);
bool ReadAnimal(Values& v, AnimalInfo& a);
bool ReadObject(Values& v, ObjectInfo& o);
// `text` is the list of matched texts itself, which is stored in the record beside the numbers.
bool ReadScore(Values& v, const std::vector<std::string>& text, ScoreLine& s);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_CAPTURE_LINES_H
