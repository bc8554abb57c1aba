// vimoratag check-config FILE: runs the library's own configuration reader on
// FILE, so that an integrator sees exactly what a device would load (or why
// it would refuse the file) before the file goes onto the device.
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "config/settings.h"
#include "config/xml_config.h"
#include "tools/vimoratag/commands.h"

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

int CheckConfig(const std::string& path) {
  Settings settings;
  // The reader has written its own error lines to stderr by now.
  if (QVVimoraTag::GetXMLConfig(&settings, path.c_str()) != 0) {
    std::fprintf(stderr, "configuration %s is invalid\n", path.c_str());
    return 1;
  }
  PrintConfig(settings);
  return 0;
}

}  // namespace

void RegisterCheckConfig(CLI::App& app) {
  CLI::App* cmd = app.add_subcommand("check-config",
                                     "load a configuration file with the library's reader and "
                                     "print every value it sets");
  auto path = std::make_shared<std::string>();
  cmd->add_option("FILE", *path, "XML configuration file")->required();
  cmd->callback([path]() { SetExitCode(CheckConfig(*path)); });
}

}  // namespace vimoratag_tool
