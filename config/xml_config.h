// Positional reader of the XML configuration file.
#ifndef VIMORATAG_CONFIG_XML_CONFIG_H
#define VIMORATAG_CONFIG_XML_CONFIG_H

#include <cstdint>

#include "config/settings.h"

namespace QVVimoraTag {

// Loads the 49 positional settings of the file at `path` into `settings`.
// On failure `settings` may hold the values read before the fault.
[[nodiscard]] int32_t GetXMLConfig(Settings* settings, const char* path);

// strtol / strtof base-0 parsers; false (output untouched) when nothing parses.
bool str2Int(const char* text, int32_t* value);
bool str2float(const char* text, float* value);
bool str2Longlong(const char* text, int64_t* value);

// The map's value for `key`, or 0.1 with an error line when it is absent.
float GetParamByString(const char* key, const ConfigMap& map);

}  // namespace QVVimoraTag

#endif  // VIMORATAG_CONFIG_XML_CONFIG_H
