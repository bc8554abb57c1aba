// Positional reader of the XML configuration file.
//
// The file is read by position, not by element name: level-2 element n
// carries setting n, and only an element named "Debug" is read. An element of
// another name still takes its position and leaves the default.
#include "config/xml_config.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>

#include "log/vt_log.h"

namespace QVVimoraTag {

namespace {

constexpr const char* kFunc = "GetXMLConfig";
constexpr const char* kRootName = "VIMORA_TAG";
constexpr const char* kSettingName = "Debug";

constexpr int kLightKeyCount = MAX_CAMERA_NUM;
constexpr const char* kLightKeys[kLightKeyCount] = {
    "mLightThresh_Camera_MAIN_1",  "mLightThresh_Camera_MAIN_2",  "mLightThresh_Camera_WIDE_1",
    "mLightThresh_Camera_WIDE_2",  "mLightThresh_Camera_TELE_1",  "mLightThresh_Camera_TELE_2",
    "mLightThresh_Camera_FRONT_1", "mLightThresh_Camera_FRONT_2",
};
// Stored for a light threshold whose attribute is missing; the load goes on.
constexpr int32_t kMissingLightThresh = 350;

constexpr int kMotionKeyCount = 4;
constexpr const char* kMotionKeys[kMotionKeyCount] = {"motionThresh1", "motionThresh2", "motionThresh3",
                                                      "motionThresh4"};
float Settings::*const kMotionFields[kMotionKeyCount] = {&Settings::motionThresh1, &Settings::motionThresh2,
                                                         &Settings::motionThresh3, &Settings::motionThresh4};

constexpr int kParamKeyCount = 5;
constexpr const char* kParamKeys[kParamKeyCount] = {"mConfigParameters", "mAIClassRecallH", "mAIClassRecallL",
                                                    "mSceneThdDec", "mOtherClassRecall"};
constexpr float kMissingParamValue = 0.0f;

constexpr int kCategoryKeyCount = 25;
constexpr const char* kCategoryKeys[kCategoryKeyCount] = {
    "Flowersea",
    "Flower",
    "BlueSky",
    "Leaves",
    "Night",
    "Fruits",
    "Food",
    "Dessert",
    "Drink",
    "Document",
    "Sunriseset",
    "Building",
    "ChineseBuilding",
    "EuropeanBuilding",
    "ModernBuilding",
    "Plants",
    "Cat",
    "Dog",
    "Panda",
    "Bicycle",
    "PetFish",
    "Snow",
    "SandBeach",
    "Fireworks",
    "other",
};
constexpr float kMissingCategoryValue = 0.9f;

// Walks the level-2 elements in document order, one setting position each.
class SettingCursor {
 public:
  explicit SettingCursor(const tinyxml2::XMLElement* first) : mElem(first) {}

  bool IsSetting() const {
    const char* name = mElem->Name();
    return name != nullptr && std::strcmp(name, kSettingName) == 0;
  }

  // The attribute text of `key`, or null when the element lacks it.
  const char* Attribute(const char* key) const { return mElem->Attribute(key); }

  // Moves to the next position; a file that ends here lacks settings.
  bool Next() {
    mElem = mElem->NextSiblingElement();
    if (mElem == nullptr) {
      VT_LOGE_AS(kFunc, "get lvl2Element error!");
      return false;
    }
    return true;
  }

 private:
  const tinyxml2::XMLElement* mElem;
};

// Positions 1-8. An attribute that is present but holds no number stores 0,
// the start value for every threshold.
int32_t LoadLightThresholds(Settings* settings, SettingCursor& cursor) {
  for (int i = 0; i < kLightKeyCount; ++i) {
    if (cursor.IsSetting()) {
      const char* text = cursor.Attribute(kLightKeys[i]);
      if (text != nullptr) {
        int32_t value = 0;
        str2Int(text, &value);
        settings->mLightThresh[i] = value;
      } else {
        VT_LOGE_AS(kFunc, "NO camera config param %s.", kLightKeys[i]);
        settings->mLightThresh[i] = kMissingLightThresh;
      }
    }
    // The pair is checked even when neither element was read: an unread
    // first threshold stays 0 and then rejects any positive second one.
    const bool secondOfPair = (i % 2) == 1;
    if (secondOfPair && settings->mLightThresh[i - 1] < settings->mLightThresh[i]) {
      VT_LOGE_AS(kFunc, "Wrong Camera Lux Thresh. thresh1 %d < thresh2 %d.", settings->mLightThresh[i - 1],
                 settings->mLightThresh[i]);
      return -1;
    }
    if (!cursor.Next()) {
      return -1;
    }
  }
  return 0;
}

// Positions 10-13. Unlike the light thresholds a missing motion threshold
// fails the load. A present attribute without a number stores 0.0, the start
// value.
int32_t LoadMotionThresholds(Settings* settings, SettingCursor& cursor) {
  for (int i = 0; i < kMotionKeyCount; ++i) {
    if (cursor.IsSetting()) {
      const char* text = cursor.Attribute(kMotionKeys[i]);
      if (text == nullptr) {
        VT_LOGE_AS(kFunc, "no param %s.", kMotionKeys[i]);
        return -1;
      }
      float value = 0.0f;
      str2float(text, &value);
      settings->*kMotionFields[i] = value;
    }
    const bool secondOfPair = (i % 2) == 1;
    if (secondOfPair) {
      const float first = settings->*kMotionFields[i - 1];
      const float second = settings->*kMotionFields[i];
      if (first > second) {
        VT_LOGE_AS(kFunc, "Wrong Motion Thresh. thresh1 %f > thresh2 %f.", static_cast<double>(first),
                   static_cast<double>(second));
        return -1;
      }
    }
    if (!cursor.Next()) {
      return -1;
    }
  }
  return 0;
}

// Positions 14-17, like 9, 23 and 24, parse straight into their fields: a
// missing attribute only draws the parser's null-input error, and text
// without a number leaves the default.
int32_t LoadSimilarity(Settings* settings, SettingCursor& cursor) {
  if (cursor.IsSetting()) {
    str2Int(cursor.Attribute("motionDelayFrame"), &settings->motionDelayFrame);
  }
  if (!cursor.Next()) {
    return -1;
  }
  if (cursor.IsSetting()) {
    str2float(cursor.Attribute("simThresh"), &settings->simThresh);
  }
  if (!cursor.Next()) {
    return -1;
  }
  if (cursor.IsSetting()) {
    str2float(cursor.Attribute("scoreDiff"), &settings->scoreDiff);
  }
  if (!cursor.Next()) {
    return -1;
  }
  if (cursor.IsSetting()) {
    str2Longlong(cursor.Attribute("SIM_TIME_MIN"), &settings->SIM_TIME_MIN);
  }
  return cursor.Next() ? 0 : -1;
}

// One map setting: a missing attribute, and text without a number, both
// insert `fallback`. An element not named "Debug" inserts nothing.
void LoadMapSetting(const SettingCursor& cursor, const char* key, float fallback, ConfigMap& map) {
  if (!cursor.IsSetting()) {
    return;
  }
  float value = fallback;
  const char* text = cursor.Attribute(key);
  if (text != nullptr) {
    str2float(text, &value);
  } else {
    VT_LOGE_AS(kFunc, "no param %s.", key);
  }
  // emplace keeps an entry already present.
  map.emplace(key, value);
}

int32_t LoadConfigParams(Settings* settings, SettingCursor& cursor) {
  for (int i = 0; i < kParamKeyCount; ++i) {
    LoadMapSetting(cursor, kParamKeys[i], kMissingParamValue, settings->mConfigParamMap);
    if (!cursor.Next()) {
      return -1;
    }
  }
  return 0;
}

int32_t LoadThemeCounts(Settings* settings, SettingCursor& cursor) {
  if (cursor.IsSetting()) {
    str2Int(cursor.Attribute("mTopK"), &settings->mTopK);
  }
  if (!cursor.Next()) {
    return -1;
  }
  if (cursor.IsSetting()) {
    str2Int(cursor.Attribute("mFrameBlock"), &settings->mFrameBlock);
  }
  return cursor.Next() ? 0 : -1;
}

// Positions 25-49; the last position needs no successor.
int32_t LoadCategories(Settings* settings, SettingCursor& cursor) {
  for (int i = 0; i < kCategoryKeyCount; ++i) {
    LoadMapSetting(cursor, kCategoryKeys[i], kMissingCategoryValue, settings->mCategoryConfig);
    const bool last = i == kCategoryKeyCount - 1;
    if (!last && !cursor.Next()) {
      return -1;
    }
  }
  return 0;
}

int32_t LoadSettings(Settings* settings, const tinyxml2::XMLElement* first) {
  SettingCursor cursor(first);
  if (LoadLightThresholds(settings, cursor) != 0) {
    return -1;
  }
  if (cursor.IsSetting()) {
    str2Int(cursor.Attribute("darkDisable"), &settings->darkDisable);
  }
  if (!cursor.Next()) {
    return -1;
  }
  if (LoadMotionThresholds(settings, cursor) != 0 || LoadSimilarity(settings, cursor) != 0 ||
      LoadConfigParams(settings, cursor) != 0 || LoadThemeCounts(settings, cursor) != 0 ||
      LoadCategories(settings, cursor) != 0) {
    return -1;
  }
  return 0;
}

// Finds the first level-2 element under a root named exactly "VIMORA_TAG".
const tinyxml2::XMLElement* FirstSetting(const tinyxml2::XMLDocument& doc) {
  const tinyxml2::XMLElement* root = doc.FirstChildElement();
  if (root == nullptr) {
    VT_LOGE_AS(kFunc, "get rootElement error!");
    return nullptr;
  }
  const char* rootName = root->Value();
  if (rootName == nullptr) {
    VT_LOGE_AS(kFunc, "rootElem->Value() is nullptr");
    return nullptr;
  }
  if (std::strcmp(rootName, kRootName) != 0) {
    VT_LOGE_AS(kFunc, "rootElem->Value() should be \"VIMORA_TAG\", but get \"%s\"", rootName);
    return nullptr;
  }
  // The level-1 element's name is not checked; only the first one is read.
  const tinyxml2::XMLElement* lvl1 = root->FirstChildElement();
  if (lvl1 == nullptr) {
    VT_LOGE_AS(kFunc, "get lvl1Element error!");
    return nullptr;
  }
  const tinyxml2::XMLElement* lvl2 = lvl1->FirstChildElement();
  if (lvl2 == nullptr) {
    VT_LOGE_AS(kFunc, "get lvl2Element error!");
    return nullptr;
  }
  return lvl2;
}

}  // namespace

int32_t GetXMLConfig(Settings* settings, const char* path) {
  tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
  // A null path would reach fopen; report it as a file that does not load.
  if (path == nullptr || doc.LoadFile(path) != tinyxml2::XML_SUCCESS) {
    VT_LOGE_AS(kFunc, "load config xml failed, config_path:%s", path != nullptr ? path : "(null)");
    return -1;
  }
  const tinyxml2::XMLElement* first = FirstSetting(doc);
  if (first == nullptr) {
    return -1;
  }
  return LoadSettings(settings, first);
}

bool str2Int(const char* text, int32_t* value) {
  if (text == nullptr || value == nullptr) {
    VT_LOGE("input or value is NULL");
    return false;
  }
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 0);
  if (end == text) {
    VT_LOGE("fail to get value from %s", text);
    return false;
  }
  // Keeps the low 32 bits; going through uint32_t makes the narrowing a
  // defined modulo operation for values strtol gives beyond int32.
  *value = static_cast<int32_t>(static_cast<uint32_t>(parsed));
  return true;
}

bool str2float(const char* text, float* value) {
  if (text == nullptr || value == nullptr) {
    VT_LOGE("input or value is NULL");
    return false;
  }
  char* end = nullptr;
  const float parsed = std::strtof(text, &end);
  if (end == text) {
    VT_LOGE("fail to get value from %s", text);
    return false;
  }
  *value = parsed;
  return true;
}

bool str2Longlong(const char* text, int64_t* value) {
  if (text == nullptr || value == nullptr) {
    VT_LOGE("input or value is NULL");
    return false;
  }
  char* end = nullptr;
  const long long parsed = std::strtoll(text, &end, 0);
  if (end == text) {
    VT_LOGE("fail to get value from %s", text);
    return false;
  }
  *value = static_cast<int64_t>(parsed);
  return true;
}

float GetParamByString(const char* key, const ConfigMap& map) {
  const auto it = map.find(key);
  if (it == map.end()) {
    VT_LOGE("config param %s not found.", key);
    return 0.1f;
  }
  return it->second;
}

}  // namespace QVVimoraTag
