// Android side of the platform seam: liblog and the system properties of libc.
#ifdef __ANDROID__

#include <android/log.h>
#include <sys/system_properties.h>

#include "platform/platform.h"

namespace QVVimoraTag {

static_assert(kPropertyValueMax >= PROP_VALUE_MAX, "property buffer too small");

void PlatformLog(int priority, const char* tag, const char* text) {
  __android_log_print(priority, tag, "%s", text);
}

int PlatformGetProperty(const char* name, char* value) {
  value[0] = '\0';
  return __system_property_get(name, value);
}

const char* PlatformDumpRoot() { return nullptr; }

}  // namespace QVVimoraTag

#endif  // __ANDROID__
