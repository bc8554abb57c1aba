// The switches and the log line.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "QvVimoraTag.h"
#include "log/switches.h"
#include "log/vt_log.h"
#include "tests/api_test_support.h"
#include "tests/test_support.h"

namespace {

using QVVimoraTag::LogLevel;
using QVVimoraTag::VtLog;
using vt_test::HasLine;
using vt_test::ScopedSwitches;

// The first character alone decides: "10" and "1abc" switch on, while " 1" and "01" stay off
// although a number parser would read both as 1.
TEST(Switches, OnlyAValueStartingWithOneSwitchesOn) {
  const struct {
    const char* value;  // null: property unset
    bool on;
  } cases[] = {{"1", true}, {"10", true},  {"1abc", true}, {"0", false},    {"true", false},
               {"", false}, {" 1", false}, {"01", false},  {nullptr, false}};
  for (const auto& c : cases) {
    ScopedSwitches scoped({});
    vt_test::SetSwitch(vt_test::kLogProperty, c.value);
    // Setting a property does not move the cached flag; without this call IsLogOn would answer
    // from an earlier read.
    QVVimoraTag::ReadSwitches();
    EXPECT_EQ(QVVimoraTag::IsLogOn(), c.on) << (c.value ? c.value : "(unset)");
  }
}

TEST(Switches, EachPropertySetsItsOwnFlag) {
  const std::vector<std::pair<const char*, std::function<bool()>>> flags = {
      {vt_test::kBypassProperty, QVVimoraTag::IsBypassOn},
      {vt_test::kTraceProperty, QVVimoraTag::IsTraceOn},
      {vt_test::kLogProperty, QVVimoraTag::IsLogOn},
      {vt_test::kDumpProperty, QVVimoraTag::IsDumpOn},
      {vt_test::kDrawBoxProperty, QVVimoraTag::IsDrawBoxOn},
  };
  for (const auto& on : flags) {
    ScopedSwitches scoped({{on.first, "1"}});
    // Each round sets one property and asks all five flags, so a flag wired to a neighbour's
    // property fails both in that neighbour's round and in its own.
    for (const auto& flag : flags)
      EXPECT_EQ(flag.second(), flag.first == on.first) << on.first << " " << flag.first;
  }
  // The last scope has closed here, so this checks that ScopedSwitches leaves no flag on behind
  // it.
  for (const auto& flag : flags) EXPECT_FALSE(flag.second()) << flag.first;
}

TEST(Switches, HoldUntilTheyAreReadAgain) {
  ScopedSwitches scoped({{vt_test::kLogProperty, "1"}});
  // The property is gone, but the flag was read while it was "1"; the change counts from the next
  // ReadSwitches call.
  vt_test::ClearSwitches();
  EXPECT_TRUE(QVVimoraTag::IsLogOn());
  QVVimoraTag::ReadSwitches();
  EXPECT_FALSE(QVVimoraTag::IsLogOn());
}

std::vector<std::string> CaptureLines(const std::function<void()>& body) {
  vt_test::LogCapture capture;
  body();
  // The lines are copied into the return value before `capture` is destroyed.
  return capture.Lines();
}

TEST(LogLine, PadsTheNameAndTheLineNumber) {
  const auto lines = CaptureLines([] {
    VtLog(LogLevel::kInfo, "Fn", 12, "value %d", 5);
    VtLog(LogLevel::kError, "CheckProcessParam", 212, "exposureTime -1 < 0.");
    VtLog(LogLevel::kWarn, "VimoraTagInit", 7, "bypass VimoraTag algo.");
    VtLog(LogLevel::kDebug, "AFunctionNameLongerThanThirtyFiveChars", 123456, "x");
  });
  const std::vector<std::string> expected = {
      "I/VimoraTag: [I] Fn                                  : 12    [VimoraTag] value 5",
      "E/VimoraTag: [E] CheckProcessParam                   : 212   [VimoraTag] exposureTime -1 < 0.",
      "I/VimoraTag: [W] VimoraTagInit                       : 7     [VimoraTag] bypass VimoraTag algo.",
      "D/VimoraTag: [D] AFunctionNameLongerThanThirtyFiveChars : 123456 [VimoraTag] x",
  };
  EXPECT_EQ(lines, expected);
}

TEST(LogLine, APrefixLongerThanTheTextBufferIsCutAsPrintfCutsIt) {
  const std::string name(5000, 'n');
  const auto lines = CaptureLines([&] { VtLog(LogLevel::kInfo, name.c_str(), 42, "value %d", 5); });
  char expected[4096];
  // The message is left out of this format because the 5000-character name alone overfills the
  // buffer: 4095 characters and the terminator remain, and "value 5" is lost.
  std::snprintf(expected, sizeof(expected), "[I] %-35s : %-5d [VimoraTag] ", name.c_str(), 42);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "I/VimoraTag: " + std::string(expected));
  EXPECT_EQ(lines[0].size(), std::string("I/VimoraTag: ").size() + 4095);
}

// Every name length up to past the field, at line numbers of each width,
// and the names whose prefix ends just before, at or just past the end of the
// text buffer, each line against what snprintf writes for it.
TEST(LogLine, PrefixMatchesPrintfForEveryNameLengthAndLineWidth) {
  std::vector<std::pair<std::string, int>> cases;
  for (std::size_t n = 0; n <= 40; ++n) {
    for (int line : {0, 7, 12, 345, 9999, 12345, 123456, 2147483647}) {
      cases.emplace_back(std::string(n, static_cast<char>('a' + n % 26)), line);
    }
  }
  // "[I] " name " : " line " [VimoraTag] ": 4 + n + 3 + 5 + 13 bytes.
  for (std::size_t n = 4096 - 25 - 12; n <= 4096 - 25 + 2; ++n) cases.emplace_back(std::string(n, 'n'), 42);
  // The long names straddle two limits of the 4095 usable characters. With n = 4063 the prefix
  // takes 4088 and "value 5" just fits; from 4064 the message loses its tail; at 4070 the prefix
  // fills the buffer alone; from 4071 the prefix itself is cut.
  for (const auto& c : cases) {
    const auto lines =
        CaptureLines([&] { VtLog(LogLevel::kInfo, c.first.c_str(), c.second, "value %d", 5); });
    char expected[4096];
    std::snprintf(expected, sizeof(expected), "[I] %-35s : %-5d [VimoraTag] value %d", c.first.c_str(),
                  c.second, 5);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "I/VimoraTag: " + std::string(expected)) << c.first.size() << " " << c.second;
  }
}

TEST(LogLine, DebugLinesFollowTheLogSwitch) {
  const auto emit = [] {
    VT_LOGD_AS("Fn", "debug %d", 1);
    VT_LOGI_AS("Fn", "info");
    VT_LOGW_AS("Fn", "warn");
    VT_LOGE_AS("Fn", "error");
  };
  {
    // With the switch off the debug macro writes nothing, which leaves three lines. The block ends
    // this scope before the one below sets the property.
    ScopedSwitches off({});
    const auto lines = CaptureLines(emit);
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_TRUE(HasLine(lines, 'I', "I", "Fn", "info"));
    EXPECT_TRUE(HasLine(lines, 'I', "W", "Fn", "warn"));
    EXPECT_TRUE(HasLine(lines, 'E', "E", "Fn", "error"));
  }
  ScopedSwitches on({{vt_test::kLogProperty, "1"}});
  const auto lines = CaptureLines(emit);
  EXPECT_EQ(lines.size(), 4u);
  EXPECT_TRUE(HasLine(lines, 'D', "D", "Fn", "debug 1"));
}

}  // namespace
