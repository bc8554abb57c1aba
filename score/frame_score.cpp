// PENDING: placeholder until the frame score lands (no-op so the pipeline runs).
#include "analyzer/vimora_tag.h"

namespace QVVimoraTag {

int32_t VimoraTag::GetScore() { return 0; }
int32_t VimoraTag::UpdateFrameScore() { return 0; }

}  // namespace QVVimoraTag
