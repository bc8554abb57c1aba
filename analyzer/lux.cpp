// Light level: two thresholds with hysteresis, then a majority vote over the
// last few frame decisions, so the level does not flicker at a boundary.
#include "analyzer/vimora_tag.h"
#include "log/switches.h"
#include "log/vt_log.h"

namespace QVVimoraTag {

namespace {

constexpr int32_t kDark = 0;
constexpr int32_t kLight = 1;

}  // namespace

int32_t VimoraTag::GetSmoothLux() {
  if (IsLogOn()) {
    for (std::size_t i = 0; i < mHistoryLuxQueue.size(); ++i) {
      VT_LOGD("mHistoryLuxQueue: %d.", mHistoryLuxQueue[i]);
    }
  }
  const int32_t previous = mHistoryLuxQueue.empty() ? kLight : mHistoryLuxQueue.back();

  // Larger lux index means darker. Compared in single precision; a NaN index
  // fails both comparisons and counts as light.
  const float lux = mCurInput.luxIndex;
  int32_t decision = kLight;
  if (lux > static_cast<float>(mLightThresh1)) {
    decision = kDark;
  } else if (previous == kDark && lux > static_cast<float>(mLightThresh2)) {
    decision = kDark;  // inside the band a dark scene stays dark
  }

  if (mHistoryLuxQueue.size() >= kLuxHistoryMax) {
    mHistoryLuxQueue.pop_front();
  }
  mHistoryLuxQueue.push_back(decision);

  std::size_t ones = 0;
  for (std::size_t i = 0; i < mHistoryLuxQueue.size(); ++i) {
    if (mHistoryLuxQueue[i] == kLight) {
      ++ones;
    }
  }
  const std::size_t zeros = mHistoryLuxQueue.size() - ones;
  int32_t vote = decision;  // a tie follows the newest decision
  if (ones > zeros) {
    vote = kLight;
  } else if (ones < zeros) {
    vote = kDark;
  }

  mLuxRes = (mSettings.darkDisable != 0) ? vote : kLight;
  return 0;
}

}  // namespace QVVimoraTag
