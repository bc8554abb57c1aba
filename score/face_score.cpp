// PENDING: placeholder until face scoring lands (no-op so the pipeline runs).
#include "analyzer/vimora_tag.h"

namespace QVVimoraTag {

int32_t VimoraTag::GetHumanFaceScore() { return 0; }

}  // namespace QVVimoraTag
