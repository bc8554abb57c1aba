// The Android branch of the platform layer (platform/platform_android.cpp,
// compiled here with __ANDROID__ against the stand-in NDK headers), driven
// through fakes of liblog and the property service.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "platform/platform.h"

namespace {

struct LoggedCall {
  int priority = -1;
  std::string tag;
  std::string text;
};

LoggedCall gLastLog;
std::map<std::string, std::string> gProperties;

}  // namespace

extern "C" int __android_log_print(int prio, const char* tag, const char* fmt, ...) {
  char text[8192];
  va_list args;
  va_start(args, fmt);
  const int len = std::vsnprintf(text, sizeof(text), fmt, args);
  va_end(args);
  gLastLog = {prio, tag, text};
  return len;
}

// Like bionic: writes the value (at most 91 bytes and a NUL) and returns its length.
extern "C" int __system_property_get(const char* name, char* value) {
  const auto it = gProperties.find(name);
  const std::string v = it == gProperties.end() ? std::string() : it->second.substr(0, 91);
  std::memcpy(value, v.c_str(), v.size() + 1);
  return static_cast<int>(v.size());
}

namespace {

TEST(AndroidPlatform, LogPassesPriorityTagAndTextUnformatted) {
  const std::string text =
      "[E] CheckProcessParam                   : 212   [VimoraTag] exposureTime -1 < 0. 100%s %d";
  QVVimoraTag::PlatformLog(QVVimoraTag::kLogPriorityError, "VimoraTag", text.c_str());
  EXPECT_EQ(gLastLog.priority, 6);
  EXPECT_EQ(gLastLog.tag, "VimoraTag");
  EXPECT_EQ(gLastLog.text, text);  // a '%' in the message is not a conversion
  QVVimoraTag::PlatformLog(QVVimoraTag::kLogPriorityDebug, "VimoraTag", "[D] x");
  EXPECT_EQ(gLastLog.priority, 3);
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
