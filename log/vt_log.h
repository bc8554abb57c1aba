// The library's log line: "[L] %-35s : %-5d [VimoraTag] message".
//
// VT_LOGD/I/W/E log under the calling function's own name; the *_AS forms
// take the name explicitly where a message belongs to a named step that is not
// the C++ function writing it. [D] lines are gated by the log switch before
// any argument is evaluated, so they cost nothing on the preview path when off.
#ifndef VIMORATAG_LOG_VT_LOG_H
#define VIMORATAG_LOG_VT_LOG_H

#include "log/switches.h"

namespace QVVimoraTag {

enum class LogLevel { kDebug, kInfo, kWarn, kError };

// Formats and writes one log line; [D] lines are written unconditionally here
// (the macros gate them).
void VtLog(LogLevel level, const char* func, int line, const char* fmt, ...)
    __attribute__((format(printf, 4, 5)));

}  // namespace QVVimoraTag

#define VT_LOG_AS(level, name, fmt, ...) ::QVVimoraTag::VtLog(level, name, __LINE__, fmt, ##__VA_ARGS__)

#define VT_LOGD_AS(name, fmt, ...)                                          \
  do {                                                                      \
    if (::QVVimoraTag::IsLogOn()) {                                         \
      VT_LOG_AS(::QVVimoraTag::LogLevel::kDebug, name, fmt, ##__VA_ARGS__); \
    }                                                                       \
  } while (0)
#define VT_LOGI_AS(name, fmt, ...) VT_LOG_AS(::QVVimoraTag::LogLevel::kInfo, name, fmt, ##__VA_ARGS__)
#define VT_LOGW_AS(name, fmt, ...) VT_LOG_AS(::QVVimoraTag::LogLevel::kWarn, name, fmt, ##__VA_ARGS__)
#define VT_LOGE_AS(name, fmt, ...) VT_LOG_AS(::QVVimoraTag::LogLevel::kError, name, fmt, ##__VA_ARGS__)

#define VT_LOGD(fmt, ...) VT_LOGD_AS(__func__, fmt, ##__VA_ARGS__)
#define VT_LOGI(fmt, ...) VT_LOGI_AS(__func__, fmt, ##__VA_ARGS__)
#define VT_LOGW(fmt, ...) VT_LOGW_AS(__func__, fmt, ##__VA_ARGS__)
#define VT_LOGE(fmt, ...) VT_LOGE_AS(__func__, fmt, ##__VA_ARGS__)

// Runs a step that returns 0 or -1; on failure writes the caller's own error
// line (under the calling function's name) and returns -1 from the caller.
#define VT_RETURN_IF_FAILED(step, fmt, ...) \
  do {                                      \
    if ((step) != 0) {                      \
      VT_LOGE(fmt, ##__VA_ARGS__);          \
      return -1;                            \
    }                                       \
  } while (0)

#endif  // VIMORATAG_LOG_VT_LOG_H
