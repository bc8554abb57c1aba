/*
 * Turns replay results into JSON text, one object to a line. Head() opens an object and leaves it
 * open; the line formatters add their fields and the closing brace. FormatTagFields() is kept
 * apart from the line so that its fields can be placed inside another object. In tag and frame
 * lines, a nonzero return code leaves out the fields taken from the result record.
 */
#include "tools/vimoratag/common/replay_output.h"

#include <charconv>
#include <cmath>

#include "config/tables.h"

namespace vimoratag_tool {

namespace {

// Scans the whole table, because it maps names to ids and several names may share one id. An id
// without a name gives an empty list.
std::vector<std::string> NamesOf(const QVVimoraTag::NameIdMap& table, int32_t id) {
  std::vector<std::string> names;
  for (const auto& entry : table) {
    if (entry.second == id) names.push_back(entry.first);
  }
  return names;
}

// Builds for example {"id":7,"names":["A","B"]}; an id unknown to the table still appears, with
// "names":[].
std::string Scene(int32_t id, const std::vector<std::string>& names) {
  std::string text = "{\"id\":" + std::to_string(id) + ",\"names\":[";
  for (size_t i = 0; i < names.size(); ++i) {
    text += (i == 0 ? "\"" : ",\"") + names[i] + "\"";
  }
  return text + "]}";
}

// The returned text has no closing brace: each caller must append its fields and then "}".
std::string Head(const char* event, int64_t line) {
  return std::string("{\"event\":\"") + event + "\",\"line\":" + std::to_string(line);
}

std::string Slices(const TagOutputInfo& result) {
  // The count comes from the library; never read past the 45 slots.
  const int32_t count = result.transCount;
  // A negative count shows no slices, and one above VIMORATAG_MAX_TRANS_SLICES shows just that
  // many. FormatTagFields() prints transCount unclamped beside the array, so a count of 60 stays
  // visible next to 45 slices.
  const int32_t shown =
      count < 0 ? 0 : (count > VIMORATAG_MAX_TRANS_SLICES ? VIMORATAG_MAX_TRANS_SLICES : count);
  std::string text = "[";
  for (int32_t i = 0; i < shown; ++i) {
    const TransSlice& slice = result.transSlice[i];
    text += std::string(i == 0 ? "" : ",") +
            "{\"transFrameStartTime\":" + std::to_string(slice.transFrameStartTime) +
            ",\"transFrameEndTime\":" + std::to_string(slice.transFrameEndTime) +
            ",\"transType\":" + std::to_string(slice.transType) +
            ",\"detailTransType\":" + std::to_string(slice.detailTransType) + "}";
  }
  return text + "]";
}

}  // namespace

std::vector<std::string> ClassNamesOf(int32_t id) { return NamesOf(QVVimoraTag::CLASS_ID_MAP, id); }
std::vector<std::string> ThemeNamesOf(int32_t id) { return NamesOf(QVVimoraTag::THEME_ID_MAP, id); }

std::string FormatFloat(float value) {
  // JSON has no literal for these values, and to_chars would write them as bare words.
  if (std::isnan(value)) return "\"nan\"";
  if (std::isinf(value)) return value > 0 ? "\"inf\"" : "\"-inf\"";
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  // to_chars writes no terminating zero, so the string is built from the range up to its end
  // pointer. The shortest form of a float fits well within 32 characters, so the error code isn't
  // examined.
  return std::string(text, end);
}

std::string FormatTagFields(int32_t ret, const TagOutputInfo& result) {
  const std::string text = "\"ret\":" + std::to_string(ret);
  // The record may hold unwritten values here, so nothing of it is read; the text is then just
  // "ret":-1, for instance.
  if (ret != 0) return text;
  const int32_t clipScene = result.clipScene;
  const int32_t themeScene = result.themeScene;
  return text + ",\"scoreResult\":" + FormatFloat(result.scoreResult) +
         ",\"simResult\":" + std::to_string(result.simResult) +
         ",\"transCount\":" + std::to_string(result.transCount) + ",\"transSlice\":" + Slices(result) +
         ",\"single\":" + std::to_string(result.single) +
         ",\"clipScene\":" + Scene(clipScene, ClassNamesOf(clipScene)) +
         ",\"themeScene\":" + Scene(themeScene, ThemeNamesOf(themeScene));
}

std::string FormatTagLine(int64_t line, const TagInputInfo& request, int32_t ret,
                          const TagOutputInfo& result) {
  return Head("tag", line) + ",\"id\":" + std::to_string(request.id) + "," + FormatTagFields(ret, result) +
         "}";
}

std::string FormatFrameLine(int64_t line, const FrameInputInfo& frame, uint8_t heatEscape, int32_t ret,
                            const FrameOutputInfo& result) {
  // heatEscape is a uint8_t, which to_string promotes to int, so 1 prints as the digit 1 and not
  // as a control character.
  std::string text = Head("frame", line) + ",\"frameNumber\":" + std::to_string(frame.frameNumber) +
                     ",\"frameTime\":" + std::to_string(frame.frameTime) +
                     ",\"heatEscape\":" + std::to_string(heatEscape) + ",\"ret\":" + std::to_string(ret);
  if (ret != 0) return text + "}";
  // Both result entries are written whatever their type, so a reader can rely on an array of two.
  return text + ",\"results\":[{\"type\":" + std::to_string(result.results[0].type) +
         ",\"value\":" + std::to_string(result.results[0].value) +
         "},{\"type\":" + std::to_string(result.results[1].type) +
         ",\"value\":" + std::to_string(result.results[1].value) + "}]}";
}

std::string FormatResetLine(int64_t line, int32_t ret) {
  return Head("reset", line) + ",\"ret\":" + std::to_string(ret) + "}";
}

}  // namespace vimoratag_tool
