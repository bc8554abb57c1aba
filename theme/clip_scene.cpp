// PENDING: placeholder until the clip scene decision lands; the clip keeps the theme result the tag request cleared.
#include "analyzer/vimora_tag.h"

namespace QVVimoraTag {

int32_t VimoraTag::GenerateVMTTheme(const FrameTagWindow& window) {
  (void)window;
  return 0;
}

}  // namespace QVVimoraTag
