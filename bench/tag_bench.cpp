// Tag request on a full queue with a full similarity history, and the shifted
// hash distance on its own.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "QvVimoraTag.h"
#include "analyzer/vimora_tag.h"
#include "bench/alloc_counter.h"
#include "bench/quiet_stderr.h"
#include "core/constants.h"
#include "similarity/hash_distance.h"

namespace {

using QVVimoraTag::ClipRecord;
using QVVimoraTag::FrameTag;
using QVVimoraTag::VimoraTag;

std::vector<int32_t> RandomHash(std::mt19937& rng) {
  std::bernoulli_distribution bit(0.5);
  std::vector<int32_t> h(QVVimoraTag::kHashCellCount);
  for (auto& c : h) c = bit(rng) ? 1 : 0;
  return h;
}

// 120 frames, 33 time units apart, with a few transition runs, some person
// frames and varied totals, as a busy preview stream leaves them.
void FillQueue(VimoraTag& algo, std::mt19937& rng) {
  std::uniform_real_distribution<float> total(20.0f, 90.0f);
  std::uniform_real_distribution<float> gyro(-0.8f, 0.8f);
  for (int i = 0; i < 120; ++i) {
    FrameTag tag{};
    tag.frameTime = 1000 + 33 * i;
    tag.frameNumber = i;
    const auto hash = RandomHash(rng);
    std::memcpy(reinterpret_cast<uint8_t*>(&tag) + offsetof(FrameTag, aHash), hash.data(),
                sizeof(int32_t) * hash.size());
    tag.frameTrans.type = (i % 20 < 3) ? 3 : (i % 20 == 10 ? 4 : 0);
    tag.score.totalScore = total(rng);
    tag.score.scoreType = (i % 7 == 0) ? 0 : 2;
    tag.score.faceScore = tag.score.scoreType == 0 ? total(rng) : 0.0f;
    tag.themeFrameTag.personCnt = tag.score.scoreType == 0 ? 1 : 0;
    tag.themeFrameTag.person[0].person_id = i;
    // A moving hand-held camera: the rhythm detector refuses a zero reading.
    tag.themeFrameTag.gyroX = gyro(rng);
    tag.themeFrameTag.gyroY = gyro(rng);
    tag.themeFrameTag.gyroZ = gyro(rng);
    algo.frameTagQueue.push_back(tag);
  }
}

// Ten earlier clips that no rule before the hash comparison rules out and
// that are not similar to the current clip, so every one is compared.
void FillHistory(VimoraTag& algo, std::mt19937& rng, ClipRecord (&history)[10]) {
  for (int i = 0; i < 10; ++i) {
    ClipRecord r{};
    r.id = i;
    r.feature.frameTime = 100 * i;
    r.feature.score = 100.0f;
    const auto hash = RandomHash(rng);
    std::memcpy(r.feature.aHash, hash.data(), sizeof(r.feature.aHash));
    history[i] = r;
    algo.mTagRequest.simFeatureQueue.push_back(r);
  }
}

void BM_VimoraTagGetTag(benchmark::State& state) {
  const std::string config = std::string(VIMORATAG_SOURCE_DIR) + "/data/vimoratag_config.xml";
  vt_bench::QuietStderr quiet;
  InitParam init{};
  init.configPath = config.c_str();
  void* handle = nullptr;
  if (VimoraTagInit(&handle, &init, sizeof(init)) != 0) {
    state.SkipWithError("VimoraTagInit failed");
    return;
  }
  VimoraTag& algo = *static_cast<VimoraTag*>(handle);
  std::mt19937 rng(42);
  FillQueue(algo, rng);
  ClipRecord history[10];
  FillHistory(algo, rng, history);

  TagInputInfo in{};
  in.id = 11;
  in.startTimestamp = algo.frameTagQueue[0].frameTime;
  in.endTimestamp = algo.frameTagQueue.back().frameTime;
  in.captureTimestamp = algo.frameTagQueue[60].frameTime;
  TagOutputInfo out{};
  GetTagParam param{};
  param.inputInfo = &in;
  param.outputInfo = &out;
  // One request first: it is the first that may still grow anything.
  if (VimoraTagGetTag(handle, &param, sizeof(param)) != 0) {
    state.SkipWithError("VimoraTagGetTag failed");
  }
  algo.mTagRequest.simFeatureQueue.clear();
  for (const auto& r : history) algo.mTagRequest.simFeatureQueue.push_back(r);
  const uint64_t before = vt_bench::HeapAllocations();
  for (auto _ : state) {
    if (VimoraTagGetTag(handle, &param, sizeof(param)) != 0) {
      state.SkipWithError("VimoraTagGetTag failed");
      break;
    }
    benchmark::DoNotOptimize(out);
    // The request appended itself; restore the ten dissimilar clips.
    state.PauseTiming();
    algo.mTagRequest.simFeatureQueue.clear();
    for (const auto& r : history) algo.mTagRequest.simFeatureQueue.push_back(r);
    state.ResumeTiming();
  }
  state.counters["allocs_per_call"] = benchmark::Counter(
      static_cast<double>(vt_bench::HeapAllocations() - before), benchmark::Counter::kAvgIterations);
  VimoraTagDeinit(&handle);
}
BENCHMARK(BM_VimoraTagGetTag)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

template <int32_t (*Distance)(const int32_t*, const int32_t*)>
void BM_ShiftedHashDistance(benchmark::State& state) {
  std::mt19937 rng(7);
  const auto a = RandomHash(rng);
  const auto b = RandomHash(rng);
  for (auto _ : state) {
    benchmark::DoNotOptimize(Distance(a.data(), b.data()));
  }
}
BENCHMARK_TEMPLATE(BM_ShiftedHashDistance, QVVimoraTag::ShiftedHashDistance)
    ->Name("BM_ShiftedHashDistance")
    ->Unit(benchmark::kNanosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_TEMPLATE(BM_ShiftedHashDistance, QVVimoraTag::ShiftedHashDistance_C)
    ->Name("BM_ShiftedHashDistance_C")
    ->Unit(benchmark::kNanosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
