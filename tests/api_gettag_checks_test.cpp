// VimoraTagGetTag: the checks made before the tag request runs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "QvVimoraTag.h"
#include "api/param_checks.h"
#include "tests/api_test_support.h"
#include "tests/test_support.h"

namespace {

using vt_test::HasLine;
using vt_test::Ptr;

// Sends VimoraTagGetTag requests that it must refuse and pins the return value and log lines of
// each refusal. There are two layers: the entry point rejects a null handle, a null parameter or a
// wrong size, then CheckGetTagParam rejects missing pointers and impossible windows. Request
// builds the window of a case, and a LogCapture opened just before the call limits the lines to
// that call. The last tests turn on the dump and log switches to see when an accepted request is
// echoed.
TagInputInfo Request(int32_t id, int64_t start, int64_t end, int64_t capture) {
  TagInputInfo in{};
  in.id = id;
  in.startTimestamp = start;
  in.endTimestamp = end;
  in.captureTimestamp = capture;
  return in;
}

TEST(VimoraTagGetTag, SizeAndNullArguments) {
  vt_test::ApiAnalyzer analyzer;
  ASSERT_EQ(analyzer.initResult(), 0);
  TagInputInfo in = Request(1, 0, 10, 5);
  TagOutputInfo out{};
  GetTagParam param{&in, &out, {}};
  // Each row breaks a single argument and keeps the others valid, so no row can pass because of a
  // second mistake. Sizes 31 and 33 lie directly on either side of the accepted 32.
  const struct {
    void* handle;
    const GetTagParam* param;
    uint64_t size;
  } cases[] = {
      {analyzer.handle(), &param, 31},
      {analyzer.handle(), &param, 33},
      {analyzer.handle(), nullptr, 32},
      {nullptr, &param, 32},
  };
  for (const auto& c : cases) {
    vt_test::LogCapture capture;
    EXPECT_EQ(VimoraTagGetTag(c.handle, c.param, c.size), -1);
    const auto lines = capture.Lines();
    // The entry line and the size message only: the call returned before CheckGetTagParam could
    // log anything.
    ASSERT_EQ(lines.size(), 2u) << c.size;
    EXPECT_TRUE(HasLine(lines, 'I', "I", "VimoraTagGetTag", "Enter VimoraTagGetTag"));
    EXPECT_TRUE(
        HasLine(lines, 'E', "E", "VimoraTagGetTag", vt_test::SizeMessage(c.handle, c.param, 32, c.size)));
  }
}

TEST(VimoraTagGetTag, InvalidRequestsFailTheCheck) {
  vt_test::ApiAnalyzer analyzer;
  ASSERT_EQ(analyzer.initResult(), 0);
  TagOutputInfo out{};
  // A nonzero pattern in every byte lets the memcmp at the end notice even a stored 0, which a
  // zeroed struct would hide.
  std::memset(&out, 0xA5, sizeof(out));
  TagOutputInfo untouched = out;
  TagInputInfo valid = Request(1, 0, 10, 5);
  const struct {
    TagInputInfo* in;
    TagOutputInfo* out;
    TagInputInfo request;
  } nullCases[] = {{nullptr, &out, {}}, {&valid, nullptr, {}}, {nullptr, nullptr, {}}};
  for (const auto& c : nullCases) {
    GetTagParam param{c.in, c.out, {}};
    vt_test::LogCapture capture;
    EXPECT_EQ(VimoraTagGetTag(analyzer.handle(), &param, sizeof(param)), -1);
    const auto lines = capture.Lines();
    // One line more than for a size error: the entry line, the report of both pointers, and the
    // entry point's own failure line.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(HasLine(lines, 'E', "E", "CheckGetTagParam",
                        "inputInfo = " + Ptr(c.in) + ", outputInfo = " + Ptr(c.out)));
    EXPECT_TRUE(HasLine(lines, 'E', "E", "VimoraTagGetTag", "CheckGetTagParam Failed! checkRet = -1"));
  }
  // The rows cover a negative id, a start after the end, and a capture time one below and one
  // above the window. With start 201 and end 200 no capture time can fit, so that row breaks two
  // rules. The last row exceeds 32 bits, so a truncated value would show in the message.
  const struct {
    TagInputInfo request;
    const char* message;
  } cases[] = {
      {Request(-1, 100, 200, 150),
       "getTagInput invalid, id = -1, startTimestamp = 100, endTimestamp = 200, captureTimestamp = 150"},
      {Request(7, 201, 200, 200),
       "getTagInput invalid, id = 7, startTimestamp = 201, endTimestamp = 200, captureTimestamp = 200"},
      {Request(7, 100, 200, 99),
       "getTagInput invalid, id = 7, startTimestamp = 100, endTimestamp = 200, captureTimestamp = 99"},
      {Request(7, 100, 200, 201),
       "getTagInput invalid, id = 7, startTimestamp = 100, endTimestamp = 200, captureTimestamp = 201"},
      {Request(0, -5000000000LL, 5000000000LL, 6000000000LL),
       "getTagInput invalid, id = 0, startTimestamp = -5000000000, endTimestamp = 5000000000, "
       "captureTimestamp = 6000000000"},
  };
  for (const auto& c : cases) {
    TagInputInfo in = c.request;
    GetTagParam param{&in, &out, {}};
    vt_test::LogCapture capture;
    EXPECT_EQ(VimoraTagGetTag(analyzer.handle(), &param, sizeof(param)), -1) << c.message;
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 3u) << c.message;
    EXPECT_TRUE(HasLine(lines, 'I', "I", "VimoraTagGetTag", "Enter VimoraTagGetTag"));
    EXPECT_TRUE(HasLine(lines, 'E', "E", "CheckGetTagParam", c.message));
    EXPECT_TRUE(HasLine(lines, 'E', "E", "VimoraTagGetTag", "CheckGetTagParam Failed! checkRet = -1"));
  }
  // A failed check writes nothing into the result.
  EXPECT_EQ(std::memcmp(&out, &untouched, sizeof(out)), 0);
}

// Calls the check directly, because through the API an accepted request would go on to GetTag,
// which returns -1 on an empty queue.
TEST(CheckGetTagParam, WindowBoundsAreInclusive) {
  TagOutputInfo out{};
  // A window of a single instant is valid, and so is a capture time on either bound. In the last
  // row end - start would overflow int64_t, so the bounds can only be compared, not subtracted.
  for (const TagInputInfo& request :
       {Request(0, 100, 100, 100), Request(3, 100, 200, 100), Request(3, 100, 200, 200),
        Request(INT32_MAX, INT64_MIN, INT64_MAX, 0)}) {
    TagInputInfo in = request;
    GetTagParam param{&in, &out, {}};
    vt_test::LogCapture capture;
    EXPECT_EQ(QVVimoraTag::CheckGetTagParam(&param), 0) << in.startTimestamp;
    EXPECT_TRUE(capture.Lines().empty());
  }
}

// With dump and log on, a request that passes the check is echoed before it runs.
TEST(VimoraTagGetTag, DumpAndLogEchoTheRequest) {
  // Declared before the analyzer, so the switches are set while it initializes and it is destroyed
  // before they go out of scope.
  vt_test::ScopedSwitches scoped({{vt_test::kDumpProperty, "1"}, {vt_test::kLogProperty, "1"}});
  vt_test::ApiAnalyzer analyzer;
  ASSERT_EQ(analyzer.initResult(), 0);
  TagOutputInfo out{};
  vt_test::LogCapture capture;
  analyzer.GetTag(7, 100, 200, 150, &out);  // the result depends on the (empty) queue
  const auto lines = capture.Lines();
  EXPECT_TRUE(
      HasLine(lines, 'D', "D", "CheckGetTagParam",
              "OfflineParams: setTagInput:                 id: 7                 startTimeStamp: 100     "
              "            endTimeStamp: 200                 captureTimestamp: 150 "));
}

TEST(VimoraTagGetTag, NoEchoWithoutBothSwitches) {
  for (const char* property : {vt_test::kDumpProperty, vt_test::kLogProperty}) {
    vt_test::ScopedSwitches scoped({{property, "1"}});
    vt_test::ApiAnalyzer analyzer;
    ASSERT_EQ(analyzer.initResult(), 0);
    TagOutputInfo out{};
    vt_test::LogCapture capture;
    analyzer.GetTag(7, 100, 200, 150, &out);
    // Searches every message instead of counting lines, since the request still logs other things,
    // such as the error for the empty queue.
    for (const auto& line : capture.Lines()) {
      EXPECT_EQ(vt_test::MessageOf(line).find("OfflineParams"), std::string::npos) << property;
    }
  }
}

}  // namespace
