// VimoraTagInit: argument checks, configuration failures and the handle.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "QvVimoraTag.h"
#include "analyzer/vimora_tag.h"
#include "tests/api_test_support.h"
#include "tests/config_test_support.h"
#include "tests/test_support.h"

namespace {

using vt_test::HasLine;
using vt_test::Ptr;

bool HasInitLine(const std::vector<std::string>& lines, char level, const std::string& message) {
  const std::string lvl(1, level);
  return HasLine(lines, level == 'E' ? 'E' : 'I', lvl, "VimoraTagInit", message);
}

TEST(VimoraTagInit, BadArgumentsLeaveTheHandleUntouched) {
  const std::string config = vt_test::DefaultConfigPath();
  InitParam param{};
  param.configPath = config.c_str();
  // Only its address matters: a recognizable non-null value that is not an analyzer.
  int marker = 0;
  void* const untouched = &marker;
  void* handle = untouched;
  // The last row passes no handle address, so there the untouched check holds by itself and the
  // return value and log lines carry the case.
  const struct {
    void** handle;
    const InitParam* param;
    uint64_t size;
  } cases[] = {
      {&handle, &param, 31},  {&handle, &param, 33}, {&handle, &param, 0},
      {&handle, nullptr, 32}, {nullptr, &param, 32},
  };
  for (const auto& c : cases) {
    vt_test::LogCapture capture;
    EXPECT_EQ(VimoraTagInit(c.handle, c.param, c.size), -1);
    const auto lines = capture.Lines();
    EXPECT_EQ(handle, untouched);
    ASSERT_EQ(lines.size(), 2u) << c.size;
    EXPECT_TRUE(HasInitLine(lines, 'I', "Enter VimoraTagInit"));
    EXPECT_TRUE(HasInitLine(lines, 'E', vt_test::SizeMessage(c.handle, c.param, 32, c.size)));
  }
}

TEST(VimoraTagInit, NullConfigPathFailsTheParamCheck) {
  InitParam param{};
  int marker = 0;
  void* handle = &marker;
  vt_test::LogCapture capture;
  EXPECT_EQ(VimoraTagInit(&handle, &param, sizeof(param)), -1);
  const auto lines = capture.Lines();
  // The marker is gone although no analyzer was built: once the arguments have passed the size
  // check, a failed init leaves null behind.
  EXPECT_EQ(handle, nullptr);
  EXPECT_TRUE(HasInitLine(lines, 'I', "handle address [" + Ptr(&handle) + "]"));
  EXPECT_TRUE(HasLine(lines, 'E', "E", "CheckInitParam", "configPath = " + Ptr(nullptr)));
  EXPECT_TRUE(HasInitLine(lines, 'E', "CheckInitParam Failed! checkRet = -1."));
  EXPECT_EQ(lines.size(), 4u);
}

TEST(VimoraTagInit, UnusableConfigurationGivesANullHandle) {
  // Complete but contradictory: the expected message shows that the first threshold, 100, may not
  // be below the second, 200.
  vt_test::ConfigElements inverted;
  inverted.Value(5, "100").Value(6, "200");
  vt_test::ConfigElements short48;
  short48.Truncate(48);
  // The rows get further into the reader one by one: no file, no XML, a wrong root element, too
  // few settings, then a full set with bad values. The first two end in the same message.
  const struct {
    const char* name;
    std::string content;  // empty: no file at all
    std::string reason;   // the reader's own line; "%s" stands for the path
  } cases[] = {
      {"missing", "", "load config xml failed, config_path:%s"},
      {"not xml", "this is not XML", "load config xml failed, config_path:%s"},
      {"wrong root", vt_test::ConfigElements().Document("VIMORA"),
       "rootElem->Value() should be \"VIMORA_TAG\", but get \"VIMORA\""},
      {"48 settings", short48.Document(), "get lvl2Element error!"},
      {"inverted", inverted.Document(), "Wrong Camera Lux Thresh. thresh1 100 < thresh2 200."},
  };
  for (const auto& c : cases) {
    // Used as it stands only by the row without content; the others replace it below. The file
    // object is declared outside the if block so that it still exists when init opens the path.
    std::string path = testing::TempDir() + "vt_init_no_such_file.xml";
    std::unique_ptr<vt_test::TempFile> file;
    if (!c.content.empty()) {
      file = std::make_unique<vt_test::TempFile>(c.content);
      path = file->path();
    }
    std::string reason = c.reason;
    // The path is known only at run time, so it is put in here. Rows without a placeholder get
    // npos and keep their text.
    const auto at = reason.find("%s");
    if (at != std::string::npos) reason.replace(at, 2, path);

    InitParam param{};
    param.configPath = path.c_str();
    int marker = 0;
    void* handle = &marker;
    vt_test::LogCapture capture;
    EXPECT_EQ(VimoraTagInit(&handle, &param, sizeof(param)), -1) << c.name;
    const auto lines = capture.Lines();
    EXPECT_EQ(handle, nullptr) << c.name;
    EXPECT_TRUE(HasLine(lines, 'E', "E", "GetXMLConfig", reason)) << c.name;
    EXPECT_TRUE(HasLine(lines, 'E', "E", "InitHandle", "get XML Failed")) << c.name;
    EXPECT_TRUE(HasInitLine(lines, 'E', "initHandle Failed.")) << c.name;
    EXPECT_EQ(lines.size(), 5u) << c.name;  // Enter, handle address, and the three errors
  }
}

TEST(VimoraTagInit, SuccessStoresTheAnalyzer) {
  const std::string config = vt_test::DefaultConfigPath();
  InitParam param{};
  param.configPath = config.c_str();
  void* handle = nullptr;
  vt_test::LogCapture capture;
  ASSERT_EQ(VimoraTagInit(&handle, &param, sizeof(param)), 0);
  const auto lines = capture.Lines();
  // Has to be an ASSERT: the cast pointer is dereferenced below, and a null handle must end the
  // test first.
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(lines.size(), 3u);
  EXPECT_TRUE(HasInitLine(lines, 'I', "Enter VimoraTagInit"));
  EXPECT_TRUE(HasInitLine(lines, 'I', "handle address [" + Ptr(&handle) + "]"));
  EXPECT_TRUE(HasInitLine(
      lines, 'I',
      "Init success. handle address [" + Ptr(&handle) + "], VimoraTagAlgo address [" + Ptr(handle) + "]."));
  const auto* algo = static_cast<const QVVimoraTag::VimoraTag*>(handle);
  // The third of the eight light values that the log switch test lists, which shows that the
  // stored settings come from the configuration file.
  EXPECT_EQ(algo->mSettings.mLightThresh[2], 440);
  // Without the dump switch no image buffer is allocated; DumpSwitchAllocatesTheSavedImage checks
  // the opposite case.
  EXPECT_EQ(algo->mDump.mSavedImg, nullptr);
  EXPECT_EQ(VimoraTagDeinit(&handle), 0);
}

TEST(VimoraTagInit, LogSwitchShowsTheLoadedConfiguration) {
  vt_test::ScopedSwitches scoped({{vt_test::kLogProperty, "1"}});
  // Opened before the analyzer, because the configuration is logged during its initialization.
  vt_test::LogCapture capture;
  vt_test::ApiAnalyzer analyzer;
  const auto lines = capture.Lines();
  ASSERT_EQ(analyzer.initResult(), 0);
  EXPECT_TRUE(HasLine(lines, 'D', "D", "InitHandle", "config path is " + vt_test::DefaultConfigPath() + "."));
  // The order matters: each value is matched together with its index in the log line.
  const int light[8] = {420, 380, 440, 400, 420, 380, 400, 360};
  for (int i = 0; i < 8; ++i) {
    EXPECT_TRUE(
        HasLine(lines, 'D', "D", "InitHandle",
                "mLightThresh config " + std::to_string(i) + " is " + std::to_string(light[i]) + "."));
  }
  EXPECT_TRUE(HasLine(lines, 'D', "D", "InitHandle", "mCategoryConfig size is 25."));
  // One line per category, in ascending key order.
  std::vector<std::string> categories;
  for (const auto& line : lines) {
    const std::string msg = vt_test::MessageOf(line);
    // rfind with position 0 is a starts-with test. The summary "mCategoryConfig size is 25." has
    // the same prefix and is dropped for containing " size ", while "mCategoryConfig Bicycle is
    // 0.800000." stays.
    if (msg.rfind("mCategoryConfig ", 0) == 0 && msg.find(" size ") == std::string::npos) {
      categories.push_back(msg);
    }
  }
  ASSERT_EQ(categories.size(), 25u);
  EXPECT_EQ(categories.front(), "mCategoryConfig Bicycle is 0.800000.");
  EXPECT_EQ(categories[1], "mCategoryConfig BlueSky is 0.750000.");
  EXPECT_EQ(categories.back(), "mCategoryConfig other is 0.800000.");
  // Strings compare by character code, so capitals sort before small letters; that is why "other"
  // comes last.
  EXPECT_TRUE(std::is_sorted(categories.begin(), categories.end()));
}

TEST(VimoraTagInit, DumpSwitchAllocatesTheSavedImage) {
  vt_test::ScopedSwitches scoped({{vt_test::kDumpProperty, "1"}});
  vt_test::ApiAnalyzer analyzer;
  ASSERT_EQ(analyzer.initResult(), 0);
  const auto* algo = static_cast<const QVVimoraTag::VimoraTag*>(analyzer.handle());
  EXPECT_NE(algo->mDump.mSavedImg, nullptr);
  // 307200, already fixed after init, before any frame has been processed.
  EXPECT_EQ(algo->mDump.mSavedImgSize, 640u * 480u);
}

}  // namespace
