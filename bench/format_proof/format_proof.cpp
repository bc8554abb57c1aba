// Proof that the log line's %f (FormatFloatFixed6) writes what snprintf
// writes, for every one of the 2^32 float bit patterns:
//
//   vimoratag_format_proof [THREADS]
//
// Values the fast path hands to snprintf itself are only checked to be
// handed over (FloatFixed6IsFast); the others are compared byte for byte.
// Prints the counts and exits non-zero on the first mismatch.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "log/fast_format.h"

namespace {

std::atomic<uint64_t> gCompared{0};
std::atomic<uint64_t> gHandedOver{0};
std::atomic<bool> gFailed{false};

void CheckRange(uint64_t first, uint64_t last) {
  char fast[QVVimoraTag::kFloatFixed6Max];
  char reference[512];
  uint64_t compared = 0;
  uint64_t handedOver = 0;
  for (uint64_t b = first; b < last && !gFailed.load(std::memory_order_relaxed); ++b) {
    const uint32_t bits = static_cast<uint32_t>(b);
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof(f));
    if (!QVVimoraTag::FloatFixed6IsFast(f)) {
      ++handedOver;
      continue;
    }
    QVVimoraTag::FormatFloatFixed6(fast, f);
    std::snprintf(reference, sizeof(reference), "%f", static_cast<double>(f));
    if (std::strcmp(fast, reference) != 0) {
      std::printf("MISMATCH bits 0x%08x: fast \"%s\" snprintf \"%s\"\n", bits, fast, reference);
      gFailed = true;
      return;
    }
    ++compared;
  }
  gCompared += compared;
  gHandedOver += handedOver;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned threads =
      argc > 1 ? static_cast<unsigned>(std::atoi(argv[1])) : std::thread::hardware_concurrency();
  if (threads == 0) threads = 1;
  constexpr uint64_t kAll = uint64_t{1} << 32;
  constexpr uint64_t kSlices = 4096;  // handed out one by one, so threads finish together
  std::atomic<uint64_t> next{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (uint64_t s = next++; s < kSlices; s = next++) {
        CheckRange(s * (kAll / kSlices), (s + 1) * (kAll / kSlices));
      }
    });
  }
  for (auto& t : pool) t.join();
  std::printf("compared %llu values byte for byte, %llu handed to snprintf, %s\n",
              static_cast<unsigned long long>(gCompared.load()),
              static_cast<unsigned long long>(gHandedOver.load()), gFailed ? "FAILED" : "all equal");
  return gFailed ? 1 : 0;
}
