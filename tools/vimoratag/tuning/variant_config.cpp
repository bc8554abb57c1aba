/*
 * Makes a variant's configuration by replacing attribute values directly in the base file's text.
 * LoadBaseConfig checks the file and parses it only to learn where each setting's tag begins;
 * VariantConfigText then edits a copy of the raw text at those places and never writes XML from
 * the parsed tree. The offsets in elementStart hold only for the text stored beside them, so the
 * two must change together.
 */
#include "tools/vimoratag/tuning/variant_config.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "config/settings.h"
#include "config/xml_config.h"
#include "tools/vimoratag/config_lint/config_lint.h"

namespace vimoratag_tool {

namespace {

// The settings LoadBaseConfig requires; elements after this many are not recorded.
constexpr int kSettingCount = 49;

// Offset of the first character of `line` (from 1) in `text`.
size_t LineOffset(const std::string& text, int line) {
  size_t offset = 0;
  for (int l = 1; l < line && offset != std::string::npos; ++l) {
    offset = text.find('\n', offset);
    if (offset != std::string::npos) ++offset;
  }
  // A line past the end gives text.size(), from where a search for a tag finds nothing.
  return offset == std::string::npos ? text.size() : offset;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The quoted value of attribute `key` in the start tag at `start`: the
// offset and length of the text between the quotes.
bool FindAttributeValue(const std::string& text, size_t start, const std::string& key, size_t& at,
                        size_t& length) {
  const size_t tagEnd = text.find('>', start);
  if (tagEnd == std::string::npos) return false;
  for (size_t p = text.find(key, start); p != std::string::npos && p < tagEnd; p = text.find(key, p + 1)) {
    // A space must come before the key and "=" after it, so looking for Rate passes over both
    // BitRate and RateMax.
    if (!IsSpace(text[p - 1])) continue;
    size_t q = p + key.size();
    while (q < tagEnd && IsSpace(text[q])) ++q;
    if (q >= tagEnd || text[q] != '=') continue;
    ++q;
    while (q < tagEnd && IsSpace(text[q])) ++q;
    if (q >= tagEnd || (text[q] != '"' && text[q] != '\'')) continue;
    // The value ends at the same kind of quote that opened it, so the other kind may appear
    // inside.
    const size_t close = text.find(text[q], q + 1);
    if (close == std::string::npos || close > tagEnd) return false;
    at = q + 1;
    length = close - at;
    return true;
  }
  return false;
}

// The library's own reader; its error lines say why on standard error.
bool LibraryReads(const std::string& path) {
  QVVimoraTag::Settings settings;
  return QVVimoraTag::GetXMLConfig(&settings, path.c_str()) == 0;
}

}  // namespace

// Gathers the load error and all warnings, one to a line. The library's reader is asked only when
// those checks found nothing, and success means `error` is empty.
bool CheckConfigFile(const std::string& path, std::string& error) {
  const ConfigFindings findings = InspectConfigFile(path);
  error.clear();
  if (!findings.loadError.empty()) error = findings.loadError;
  for (const std::string& warning : findings.warnings) error += (error.empty() ? "" : "\n") + warning;
  if (error.empty() && !LibraryReads(path)) {
    error = "the library's reader refuses it";
  }
  return error.empty();
}

bool LoadBaseConfig(const std::string& path, BaseConfig& base, std::string& error) {
  if (!CheckConfigFile(path, error)) return false;
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  base.path = path;
  base.text = content.str();
  tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
  if (doc.Parse(base.text.c_str(), base.text.size()) != tinyxml2::XML_SUCCESS) {
    error = path + ": XML error: " + doc.ErrorStr();
    return false;
  }
  // Settings are the child elements of the first element below the root, counted from 1 in file
  // order. A missing root or first level counts as no settings and ends in the error below.
  const tinyxml2::XMLElement* root = doc.FirstChildElement();
  const tinyxml2::XMLElement* level1 = root != nullptr ? root->FirstChildElement() : nullptr;
  // One entry more than there are settings, so a position counted from 1 is used as the index
  // directly.
  base.elementStart.assign(kSettingCount + 1, 0);
  int position = 1;
  for (const tinyxml2::XMLElement* e = level1 != nullptr ? level1->FirstChildElement() : nullptr;
       e != nullptr && position <= kSettingCount; e = e->NextSiblingElement(), ++position) {
    // The parser gives a line number but no offset, so the tag is searched for by name from the
    // start of that line.
    const size_t line = LineOffset(base.text, e->GetLineNum());
    base.elementStart[position] = base.text.find("<" + std::string(e->Name()), line);
  }
  // After 49 elements `position` stands at 50; a file with 48 leaves it at 49 and is refused.
  if (position <= kSettingCount) {
    error = path + ": holds fewer than " + std::to_string(kSettingCount) + " settings";
    return false;
  }
  return true;
}

bool VariantConfigText(const BaseConfig& base, const std::vector<VaryAxis>& axes, const Variant& variant,
                       std::string& text, std::string& error) {
  // Replaced from the end of the file backwards, so earlier offsets hold.
  std::vector<std::pair<size_t, size_t>> order;  // (attribute value offset, axis)
  std::vector<size_t> lengths(axes.size(), 0);
  for (size_t a = 0; a < axes.size(); ++a) {
    const size_t start = base.elementStart[static_cast<size_t>(axes[a].position)];
    size_t at = 0;
    if (start == std::string::npos || !FindAttributeValue(base.text, start, axes[a].key, at, lengths[a])) {
      error = base.path + ": cannot find the attribute " + axes[a].key + " of setting " +
              std::to_string(axes[a].position);
      return false;
    }
    order.emplace_back(at, a);
  }
  // Pairs compare by offset first and then by axis, so axes that share an offset end up side by
  // side.
  std::stable_sort(order.begin(), order.end());
  text = base.text;
  for (size_t i = order.size(); i-- > 0;) {
    const size_t a = order[i].second;
    // Of axes with the same offset only the last is applied: lengths[a] was measured in the base
    // text and would no longer fit after a first replacement.
    if (i + 1 < order.size() && order[i + 1].first == order[i].first) continue;  // the same key twice
    text.replace(order[i].first, lengths[a], variant[a]);
  }
  return true;
}

}  // namespace vimoratag_tool
