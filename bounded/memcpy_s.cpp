#include "bounded/memcpy_s.h"

#include <cstring>

namespace QVVimoraTag {

namespace {

// Addresses compared as integers: comparing pointers into different objects
// with < is unspecified in C++.
bool Disjoint(const void* dest, const void* src, uint64_t count) {
  const uintptr_t d = reinterpret_cast<uintptr_t>(dest);
  const uintptr_t s = reinterpret_cast<uintptr_t>(src);
  return (s < d && s + count <= d) || (d < s && d + count <= s);
}

}  // namespace

int32_t memcpy_s(void* dest, uint64_t destMax, const void* src, uint64_t count) {
  if (count > 0 && destMax <= kMemcpySMaxDest && dest != nullptr && src != nullptr && count <= destMax &&
      Disjoint(dest, src, count)) {
    std::memcpy(dest, src, count);
    return kMemcpyOk;
  }
  if (destMax == 0 || destMax > kMemcpySMaxDest) {
    return kMemcpyBadDestSize;
  }
  if (dest == nullptr) {
    return kMemcpyNullDest;
  }
  if (src == nullptr) {
    std::memset(dest, 0, destMax);
    return kMemcpyNullSrc;
  }
  if (count > destMax) {
    std::memset(dest, 0, destMax);
    return kMemcpyCountTooBig;
  }
  if (count > 0 && src != dest) {
    // Only overlapping ranges are left at this point.
    std::memset(dest, 0, destMax);
    return kMemcpyOverlap;
  }
  return kMemcpyOk;
}

}  // namespace QVVimoraTag
