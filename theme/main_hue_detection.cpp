// PENDING: the hue detector's algorithms land with the theme stage.
#include "theme/main_hue_detection.h"

namespace QVVimoraTag {

MainHueDetection::MainHueDetection() = default;

MainHueDetection::~MainHueDetection() {
  delete[] pHsvBuffer;
  pHsvBuffer = nullptr;
}

}  // namespace QVVimoraTag
