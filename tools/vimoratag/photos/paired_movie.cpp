#include "tools/vimoratag/photos/paired_movie.h"

#include <cstring>
#include <vector>

namespace vimoratag_tool {

namespace {

constexpr uint64_t kMostIdentifierBytes = 256;
constexpr uint16_t kContentIdentifierTag = 0x0011;

// A range of bytes read with bounds checks: every read past the end gives 0.
struct Bytes {
  const uint8_t* data = nullptr;
  uint64_t size = 0;
  bool bigEndian = true;

  bool Has(uint64_t at, uint64_t n) const { return at <= size && n <= size - at; }
  uint64_t Read(uint64_t at, int n) const {
    if (!Has(at, static_cast<uint64_t>(n))) return 0;
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) {
      const uint8_t b = data[at + (bigEndian ? i : n - 1 - i)];
      v = (v << 8) | b;
    }
    return v;
  }
  bool Is(uint64_t at, const char* text) const {
    const uint64_t n = std::strlen(text);
    return Has(at, n) && std::memcmp(data + at, text, n) == 0;
  }
  Bytes Sub(uint64_t at, uint64_t n) const {
    if (!Has(at, n)) return Bytes{};
    return Bytes{data + at, n, bigEndian};
  }
};

// ---- EXIF

// The value of entry `tag` of the IFD at `ifd` (offsets from `base`'s
// start); false when it is not there.
bool FindEntry(const Bytes& base, uint64_t ifd, uint16_t tag, uint16_t& type, uint64_t& count,
               uint64_t& valueAt) {
  const uint64_t entries = base.Read(ifd, 2);
  if (!base.Has(ifd + 2, entries * 12)) return false;
  for (uint64_t i = 0; i < entries; ++i) {
    const uint64_t at = ifd + 2 + i * 12;
    if (base.Read(at, 2) != tag) continue;
    type = static_cast<uint16_t>(base.Read(at + 2, 2));
    count = base.Read(at + 4, 4);
    const uint64_t unit = type == 3 ? 2 : (type == 4 ? 4 : 1);
    valueAt = count * unit <= 4 ? at + 8 : base.Read(at + 8, 4);
    return base.Has(valueAt, count * unit);
  }
  return false;
}

bool TiffOrder(const Bytes& b, uint64_t at, bool& bigEndian) {
  if (b.Is(at, "MM")) {
    bigEndian = true;
    return true;
  }
  if (b.Is(at, "II")) {
    bigEndian = false;
    return true;
  }
  return false;
}

std::string IdentifierIn(const Bytes& tiff) {
  uint16_t type = 0;
  uint64_t count = 0, at = 0;
  if (!FindEntry(tiff, tiff.Read(4, 4), 0x8769, type, count, at)) return "";   // the Exif IFD
  if (!FindEntry(tiff, tiff.Read(at, 4), 0x927c, type, count, at)) return "";  // its maker note
  Bytes note = tiff.Sub(at, count);
  if (note.size < 16 || !TiffOrder(note, 12, note.bigEndian)) return "";
  if (!FindEntry(note, 14, kContentIdentifierTag, type, count, at) || type != 2 || count == 0 ||
      count > kMostIdentifierBytes)
    return "";
  std::string id(reinterpret_cast<const char*>(note.data + at), count);
  id.resize(std::strlen(id.c_str()));
  return id;
}

// ---- ISO BMFF

struct Box {
  char type[5] = {};
  Bytes payload;
};

// The boxes one after another in `range`, as far as their sizes hold.
std::vector<Box> Children(const Bytes& range) {
  std::vector<Box> boxes;
  constexpr size_t kMostChildren = 4096;
  uint64_t at = 0;
  while (range.Has(at, 8) && boxes.size() < kMostChildren) {
    uint64_t bytes = range.Read(at, 4);
    uint64_t header = 8;
    if (bytes == 1) {
      bytes = range.Read(at + 8, 8);
      header = 16;
    } else if (bytes == 0) {
      bytes = range.size - at;
    }
    if (bytes < header || !range.Has(at, bytes)) break;
    Box box;
    std::memcpy(box.type, range.data + at + 4, 4);
    box.payload = range.Sub(at + header, bytes - header);
    boxes.push_back(box);
    at += bytes;
  }
  return boxes;
}

const Box* Child(const std::vector<Box>& boxes, const char* type) {
  for (const Box& box : boxes) {
    if (std::memcmp(box.type, type, 4) == 0) return &box;
  }
  return nullptr;
}

// The child of the path "a/b/c" under `range`, or an empty range.
Bytes Path(const Bytes& range, const std::vector<const char*>& path) {
  Bytes at = range;
  for (const char* type : path) {
    const std::vector<Box> boxes = Children(at);
    const Box* box = Child(boxes, type);
    if (box == nullptr) return Bytes{};
    at = box->payload;
  }
  return at;
}

bool EndsWith(const std::string& text, const char* end) {
  const size_t n = std::strlen(end);
  return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

// A meta box's children: QuickTime's has none of the full box's version and
// flags before them, the ISO one does.
Bytes MetaChildren(const Bytes& meta) {
  if (meta.Is(4, "hdlr")) return meta;
  return meta.Sub(4, meta.size >= 4 ? meta.size - 4 : 0);
}

std::string ContentIdentifierOf(const Bytes& moov) {
  const Bytes meta = MetaChildren(Path(moov, {"meta"}));
  const std::vector<Box> children = Children(meta);
  const Box* keys = Child(children, "keys");
  const Box* items = Child(children, "ilst");
  if (keys == nullptr || items == nullptr) return "";
  // keys: version and flags, a count, then [u32 size][u32 namespace][key].
  uint64_t index = 0;
  uint64_t at = 8;
  for (uint64_t k = 1; k <= keys->payload.Read(4, 4) && keys->payload.Has(at, 8); ++k) {
    const uint64_t bytes = keys->payload.Read(at, 4);
    if (bytes < 8 || !keys->payload.Has(at, bytes)) break;
    const std::string key(reinterpret_cast<const char*>(keys->payload.data + at + 8), bytes - 8);
    if (EndsWith(key, ".content.identifier")) index = k;
    at += bytes;
  }
  if (index == 0) return "";
  for (const Box& item : Children(items->payload)) {
    Bytes type{reinterpret_cast<const uint8_t*>(item.type), 4, true};
    if (type.Read(0, 4) != index) continue;
    const Bytes data = Path(item.payload, {"data"});
    // [u32 type indicator, 1: UTF-8][u32 locale][value]
    if (data.size < 8 || data.Read(0, 4) != 1 || data.size - 8 > kMostIdentifierBytes) return "";
    return std::string(reinterpret_cast<const char*>(data.data + 8), data.size - 8);
  }
  return "";
}

// Whether a track's sample entries are timed metadata declaring the
// still-image-time key: mebx, its keys box of local keys, each with a keyd
// of [u32 namespace][key].
bool IsStillTimeTrack(const Bytes& trak) {
  const Bytes stsd = Path(trak, {"mdia", "minf", "stbl", "stsd"});
  if (stsd.size < 8) return false;
  for (const Box& entry : Children(stsd.Sub(8, stsd.size - 8))) {
    if (std::memcmp(entry.type, "mebx", 4) != 0 || entry.payload.size < 8) continue;
    const Bytes keys = Path(entry.payload.Sub(8, entry.payload.size - 8), {"keys"});
    for (const Box& local : Children(keys)) {
      const Bytes keyd = Path(local.payload, {"keyd"});
      if (keyd.size < 4) continue;
      const std::string key(reinterpret_cast<const char*>(keyd.data + 4), keyd.size - 4);
      if (EndsWith(key, ".still-image-time")) return true;
    }
  }
  return false;
}

// The empty edits at the start of a track, in the movie's timescale.
uint64_t EmptyEditsBefore(const Bytes& trak) {
  const Bytes elst = Path(trak, {"edts", "elst"});
  const bool wide = elst.Read(0, 1) == 1;
  const uint64_t count = elst.Read(4, 4);
  const uint64_t entryBytes = wide ? 20 : 12;
  uint64_t total = 0;
  for (uint64_t i = 0; i < count && elst.Has(8 + i * entryBytes, entryBytes); ++i) {
    const uint64_t at = 8 + i * entryBytes;
    const uint64_t duration = elst.Read(at, wide ? 8 : 4);
    const uint64_t mediaTime = elst.Read(at + (wide ? 8 : 4), wide ? 8 : 4);
    const bool empty = wide ? mediaTime == UINT64_MAX : mediaTime == 0xffffffffu;
    if (!empty || duration > UINT64_MAX / 2 - total) break;
    total += duration;
  }
  return total;
}

}  // namespace

std::string StillContentIdentifier(const uint8_t* data, uint64_t size) {
  const Bytes file{data, size, true};
  for (uint64_t at = 0; at + 14 <= size;) {
    const void* found = std::memchr(data + at, 'E', size - at);
    if (found == nullptr) break;
    at = static_cast<uint64_t>(static_cast<const uint8_t*>(found) - data);
    if (file.Has(at, 6) && std::memcmp(data + at, "Exif\0\0", 6) == 0) {
      Bytes tiff = file.Sub(at + 6, size - at - 6);
      if (TiffOrder(tiff, 0, tiff.bigEndian) && tiff.Read(2, 2) == 42) return IdentifierIn(tiff);
    }
    ++at;
  }
  return "";
}

MovieFacts ReadMovieFacts(const uint8_t* data, uint64_t size) {
  MovieFacts facts;
  const Bytes moov = Path(Bytes{data, size, true}, {"moov"});
  if (moov.size == 0) return facts;
  facts.contentIdentifier = ContentIdentifierOf(moov);
  const Bytes mvhd = Path(moov, {"mvhd"});
  const uint64_t timescale = mvhd.Read(mvhd.Read(0, 1) == 1 ? 20 : 12, 4);
  if (timescale == 0) return facts;
  for (const Box& box : Children(moov)) {
    if (std::memcmp(box.type, "trak", 4) != 0 || !IsStillTimeTrack(box.payload)) continue;
    const uint64_t ticks = EmptyEditsBefore(box.payload);
    constexpr uint64_t kMostSeconds = 86400;  // a day: anything longer is no moving photo's
    if (ticks / timescale > kMostSeconds) break;
    // Seconds and the rest apart, so that no product overflows.
    facts.stillTimeUs =
        static_cast<int64_t>((ticks / timescale) * 1000000 + (ticks % timescale) * 1000000 / timescale);
    facts.stillTimeKnown = facts.stillTimeUs >= 0;
    break;
  }
  return facts;
}

}  // namespace vimoratag_tool
