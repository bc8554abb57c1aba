// PENDING: placeholder until the frame score lands.
#include "analyzer/vimora_tag.h"
#include "log/vt_log.h"

namespace QVVimoraTag {

int32_t VimoraTag::GetScore() {
  VT_LOGE("PENDING frame score not built yet");
  return -1;
}

int32_t VimoraTag::UpdateFrameScore() { return 0; }

}  // namespace QVVimoraTag
