// Helpers of the boundary tests: pointers printed the way the log prints them.
#ifndef VIMORATAG_TESTS_API_TEST_SUPPORT_H
#define VIMORATAG_TESTS_API_TEST_SUPPORT_H

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

#include "log/switches.h"
#include "tests/test_support.h"

namespace vt_test {

// "%p" of the platform's printf ("(nil)" for null on glibc).
inline std::string Ptr(const void* p) {
  char text[32];
  std::snprintf(text, sizeof(text), "%p", p);
  return text;
}

// The size-check message shared by Init, Process and GetTag.
inline std::string SizeMessage(const void* handle, const void* param, unsigned long expected,
                               unsigned long given) {
  return "handle = " + Ptr(handle) + ", param = " + Ptr(param) +
         ", sizeofParam = " + std::to_string(expected) + ", paramSize = " + std::to_string(given) + ".";
}

// Sets switch properties and reads them at once, as an Init would; on scope
// exit clears them all and reads again, so later tests start with all off.
class ScopedSwitches {
 public:
  explicit ScopedSwitches(std::initializer_list<std::pair<const char*, const char*>> values) {
    ClearSwitches();
    for (const auto& v : values) SetSwitch(v.first, v.second);
    QVVimoraTag::ReadSwitches();
  }
  ~ScopedSwitches() {
    ClearSwitches();
    QVVimoraTag::ReadSwitches();
  }
  ScopedSwitches(const ScopedSwitches&) = delete;
  ScopedSwitches& operator=(const ScopedSwitches&) = delete;
};

constexpr const char* kBypassProperty = "vendor.qvVimoraTag.enableBypass";
constexpr const char* kTraceProperty = "vendor.qvVimoraTag.enableTrace";
constexpr const char* kLogProperty = "vendor.qvVimoraTag.enableLog";
constexpr const char* kDumpProperty = "vendor.qvVimoraTag.enableDump";
constexpr const char* kDrawBoxProperty = "vendor.qvVimoraTag.enableDrawBox";

}  // namespace vt_test

#endif  // VIMORATAG_TESTS_API_TEST_SUPPORT_H
