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

#include "tests/shipped_config.h"

namespace vt_test {

// Key and shipped value of the 49 positions, in file order.
inline const std::vector<std::pair<std::string, std::string>>& ShippedSettings() {
  static const std::vector<std::pair<std::string, std::string>> settings = [] {
    std::vector<std::pair<std::string, std::string>> all;
    for (const ShippedSetting& s : kShippedSettings) all.emplace_back(s.key, s.value);
    return all;
  }();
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
