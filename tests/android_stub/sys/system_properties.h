/* Stand-in for bionic's <sys/system_properties.h>: the property getter and
 * its value limit, as the platform layer uses them. */
#ifndef VIMORATAG_ANDROID_STUB_SYSTEM_PROPERTIES_H
#define VIMORATAG_ANDROID_STUB_SYSTEM_PROPERTIES_H

#define PROP_VALUE_MAX 92

#ifdef __cplusplus
extern "C" {
#endif

int __system_property_get(const char* name, char* value);

#ifdef __cplusplus
}
#endif

#endif /* VIMORATAG_ANDROID_STUB_SYSTEM_PROPERTIES_H */
