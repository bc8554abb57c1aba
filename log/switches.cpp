/*
 * Caches five on/off flags taken from system properties, all off until ReadSwitches first runs.
 * ReadSwitches refreshes them one at a time through ReadOne, and the query functions only load the
 * cached value, so a changed property goes unnoticed until the next ReadSwitches.
 */
#include "log/switches.h"

#include <atomic>

#include "platform/platform.h"

namespace QVVimoraTag {

namespace {

std::atomic<bool> gBypass{false};
std::atomic<bool> gTrace{false};
std::atomic<bool> gLog{false};
std::atomic<bool> gDump{false};
std::atomic<bool> gDrawBox{false};

bool ReadOne(const char* property) {
  char value[kPropertyValueMax] = {};
  PlatformGetProperty(property, value);
  return PropertyValueIsOn(value);
}

}  // namespace

// "1" and "10" both count as on; "true", "" and null are off.
bool PropertyValueIsOn(const char* value) { return value != nullptr && value[0] == '1'; }

void ReadSwitches() {
  // Relaxed order is enough for independent flags, but a concurrent reader may see some already
  // refreshed and others still old.
  gTrace.store(ReadOne("vendor.qvVimoraTag.enableTrace"), std::memory_order_relaxed);
  gBypass.store(ReadOne("vendor.qvVimoraTag.enableBypass"), std::memory_order_relaxed);
  gLog.store(ReadOne("vendor.qvVimoraTag.enableLog"), std::memory_order_relaxed);
  gDump.store(ReadOne("vendor.qvVimoraTag.enableDump"), std::memory_order_relaxed);
  gDrawBox.store(ReadOne("vendor.qvVimoraTag.enableDrawBox"), std::memory_order_relaxed);
}

bool IsBypassOn() { return gBypass.load(std::memory_order_relaxed); }
bool IsTraceOn() { return gTrace.load(std::memory_order_relaxed); }
bool IsLogOn() { return gLog.load(std::memory_order_relaxed); }
bool IsDumpOn() { return gDump.load(std::memory_order_relaxed); }
bool IsDrawBoxOn() { return gDrawBox.load(std::memory_order_relaxed); }

}  // namespace QVVimoraTag
