// Writing a whole buffer to a file descriptor: write(2) may take less than
// it is given, and a signal may interrupt it before it takes anything.
#ifndef VIMORATAG_TOOLS_WRITE_ALL_H
#define VIMORATAG_TOOLS_WRITE_ALL_H

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

namespace vimoratag_tool {

// Writes all `size` bytes at `data` to `fd`, again after EINTR; false
// (errno set) when a write fails or takes nothing.
inline bool WriteAll(int fd, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

inline bool WriteAll(int fd, const std::string& text) { return WriteAll(fd, text.data(), text.size()); }

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_WRITE_ALL_H
