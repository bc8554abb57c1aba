/*
 * Puts the photos of a run on one millisecond clock. ParseExifTime turns a date into the time that
 * CaptureOrder sorts by and that PlaceClip pins a clip's shutter frame to. PlaceClip reads and
 * advances the caller's ClipClock, so it has to be called once per clip, in the order the clips
 * are fed.
 */
#include "tools/vimoratag/photos/photo_timing.h"

#include <algorithm>
#include <cctype>

namespace vimoratag_tool {

namespace {

bool Digits(const std::string& text, size_t at, size_t count, int& value) {
  if (at + count > text.size()) return false;
  value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// Days from 1970-01-01 to the date (proleptic Gregorian), without the C
// library's time zone.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Years are counted from March, which puts a leap day at a year's end. 1970-01-01 becomes year
  // 1969, era 4, yoe 369, doy 306, doe 135080; 584388 + 135080 - 719468 = 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The mean gap, at least 1 ms so that a moved clip starts strictly after the previous one; a lone
// frame has no gap and gets 33.
int64_t FrameInterval(const std::vector<int64_t>& relative) {
  if (relative.size() < 2) return 33;
  const int64_t span = relative.back() - relative.front();
  const int64_t interval = span / static_cast<int64_t>(relative.size() - 1);
  return interval > 0 ? interval : 1;
}

}  // namespace

bool ParseExifTime(const std::string& dateTime, const std::string& subSeconds, int64_t& ms) {
  int year, month, day, hour, minute, second;
  if (dateTime.size() < 19 || !Digits(dateTime, 0, 4, year) || dateTime[4] != ':' ||
      !Digits(dateTime, 5, 2, month) || dateTime[7] != ':' || !Digits(dateTime, 8, 2, day) ||
      dateTime[10] != ' ' || !Digits(dateTime, 11, 2, hour) || dateTime[13] != ':' ||
      !Digits(dateTime, 14, 2, minute) || dateTime[16] != ':' || !Digits(dateTime, 17, 2, second)) {
    return false;
  }
  // Second 60, a leap second, passes and counts into the next minute.
  if (year == 0 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
    return false;
  int64_t fraction = 0;
  // Digits past the third add nothing: "5" gives 500 ms and "123456" gives 123.
  int64_t scale = 1000;
  for (const char c : subSeconds) {
    if (c == ' ' || c == '\0') break;
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    if (scale > 1) {
      scale /= 10;
      fraction += (c - '0') * scale;
    }
  }
  ms = ((DaysFromCivil(year, month, day) * 24 + hour) * 60 + minute) * 60000 + second * 1000LL + fraction;
  return true;
}

std::vector<size_t> CaptureOrder(const std::vector<PhotoOrderKey>& keys) {
  std::vector<size_t> order(keys.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const PhotoOrderKey& x = keys[a];
    const PhotoOrderKey& y = keys[b];
    if (x.hasTime != y.hasTime) return x.hasTime;
    if (x.hasTime && x.timeMs != y.timeMs) return x.timeMs < y.timeMs;
    return x.name < y.name;
  });
  return order;
}

size_t NearestFrame(const std::vector<int64_t>& relative, int64_t timeMs) {
  size_t best = 0;
  for (size_t i = 1; i < relative.size(); ++i) {
    const int64_t d = relative[i] > timeMs ? relative[i] - timeMs : timeMs - relative[i];
    const int64_t b = relative[best] > timeMs ? relative[best] - timeMs : timeMs - relative[best];
    if (d < b) best = i;
  }
  return best;
}

PlacedClip PlaceClip(ClipClock& clock, bool hasTime, int64_t captureMs, const std::vector<int64_t>& relative,
                     size_t shutter) {
  PlacedClip placed;
  if (relative.empty()) return placed;
  const int64_t first = relative.front();
  const int64_t after = clock.previousLastMs + FrameInterval(relative);
  if (hasTime && shutter < relative.size()) {
    placed.offsetMs = captureMs - relative[shutter];
    // With the previous clip ending at 10000, a capture time of 10500 and the shutter at 1000 give
    // offset 9500; a first frame at 0 would then fall inside that clip, so at a 33 ms interval the
    // offset becomes 10033.
    if (clock.havePrevious && placed.offsetMs + first <= clock.previousLastMs) {
      placed.offsetMs = after - first;
      placed.placement = Placement::kAfterOverlap;
    }
  } else {
    // The first clip of a run then starts at 0.
    placed.offsetMs = clock.havePrevious ? after - first : -first;
    placed.placement = Placement::kAfterUntimed;
  }
  clock.havePrevious = true;
  clock.previousLastMs = placed.offsetMs + relative.back();
  return placed;
}

}  // namespace vimoratag_tool
