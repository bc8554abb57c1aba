// PENDING: placeholder until the per-frame pipeline lands.
#include "analyzer/vimora_tag.h"
#include "log/vt_log.h"

namespace QVVimoraTag {

int32_t VimoraTag::setHeatEscape(uint8_t heatEscape) {
  mHeatEscape = (heatEscape & 1u) != 0;
  return 0;
}

int32_t VimoraTag::SetInputData(const FrameInputInfo* input) {
  (void)input;
  VT_LOGE("PENDING per-frame pipeline not built yet");
  return -1;
}

int32_t VimoraTag::Process() { return -1; }
int32_t VimoraTag::VmtProcess() { return -1; }
int32_t VimoraTag::SetOutputData(FrameOutputInfo* output) {
  (void)output;
  return -1;
}

}  // namespace QVVimoraTag
