// PENDING: placeholder until the per-frame theme stage lands.
#include "analyzer/vimora_tag.h"
#include "log/vt_log.h"

namespace QVVimoraTag {

int32_t VimoraTag::GetTheme() { return 0; }
int32_t VimoraTag::ThemeAlgoInit() { return 0; }
int32_t VimoraTag::ThemeAlgoDeinit() { return 0; }
int32_t VimoraTag::ThemeClearData() { return 0; }

}  // namespace QVVimoraTag
