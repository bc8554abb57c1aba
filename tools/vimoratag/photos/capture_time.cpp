#include "tools/vimoratag/photos/capture_time.h"

#include <cstdio>

namespace vimoratag_tool {

namespace {

struct CivilTime {
  int64_t year = 0;
  int month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

// The proleptic Gregorian date of a day number (days since 1970-01-01), the
// inverse of the day count ParseExifTime uses; exact for every int64 input
// of the range EXIF dates span.
void CivilFromDays(int64_t z, CivilTime& t) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = yoe + era * 400 + (t.month <= 2 ? 1 : 0);
}

// Floor division, so that times before 1970 split into day and time of day
// the same way as later ones.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0); }

bool ToCivil(int64_t ms, CivilTime& t) {
  constexpr int64_t kDayMs = 86400000;
  // Beyond these the day number would not fit; EXIF's years are far inside.
  constexpr int64_t kLimit = int64_t{1} << 52;
  if (ms > kLimit || ms < -kLimit) return false;
  const int64_t days = FloorDiv(ms, kDayMs);
  int64_t inDay = ms - days * kDayMs;
  CivilFromDays(days, t);
  t.millisecond = static_cast<int>(inDay % 1000);
  inDay /= 1000;
  t.second = static_cast<int>(inDay % 60);
  t.minute = static_cast<int>(inDay / 60 % 60);
  t.hour = static_cast<int>(inDay / 3600);
  return t.year >= 1 && t.year <= 9999;
}

}  // namespace

bool ExifTimeFields(int64_t ms, std::string& dateTime, std::string& subSeconds) {
  CivilTime t;
  if (!ToCivil(ms, t)) return false;
  char text[32];
  std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", static_cast<int>(t.year), t.month, t.day,
                t.hour, t.minute, t.second);
  dateTime = text;
  std::snprintf(text, sizeof text, "%03d", t.millisecond);
  subSeconds = text;
  return true;
}

std::string CaptureDateText(int64_t ms) {
  CivilTime t;
  if (!ToCivil(ms, t)) return "";
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", static_cast<int>(t.year), t.month, t.day,
                t.hour, t.minute, t.second);
  std::string out = text;
  if (t.millisecond != 0) {
    std::snprintf(text, sizeof text, ".%03d", t.millisecond);
    out += text;
  }
  return out;
}

}  // namespace vimoratag_tool
