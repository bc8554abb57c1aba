#include "tools/vimoratag/photos/container.h"

#include <charconv>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace vimoratag_tool {

namespace {

constexpr char kTrailerMarker[] = "MotionPhoto_Data";
constexpr uint64_t kTrailerMarkerBytes = sizeof kTrailerMarker - 1;
constexpr const char* kDirectoryKey = "Container:Directory[";

uint64_t ReadBe(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  return v;
}

bool PrintableType(const uint8_t* p) {
  for (int i = 0; i < 4; ++i) {
    if (p[i] < 0x20 || p[i] > 0x7e) return false;
  }
  return true;
}

uint64_t ReadLe(const uint8_t* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes; i-- > 0;) v = (v << 8) | p[i];
  return v;
}

// The first `needle` at or after `from`, or `size`.
uint64_t FindBytes(const uint8_t* data, uint64_t size, uint64_t from, const char* needle) {
  const uint64_t n = std::strlen(needle);
  if (size < n) return size;
  for (uint64_t at = from; at <= size - n; ++at) {
    const void* first = std::memchr(data + at, needle[0], size - n + 1 - at);
    if (first == nullptr) return size;
    at = static_cast<uint64_t>(static_cast<const uint8_t*>(first) - data);
    if (std::memcmp(data + at, needle, n) == 0) return at;
  }
  return size;
}

bool BrandIn(const uint8_t* brand, std::initializer_list<const char*> brands) {
  for (const char* b : brands) {
    if (std::memcmp(brand, b, 4) == 0) return true;
  }
  return false;
}

// Brands of files that hold a movie, and of files that hold still images
// (an image sequence included), which a still's own ftyp names.
bool IsVideoBrand(const uint8_t* brand) {
  return BrandIn(brand, {"isom", "iso2", "iso3", "iso4", "iso5", "iso6", "iso8", "mp41", "mp42", "avc1",
                         "qt  ", "M4V ", "M4VH", "3gp4", "3gp5", "3gp6", "3g2a", "mmp4", "dash", "MSNV"});
}

bool IsImageBrand(const uint8_t* brand) {
  return BrandIn(brand,
                 {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1", "miaf", "avif", "avis"});
}

// An ftyp box at `data` of a movie: its major brand not an image brand, and
// it or a compatible brand a video brand.
bool IsVideoFtyp(const uint8_t* data, uint64_t size) {
  if (!StartsWithFtyp(data, size)) return false;
  const uint64_t box = ReadBe(data, 4);
  if (box < 16 || IsImageBrand(data + 8)) return false;
  if (IsVideoBrand(data + 8)) return true;
  for (uint64_t at = 16; at + 4 <= box; at += 4) {
    if (IsVideoBrand(data + at)) return true;
  }
  return false;
}

// The bytes of whole top-level boxes from `data` (none cut short), and
// whether one of them is a moov: the extent of a movie found by a scan.
uint64_t WholeBoxes(const uint8_t* data, uint64_t size, bool& hasMoov) {
  hasMoov = false;
  uint64_t at = 0;
  while (size - at >= 8) {
    const uint8_t* box = data + at;
    if (!PrintableType(box + 4)) break;
    uint64_t bytes = ReadBe(box, 4);
    if (bytes == 0) bytes = size - at;
    if (bytes == 1) {
      if (size - at < 16) break;
      bytes = ReadBe(box + 8, 8);
      if (bytes < 16) break;
    } else if (bytes < 8) {
      break;
    }
    if (bytes > size - at) break;
    if (at > 0 && std::memcmp(box + 4, "ftyp", 4) == 0) break;  // the next file
    if (std::memcmp(box + 4, "moov", 4) == 0) hasMoov = true;
    at += bytes;
  }
  return at;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// One item of the Motion Photo 1.0 directory.
struct Item {
  std::string mime;
  std::string semantic;
  std::string length;  // as written; "" when absent
  std::string padding;
};

// The directory's items by their index (from 1); false with `problem` when
// the indices have gaps.
bool ReadDirectory(const XmpValues& xmp, std::vector<Item>& items, std::string& problem) {
  std::map<uint64_t, Item> byIndex;
  const size_t prefix = std::strlen(kDirectoryKey);
  for (const auto& entry : xmp) {
    const std::string& key = entry.first;
    if (key.compare(0, prefix, kDirectoryKey) != 0) continue;
    const size_t close = key.find(']', prefix);
    if (close == std::string::npos || close == prefix || close - prefix > 6) continue;
    uint64_t index = 0;
    const auto parsed = std::from_chars(key.data() + prefix, key.data() + close, index);
    if (parsed.ptr != key.data() + close || index == 0) continue;
    const size_t slash = key.rfind('/');
    if (slash == std::string::npos || slash < close) continue;
    const std::string field = key.substr(slash + 1);
    Item& item = byIndex[index];
    if (field == "Item:Mime") item.mime = entry.second;
    if (field == "Item:Semantic") item.semantic = entry.second;
    if (field == "Item:Length") item.length = entry.second;
    if (field == "Item:Padding") item.padding = entry.second;
  }
  uint64_t expected = 1;
  for (const auto& entry : byIndex) {
    if (entry.first != expected) {
      problem = "the Container:Directory has no item " + std::to_string(expected) + " but an item " +
                std::to_string(entry.first);
      return false;
    }
    items.push_back(entry.second);
    ++expected;
  }
  return true;
}

// The optional integer under `key`; false with `problem` when it is there
// but no integer.
bool OptionalInteger(const XmpValues& xmp, const std::string& key, bool& present, int64_t& value,
                     std::string& problem) {
  const auto it = xmp.find(key);
  present = it != xmp.end();
  if (!present) return true;
  if (ParseXmpInteger(it->second, value)) return true;
  problem = key + " " + Quoted(it->second) + " is not an integer";
  return false;
}

// The presentation timestamp: -1 (or any negative) and absence mean "not set".
bool Shutter(const XmpValues& xmp, const std::string& key, VideoLocation& found) {
  bool present = false;
  int64_t us = -1;
  if (!OptionalInteger(xmp, key, present, us, found.problem)) return false;
  if (present && us >= 0) {
    found.shutterKnown = true;
    found.shutterUs = us;
  }
  return true;
}

// The range must hold at least the header of a box; a box that runs past
// the range is the decoder's to judge.
bool CheckVideoStart(const uint8_t* data, uint64_t size, VideoLocation& found, const std::string& where) {
  if (found.length >= 8 && found.offset <= size && found.length <= size - found.offset &&
      PrintableType(data + found.offset + 4)) {
    return true;
  }
  found.problem =
      "no video at byte " + std::to_string(found.offset) + " (" + where + "): no ISO BMFF box there";
  return false;
}

constexpr const char* kNoDirectory = "Camera:MotionPhoto is set but the XMP has no Container:Directory";

// A located video that does not begin where the XMP says (`statedLength` its
// stated length) may have been pushed back by a trailer a later writer
// appended: the scan's video of that very length is taken instead.
struct Missed {
  bool start = false;
  uint64_t statedLength = 0;
};

VideoLocation FromDirectory(const XmpValues& xmp, const uint8_t* data, uint64_t size, Missed& missed) {
  VideoLocation found;
  found.form = PhotoForm::kMotionPhoto;
  bool present = false;
  int64_t flag = 1;
  if (!OptionalInteger(xmp, "Camera:MotionPhoto", present, flag, found.problem)) return found;
  if (present && flag == 0) return VideoLocation{};  // a still only, by the writer's word
  std::vector<Item> items;
  if (!ReadDirectory(xmp, items, found.problem)) return found;
  if (items.empty()) {
    found.problem = kNoDirectory;
    return found;
  }
  size_t video = 0;
  int videos = 0;
  for (size_t i = 1; i < items.size(); ++i) {
    if (items[i].semantic == "MotionPhoto") {
      if (videos == 0) video = i;
      ++videos;
    }
  }
  if (videos == 0) {
    found.problem = "the Container:Directory has no MotionPhoto item after the still";
    return found;
  }
  if (videos > 1) {
    found.problem = "the Container:Directory has " + std::to_string(videos) + " MotionPhoto items";
    return found;
  }
  // Items follow the still in the order of the directory and the last ends
  // at the end of the file; each item's padding follows it.
  uint64_t end = size;
  for (size_t i = items.size(); i-- > video;) {
    const Item& item = items[i];
    const std::string name = "item " + std::to_string(i + 1);
    int64_t length = 0;
    int64_t padding = 0;
    if (item.length.empty() || !ParseXmpInteger(item.length, length) || length <= 0) {
      found.problem = "the Container:Directory's " + name + " has no positive Item:Length" +
                      (item.length.empty() ? std::string() : " (" + Quoted(item.length) + ")");
      return found;
    }
    if (!item.padding.empty() && (!ParseXmpInteger(item.padding, padding) || padding < 0)) {
      found.problem = "the Container:Directory's " + name + " has Item:Padding " + Quoted(item.padding);
      return found;
    }
    const uint64_t need = static_cast<uint64_t>(length) + static_cast<uint64_t>(padding);
    if (need >= end) {
      found.problem = "the Container:Directory's items from " + name + " on need more than the " +
                      std::to_string(size) + " bytes of the file";
      return found;
    }
    end -= need;
    if (i == video) {
      found.offset = end;
      found.length = static_cast<uint64_t>(length);
    }
  }
  if (!Shutter(xmp, "Camera:MotionPhotoPresentationTimestampUs", found)) return found;
  missed.statedLength = found.length;
  missed.start = !CheckVideoStart(data, size, found, "the Container:Directory's MotionPhoto item");
  return found;
}

VideoLocation FromMicroVideo(const XmpValues& xmp, const uint8_t* data, uint64_t size, Missed& missed) {
  VideoLocation found;
  found.form = PhotoForm::kMicroVideo;
  bool present = false;
  int64_t flag = 1;
  if (!OptionalInteger(xmp, "Camera:MicroVideo", present, flag, found.problem)) return found;
  if (flag == 0) return VideoLocation{};
  int64_t offset = 0;
  if (!OptionalInteger(xmp, "Camera:MicroVideoOffset", present, offset, found.problem)) return found;
  if (!present) {
    found.problem = "Camera:MicroVideo is set but Camera:MicroVideoOffset is missing";
    return found;
  }
  if (offset <= 0 || static_cast<uint64_t>(offset) >= size) {
    found.problem = "Camera:MicroVideoOffset " + std::to_string(offset) + " lies outside the file of " +
                    std::to_string(size) + " bytes";
    return found;
  }
  found.offset = size - static_cast<uint64_t>(offset);
  found.length = static_cast<uint64_t>(offset);
  if (!Shutter(xmp, "Camera:MicroVideoPresentationTimestampUs", found)) return found;
  missed.statedLength = found.length;
  missed.start = !CheckVideoStart(data, size, found, "Camera:MicroVideoOffset");
  // What follows the video's boxes is a trailer, not the video.
  if (!missed.start) {
    const uint64_t boxes = BoxesExtent(data + found.offset, found.length);
    if (boxes >= 8) found.length = boxes;
  }
  return found;
}

bool HasDirectory(const XmpValues& xmp) {
  const auto it = xmp.lower_bound(kDirectoryKey);
  return it != xmp.end() && it->first.compare(0, std::strlen(kDirectoryKey), kDirectoryKey) == 0;
}

// The shutter of a video the XMP did not locate: a timestamp it keeps anyway.
void ShutterIfAny(const XmpValues& xmp, VideoLocation& found) {
  VideoLocation probe;
  if (Shutter(xmp, "Camera:MotionPhotoPresentationTimestampUs", probe) && !probe.shutterKnown)
    Shutter(xmp, "Camera:MicroVideoPresentationTimestampUs", probe);
  found.shutterKnown = probe.shutterKnown;
  found.shutterUs = probe.shutterUs;
}

// The SEF trailer's video: by its directory, else after its marker.
bool FromTrailer(const uint8_t* data, uint64_t size, VideoLocation& found) {
  found = VideoLocation{};
  found.form = PhotoForm::kTrailer;
  found.found = VideoFound::kSef;
  if (ReadSefTrailer(data, size, found.offset, found.length)) return true;
  return FindTrailerVideo(data, size, found.offset, found.length, found.problem) && found.problem.empty();
}

// What the bytes alone say: the SEF trailer, a HEIC's mpvd box, a video
// appended after the still; with the trailer marker's problem when none.
VideoLocation FromBytes(const uint8_t* data, uint64_t size) {
  VideoLocation found;
  if (FromTrailer(data, size, found)) return found;
  const std::string markerProblem = found.problem;
  found = VideoLocation{};
  found.found = VideoFound::kScan;
  if (FindMpvdVideo(data, size, found.offset, found.length)) {
    // The box is the 1.0 form's, whose XMP is missing.
    found.form = PhotoForm::kMotionPhoto;
    found.warning = kMalformedXmpWarning;
    return found;
  }
  if (ScanAppendedVideo(data, size, 8, found.offset, found.length)) {
    found.form = PhotoForm::kAppended;
    return found;
  }
  found = VideoLocation{};
  if (!markerProblem.empty()) {
    found.form = PhotoForm::kTrailer;
    found.problem = markerProblem;
  }
  return found;
}

bool HasVideo(const VideoLocation& found) { return found.form != PhotoForm::kNone && found.problem.empty(); }

// A fault of the XMP's location that the bytes make good: a readable SEF
// trailer beside it, a video pushed back by a trailer, or a MotionPhoto
// flag without a directory (malformed) beside a video.
VideoLocation Repaired(const XmpValues& xmp, const uint8_t* data, uint64_t size, VideoLocation located,
                       const Missed& missed) {
  VideoLocation trailer;
  if (FromTrailer(data, size, trailer)) {
    ShutterIfAny(xmp, trailer);
    return trailer;
  }
  if (located.problem == kNoDirectory) {
    VideoLocation bytes = FromBytes(data, size);
    if (!HasVideo(bytes)) return located;
    bytes.warning = kMalformedXmpWarning;
    return bytes;
  }
  uint64_t offset = 0, length = 0;
  if (missed.start && ScanAppendedVideo(data, size, 8, offset, length) && length == missed.statedLength) {
    located.problem.clear();
    located.offset = offset;
    located.found = VideoFound::kScan;
  }
  return located;
}

}  // namespace

const char* PhotoFormName(PhotoForm form) {
  switch (form) {
    case PhotoForm::kMotionPhoto:
      return "motion-photo";
    case PhotoForm::kMicroVideo:
      return "microvideo";
    case PhotoForm::kTrailer:
      return "trailer";
    case PhotoForm::kAppended:
      return "appended";
    case PhotoForm::kPair:
      return "pair";
    case PhotoForm::kNone:
      break;
  }
  return "";
}

const char* VideoFoundName(VideoFound found) {
  switch (found) {
    case VideoFound::kSef:
      return "sef";
    case VideoFound::kScan:
      return "scan";
    case VideoFound::kPair:
      return "pair";
    case VideoFound::kXmp:
      break;
  }
  return "xmp";
}

bool ParseXmpInteger(const std::string& text, int64_t& value) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
  if (begin < end && text[begin] == '+') ++begin;
  if (begin == end) return false;
  int64_t parsed = 0;
  const auto result = std::from_chars(text.data() + begin, text.data() + end, parsed);
  if (result.ec != std::errc() || result.ptr != text.data() + end) return false;
  value = parsed;
  return true;
}

bool StartsWithFtyp(const uint8_t* data, uint64_t size) {
  if (size < 8) return false;
  const uint64_t box = ReadBe(data, 4);
  return std::memcmp(data + 4, "ftyp", 4) == 0 && box >= 8 && box <= size;
}

uint64_t BoxesExtent(const uint8_t* data, uint64_t size) {
  uint64_t at = 0;
  while (size - at >= 8) {
    const uint8_t* box = data + at;
    if (!PrintableType(box + 4)) break;
    if (at > 0 && std::memcmp(box + 4, "ftyp", 4) == 0) break;  // a file of its own after this one
    uint64_t bytes = ReadBe(box, 4);
    if (bytes == 0) return size;  // the last box, to the end
    if (bytes == 1) {
      if (size - at < 16) break;
      bytes = ReadBe(box + 8, 8);
      if (bytes < 16) break;
    } else if (bytes < 8) {
      break;
    }
    // A first box cut short is the decoder's to judge; a later one that
    // claims more than is left is taken for what follows the video.
    if (bytes > size - at) return at == 0 ? size : at;
    at += bytes;
  }
  return at;
}

bool FindTrailerVideo(const uint8_t* data, uint64_t size, uint64_t& offset, uint64_t& length,
                      std::string& problem) {
  if (size < kTrailerMarkerBytes) return false;
  bool seen = false;
  uint64_t lastSeen = 0;
  for (uint64_t at = size - kTrailerMarkerBytes + 1; at-- > 0;) {
    if (data[at] != 'M' || std::memcmp(data + at, kTrailerMarker, kTrailerMarkerBytes) != 0) continue;
    if (!seen) lastSeen = at;
    seen = true;
    const uint64_t start = at + kTrailerMarkerBytes;
    if (!StartsWithFtyp(data + start, size - start)) continue;
    offset = start;
    length = BoxesExtent(data + start, size - start);
    return true;
  }
  if (seen) {
    problem = "the MotionPhoto_Data marker at byte " + std::to_string(lastSeen) +
              " is not followed by a video (no ftyp box)";
  }
  return seen;
}

bool ReadSefTrailer(const uint8_t* data, uint64_t size, uint64_t& offset, uint64_t& length) {
  if (size < 20 || std::memcmp(data + size - 4, "SEFT", 4) != 0) return false;
  const uint64_t dirBytes = ReadLe(data + size - 8, 4);
  if (dirBytes < 12 || dirBytes > size - 8) return false;
  const uint64_t dir = size - 8 - dirBytes;
  if (std::memcmp(data + dir, "SEFH", 4) != 0) return false;
  const uint64_t count = ReadLe(data + dir + 8, 4);
  if (count > (dirBytes - 12) / 12) return false;
  constexpr char kName[] = "MotionPhoto_Data";
  constexpr uint64_t kNameBytes = sizeof kName - 1;
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* entry = data + dir + 12 + i * 12;
    const uint64_t back = ReadLe(entry + 4, 4);
    const uint64_t bytes = ReadLe(entry + 8, 4);
    if (back > dir || bytes > back || bytes < 8) continue;
    const uint8_t* block = data + dir - back;
    const uint64_t nameBytes = ReadLe(block + 4, 4);
    if (nameBytes != kNameBytes || bytes - 8 < nameBytes || std::memcmp(block + 8, kName, kNameBytes) != 0)
      continue;
    const uint64_t start = dir - back + 8 + nameBytes;
    const uint64_t videoBytes = bytes - 8 - nameBytes;
    if (!StartsWithFtyp(data + start, videoBytes)) continue;
    offset = start;
    length = videoBytes;
    return true;
  }
  return false;
}

bool ScanAppendedVideo(const uint8_t* data, uint64_t size, uint64_t from, uint64_t& offset,
                       uint64_t& length) {
  // Each candidate's walk may run to the end of the file: a bounded number
  // of them keeps a file built of ftyp boxes from taking quadratic time.
  constexpr int kMostCandidates = 64;
  int candidates = 0;
  bool found = false;
  for (uint64_t at = from + 4 > from ? from + 4 : size; at < size && candidates < kMostCandidates;) {
    at = FindBytes(data, size, at, "ftyp");
    if (at == size) break;
    const uint64_t start = at - 4;
    ++at;
    if (!IsVideoFtyp(data + start, size - start)) continue;
    ++candidates;
    bool hasMoov = false;
    const uint64_t extent = WholeBoxes(data + start, size - start, hasMoov);
    if (!hasMoov || (found && extent <= length)) continue;
    offset = start;
    length = extent;
    found = true;
  }
  return found;
}

bool FindMpvdVideo(const uint8_t* data, uint64_t size, uint64_t& offset, uint64_t& length) {
  if (!StartsWithFtyp(data, size)) return false;
  uint64_t at = 0;
  while (size - at >= 8) {
    uint64_t bytes = ReadBe(data + at, 4);
    uint64_t header = 8;
    if (bytes == 0) bytes = size - at;
    if (bytes == 1) {
      if (size - at < 16) return false;
      bytes = ReadBe(data + at + 8, 8);
      header = 16;
    }
    if (bytes < header || bytes > size - at) return false;
    if (std::memcmp(data + at + 4, "mpvd", 4) == 0) {
      const uint8_t* payload = data + at + header;
      const uint64_t payloadBytes = bytes - header;
      bool hasMoov = false;
      const uint64_t extent = WholeBoxes(payload, payloadBytes, hasMoov);
      if (!StartsWithFtyp(payload, payloadBytes) || extent < 8) return false;
      offset = at + header;
      length = extent;
      return true;
    }
    at += bytes;
  }
  return false;
}

bool HasXmpText(const uint8_t* data, uint64_t size) {
  return FindBytes(data, size, 0, "http://ns.adobe.com/xap/1.0/") < size ||
         FindBytes(data, size, 0, "<x:xmpmeta") < size;
}

bool MentionsCameraNamespace(const uint8_t* data, uint64_t size) {
  return FindBytes(data, size, 0, kCameraNs) < size;
}

VideoLocation LocateVideo(const XmpValues& xmp, const uint8_t* data, uint64_t size, bool xmpMalformed,
                          bool claimsMotion) {
  if (xmpMalformed) {
    VideoLocation found = FromBytes(data, size);
    if (HasVideo(found)) {
      found.warning = kMalformedXmpWarning;
    } else if (claimsMotion) {
      found.form = PhotoForm::kMotionPhoto;
      found.problem = "the XMP is not well-formed and no video was found by scan";
    }
    return found;
  }
  Missed missed;
  if (xmp.count("Camera:MotionPhoto") != 0 || HasDirectory(xmp)) {
    const VideoLocation found = FromDirectory(xmp, data, size, missed);
    return found.problem.empty() ? found : Repaired(xmp, data, size, found, missed);
  }
  if (xmp.count("Camera:MicroVideo") != 0 || xmp.count("Camera:MicroVideoOffset") != 0) {
    const VideoLocation found = FromMicroVideo(xmp, data, size, missed);
    return found.problem.empty() ? found : Repaired(xmp, data, size, found, missed);
  }
  VideoLocation found = FromBytes(data, size);
  // Some writers of the trailer form keep the 1.0 timestamp.
  if (HasVideo(found)) ShutterIfAny(xmp, found);
  return found;
}

}  // namespace vimoratag_tool
