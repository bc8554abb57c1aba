// Copies of a few bytes without a library call: the log line's pieces (a
// function name, a stretch of a message's format between two conversions)
// are mostly shorter than 32 bytes, and a call to memcpy costs more than the
// copy itself.
//
// Private to log/.
#ifndef VIMORATAG_LOG_SHORT_COPY_H
#define VIMORATAG_LOG_SHORT_COPY_H

#include <cstddef>
#include <cstring>

namespace QVVimoraTag {

// Copies n bytes from src to dst (the two do not overlap). Up to 32 bytes
// take two fixed-size moves of the largest size that fits, which overlap in
// the middle; they read and write only [src, src + n) and [dst, dst + n).
inline void CopyShort(char* dst, const char* src, std::size_t n) {
  if (n > 32) {
    std::memcpy(dst, src, n);
  } else if (n >= 16) {
    std::memcpy(dst, src, 16);
    std::memcpy(dst + n - 16, src + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(dst, src, 8);
    std::memcpy(dst + n - 8, src + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(dst, src, 4);
    std::memcpy(dst + n - 4, src + n - 4, 4);
  } else if (n > 0) {
    dst[0] = src[0];
    dst[n / 2] = src[n / 2];
    dst[n - 1] = src[n - 1];
  }
}

}  // namespace QVVimoraTag

#endif  // VIMORATAG_LOG_SHORT_COPY_H
