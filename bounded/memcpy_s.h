// Bounded copy: checks sizes, null pointers and overlap before copying and
// reports problems as a result code instead of writing out of bounds.
#ifndef VIMORATAG_BOUNDED_MEMCPY_S_H
#define VIMORATAG_BOUNDED_MEMCPY_S_H

#include <cstdint>

namespace QVVimoraTag {

constexpr uint64_t kMemcpySMaxDest = 0x7FFFFFFFull;

// Result codes; adding 128 to a code marks that the destination was cleared.
constexpr int32_t kMemcpyOk = 0;
constexpr int32_t kMemcpyBadDestSize = 34;   // ERANGE, destination untouched
constexpr int32_t kMemcpyNullDest = 22;      // EINVAL, destination untouched
constexpr int32_t kMemcpyNullSrc = 150;      // EINVAL + 128, cleared
constexpr int32_t kMemcpyCountTooBig = 162;  // ERANGE + 128, cleared
constexpr int32_t kMemcpyOverlap = 182;      // 54 + 128, cleared

int32_t memcpy_s(void* dest, uint64_t destMax, const void* src, uint64_t count);

}  // namespace QVVimoraTag

#endif  // VIMORATAG_BOUNDED_MEMCPY_S_H
