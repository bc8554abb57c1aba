/*
 * Checks a configuration file against a table of settings identified by position, not by name.
 * InspectConfigFile() rules out unreadable files, parses the XML and passes each element of the
 * settings level to Inspector, which has ReadValue() interpret the text and collects warnings. A
 * load error ends the inspection, so it comes without warnings. The three functions at the end
 * answer questions about single settings from the same table.
 */
#include "tools/vimoratag/config_lint/config_lint.h"

#include <sys/stat.h>
#include <tinyxml2.h>

#include <cerrno>
#include <cfloat>
#include <cstdint>
#include <cstring>

#include "tools/vimoratag/config_lint/config_values.h"

namespace vimoratag_tool {

namespace {

// Used as an upper limit this means no bound but the type's; Range() in config_values.cpp prints
// it as "max".
constexpr double kIntMax = INT32_MAX;
constexpr double kFloatMax = FLT_MAX;

// rule.unread and missing cover different cases: for a light threshold, text that is no number
// reads as 0, while an absent attribute reads as 350.
struct Setting {
  const char* key;
  ValueRule rule;
  const char* missing;  // what the library stores without the attribute; null: the load fails
};

// The 49 positions in file order. The ranges are those a sound setting lies
// in: thresholds are not negative, shares and confidences lie in 0..1, frame
// counts lie within the 120 frames the analyzer keeps.
const ValueRule kLight{ValueType::kInt32, 0, kIntMax, "0"};
const ValueRule kMotion{ValueType::kFloat, 0, kFloatMax, "0"};
const ValueRule kShare{ValueType::kFloat, 0, 1, "0"};
// The last member is the value reported when the text holds no number at all.
const ValueRule kCategory{ValueType::kFloat, 0, 1, "0.9"};

// The index is the meaning: entry i describes position i + 1, so inserting or moving a row shifts
// each setting after it.
const Setting kSettings[] = {
    {"mLightThresh_Camera_MAIN_1", kLight, "350"},
    {"mLightThresh_Camera_MAIN_2", kLight, "350"},
    {"mLightThresh_Camera_WIDE_1", kLight, "350"},
    {"mLightThresh_Camera_WIDE_2", kLight, "350"},
    {"mLightThresh_Camera_TELE_1", kLight, "350"},
    {"mLightThresh_Camera_TELE_2", kLight, "350"},
    {"mLightThresh_Camera_FRONT_1", kLight, "350"},
    {"mLightThresh_Camera_FRONT_2", kLight, "350"},
    {"darkDisable", {ValueType::kInt32, 0, 1, "1"}, "1"},
    {"motionThresh1", kMotion, nullptr},
    {"motionThresh2", kMotion, nullptr},
    {"motionThresh3", kMotion, nullptr},
    {"motionThresh4", kMotion, nullptr},
    {"motionDelayFrame", {ValueType::kInt32, 1, 120, "10"}, "10"},
    {"simThresh", {ValueType::kFloat, 0, 1, "0.8"}, "0.8"},
    {"scoreDiff", {ValueType::kFloat, 0, kFloatMax, "3"}, "3"},
    {"SIM_TIME_MIN", {ValueType::kInt64, 0, 9.2e18, "500"}, "500"},
    {"mConfigParameters", kShare, "0"},
    {"mAIClassRecallH", kShare, "0"},
    {"mAIClassRecallL", kShare, "0"},
    {"mSceneThdDec", kShare, "0"},
    {"mOtherClassRecall", kShare, "0"},
    {"mTopK", {ValueType::kInt32, 1, kIntMax, "3"}, "3"},
    {"mFrameBlock", {ValueType::kInt32, 1, 120, "15"}, "15"},
    {"Flowersea", kCategory, "0.9"},
    {"Flower", kCategory, "0.9"},
    {"BlueSky", kCategory, "0.9"},
    {"Leaves", kCategory, "0.9"},
    {"Night", kCategory, "0.9"},
    {"Fruits", kCategory, "0.9"},
    {"Food", kCategory, "0.9"},
    {"Dessert", kCategory, "0.9"},
    {"Drink", kCategory, "0.9"},
    {"Document", kCategory, "0.9"},
    {"Sunriseset", kCategory, "0.9"},
    {"Building", kCategory, "0.9"},
    {"ChineseBuilding", kCategory, "0.9"},
    {"EuropeanBuilding", kCategory, "0.9"},
    {"ModernBuilding", kCategory, "0.9"},
    {"Plants", kCategory, "0.9"},
    {"Cat", kCategory, "0.9"},
    {"Dog", kCategory, "0.9"},
    {"Panda", kCategory, "0.9"},
    {"Bicycle", kCategory, "0.9"},
    {"PetFish", kCategory, "0.9"},
    {"Snow", kCategory, "0.9"},
    {"SandBeach", kCategory, "0.9"},
    {"Fireworks", kCategory, "0.9"},
    {"other", kCategory, "0.9"},
};
constexpr int kSettingCount = static_cast<int>(sizeof kSettings / sizeof kSettings[0]);

// Two parts give "a; b", and an empty list gives an empty string.
std::string Join(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
  return text;
}

// Why a path gives no document, before tinyxml2 is asked: its answer for a
// directory or an empty file says less.
std::string FileProblem(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return "cannot read \"" + path + "\": " + std::strerror(errno);
  if (S_ISDIR(info.st_mode)) return "cannot read \"" + path + "\": is a directory";
  // Only a regular file is judged by its size, since pipes and devices may report 0 and still
  // deliver data.
  if (S_ISREG(info.st_mode) && info.st_size == 0) return "\"" + path + "\" is empty";
  return "";
}

// Adds to the caller's findings one warning at most for each element, with all its problems
// joined. It keeps references to the path and the findings, so both must outlive it.
class Inspector {
 public:
  Inspector(const std::string& path, ConfigFindings& findings) : mPath(path), mFindings(findings) {}

  void Setting(int position, const tinyxml2::XMLElement& element) {
    // Positions count from 1 and the table from 0; the caller guarantees 1..49. The type needs its
    // namespace here because this method has the same name.
    const vimoratag_tool::Setting& setting = kSettings[position - 1];
    // A misnamed element still uses up its position, so the settings after it keep theirs.
    if (std::strcmp(element.Name(), "Debug") != 0) {
      Warn(element, position, "<" + std::string(element.Name()) + ">",
           "not named Debug, so " + std::string(setting.key) + " is not read");
      return;
    }
    std::vector<std::string> problems;
    for (const tinyxml2::XMLAttribute* a = element.FirstAttribute(); a != nullptr; a = a->Next()) {
      if (std::strcmp(a->Name(), setting.key) != 0) {
        problems.push_back("attribute " + std::string(a->Name()) + " is ignored");
      }
    }
    const char* text = element.Attribute(setting.key);
    if (text == nullptr) {
      // The missing key goes in front of the ignored attributes, as the main finding. At position
      // 15, an element with only simThreshold gives "no attribute simThresh; attribute
      // simThreshold is ignored; reads 0.8".
      problems.insert(problems.begin(), "no attribute " + std::string(setting.key));
      // A null marks a setting without a default, such as motionThresh1, where absence makes the
      // whole load fail.
      const std::string outcome = setting.missing != nullptr ? std::string("reads ") + setting.missing
                                                             : std::string("the library refuses the file");
      Warn(element, position, "<Debug>", Join(problems) + "; " + outcome);
      return;
    }
    const ValueReading reading = ReadValue(text, setting.rule);
    // Problems of the value come before those of stray attributes. simThresh="0.8x" with an extra
    // foo gives: trailing "x" is ignored; attribute foo is ignored; reads 0.8.
    problems.insert(problems.begin(), reading.problems.begin(), reading.problems.end());
    if (problems.empty()) return;
    Warn(element, position, std::string(setting.key) + "=\"" + text + "\"",
         Join(problems) + "; reads " + reading.value);
  }

  void Beyond(int position, const tinyxml2::XMLElement& element) {
    Warn(element, position, "<" + std::string(element.Name()) + ">", "beyond the 49 settings, ignored");
  }

 private:
  // Takes the line from the parsed element, so a warning points at the element's place in the file
  // even when elements share a line or span several.
  void Warn(const tinyxml2::XMLElement& element, int position, const std::string& what,
            const std::string& problem) {
    mFindings.warnings.push_back(mPath + ":" + std::to_string(element.GetLineNum()) + ": warning: position " +
                                 std::to_string(position) + " " + what + ": " + problem);
  }

  const std::string& mPath;
  ConfigFindings& mFindings;
};

}  // namespace

// Inspects the file afresh and uses only the load error. Warnings are left out, as they describe
// values that read differently, not a refusal.
std::string InitRefusalReason(const std::string& path) {
  const ConfigFindings findings = InspectConfigFile(path);
  if (!findings.loadError.empty()) return findings.loadError;
  return "the library's reader refused it (its log lines say why; vimoratag check-config " + path +
         " shows them)";
}

ConfigFindings InspectConfigFile(const std::string& path) {
  ConfigFindings findings;
  findings.loadError = FileProblem(path);
  // Returning here keeps the more precise message and spares the parser a file that can't give a
  // document.
  if (!findings.loadError.empty()) return findings;
  tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
  if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) {
    findings.loadError = path + ":" + std::to_string(doc.ErrorLineNum()) + ": XML error: " + doc.ErrorStr();
    return findings;
  }
  // Where the structure itself is wrong the library's reader says so.
  const tinyxml2::XMLElement* root = doc.FirstChildElement();
  // The settings are the grandchildren of the root, inside its first child element; later siblings
  // of that child are not visited.
  const tinyxml2::XMLElement* level1 = root != nullptr ? root->FirstChildElement() : nullptr;
  if (level1 == nullptr) return findings;
  Inspector inspector(path, findings);
  int position = 1;
  // Only elements are stepped through, so comments and text between them don't shift the
  // positions. The fiftieth element and those after it go to Beyond().
  for (const tinyxml2::XMLElement* e = level1->FirstChildElement(); e != nullptr;
       e = e->NextSiblingElement(), ++position) {
    if (position <= kSettingCount) {
      inspector.Setting(position, *e);
    } else {
      inspector.Beyond(position, *e);
    }
  }
  return findings;
}

// The match is exact and case-sensitive. "darkDisable" gives 9; 0 is free to mean not found
// because positions start at 1.
int SettingPosition(const std::string& key) {
  for (int i = 0; i < kSettingCount; ++i) {
    if (key == kSettings[i].key) return i + 1;
  }
  return 0;
}

bool SettingIsFloat(int position) {
  // The bounds are tested first, so a position outside the table, including the 0 of a failed
  // SettingPosition(), gives false without an access.
  return position >= 1 && position <= kSettingCount && kSettings[position - 1].rule.type == ValueType::kFloat;
}

// Runs the same check as a whole-file inspection on one text. For position 14, "200" gives
// "outside 1..120; reads 200", and "15" gives an empty string.
std::string SettingValueProblem(int position, const std::string& text) {
  if (position < 1 || position > kSettingCount) return "no setting at position " + std::to_string(position);
  const ValueReading reading = ReadValue(text, kSettings[position - 1].rule);
  if (reading.problems.empty()) return "";
  return Join(reading.problems) + "; reads " + reading.value;
}

}  // namespace vimoratag_tool
