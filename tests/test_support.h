// Shared helpers of the tests: capturing the library's log lines, building
// valid records, and a temporary analyzer driven through the exported API.
#ifndef VIMORATAG_TESTS_TEST_SUPPORT_H
#define VIMORATAG_TESTS_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "QvVimoraTag.h"
#include "core/simd.h"

namespace vt_test {

// The entries of a table of kernel forms that this processor can run: an
// entry whose needsAvx2 is set only where the processor has AVX2.
template <typename Form, std::size_t N>
std::vector<Form> FormsThisProcessorRuns(const Form (&all)[N]) {
  std::vector<Form> forms;
  for (const Form& form : all) {
#if VT_HAS_AVX2
    if (form.needsAvx2 && !QVVimoraTag::CpuHasAvx2()) continue;
#endif
    forms.push_back(form);
  }
  return forms;
}

// Copies a field of a packed record: gtest binds its arguments to references,
// which must not point at unaligned members.
template <typename T>
T Val(T value) {
  return value;
}

inline std::string SourcePath(const std::string& rel) {
  return std::string(VIMORATAG_SOURCE_DIR) + "/" + rel;
}
inline std::string DefaultConfigPath() { return SourcePath("data/vimoratag_config.xml"); }

// Captures everything the library writes to stderr while alive.
class LogCapture {
 public:
  LogCapture() { testing::internal::CaptureStderr(); }
  ~LogCapture() {
    if (!mDone) {
      testing::internal::GetCapturedStderr();
    }
  }
  // Stops capturing and returns the captured lines.
  std::vector<std::string> Lines() {
    if (!mDone) {
      mText = testing::internal::GetCapturedStderr();
      mDone = true;
    }
    std::vector<std::string> lines;
    std::istringstream in(mText);
    std::string line;
    while (std::getline(in, line)) {
      lines.push_back(line);
    }
    return lines;
  }

 private:
  bool mDone = false;
  std::string mText;
};

// The text of a log line after its "<P>/VimoraTag: [L] name : line [VimoraTag] " prefix.
inline std::string MessageOf(const std::string& line) {
  const std::string marker = "[VimoraTag] ";
  const auto pos = line.find(marker);
  return pos == std::string::npos ? std::string() : line.substr(pos + marker.size());
}

// True when some line has exactly this priority letter, level, function name and message.
inline bool HasLine(const std::vector<std::string>& lines, char priority, const std::string& level,
                    const std::string& func, const std::string& message) {
  for (const auto& line : lines) {
    if (line.size() < 2 || line[0] != priority) continue;
    if (line.find(std::string("/VimoraTag: [") + level + "] ") == std::string::npos) continue;
    const std::string prefix = std::string(1, priority) + "/VimoraTag: [" + level + "] ";
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string rest = line.substr(prefix.size());
    const auto colon = rest.find(" : ");
    if (colon == std::string::npos) continue;
    std::string name = rest.substr(0, colon);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name == func && MessageOf(line) == message) return true;
  }
  return false;
}

// Sets or clears one of the five switch properties for the next Init.
inline void SetSwitch(const char* property, const char* value) {
  if (value == nullptr) {
    unsetenv(property);
  } else {
    setenv(property, value, 1);
  }
}

inline void ClearSwitches() {
  for (const char* p :
       {"vendor.qvVimoraTag.enableBypass", "vendor.qvVimoraTag.enableTrace", "vendor.qvVimoraTag.enableLog",
        "vendor.qvVimoraTag.enableDump", "vendor.qvVimoraTag.enableDrawBox"}) {
    unsetenv(p);
  }
}

// A valid frame input record (main camera, angle 0) over its own NV12 buffer.
struct TestFrame {
  std::vector<uint8_t> image;
  FrameInputInfo info{};
  FrameOutputInfo output{};
  ProcessParam param{};

  explicit TestFrame(uint32_t w = 640, uint32_t h = 480, uint8_t luma = 128, uint8_t chroma = 128) {
    Resize(w, h, luma, chroma);
    info.cameraid = 0;
    info.angle = 0;
    info.iqa.clarity = 80.0f;
    info.iqa.layout = 50.0f;
  }

  void Resize(uint32_t w, uint32_t h, uint8_t luma = 128, uint8_t chroma = 128) {
    image.assign(static_cast<size_t>(w) * h * 3 / 2, chroma);
    std::memset(image.data(), luma, static_cast<size_t>(w) * h);
    info.image.data = image.data();
    info.image.ds = image.size();
    info.image.w = w;
    info.image.h = h;
    info.image.stridew = w;
  }

  ProcessParam* Param(uint8_t heatEscape = 0) {
    param = ProcessParam{};
    param.heatEscape = heatEscape;
    param.inputInfo = &info;
    param.outputInfo = &output;
    return &param;
  }
};

// An analyzer created through the exported functions and destroyed with the test.
class ApiAnalyzer {
 public:
  explicit ApiAnalyzer(const std::string& config = DefaultConfigPath()) : mConfig(config) {
    InitParam p{};
    p.configPath = mConfig.c_str();
    mInitResult = VimoraTagInit(&mHandle, &p, sizeof(p));
  }
  ~ApiAnalyzer() {
    if (mHandle != nullptr) VimoraTagDeinit(&mHandle);
  }
  ApiAnalyzer(const ApiAnalyzer&) = delete;
  ApiAnalyzer& operator=(const ApiAnalyzer&) = delete;

  int32_t initResult() const { return mInitResult; }
  void* handle() const { return mHandle; }
  int32_t Process(TestFrame& frame, uint8_t heatEscape = 0) {
    return VimoraTagProcess(mHandle, frame.Param(heatEscape), sizeof(ProcessParam));
  }
  int32_t GetTag(int32_t id, int64_t start, int64_t end, int64_t capture, TagOutputInfo* out) {
    TagInputInfo in{};
    in.id = id;
    in.startTimestamp = start;
    in.endTimestamp = end;
    in.captureTimestamp = capture;
    GetTagParam p{};
    p.inputInfo = &in;
    p.outputInfo = out;
    return VimoraTagGetTag(mHandle, &p, sizeof(p));
  }
  int32_t Reset() { return VimoraTagReset(mHandle); }

 private:
  std::string mConfig;
  void* mHandle = nullptr;
  int32_t mInitResult = -1;
};

}  // namespace vt_test

#endif  // VIMORATAG_TESTS_TEST_SUPPORT_H
