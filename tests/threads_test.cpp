// Several analyzers on several threads: each stream must give exactly the
// results it gives when run alone, while another thread keeps creating and
// destroying analyzers (which rewrites the process-wide switches). Run under
// ThreadSanitizer in CI; a data race there fails the build.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "QvVimoraTag.h"
#include "tests/test_support.h"

namespace {

constexpr int kStreams = 8;
constexpr int kFramesPerStream = 150;
constexpr int kTagEvery = 30;
constexpr int64_t kFrameStep = 33;

// What one stream returned: every result code and output byte, in call order.
struct StreamResult {
  // The order is fixed: Init, then 150 Process calls with a GetTag after each 30th, then Reset,
  // 157 codes in all.
  std::vector<int32_t> codes;
  std::vector<uint8_t> bytes;
};

// Frame n of stream s: camera, brightness, persons and transitions differ per stream.
void FillFrame(vt_test::TestFrame& frame, int s, int n) {
  FrameInputInfo& in = frame.info;
  in.cameraid = s % 3;
  in.angle = (s % 4) * 90;
  in.luxIndex = static_cast<float>(250 + 30 * s + (n % 40));
  in.frameTime = 1000 + n * kFrameStep;
  in.frameNumber = n;
  in.gyroInfo = {0.1f * static_cast<float>(s % 5), (n % 20 < 3) ? 2.5f : 0.05f, 0.02f};
  in.iqa.clarity = 50.0f + static_cast<float>((n * 7 + s) % 40);
  in.trans.type = (n % 50 >= 10 && n % 50 < 16) ? 3 + (s % 2) : 0;
  // The count changes every 30 frames and is at most 2. The frame is reused, so when the count
  // drops the earlier person records stay in place; both runs of a stream see the same leftovers
  // because they make the same calls.
  in.object.personCnt = (s + n / 30) % 3;
  for (int i = 0; i < in.object.personCnt; ++i) {
    PersonInfo& p = in.object.person[i];
    const int32_t x = 60 + 200 * i + s * 5;
    p.person_id = i + 1;
    p.person_isFaceExist = 1;
    p.person_isSmile = static_cast<uint8_t>((n + i) % 2);
    p.person_isOpenEye = 1;
    p.person_isValidPeople = 1;
    p.person_isMainPeople = i == 0;
    p.person_smileScore = 0.6f;
    p.faceArea = 0.02;
    p.person_faceBox = {x, 60, x + 50, 120, 0.9f};
    p.person_bodyBbox = {x - 20, 40, x + 80, 450, 0.8f};
  }
  in.theme.cnt = 1;
  in.theme.theme[0] = {(s * 3 + n / 50) % 25, 0.8f};
}

// The inputs depend on nothing but s, and each run owns its analyzer and frame, so two runs with
// the same s can be compared byte by byte.
StreamResult RunStream(int s) {
  StreamResult result;
  vt_test::ApiAnalyzer analyzer;
  result.codes.push_back(analyzer.initResult());
  // The largest stream, s = 7, gives 215 and 160. From s = 9 on, 40 + 25 * s no longer fits a byte
  // and the cast would wrap.
  vt_test::TestFrame frame(640, 480, static_cast<uint8_t>(40 + 25 * s), static_cast<uint8_t>(90 + 10 * s));
  for (int n = 0; n < kFramesPerStream; ++n) {
    FillFrame(frame, s, n);
    // The fill gives bytes the call leaves alone a fixed value, so they match between runs and no
    // result of the previous frame lingers.
    std::memset(&frame.output, 0xA5, sizeof(frame.output));
    result.codes.push_back(analyzer.Process(frame, static_cast<uint8_t>(n == 77)));
    const auto* out = reinterpret_cast<const uint8_t*>(&frame.output);
    result.bytes.insert(result.bytes.end(), out, out + sizeof(frame.output));
    if ((n + 1) % kTagEvery == 0) {
      TagOutputInfo tags;
      std::memset(&tags, 0xA5, sizeof(tags));
      const int64_t end = frame.info.frameTime;
      // The window covers the last 30 frames: at n = 29 it runs from 1000, the time of frame 0, to
      // 1957, and the third time passed is 1330, that of frame 10.
      const int64_t start = end - (kTagEvery - 1) * kFrameStep;
      result.codes.push_back(analyzer.GetTag(n, start, end, start + 10 * kFrameStep, &tags));
      const auto* t = reinterpret_cast<const uint8_t*>(&tags);
      result.bytes.insert(result.bytes.end(), t, t + sizeof(tags));
    }
  }
  result.codes.push_back(analyzer.Reset());
  return result;
}

bool IsWholeLogLine(const std::string& line) {
  for (const char* prefix :
       {"D/VimoraTag: [D] ", "I/VimoraTag: [I] ", "I/VimoraTag: [W] ", "E/VimoraTag: [E] "}) {
    if (line.rfind(prefix, 0) == 0) return line.find("[VimoraTag] ") != std::string::npos;
  }
  return false;
}

TEST(Threads, EightStreamsMatchTheirSoloRunsWhileAnalyzersComeAndGo) {
  vt_test::ClearSwitches();
  std::vector<StreamResult> solo(kStreams);
  std::vector<StreamResult> parallel(kStreams);
  std::atomic<int> busy{kStreams};
  // Plain ints are enough for these two: the churn thread alone touches them until it is joined.
  int initFailures = 0;
  int churns = 0;
  std::vector<std::string> lines;
  {
    vt_test::LogCapture log;
    for (int s = 0; s < kStreams; ++s) {
      solo[s] = RunStream(s);
    }
    std::vector<std::thread> workers;
    for (int s = 0; s < kStreams; ++s) {
      workers.emplace_back([s, &parallel, &busy] {
        // Each worker writes only its own element, and the vector already has its full size, so
        // nothing moves under the other threads.
        parallel[s] = RunStream(s);
        busy.fetch_sub(1);
      });
    }
    std::thread churn([&] {
      const std::string config = vt_test::DefaultConfigPath();
      InitParam p{};
      p.configPath = config.c_str();
      // Runs as long as a stream is busy, and for at least ten rounds even if the streams finish
      // first.
      while (busy.load() > 0 || churns < 10) {
        void* handle = nullptr;
        if (VimoraTagInit(&handle, &p, sizeof(p)) != 0 || VimoraTagDeinit(&handle) != 0) ++initFailures;
        ++churns;
      }
    });
    for (auto& w : workers) w.join();
    churn.join();
    lines = log.Lines();
  }
  EXPECT_EQ(initFailures, 0);
  EXPECT_GE(churns, 10);
  for (int s = 0; s < kStreams; ++s) {
    // Equal codes alone would also hold if both Init calls had failed.
    EXPECT_EQ(solo[s].codes.front(), 0) << "stream " << s;
    EXPECT_EQ(parallel[s].codes, solo[s].codes) << "stream " << s;
    EXPECT_TRUE(parallel[s].bytes == solo[s].bytes) << "stream " << s << " output bytes differ";
  }
  ASSERT_FALSE(lines.empty());
  for (const auto& line : lines) {
    ASSERT_TRUE(IsWholeLogLine(line)) << "torn or foreign log line: " << line;
  }
}

}  // namespace
