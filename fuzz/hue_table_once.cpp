// The hue-by-difference table is a pure function of the divisors, which are
// the same for every analyzer, yet each Init fills its own: about 4 ms of an
// input's 5 under the sanitizers, before the first frame. The fuzz build
// compiles theme/hue_kernels.cpp with its filler renamed and fills through
// this cache instead, so an input pays for the table only when the divisors
// differ from the last ones seen (the first input of a process).
#include <cstring>
#include <memory>

#include "theme/hue_kernels.h"

namespace QVVimoraTag {

// theme/hue_kernels.cpp's FillHueByDifference, renamed in the fuzz build.
void FillHueByDifferenceUncached(uint8_t* table, const HsvDivisors& div);

void FillHueByDifference(uint8_t* table, const HsvDivisors& div) {
  static std::unique_ptr<uint8_t[]> cached;
  static std::unique_ptr<HsvDivisors> cachedDivisors;
  if (cached == nullptr || std::memcmp(cachedDivisors.get(), &div, sizeof(div)) != 0) {
    if (cached == nullptr) {
      cached.reset(new uint8_t[kHueByDifferenceBytes]);
      cachedDivisors.reset(new HsvDivisors(div));
    }
    std::memcpy(cachedDivisors.get(), &div, sizeof(div));
    FillHueByDifferenceUncached(cached.get(), div);
  }
  std::memcpy(table, cached.get(), kHueByDifferenceBytes);
}

}  // namespace QVVimoraTag
