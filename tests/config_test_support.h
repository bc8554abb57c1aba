// Small XML configuration files for the reader's tests: the 49 settings of
// the shipped file, any of which a test replaces, written to a temp file.
#ifndef VIMORATAG_TESTS_CONFIG_TEST_SUPPORT_H
#define VIMORATAG_TESTS_CONFIG_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace vt_test {

// Key and shipped value of the 49 positions, in file order.
inline const std::vector<std::pair<std::string, std::string>>& ShippedSettings() {
  static const std::vector<std::pair<std::string, std::string>> settings = {
      {"mLightThresh_Camera_MAIN_1", "420"},
      {"mLightThresh_Camera_MAIN_2", "380"},
      {"mLightThresh_Camera_WIDE_1", "440"},
      {"mLightThresh_Camera_WIDE_2", "400"},
      {"mLightThresh_Camera_TELE_1", "420"},
      {"mLightThresh_Camera_TELE_2", "380"},
      {"mLightThresh_Camera_FRONT_1", "400"},
      {"mLightThresh_Camera_FRONT_2", "360"},
      {"darkDisable", "1"},
      {"motionThresh1", "1.0"},
      {"motionThresh2", "1.5"},
      {"motionThresh3", "2.0"},
      {"motionThresh4", "3.0"},
      {"motionDelayFrame", "10"},
      {"simThresh", "0.8"},
      {"scoreDiff", "3.0"},
      {"SIM_TIME_MIN", "500"},
      {"mConfigParameters", "0.9"},
      {"mAIClassRecallH", "0.2"},
      {"mAIClassRecallL", "0.1"},
      {"mSceneThdDec", "0.15"},
      {"mOtherClassRecall", "0.5"},
      {"mTopK", "3"},
      {"mFrameBlock", "15"},
      {"Flowersea", "0.8"},
      {"Flower", "0.8"},
      {"BlueSky", "0.75"},
      {"Leaves", "0.8"},
      {"Night", "0.7"},
      {"Fruits", "0.8"},
      {"Food", "0.7"},
      {"Dessert", "0.8"},
      {"Drink", "0.8"},
      {"Document", "0.8"},
      {"Sunriseset", "0.8"},
      {"Building", "0.8"},
      {"ChineseBuilding", "0.8"},
      {"EuropeanBuilding", "0.8"},
      {"ModernBuilding", "0.8"},
      {"Plants", "0.8"},
      {"Cat", "0.6"},
      {"Dog", "0.6"},
      {"Panda", "0.8"},
      {"Bicycle", "0.8"},
      {"PetFish", "0.8"},
      {"Snow", "0.75"},
      {"SandBeach", "0.75"},
      {"Fireworks", "0.7"},
      {"other", "0.8"},
  };
  return settings;
}

inline std::string DebugElement(const std::string& key, const std::string& value) {
  return "<Debug " + key + "=\"" + value + "\"/>";
}

// The level-2 elements of a configuration, by position (1-based).
class ConfigElements {
 public:
  ConfigElements() {
    for (const auto& s : ShippedSettings()) mElements.push_back(DebugElement(s.first, s.second));
  }
  // Replaces the value of the setting at `pos`, keeping its key.
  ConfigElements& Value(int pos, const std::string& value) {
    mElements.at(pos - 1) = DebugElement(ShippedSettings().at(pos - 1).first, value);
    return *this;
  }
  // Replaces the whole element at `pos`.
  ConfigElements& Element(int pos, const std::string& element) {
    mElements.at(pos - 1) = element;
    return *this;
  }
  ConfigElements& Truncate(size_t count) {
    mElements.resize(count);
    return *this;
  }
  ConfigElements& Append(const std::string& element) {
    mElements.push_back(element);
    return *this;
  }
  std::string Document(const std::string& root = "VIMORA_TAG") const {
    std::string doc = "<?xml version=\"1.0\"?>\n<" + root + ">\n  <Settings>\n";
    for (const auto& e : mElements) doc += "    " + e + "\n";
    return doc + "  </Settings>\n</" + root + ">\n";
  }

 private:
  std::vector<std::string> mElements;
};

// A file in the test temp dir, named after the running test, removed at the end.
class TempFile {
 public:
  explicit TempFile(const std::string& content, const std::string& suffix = ".xml") {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    mPath = testing::TempDir() + "vt_" + name + "_" + std::to_string(getpid()) + suffix;
    std::ofstream out(mPath, std::ios::binary | std::ios::trunc);
    out << content;
  }
  ~TempFile() { std::remove(mPath.c_str()); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const std::string& path() const { return mPath; }

 private:
  std::string mPath;
};

}  // namespace vt_test

#endif  // VIMORATAG_TESTS_CONFIG_TEST_SUPPORT_H
