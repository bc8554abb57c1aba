// PENDING: placeholder until face scoring lands.
#include "analyzer/vimora_tag.h"
#include "log/vt_log.h"

namespace QVVimoraTag {

int32_t VimoraTag::GetHumanFaceScore() {
  VT_LOGE("PENDING face score not built yet");
  return -1;
}

}  // namespace QVVimoraTag
