// Helpers of the dump tests: a temporary dump root with its two directories,
// the 640 x 480 test image and readers for what the dump wrote.
#ifndef VIMORATAG_TESTS_DUMP_SUPPORT_H
#define VIMORATAG_TESTS_DUMP_SUPPORT_H

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "QvVimoraTag.h"
#include "diag/dump.h"
#include "log/switches.h"
#include "tests/test_support.h"

namespace vt_test::dump {

namespace fs = std::filesystem;

constexpr int32_t kW = 640;
constexpr int32_t kH = 480;
constexpr std::size_t kPlane = static_cast<std::size_t>(kW) * kH;
constexpr uint8_t kBackground = 128;

inline std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Number of [E] lines of `func` with exactly this message.
inline int CountLines(const std::vector<std::string>& lines, const std::string& func,
                      const std::string& message) {
  int n = 0;
  for (const auto& line : lines) {
    if (HasLine({line}, 'E', "E", func, message)) ++n;
  }
  return n;
}

inline void SetBox(BoxInfo& box, int32_t xmin, int32_t ymin, int32_t xmax, int32_t ymax) {
  box.xmin = xmin;
  box.ymin = ymin;
  box.xmax = xmax;
  box.ymax = ymax;
}

// Gives every byte of the frame buffer its own position-dependent value, so a
// file that is off by one byte cannot match.
inline void FillPattern(TestFrame& frame) {
  for (std::size_t i = 0; i < frame.image.size(); ++i) {
    frame.image[i] = static_cast<uint8_t>((i * 7 + i / 251) % 256);
  }
}

// A fresh temporary dump root with its two directories; the root and every
// switch a test set are gone after the test.
class DumpFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vimoratag_dump_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mRoot = pattern;
    fs::create_directory(mRoot / "dump_img");
    fs::create_directory(mRoot / "offline_data");
  }

  void TearDown() override {
    ClearSwitches();
    QVVimoraTag::ReadSwitches();
    fs::remove_all(mRoot);
  }

  static void SwitchOn(const char* property) {
    SetSwitch(property, "1");
    QVVimoraTag::ReadSwitches();
  }

  // Makes the dump write under this root.
  void PointAtRoot(QVVimoraTag::DumpState& state) const {
    state.mDumpImgPath = (mRoot / "dump_img").string() + "/";
    state.mOfflineDataPath = (mRoot / "offline_data").string() + "/";
  }

  fs::path Boxed(const std::string& name) const { return mRoot / "dump_img" / name; }
  fs::path Raw(const std::string& name) const { return mRoot / "offline_data" / name; }

  // Files written under both directories.
  std::size_t FileCount() const {
    std::size_t n = 0;
    for (const char* dir : {"dump_img", "offline_data"}) {
      n += static_cast<std::size_t>(
          std::distance(fs::directory_iterator(mRoot / dir), fs::directory_iterator()));
    }
    return n;
  }

  fs::path mRoot;
};

}  // namespace vt_test::dump

#endif  // VIMORATAG_TESTS_DUMP_SUPPORT_H
