// Capture times as text: the gallery's date of a photo, and EXIF's own
// fields for a frame taken some milliseconds before or after the still.
// The times are those of ParseExifTime (photos/photo_timing.h): the
// camera's local time as milliseconds since 1970-01-01, no zone.
#ifndef VIMORATAG_TOOLS_PHOTOS_CAPTURE_TIME_H
#define VIMORATAG_TOOLS_PHOTOS_CAPTURE_TIME_H

#include <cstdint>
#include <string>

namespace vimoratag_tool {

// EXIF's DateTime form ("YYYY:MM:DD HH:MM:SS") and the sub-second field
// (three digits, "250") of `ms`; false for a year outside 1..9999, which
// EXIF cannot write.
bool ExifTimeFields(int64_t ms, std::string& dateTime, std::string& subSeconds);

// "2026-01-02 10:00:00.250" ("2026-01-02 10:00:00" on a whole second); ""
// outside the years EXIF writes.
std::string CaptureDateText(int64_t ms);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_PHOTOS_CAPTURE_TIME_H
