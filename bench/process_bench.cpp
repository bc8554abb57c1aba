// Cost of the preview path: one VimoraTagProcess call per preview frame on
// the caller's thread, and the image hash on its own. Also counts heap
// allocations per call, which must be zero once the queue is full.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "QvVimoraTag.h"
#include "bench/alloc_counter.h"
#include "bench/quiet_stderr.h"
#include "core/constants.h"
#include "similarity/ahash.h"
#include "tests/frame_builders.h"

namespace {

// Constant-initialized, so operator new may already count while other files' static objects are
// being built. Atomic because any thread of the program may allocate.
std::atomic<uint64_t> gAllocations{0};

void* CountedAlloc(std::size_t size) {
  // Relaxed order is enough: the total is all that matters, and no other data is published through
  // it.
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which the throwing operators below would take for a lack of memory,
  // so an empty request asks for one byte.
  return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

uint64_t vt_bench::HeapAllocations() { return gAllocations.load(); }

// Kept out of line: inlined into a caller, GCC sees malloc and free paired
// with new and delete and reports a mismatch.
#define VT_BENCH_OUT_OF_LINE __attribute__((noinline))

// The plain forms turn a null from malloc into std::bad_alloc, since their callers do not test for
// null; the nothrow forms below hand the null on.
VT_BENCH_OUT_OF_LINE void* operator new(std::size_t size) {
  if (void* p = CountedAlloc(size)) return p;
  throw std::bad_alloc();
}
VT_BENCH_OUT_OF_LINE void* operator new[](std::size_t size) {
  if (void* p = CountedAlloc(size)) return p;
  throw std::bad_alloc();
}
VT_BENCH_OUT_OF_LINE void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return CountedAlloc(size);
}
VT_BENCH_OUT_OF_LINE void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return CountedAlloc(size);
}
// Every form of delete ends in free because every form of new here ends in malloc; change one side
// and the other must follow. Frees are not counted, so the total only rises and a difference of
// two readings is the number of allocations between them.
VT_BENCH_OUT_OF_LINE void operator delete(void* p) noexcept { std::free(p); }
VT_BENCH_OUT_OF_LINE void operator delete[](void* p) noexcept { std::free(p); }
VT_BENCH_OUT_OF_LINE void operator delete(void* p, std::size_t) noexcept { std::free(p); }
VT_BENCH_OUT_OF_LINE void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
VT_BENCH_OUT_OF_LINE void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
VT_BENCH_OUT_OF_LINE void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;

// The fixed seed gives the same picture on every run. The ramp plus 0 to 7 of noise stays within a
// byte: at x = 639 it is 213 + 7 = 220 at most. The chroma rows get the same ramp as the luma
// rows.
std::vector<uint8_t> MakeNv12() {
  std::vector<uint8_t> img(kWidth * kHeight * 3 / 2);
  uint32_t seed = 12345;
  for (std::size_t i = 0; i < img.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    const uint32_t x = static_cast<uint32_t>(i % kWidth);
    img[i] = static_cast<uint8_t>((x / 3) + (seed >> 29));
  }
  return img;
}

void AddSubjects(FrameInputInfo& in) { vt_test::AddThreePersonsAndScenes(in, true); }

void RunProcess(benchmark::State& state, bool withSubjects) {
  // Declared first so that it is destroyed last: the log stays silenced through Init, the loop and
  // Deinit, and every return path restores stderr.
  vt_bench::QuietStderr silence;
  const std::string config = std::string(VIMORATAG_SOURCE_DIR) + "/data/vimoratag_config.xml";
  InitParam init{};
  init.configPath = config.c_str();
  void* handle = nullptr;
  if (VimoraTagInit(&handle, &init, sizeof(init)) != 0) {
    state.SkipWithError("VimoraTagInit failed");
    return;
  }
  // The frame only points at these pixels, so the vector must outlive the last step().
  std::vector<uint8_t> image = MakeNv12();
  FrameInputInfo in{};
  in.angle = 0;
  in.luxIndex = 150.0f;
  in.gyroInfo = GyroInfo{0.1f, 0.2f, 0.05f};
  in.image.data = image.data();
  in.image.ds = image.size();
  in.image.w = kWidth;
  in.image.h = kHeight;
  // The stride equals the width because the rows are packed without padding.
  in.image.stridew = kWidth;
  in.iqa.clarity = 80.0f;
  in.iqa.layout = 50.0f;
  if (withSubjects) AddSubjects(in);
  FrameOutputInfo out{};
  ProcessParam param{};
  param.inputInfo = &in;
  param.outputInfo = &out;

  int64_t frame = 0;
  // Warm-up and measured loop share this counter, so time runs on without a jump: the first
  // measured frame is number 200 at time 6600.
  auto step = [&]() {
    in.frameTime = 33 * frame;
    in.frameNumber = static_cast<int32_t>(frame);
    ++frame;
    return VimoraTagProcess(handle, &param, sizeof(param));
  };
  // Fill the queue first: until it holds 120 tags the queues may still grow.
  for (int i = 0; i < 200; ++i) step();

  // Read after the warm-up, so that allocations made by Init and by the growing queues stay out of
  // the figure.
  const uint64_t before = gAllocations.load();
  int64_t failures = 0;
  for (auto _ : state) {
    // Failures are summed instead of ending the loop, and reported below as a count.
    failures += step() != 0;
  }
  const uint64_t allocations = gAllocations.load() - before;
  // kAvgIterations divides by the number of iterations, so even a rare allocation shows: 1 in 1000
  // calls gives 0.001, not 0.
  state.counters["allocs_per_call"] =
      benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
  state.counters["failed_calls"] = static_cast<double>(failures);
  VimoraTagDeinit(&handle);
}

void BM_ProcessThreePersonsThreeScenes(benchmark::State& state) { RunProcess(state, true); }
void BM_ProcessNoObjects(benchmark::State& state) { RunProcess(state, false); }

// The kernel is a template argument, so both variants run through the same loop and the call
// target is known at compile time.
template <int32_t (*Hash)(const uint8_t*, int32_t, int32_t, int32_t*)>
void BM_Hash(benchmark::State& state) {
  const std::vector<uint8_t> image = MakeNv12();
  int32_t cells[QVVimoraTag::kHashCellCount];
  const uint64_t before = gAllocations.load();
  for (auto _ : state) {
    // The result must look used and the written cells must look read, or the optimizer could drop
    // work whose outcome nobody needs.
    benchmark::DoNotOptimize(Hash(image.data(), kWidth, kHeight, cells));
    benchmark::ClobberMemory();
  }
  state.counters["allocs_per_call"] = benchmark::Counter(static_cast<double>(gAllocations.load() - before),
                                                         benchmark::Counter::kAvgIterations);
}

}  // namespace

// Each repetition calls the function afresh, with its own handle and its own 200 warm-up frames;
// only the statistics over the five are printed.
BENCHMARK(BM_ProcessThreePersonsThreeScenes)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ProcessNoObjects)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_TEMPLATE(BM_Hash, QVVimoraTag::AHash12x12_C)
    ->Name("BM_AHash12x12_C")
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_TEMPLATE(BM_Hash, QVVimoraTag::AHash12x12)
    ->Name("BM_AHash12x12")
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Supplies main for the whole benchmark program, including the benchmarks registered in
// tag_bench.cpp, so no other file linked into it may define one.
BENCHMARK_MAIN();
