// Fuzzes the container code of `vimoratag photos`: from the still's XMP
// values and the file's bytes to the video's byte range. Moving photos come
// from many phones and editors, so any values and bytes must give a range
// inside the file, "not a moving photo", or a problem that says why.
//
// The input is "key=value" lines (the XMP values, keys as container.h names
// them; "!malformed=1" and "!claims=1" set the two flags of a still whose
// XMP did not parse), an empty line, then the file's bytes. Besides the
// whole search, the SEF trailer's reader, the scan for an appended video and
// the mpvd box are run on their own over the same bytes, and the readers of
// a pair's content identifier (a still's maker note, a movie's metadata).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/vimoratag/photos/container.h"
#include "tools/vimoratag/photos/paired_movie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vimoratag_tool::XmpValues xmp;
  size_t at = 0;
  while (at < size) {
    const void* found = std::memchr(data + at, '\n', size - at);
    const size_t end =
        found == nullptr ? size : static_cast<size_t>(static_cast<const uint8_t*>(found) - data);
    const std::string line(reinterpret_cast<const char*>(data + at), end - at);
    at = end + 1;
    if (line.empty()) break;
    const size_t eq = line.find('=');
    if (eq != std::string::npos) xmp[line.substr(0, eq)] = line.substr(eq + 1);
  }
  const bool malformed = xmp.erase("!malformed") > 0;
  const bool claims = xmp.erase("!claims") > 0;
  if (at > size) at = size;
  const uint8_t* file = data + at;
  const uint64_t bytes = size - at;
  const vimoratag_tool::VideoLocation where =
      vimoratag_tool::LocateVideo(xmp, file, bytes, malformed, claims);
  if (where.problem.empty() && where.form != vimoratag_tool::PhotoForm::kNone) {
    // A range the decoder may read: inside the file and not empty.
    if (where.length == 0 || where.offset > bytes || where.length > bytes - where.offset) std::abort();
  }
  if (!where.problem.empty() && where.form == vimoratag_tool::PhotoForm::kNone) std::abort();
  // The trailer search and the box walk on their own, over every tail.
  uint64_t offset = 0, length = 0;
  std::string problem;
  if (vimoratag_tool::FindTrailerVideo(file, bytes, offset, length, problem) && problem.empty() &&
      (offset > bytes || length > bytes - offset)) {
    std::abort();
  }
  if (vimoratag_tool::BoxesExtent(file, bytes) > bytes) std::abort();
  // A range from the trailer's directory, the scan or the mpvd box is a
  // video's: inside the file and at least its ftyp box.
  const auto inside = [&](uint64_t o, uint64_t l) { return l >= 8 && o <= bytes && l <= bytes - o; };
  if (vimoratag_tool::ReadSefTrailer(file, bytes, offset, length) && !inside(offset, length)) std::abort();
  if (vimoratag_tool::ScanAppendedVideo(file, bytes, 8, offset, length) &&
      (!inside(offset, length) || offset < 8))
    std::abort();
  if (vimoratag_tool::FindMpvdVideo(file, bytes, offset, length) && !inside(offset, length)) std::abort();
  (void)vimoratag_tool::HasXmpText(file, bytes);
  // The readers of a pair's content identifier and still-image time.
  if (vimoratag_tool::StillContentIdentifier(file, bytes).size() > 256) std::abort();
  const vimoratag_tool::MovieFacts facts = vimoratag_tool::ReadMovieFacts(file, bytes);
  if (facts.contentIdentifier.size() > 256 || facts.stillTimeUs < 0) std::abort();
  return 0;
}
