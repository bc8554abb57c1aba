// vimoratag check-config FILE [--strict]: runs the library's own configuration
// reader on FILE, so that an integrator sees exactly what a device would load
// (or why it would refuse the file) before the file goes onto the device, and
// adds the tool's own findings (config_lint.h): why a file does not load, and
// the values the library reads differently from how they look.
#include <cinttypes>
#include <cstdio>
#include <string>

#include "config/settings.h"
#include "config/xml_config.h"
#include "tools/vimoratag/commands/commands.h"
#include "tools/vimoratag/common/message.h"
#include "tools/vimoratag/config_lint/config_lint.h"

namespace vimoratag_tool {

namespace {

using QVVimoraTag::ConfigMap;
using QVVimoraTag::Settings;

constexpr const char* kLightKeys[QVVimoraTag::MAX_CAMERA_NUM] = {
    "mLightThresh_Camera_MAIN_1",  "mLightThresh_Camera_MAIN_2",  "mLightThresh_Camera_WIDE_1",
    "mLightThresh_Camera_WIDE_2",  "mLightThresh_Camera_TELE_1",  "mLightThresh_Camera_TELE_2",
    "mLightThresh_Camera_FRONT_1", "mLightThresh_Camera_FRONT_2",
};

constexpr const char* kParamKeys[] = {"mConfigParameters", "mAIClassRecallH", "mAIClassRecallL",
                                      "mSceneThdDec", "mOtherClassRecall"};

void PrintInt(const char* key, int32_t value) { std::printf("%s = %d\n", key, value); }
void PrintFloat(const char* key, float value) { std::printf("%s = %g\n", key, static_cast<double>(value)); }

// Map settings are printed in the file's order; a key whose element was not
// named "Debug" was never inserted and is shown as such.
void PrintMapEntry(const ConfigMap& map, const char* key) {
  const auto it = map.find(key);
  if (it == map.end()) {
    std::printf("%s = (not set)\n", key);
  } else {
    PrintFloat(key, it->second);
  }
}

void PrintConfig(const Settings& algo) {
  for (int i = 0; i < QVVimoraTag::MAX_CAMERA_NUM; ++i) {
    PrintInt(kLightKeys[i], algo.mLightThresh[i]);
  }
  PrintInt("darkDisable", algo.darkDisable);
  PrintFloat("motionThresh1", algo.motionThresh1);
  PrintFloat("motionThresh2", algo.motionThresh2);
  PrintFloat("motionThresh3", algo.motionThresh3);
  PrintFloat("motionThresh4", algo.motionThresh4);
  PrintInt("motionDelayFrame", algo.motionDelayFrame);
  PrintFloat("simThresh", algo.simThresh);
  PrintFloat("scoreDiff", algo.scoreDiff);
  std::printf("SIM_TIME_MIN = %" PRId64 "\n", algo.SIM_TIME_MIN);
  for (const char* key : kParamKeys) {
    PrintMapEntry(algo.mConfigParamMap, key);
  }
  PrintInt("mTopK", algo.mTopK);
  PrintInt("mFrameBlock", algo.mFrameBlock);
  for (const auto& entry : algo.mCategoryConfig) {
    PrintFloat(entry.first.c_str(), entry.second);
  }
}

// The one call into the library's reader: its error lines on stderr, or
// every value it set on stdout.
bool LoadWithLibraryReader(const std::string& path) {
  Settings settings;
  // The reader writes its own error lines to stderr.
  if (QVVimoraTag::GetXMLConfig(&settings, path.c_str()) != 0) return false;
  PrintConfig(settings);
  return true;
}

int CheckConfig(const std::string& path, bool strict) {
  const bool loaded = LoadWithLibraryReader(path);
  const ConfigFindings findings = InspectConfigFile(path);
  if (!findings.loadError.empty()) Message(findings.loadError);
  for (const std::string& warning : findings.warnings) Message(warning);
  if (!loaded) {
    Message("configuration " + path + " is invalid");
    return kExitFailed;
  }
  if (strict && !findings.warnings.empty()) {
    const size_t count = findings.warnings.size();
    Message("configuration " + path + ": " + std::to_string(count) + " warning" + (count == 1 ? "" : "s") +
            ", refused by --strict");
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace

void WarnOfConfigValues(const std::string& path) {
  for (const std::string& warning : InspectConfigFile(path).warnings) Message(warning);
}

void RegisterCheckConfig(CLI::App& app) {
  CLI::App* cmd = app.add_subcommand("check-config",
                                     "load a configuration file with the library's reader, print every "
                                     "value it sets, and warn of values it reads differently from how "
                                     "they look");
  cmd->footer(kExitCodesHelp);
  auto path = std::make_shared<std::string>();
  auto strict = std::make_shared<bool>(false);
  cmd->add_option("FILE", *path, "XML configuration file")->required();
  cmd->add_flag("--strict", *strict, "exit 1 when there is any warning");
  cmd->callback([path, strict]() { SetExitCode(CheckConfig(*path, *strict)); });
}

}  // namespace vimoratag_tool
