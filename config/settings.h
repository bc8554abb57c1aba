// The values of the XML configuration file, as one plain record. The reader
// fills it; the analyzer keeps a copy and hands the stages what they need.
#ifndef VIMORATAG_CONFIG_SETTINGS_H
#define VIMORATAG_CONFIG_SETTINGS_H

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "config/tables.h"

namespace QVVimoraTag {

using ConfigMap = std::map<std::string, float, std::less<>>;

// Each field starts at the value the analyzer uses when the file leaves the
// setting out; the names are the file's keys.
struct Settings {
  int32_t mLightThresh[MAX_CAMERA_NUM] = {};  // light thresholds, two per camera
  int32_t darkDisable = 1;
  float motionThresh1 = 0.0f;
  float motionThresh2 = 0.0f;
  float motionThresh3 = 0.0f;
  float motionThresh4 = 0.0f;
  int32_t motionDelayFrame = 10;
  float simThresh = 0.8f;
  float scoreDiff = 3.0f;
  int64_t SIM_TIME_MIN = 500;
  ConfigMap mConfigParamMap;  // the five scene-recall values
  int32_t mTopK = 3;
  int32_t mFrameBlock = 15;
  ConfigMap mCategoryConfig;  // per scene category
};

}  // namespace QVVimoraTag

#endif  // VIMORATAG_CONFIG_SETTINGS_H
