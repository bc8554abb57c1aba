#include "log/vt_log.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "log/fast_format.h"
#include "log/short_copy.h"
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

// Appends n bytes of s, then blanks up to width, while room lasts.
std::size_t AppendPadded(char* out, std::size_t at, std::size_t cap, const char* s, std::size_t n,
                         std::size_t width) {
  const std::size_t total = n < width ? width : n;
  for (std::size_t i = 0; i < total && at < cap; ++i, ++at) {
    out[at] = i < n ? s[i] : ' ';
  }
  return at;
}

constexpr std::size_t kFuncWidth = 35;
constexpr std::size_t kLineWidth = 5;

// The prefix one byte at a time, cut at the end of the buffer.
int FormatPrefixBounded(char* out, std::size_t size, const char* level, const char* func, const char* number,
                        std::size_t digits) {
  const std::size_t cap = size - 1;
  std::size_t at = AppendPadded(out, 0, cap, level, std::strlen(level), 0);
  at = AppendPadded(out, at, cap, func, std::strlen(func), kFuncWidth);
  at = AppendPadded(out, at, cap, " : ", 3, 0);
  at = AppendPadded(out, at, cap, number, digits, kLineWidth);
  at = AppendPadded(out, at, cap, " [", 2, 0);
  at = AppendPadded(out, at, cap, kTag, std::strlen(kTag), 0);
  at = AppendPadded(out, at, cap, "] ", 2, 0);
  out[at] = '\0';
  return static_cast<int>(at);
}

// "%s%-35s : %-5d [%s] " with the level prefix, the function name, the line
// and the tag, written directly; the line of every logging statement is
// positive. Returns the length (the prefix always fits the text buffer).
// The blanks of both fields are written first, the name and the number over
// them, so that every piece is a copy of a fixed size or a short one.
int FormatPrefix(char* out, std::size_t size, const char* level, const char* func, int line) {
  char number[16];
  char* const numberEnd = number + sizeof(number);
  char* first = numberEnd;
  unsigned value = line < 0 ? 0u : static_cast<unsigned>(line);
  do {
    *--first = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  const std::size_t digits = static_cast<std::size_t>(numberEnd - first);
  static constexpr char kTagPart[] = " [VimoraTag] ";
  constexpr std::size_t kTagPartLen = sizeof(kTagPart) - 1;
  const std::size_t levelLen = std::strlen(level);
  const std::size_t funcLen = std::strlen(func);
  const std::size_t total = levelLen + (funcLen < kFuncWidth ? kFuncWidth : funcLen) + 3 +
                            (digits < kLineWidth ? kLineWidth : digits) + kTagPartLen;
  // The blanks below may run 8 bytes past the end of the prefix.
  if (total + 8 >= size) {
    return FormatPrefixBounded(out, size, level, func, first, digits);
  }
  static constexpr char kBlanks[] = "                                        ";  // 40
  static_assert(sizeof(kBlanks) - 1 >= kFuncWidth && sizeof(kBlanks) - 1 >= 8, "blanks for both fields");
  char* p = out;
  CopyShort(p, level, levelLen);
  p += levelLen;
  std::memcpy(p, kBlanks, kFuncWidth);
  CopyShort(p, func, funcLen);
  p += funcLen < kFuncWidth ? kFuncWidth : funcLen;
  std::memcpy(p, " : ", 3);
  p += 3;
  std::memcpy(p, kBlanks, 8);
  CopyShort(p, first, digits);
  p += digits < kLineWidth ? kLineWidth : digits;
  std::memcpy(p, kTagPart, kTagPartLen);
  p += kTagPartLen;
  *p = '\0';
  return static_cast<int>(p - out);
}

}  // namespace

void VtLog(LogLevel level, const char* func, int line, const char* fmt, ...) {
  const LevelInfo info = InfoOf(level);
  char text[kLogTextMax];
  // A negative line cannot occur (__LINE__); it would take the library's
  // own formatter so that the text stays what printf writes.
  int len = line >= 0
                ? FormatPrefix(text, sizeof(text), info.prefix, func, line)
                : std::snprintf(text, sizeof(text), "%s%-35s : %-5d [%s] ", info.prefix, func, line, kTag);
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
