// PENDING: placeholder until the configuration reader lands; keeps defaults.
#include "config/xml_config.h"

#include "log/vt_log.h"

namespace QVVimoraTag {

int32_t GetXMLConfig(VimoraTag* analyzer, const char* path) {
  (void)analyzer;
  VT_LOGE("PENDING configuration reader not built yet, defaults kept for %s", path);
  return 0;
}

float GetParamByString(const char* key, const ConfigMap& map) {
  const auto it = map.find(key);
  if (it == map.end()) {
    VT_LOGE("config param %s not found.", key);
    return 0.1f;
  }
  return it->second;
}

}  // namespace QVVimoraTag
