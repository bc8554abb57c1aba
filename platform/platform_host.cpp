// Host stand-in for the Android log and system properties.
#ifndef __ANDROID__

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace QVVimoraTag {

namespace {

char PriorityLetter(int priority) {
  switch (priority) {
    case kLogPriorityDebug:
      return 'D';
    case kLogPriorityInfo:
      return 'I';
    case kLogPriorityError:
      return 'E';
    default:
      return 'V';
  }
}

}  // namespace

void PlatformLog(int priority, const char* tag, const char* text) {
  // One write per line, so that lines of analyzers on different threads never
  // interleave within a line.
  char line[4096 + 64];
  std::size_t len = 0;
  line[len++] = PriorityLetter(priority);
  line[len++] = '/';
  const std::size_t tagLen = std::strlen(tag);
  std::memcpy(line + len, tag, tagLen);
  len += tagLen;
  line[len++] = ':';
  line[len++] = ' ';
  std::size_t textLen = std::strlen(text);
  // Holds one byte back for the newline. With the tag "VimoraTag" the header takes 2 + 9 + 2 = 13
  // bytes, leaving 4160 - 13 - 1 = 4146 for text.
  const std::size_t room = sizeof(line) - len - 1;
  if (textLen > room) {
    textLen = room;
  }
  std::memcpy(line + len, text, textLen);
  len += textLen;
  line[len++] = '\n';
  ssize_t ignored = ::write(STDERR_FILENO, line, len);
  (void)ignored;
}

int PlatformGetProperty(const char* name, char* value) {
  value[0] = '\0';
  // The property name is looked up unchanged, dots included.
  const char* env = std::getenv(name);
  if (env == nullptr) {
    return 0;
  }
  std::size_t len = std::strlen(env);
  // A longer value is cut to 91 characters so that the terminator still fits; the returned length
  // is that of the cut copy.
  if (len > kPropertyValueMax - 1) {
    len = kPropertyValueMax - 1;
  }
  std::memcpy(value, env, len);
  value[len] = '\0';
  return static_cast<int>(len);
}

const char* PlatformDumpRoot() {
  // The returned pointer refers to the environment's own storage, so callers must not free it, and
  // changing the variable later can invalidate it.
  const char* root = std::getenv("VIMORATAG_DUMP_DIR");
  return (root != nullptr && root[0] != '\0') ? root : nullptr;
}

}  // namespace QVVimoraTag

#endif  // __ANDROID__
