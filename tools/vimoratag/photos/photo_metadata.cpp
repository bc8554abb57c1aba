#include "tools/vimoratag/photos/photo_metadata.h"

// Debian's Exiv2 0.27 declares its handles as std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "tools/vimoratag/photos/photo_timing.h"

namespace vimoratag_tool {

namespace {

std::mutex gExiv2;

// The fixed prefix of each namespace the keys are matched by.
const std::vector<std::pair<std::string, std::string>>& FixedPrefixes() {
  static const std::vector<std::pair<std::string, std::string>> prefixes = {
      {kCameraNs, "Camera"}, {kContainerNs, "Container"}, {kItemNs, "Item"}};
  return prefixes;
}

// Registered before the first file is read, so that Exiv2 names these
// namespaces by the fixed prefixes whatever prefix a file writes (older
// files write GCamera:); HEIC and AVIF are off in Exiv2 until enabled.
void SetUpExiv2() {
  static std::once_flag once;
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize();
    Exiv2::enableBMFF(true);
    for (const auto& entry : FixedPrefixes()) Exiv2::XmpProperties::registerNs(entry.first, entry.second);
  });
}

// The namespace prefixes the packet declares (xmlns:PREFIX="URI"): inside
// a property path the XMP toolkit keeps the file's own prefix for a
// namespace that Exiv2 knows under another.
using PrefixUris = std::map<std::string, std::string>;

PrefixUris DeclaredPrefixes(const std::string& packet) {
  PrefixUris uris;
  constexpr size_t kMostDeclarations = 256;
  for (size_t at = packet.find("xmlns:"); at != std::string::npos && uris.size() < kMostDeclarations;
       at = packet.find("xmlns:", at)) {
    at += 6;
    const size_t eq = packet.find('=', at);
    if (eq == std::string::npos || eq - at > 64 || eq + 1 >= packet.size()) break;
    const char quote = packet[eq + 1];
    if (quote != '"' && quote != '\'') continue;
    const size_t close = packet.find(quote, eq + 2);
    if (close == std::string::npos) break;
    uris.emplace(packet.substr(at, eq - at), packet.substr(eq + 2, close - eq - 2));
    at = close;
  }
  return uris;
}

// A prefix as the fixed prefix of its namespace; "" for other namespaces.
std::string FixedPrefix(const std::string& prefix, const PrefixUris& declared) {
  std::string ns;
  const auto it = declared.find(prefix);
  if (it != declared.end()) {
    ns = it->second;
  } else {
    try {
      ns = Exiv2::XmpProperties::ns(prefix);
    } catch (const Exiv2::AnyError&) {
      return "";
    }
  }
  for (const auto& entry : FixedPrefixes()) {
    if (entry.first == ns) return entry.second;
  }
  return "";
}

// "Xmp.<prefix>.<path>" with each "prefix:" of the path fixed by its
// namespace; "" when the property is of another namespace.
std::string FixedKey(const Exiv2::Xmpdatum& datum, const PrefixUris& declared) {
  const std::string group = FixedPrefix(datum.groupName(), {});
  if (group.empty()) return "";
  const std::string path = datum.tagName();
  std::string key = group + ":";
  size_t at = 0;
  while (at <= path.size()) {
    size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    std::string segment = path.substr(at, slash - at);
    const size_t colon = segment.find(':');
    if (colon != std::string::npos) {
      const std::string fixed = FixedPrefix(segment.substr(0, colon), declared);
      if (!fixed.empty()) segment = fixed + segment.substr(colon);
    }
    key += (at == 0 ? "" : "/") + segment;
    at = slash + 1;
  }
  return key;
}

std::string ExifText(const Exiv2::ExifData& exif, const char* key) {
  const auto it = exif.findKey(Exiv2::ExifKey(key));
  if (it == exif.end()) return "";
  return it->toString();
}

// Whether the XMP packet Exiv2 found parses: a damaged one leaves the
// values empty without an error, as does an XMP that Exiv2 did not find
// (an APP1 segment whose length is off, a packet cut short).
bool XmpParses(const std::string& packet) {
  if (packet.empty()) return false;
  Exiv2::XmpData probe;
  return Exiv2::XmpParser::decode(probe, packet) == 0;
}

}  // namespace

PhotoMetadata ReadPhotoMetadata(const uint8_t* data, uint64_t size) {
  PhotoMetadata out;
  std::lock_guard<std::mutex> lock(gExiv2);
  SetUpExiv2();
  try {
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(data, static_cast<long>(size));
    if (image.get() == nullptr) {
      out.error = "not an image Exiv2 reads";
      return out;
    }
    image->readMetadata();
    out.xmpMalformed = image->xmpData().empty() && HasXmpText(data, size) && !XmpParses(image->xmpPacket());
    const PrefixUris declared = DeclaredPrefixes(image->xmpPacket());
    for (const Exiv2::Xmpdatum& datum : image->xmpData()) {
      const std::string key = FixedKey(datum, declared);
      if (!key.empty()) out.xmp[key] = datum.toString();
    }
    const Exiv2::ExifData& exif = image->exifData();
    out.hasTime = ParseExifTime(ExifText(exif, "Exif.Photo.DateTimeOriginal"),
                                ExifText(exif, "Exif.Photo.SubSecTimeOriginal"), out.timeMs);
  } catch (const Exiv2::AnyError& e) {
    out.error = e.what();
  } catch (const std::exception& e) {
    out.error = e.what();
  }
  if (!out.error.empty()) {
    out.xmp.clear();
    out.xmpMalformed = HasXmpText(data, size);
  }
  if (out.xmpMalformed) out.claimsMotion = MentionsCameraNamespace(data, size);
  return out;
}

}  // namespace vimoratag_tool

#pragma GCC diagnostic pop
