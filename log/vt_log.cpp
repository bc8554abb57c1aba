#include "log/vt_log.h"

#include <cstdarg>
#include <cstddef>

#include "log/fast_format.h"
#include "platform/platform.h"

namespace QVVimoraTag {

namespace {

constexpr const char* kTag = "VimoraTag";

// Android's log truncates a message at about 4 KiB; the longest line the
// library writes (the person dump) is well below that.
constexpr int kLogTextMax = 4096;

struct LevelInfo {
  int priority;
  const char* prefix;
};

LevelInfo InfoOf(LogLevel level) {
  switch (level) {
    case LogLevel::kDebug:
      return {kLogPriorityDebug, "[D] "};
    case LogLevel::kInfo:
      return {kLogPriorityInfo, "[I] "};
    case LogLevel::kWarn:
      // Warnings go out with the info priority.
      return {kLogPriorityInfo, "[W] "};
    case LogLevel::kError:
    default:
      return {kLogPriorityError, "[E] "};
  }
}

int FormatPrefix(char* out, std::size_t size, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const int n = FormatLogText(out, size, fmt, args);
  va_end(args);
  return n;
}

}  // namespace

void VtLog(LogLevel level, const char* func, int line, const char* fmt, ...) {
  const LevelInfo info = InfoOf(level);
  char text[kLogTextMax];
  int len = FormatPrefix(text, sizeof(text), "%s%-35s : %-5d [%s] ", info.prefix, func, line, kTag);
  if (len < 0) {
    return;
  }
  if (len < kLogTextMax) {
    va_list args;
    va_start(args, fmt);
    FormatLogText(text + len, sizeof(text) - static_cast<size_t>(len), fmt, args);
    va_end(args);
  }
  PlatformLog(info.priority, kTag, text);
}

}  // namespace QVVimoraTag
