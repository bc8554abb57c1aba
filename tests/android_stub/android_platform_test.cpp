// The Android branch of the platform layer (platform/platform_android.cpp,
// compiled here with __ANDROID__): its log lines go through the real liblog
// of Debian's android-liblog-dev, caught by a logger of the test's own
// (__android_log_set_logger); its properties through a fake of the phone's
// property service, which Debian does not ship.
#include <android/log.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

struct LoggedLine {
  int priority;
  std::string tag;
  std::string text;
};

std::vector<LoggedLine> gLogged;
std::map<std::string, std::string> gProperties;

void CatchLine(const struct __android_logger_data* data, const char* message) {
  gLogged.push_back({data->priority, data->tag != nullptr ? data->tag : "(null)", message});
}

}  // namespace

// Like bionic: writes the value (at most 91 bytes and a NUL) and returns its length.
extern "C" int __system_property_get(const char* name, char* value) {
  const auto it = gProperties.find(name);
  const std::string v = it == gProperties.end() ? std::string() : it->second.substr(0, 91);
  std::memcpy(value, v.c_str(), v.size() + 1);
  return static_cast<int>(v.size());
}

namespace {

TEST(AndroidPlatform, EachLineReachesTheLogOnceWithItsPriorityAndTag) {
  __android_log_set_logger(CatchLine);
  // liblog on a workstation drops lines below INFO unless told otherwise.
  const int minimum = __android_log_set_minimum_priority(ANDROID_LOG_VERBOSE);
  struct Case {
    int priority;
    int androidPriority;
    const char* text;
  };
  // A '%' in the message is text, not a conversion.
  const Case cases[] = {
      {QVVimoraTag::kLogPriorityError, ANDROID_LOG_ERROR,
       "[E] CheckProcessParam                   : 212   [VimoraTag] exposureTime -1 < 0. 100%s %d %n"},
      {QVVimoraTag::kLogPriorityInfo, ANDROID_LOG_INFO, "[W] GetTag : 9 [VimoraTag] queue empty"},
      {QVVimoraTag::kLogPriorityDebug, ANDROID_LOG_DEBUG, "[D] x"},
      {QVVimoraTag::kLogPriorityInfo, ANDROID_LOG_INFO, ""},
  };
  for (const Case& c : cases) {
    gLogged.clear();
    QVVimoraTag::PlatformLog(c.priority, "VimoraTag", c.text);
    ASSERT_EQ(gLogged.size(), 1u) << c.text;
    EXPECT_EQ(gLogged[0].priority, c.androidPriority);
    EXPECT_EQ(gLogged[0].tag, "VimoraTag");
    EXPECT_EQ(gLogged[0].text, c.text);
  }
  // The longest line __android_log_print passes whole (its buffer is 1 024
  // bytes with the terminator).
  const std::string longLine(1023, 'y');
  gLogged.clear();
  QVVimoraTag::PlatformLog(QVVimoraTag::kLogPriorityInfo, "VimoraTag", longLine.c_str());
  ASSERT_EQ(gLogged.size(), 1u);
  EXPECT_EQ(gLogged[0].text, longLine);
  __android_log_set_minimum_priority(minimum);
  __android_log_set_logger(__android_log_stderr_logger);
}

TEST(AndroidPlatform, PropertiesComeFromThePropertyService) {
  gProperties = {{"vendor.qvVimoraTag.enableLog", "1"}, {"long", std::string(200, 'x')}};
  char value[QVVimoraTag::kPropertyValueMax];
  std::memset(value, 'z', sizeof(value));
  EXPECT_EQ(QVVimoraTag::PlatformGetProperty("vendor.qvVimoraTag.enableLog", value), 1);
  EXPECT_STREQ(value, "1");
  EXPECT_EQ(QVVimoraTag::PlatformGetProperty("vendor.qvVimoraTag.enableDump", value), 0);
  EXPECT_STREQ(value, "");
  EXPECT_EQ(QVVimoraTag::PlatformGetProperty("long", value), 91);
  EXPECT_EQ(std::string(value), std::string(91, 'x'));
}

}  // namespace
