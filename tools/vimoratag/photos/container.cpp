#include "tools/vimoratag/photos/container.h"

#include <charconv>
#include <cstring>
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

VideoLocation FromDirectory(const XmpValues& xmp, const uint8_t* data, uint64_t size) {
  VideoLocation found;
  found.form = PhotoForm::kMotionPhoto;
  bool present = false;
  int64_t flag = 1;
  if (!OptionalInteger(xmp, "Camera:MotionPhoto", present, flag, found.problem)) return found;
  if (present && flag == 0) return VideoLocation{};  // a still only, by the writer's word
  std::vector<Item> items;
  if (!ReadDirectory(xmp, items, found.problem)) return found;
  if (items.empty()) {
    found.problem = "Camera:MotionPhoto is set but the XMP has no Container:Directory";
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
  CheckVideoStart(data, size, found, "the Container:Directory's MotionPhoto item");
  return found;
}

VideoLocation FromMicroVideo(const XmpValues& xmp, const uint8_t* data, uint64_t size) {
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
  CheckVideoStart(data, size, found, "Camera:MicroVideoOffset");
  return found;
}

bool HasDirectory(const XmpValues& xmp) {
  const auto it = xmp.lower_bound(kDirectoryKey);
  return it != xmp.end() && it->first.compare(0, std::strlen(kDirectoryKey), kDirectoryKey) == 0;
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
    case PhotoForm::kPair:
      return "pair";
    case PhotoForm::kNone:
      break;
  }
  return "";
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

VideoLocation LocateVideo(const XmpValues& xmp, const uint8_t* data, uint64_t size) {
  if (xmp.count("Camera:MotionPhoto") != 0 || HasDirectory(xmp)) return FromDirectory(xmp, data, size);
  if (xmp.count("Camera:MicroVideo") != 0 || xmp.count("Camera:MicroVideoOffset") != 0)
    return FromMicroVideo(xmp, data, size);
  VideoLocation found;
  if (!FindTrailerVideo(data, size, found.offset, found.length, found.problem)) return found;
  found.form = PhotoForm::kTrailer;
  if (!found.problem.empty()) return found;
  // Some writers of the trailer form keep the 1.0 timestamp.
  if (!Shutter(xmp, "Camera:MotionPhotoPresentationTimestampUs", found)) return found;
  if (!found.shutterKnown) Shutter(xmp, "Camera:MicroVideoPresentationTimestampUs", found);
  return found;
}

}  // namespace vimoratag_tool
