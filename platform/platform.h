// The two platform services the library uses: the Android log and the Android
// system properties. On Android the real ones are called; everywhere else a
// small host layer stands in (stderr lines, environment variables).
#ifndef VIMORATAG_PLATFORM_PLATFORM_H
#define VIMORATAG_PLATFORM_PLATFORM_H

#include <cstddef>

namespace QVVimoraTag {

// Android log priorities used by the library.
constexpr int kLogPriorityDebug = 3;
constexpr int kLogPriorityInfo = 4;
constexpr int kLogPriorityError = 6;

// Longest property value the platform can hand out, terminator included.
constexpr std::size_t kPropertyValueMax = 92;

// Writes one log message; the host layer turns it into one stderr line.
void PlatformLog(int priority, const char* tag, const char* text);

// Copies the value of property `name` into `value` (kPropertyValueMax bytes,
// always NUL-terminated); an unset property reads as "". Returns the length.
int PlatformGetProperty(const char* name, char* value);

// The folder a workstation dumps into, from the environment variable
// VIMORATAG_DUMP_DIR, or null when it is unset or empty. On the phone the dump
// folders are fixed and this is always null.
const char* PlatformDumpRoot();

}  // namespace QVVimoraTag

#endif  // VIMORATAG_PLATFORM_PLATFORM_H
