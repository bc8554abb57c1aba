// PENDING: placeholder until the image dumps land.
#include "analyzer/vimora_tag.h"

namespace QVVimoraTag {

void VimoraTag::DumpFrame() {}

}  // namespace QVVimoraTag
