// The scenarios of the benchmarks, each call made from one out-of-line
// function, so that callgrind can count the instructions of the measured
// calls alone:
//
//   valgrind --tool=callgrind --toggle-collect='Measured*' vimoratag_percall SCENARIO N
//
// collects only inside Measured<Scenario>; the total divided by N is the
// count per call (bench/percall.sh does this for every scenario). Warm-up
// calls (the queue filled to 120 tags, the theme maps filled by a first
// request) run outside the measured function. Under qemu, where nothing can
// be toggled, bench/percall-aarch64.sh counts a run of N calls and a run of 0
// and divides the difference by N. Uses only the exported functions, the
// analyzer's queues, the hash kernels and the hue count, which every version
// of the library since the chroma table has; an older build that keeps the similarity history on
// the analyzer itself (algo.simFeatureQueue) needs that one name changed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "QvVimoraTag.h"
#include "analyzer/vimora_tag.h"
#include "similarity/ahash.h"
#include "similarity/hash_distance.h"
#include "tests/frame_builders.h"
#include "theme/hue_count.h"
#include "theme/main_hue_detection.h"

namespace {

using QVVimoraTag::ClipRecord;
using QVVimoraTag::FrameTag;
using QVVimoraTag::VimoraTag;

constexpr int kCells = 144;

std::vector<uint8_t> MakeNv12(uint32_t width, uint32_t height) {
  std::vector<uint8_t> img(static_cast<std::size_t>(width) * height * 3 / 2);
  uint32_t seed = 12345;
  for (std::size_t i = 0; i < img.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    const uint32_t x = static_cast<uint32_t>(i % width);
    img[i] = static_cast<uint8_t>((x / 3) + (seed >> 29));
  }
  return img;
}

// The same picture at any size, for how the cost grows with the pixels: a
// soft ramp (lumas 50 to 200, chroma 100 to 156, a little noise) stretched to
// the width, whose channels rarely clamp. The ramp of MakeNv12 is no good
// for this: where its channels clamp depends on the width.
std::vector<uint8_t> MakeScaledNv12(uint32_t width, uint32_t height) {
  std::vector<uint8_t> img(static_cast<std::size_t>(width) * height * 3 / 2);
  const std::size_t lumaBytes = static_cast<std::size_t>(width) * height;
  uint32_t seed = 12345;
  for (std::size_t i = 0; i < img.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    const uint32_t x = static_cast<uint32_t>(i % width);
    const uint32_t ramp = i < lumaBytes ? 50 + x * 150 / width : 100 + x * 56 / width;
    img[i] = static_cast<uint8_t>(ramp + (seed >> 29));
  }
  return img;
}

// Random bytes: a busy picture whose blocks clamp some channel almost
// everywhere, the hue count's slowest path.
std::vector<uint8_t> MakeBusyNv12(uint32_t width, uint32_t height) {
  std::vector<uint8_t> img(static_cast<std::size_t>(width) * height * 3 / 2);
  std::mt19937 rng(2024);
  for (auto& byte : img) byte = static_cast<uint8_t>(rng() >> 24);
  return img;
}

enum class Picture { kRamp, kScaled, kBusy };

std::vector<uint8_t> MakePicture(Picture picture, uint32_t width, uint32_t height) {
  switch (picture) {
    case Picture::kScaled:
      return MakeScaledNv12(width, height);
    case Picture::kBusy:
      return MakeBusyNv12(width, height);
    case Picture::kRamp:
      break;
  }
  return MakeNv12(width, height);
}

// The three persons and three scenes of the Process benchmark.
void AddThreePersons(FrameInputInfo& in) { vt_test::AddThreePersonsAndScenes(in, true); }

void* InitHandle() {
  static const std::string config = std::string(VIMORATAG_SOURCE_DIR) + "/data/vimoratag_config.xml";
  InitParam init{};
  init.configPath = config.c_str();
  void* handle = nullptr;
  if (VimoraTagInit(&handle, &init, sizeof(init)) != 0) {
    std::fprintf(stderr, "VimoraTagInit failed\n");
    std::exit(1);
  }
  return handle;
}

struct ProcessScenario {
  std::vector<uint8_t> image;
  FrameInputInfo in{};
  FrameOutputInfo out{};
  ProcessParam param{};
  int64_t frame = 0;
  void* handle = nullptr;

  ProcessScenario(uint32_t width, uint32_t height, bool withSubjects, Picture picture)
      : image(MakePicture(picture, width, height)) {
    handle = InitHandle();
    in.luxIndex = 150.0f;
    in.gyroInfo = GyroInfo{0.1f, 0.2f, 0.05f};
    in.image.data = image.data();
    in.image.ds = image.size();
    in.image.w = width;
    in.image.h = height;
    in.image.stridew = width;
    in.iqa.clarity = 80.0f;
    in.iqa.layout = 50.0f;
    if (withSubjects) AddThreePersons(in);
    param.inputInfo = &in;
    param.outputInfo = &out;
    for (int i = 0; i < 200; ++i) Step();
  }
  int32_t Step() {
    in.frameTime = 33 * frame;
    in.frameNumber = static_cast<int32_t>(frame);
    ++frame;
    return VimoraTagProcess(handle, &param, sizeof(param));
  }
};

__attribute__((noinline)) int64_t MeasuredProcess(ProcessScenario& s, int n) {
  int64_t failures = 0;
  for (int i = 0; i < n; ++i) failures += s.Step() != 0;
  return failures;
}

int RunProcess(int n, uint32_t width, uint32_t height, bool withSubjects, Picture picture = Picture::kRamp) {
  ProcessScenario s(width, height, withSubjects, picture);
  const int64_t failures = MeasuredProcess(s, n);
  VimoraTagDeinit(&s.handle);
  return failures == 0 ? 0 : 1;
}

void RandomHash(std::mt19937& rng, int32_t* h) {
  std::bernoulli_distribution bit(0.5);
  for (int i = 0; i < kCells; ++i) h[i] = bit(rng) ? 1 : 0;
}

// The queue and history of the GetTag benchmark (bench/tag_bench.cpp).
void FillQueue(VimoraTag& algo, std::mt19937& rng) {
  std::uniform_real_distribution<float> total(20.0f, 90.0f);
  std::uniform_real_distribution<float> gyro(-0.8f, 0.8f);
  for (int i = 0; i < 120; ++i) {
    FrameTag tag{};
    tag.frameTime = 1000 + 33 * i;
    tag.frameNumber = i;
    int32_t hash[kCells];
    RandomHash(rng, hash);
    std::memcpy(reinterpret_cast<uint8_t*>(&tag) + offsetof(FrameTag, aHash), hash, sizeof(hash));
    tag.frameTrans.type = (i % 20 < 3) ? 3 : (i % 20 == 10 ? 4 : 0);
    tag.score.totalScore = total(rng);
    tag.score.scoreType = (i % 7 == 0) ? 0 : 2;
    tag.score.faceScore = tag.score.scoreType == 0 ? total(rng) : 0.0f;
    tag.themeFrameTag.personCnt = tag.score.scoreType == 0 ? 1 : 0;
    tag.themeFrameTag.person[0].person_id = i;
    tag.themeFrameTag.gyroX = gyro(rng);
    tag.themeFrameTag.gyroY = gyro(rng);
    tag.themeFrameTag.gyroZ = gyro(rng);
    algo.frameTagQueue.push_back(tag);
  }
}

void FillHistory(std::mt19937& rng, ClipRecord (&history)[10]) {
  for (int i = 0; i < 10; ++i) {
    ClipRecord r{};
    r.id = i;
    r.feature.frameTime = 100 * i;
    r.feature.score = 100.0f;
    RandomHash(rng, r.feature.aHash);
    history[i] = r;
  }
}

__attribute__((noinline)) int32_t MeasuredGetTag(void* handle, GetTagParam& param) {
  return VimoraTagGetTag(handle, &param, sizeof(param));
}

int RunGetTag(int n) {
  void* handle = InitHandle();
  VimoraTag& algo = *static_cast<VimoraTag*>(handle);
  std::mt19937 rng(42);
  FillQueue(algo, rng);
  ClipRecord history[10];
  FillHistory(rng, history);
  TagInputInfo in{};
  in.id = 11;
  in.startTimestamp = algo.frameTagQueue[0].frameTime;
  in.endTimestamp = algo.frameTagQueue.back().frameTime;
  in.captureTimestamp = algo.frameTagQueue[60].frameTime;
  TagOutputInfo out{};
  GetTagParam param{};
  param.inputInfo = &in;
  param.outputInfo = &out;
  int failures = 0;
  // One request outside the measurement: the theme maps get their names.
  for (int i = -1; i < n; ++i) {
    algo.mTagRequest.simFeatureQueue.clear();
    for (const auto& r : history) algo.mTagRequest.simFeatureQueue.push_back(r);
    failures += (i < 0 ? VimoraTagGetTag(handle, &param, sizeof(param)) : MeasuredGetTag(handle, param)) != 0;
  }
  VimoraTagDeinit(&handle);
  return failures == 0 ? 0 : 1;
}

__attribute__((noinline)) int64_t MeasuredHash(const uint8_t* image, int32_t width, int32_t height, int n) {
  int32_t cells[kCells];
  int64_t sum = 0;
  for (int i = 0; i < n; ++i) {
    sum += QVVimoraTag::AHash12x12(image, width, height, cells);
    sum += cells[i % kCells];
  }
  return sum;
}

// The hue count of Process alone, on the centre crop GetTheme reads of a
// 640 x 480 frame (a fifth of each side off: 384 x 288), every eighth block.
__attribute__((noinline)) int64_t MeasuredHueCount(const QVVimoraTag::Nv12Rows& rows, int32_t width,
                                                   int32_t height, int n) {
  const QVVimoraTag::HueCountTables tables = QVVimoraTag::SharedHueTables().CountLookups();
  uint32_t counts[256];
  int64_t sum = 0;
  for (int i = 0; i < n; ++i) {
    QVVimoraTag::CountSampledHues(rows, width, height, 8, tables, counts);
    sum += counts[i % 256];
  }
  return sum;
}

int RunHueCount(int n, Picture picture) {
  constexpr uint32_t kWidth = 640;
  constexpr uint32_t kHeight = 480;
  const std::vector<uint8_t> image = MakePicture(picture, kWidth, kHeight);
  // Built outside the measurement, as Init does.
  QVVimoraTag::SharedHueTables();
  const QVVimoraTag::Nv12Rows rows =
      QVVimoraTag::CropRows(image.data(), kHeight / 5, kWidth / 5, kWidth, kHeight);
  return MeasuredHueCount(rows, kWidth - 2 * (kWidth / 5), kHeight - 2 * (kHeight / 5), n) < 0 ? 1 : 0;
}

__attribute__((noinline)) int64_t MeasuredDistance(const int32_t* a, const int32_t* b, int n) {
  int64_t sum = 0;
  for (int i = 0; i < n; ++i) sum += QVVimoraTag::ShiftedHashDistance(a, b);
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(
        stderr,
        "usage: %s "
        "process3|process0|process1024|busy|gettag|hash|hash1024|hue|huebusy|distance|process:WxH|hash:WxH "
        "N\n",
        argv[0]);
    return 2;
  }
  const std::string scenario = argv[1];
  const int n = std::atoi(argv[2]);
  if (scenario == "process3") return RunProcess(n, 640, 480, true);
  if (scenario == "process0") return RunProcess(n, 640, 480, false);
  if (scenario == "process1024") return RunProcess(n, 1024, 768, false);
  if (scenario == "busy") return RunProcess(n, 640, 480, false, Picture::kBusy);
  if (scenario == "hue") return RunHueCount(n, Picture::kRamp);
  if (scenario == "huebusy") return RunHueCount(n, Picture::kBusy);
  if (scenario == "gettag") return RunGetTag(n);
  if (scenario == "hash" || scenario == "hash1024") {
    const uint32_t w = scenario == "hash" ? 640 : 1024;
    const uint32_t h = scenario == "hash" ? 480 : 768;
    const std::vector<uint8_t> image = MakeNv12(w, h);
    return MeasuredHash(image.data(), static_cast<int32_t>(w), static_cast<int32_t>(h), n) < 0 ? 1 : 0;
  }
  if (scenario == "distance") {
    std::mt19937 rng(7);
    int32_t a[kCells];
    int32_t b[kCells];
    RandomHash(rng, a);
    RandomHash(rng, b);
    return MeasuredDistance(a, b, n) < 0 ? 1 : 0;
  }
  // process:WxH and hash:WxH: the same picture at any size (no subjects),
  // for how the cost grows with the pixels.
  unsigned w = 0;
  unsigned h = 0;
  if (std::sscanf(scenario.c_str(), "process:%ux%u", &w, &h) == 2)
    return RunProcess(n, w, h, false, Picture::kScaled);
  if (std::sscanf(scenario.c_str(), "hash:%ux%u", &w, &h) == 2) {
    const std::vector<uint8_t> image = MakeScaledNv12(w, h);
    return MeasuredHash(image.data(), static_cast<int32_t>(w), static_cast<int32_t>(h), n) < 0 ? 1 : 0;
  }
  std::fprintf(stderr, "unknown scenario %s\n", scenario.c_str());
  return 2;
}
