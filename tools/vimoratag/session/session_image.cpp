/*
 * Turns the JSON description of a replayed frame's image into bytes in one reusable buffer. Load
 * checks the description and the size limit, then passes it to the loader for a still file, a
 * video frame or a pattern, which writes into the mBuffer that Load has sized and zeroed.
 * mCachedKey names what the buffer holds, so a repeated description skips the work. Raw video
 * handles and FFV1 readers stay in maps keyed by resolved path. Failures return false with the
 * offending key and a message in ImageError.
 */
#include "tools/vimoratag/session/session_image.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

#include "tools/vimoratag/session/ffv1_video.h"

namespace vimoratag_tool {

namespace {

// Absolute paths and an empty base leave the path as given; otherwise "/data" and "a.nv12" give
// "/data/a.nv12". An empty path stays empty and does not become the base directory.
std::string ResolvePath(const std::string& baseDir, const std::string& path) {
  if (path.empty() || path[0] == '/' || baseDir.empty()) return path;
  return baseDir + "/" + path;
}

std::string Describe(const ImageGeometry& g) {
  return "a " + std::to_string(g.w) + "x" + std::to_string(g.h) + " NV12 image at stride " +
         std::to_string(g.stridew) + " has " + std::to_string(g.FrameBytes()) + " bytes";
}

// at() throws when the key is missing, so callers pass only a key that Load has already found.
bool ReadPathParam(const nlohmann::json& desc, const char* key, std::string& path, ImageError& error) {
  const nlohmann::json& value = desc.at(key);
  if (!value.is_string()) {
    error = {key, std::string("expected a string, got ") + value.type_name()};
    return false;
  }
  path = value.get<std::string>();
  return true;
}

// "format" of a video frame: "nv12" (raw frames, the default) or "ffv1".
bool ReadVideoFormat(const nlohmann::json& desc, bool& ffv1, ImageError& error) {
  const auto it = desc.find("format");
  ffv1 = false;
  if (it == desc.end() || *it == "nv12") return true;
  if (*it == "ffv1") {
    ffv1 = true;
    return true;
  }
  error = {"format", "expected \"nv12\" or \"ffv1\", got " + it->dump()};
  return false;
}

// Leaves the position at the end of the file, so a caller must seek again before it reads. On
// failure size keeps the caller's value.
bool FileSize(std::FILE* file, uint64_t& size) {
  if (std::fseek(file, 0, SEEK_END) != 0) return false;
  const long end = std::ftell(file);
  if (end < 0) return false;
  size = static_cast<uint64_t>(end);
  return true;
}

}  // namespace

bool RejectUnknownKeys(const nlohmann::json& desc, std::initializer_list<const char*> allowed,
                       ImageError& error) {
  for (auto it = desc.begin(); it != desc.end(); ++it) {
    const bool known =
        std::any_of(allowed.begin(), allowed.end(), [&](const char* name) { return it.key() == name; });
    if (!known) {
      error = {it.key(), "unknown key"};
      return false;
    }
  }
  return true;
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  // A failed stat also gives false, so a missing path goes on to fopen, whose errno then explains
  // the problem.
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

uint64_t ImageGeometry::BufferBytes() const {
  // Takes the wider of width and stride for each row and rounds an odd height's chroma rows up.
  // With w 8, h 3 and stridew 4, FrameBytes() is 4*3 + 4*1 = 16, while the buffer gets 8*3 + 8*2 =
  // 40 bytes.
  const uint64_t pitch = std::max(w, stridew);
  return std::max(FrameBytes(), pitch * h + pitch * ((h + 1) / 2));
}

// Defined here, like the destructor, because the header only declares Ffv1Reader and unique_ptr
// needs the complete type to delete one.
ImageStore::ImageStore() = default;

ImageStore::~ImageStore() {
  for (auto& entry : mVideos) std::fclose(entry.second);
}

// A missing key yields fallback without a range check. Floating-point values such as 3.0 are
// refused, not rounded.
bool ReadIntParam(const nlohmann::json& desc, const char* key, int64_t lo, int64_t hi, int64_t fallback,
                  int64_t& value, ImageError& error) {
  const auto it = desc.find(key);
  if (it == desc.end()) {
    value = fallback;
    return true;
  }
  if (!it->is_number_integer()) {
    error = {key, std::string("expected an integer, got ") + it->type_name()};
    return false;
  }
  // Integers above INT64_MAX are held as unsigned and would wrap when read as int64_t:
  // 18446744073709551615 would become -1 and pass a range that includes negatives. They are
  // refused before the conversion.
  const bool negative = !it->is_number_unsigned() && it->get<int64_t>() < 0;
  if (!negative && it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
    error = {key,
             "value " + it->dump() + " is out of range " + std::to_string(lo) + ".." + std::to_string(hi)};
    return false;
  }
  value = it->get<int64_t>();
  if (value < lo || value > hi) {
    error = {key,
             "value " + it->dump() + " is out of range " + std::to_string(lo) + ".." + std::to_string(hi)};
    return false;
  }
  return true;
}

bool ImageStore::Load(const nlohmann::json& desc, const std::string& baseDir, const ImageGeometry& geometry,
                      uint8_t*& data, ImageError& error) {
  if (!desc.is_object()) {
    error = {"", std::string("expected an object naming a file, a video frame or a pattern, got ") +
                     desc.type_name()};
    return false;
  }
  const int sources = static_cast<int>(desc.count("file") + desc.count("video") + desc.count("pattern"));
  if (sources != 1) {
    error = {"", "name exactly one of file, video or pattern"};
    return false;
  }
  const uint64_t bytes = geometry.BufferBytes();
  if (bytes > kMaxImageBytes) {
    error = {"", Describe(geometry) + ", more than the replay's limit of " + std::to_string(kMaxImageBytes) +
                     " bytes"};
    return false;
  }
  // A good descriptor holds scalars only; a nested value, which its loader
  // refuses below, is never printed into the key (that recurses once per level).
  const bool flat =
      std::all_of(desc.begin(), desc.end(), [](const nlohmann::json& v) { return v.is_primitive(); });
  // Joins descriptor, base directory and geometry, since a change in any of them can change the
  // bytes. File contents are not part of the key, so a hit does not read the file again.
  const std::string cacheKey = flat ? desc.dump() + "@" + baseDir + "@" + std::to_string(geometry.w) + "x" +
                                          std::to_string(geometry.h) + "/" + std::to_string(geometry.stridew)
                                    : std::string();
  if (cacheKey.empty() || cacheKey != mCachedKey) {
    // Cleared before the buffer is overwritten: after a failed load, the old description must not
    // count as a hit on a half-filled buffer. The assign below also zeroes the bytes that loaders
    // leave unwritten, such as row padding.
    mCachedKey.clear();
    // One spare byte keeps data() a real pointer for an image of zero bytes.
    mBuffer.assign(std::max<uint64_t>(bytes, 1), 0);
    bool ok = false;
    if (desc.count("file") != 0) {
      ok = LoadFile(desc, baseDir, geometry, error);
    } else if (desc.count("video") != 0) {
      ok = LoadVideoFrame(desc, baseDir, geometry, error);
    } else {
      ok = RenderPattern(desc, geometry, mBuffer.data(), error);
    }
    if (!ok) return false;
    mCachedKey = cacheKey;
  }
  data = mBuffer.data();
  return true;
}

// The file must hold exactly FrameBytes() bytes. BufferBytes() is at least that large, so the read
// fits mBuffer.
bool ImageStore::LoadFile(const nlohmann::json& desc, const std::string& baseDir,
                          const ImageGeometry& geometry, ImageError& error) {
  std::string path;
  if (!RejectUnknownKeys(desc, {"file"}, error) || !ReadPathParam(desc, "file", path, error)) return false;
  const std::string full = ResolvePath(baseDir, path);
  if (IsDirectory(full)) {
    error = {"file", "cannot read \"" + full + "\": is a directory"};
    return false;
  }
  std::FILE* file = std::fopen(full.c_str(), "rb");
  if (file == nullptr) {
    error = {"file", "cannot open \"" + full + "\": " + std::strerror(errno)};
    return false;
  }
  uint64_t size = 0;
  bool ok = FileSize(file, size) && size == geometry.FrameBytes();
  if (!ok) {
    error = {"file", "\"" + full + "\" holds " + std::to_string(size) + " bytes; " + Describe(geometry)};
  } else if (size > 0 &&
             (std::fseek(file, 0, SEEK_SET) != 0 || std::fread(mBuffer.data(), 1, size, file) != size)) {
    error = {"file", "cannot read \"" + full + "\""};
    ok = false;
  }
  std::fclose(file);
  return ok;
}

// The store owns the returned handle and closes it in its destructor, so callers must not. A
// failed open is not remembered and is tried again on the next call.
std::FILE* ImageStore::OpenVideo(const std::string& path, ImageError& error) {
  const auto it = mVideos.find(path);
  if (it != mVideos.end()) return it->second;
  if (IsDirectory(path)) {
    error = {"video", "cannot read \"" + path + "\": is a directory"};
    return nullptr;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = {"video", "cannot open \"" + path + "\": " + std::strerror(errno)};
    return nullptr;
  }
  mVideos[path] = file;
  return file;
}

bool ImageStore::LoadVideoFrame(const nlohmann::json& desc, const std::string& baseDir,
                                const ImageGeometry& geometry, ImageError& error) {
  std::string path;
  int64_t index = 0;
  bool ffv1 = false;
  int64_t checksum = 0;
  if (!RejectUnknownKeys(desc, {"video", "frame", "format", "crc32"}, error) ||
      !ReadPathParam(desc, "video", path, error) ||
      !ReadIntParam(desc, "frame", 0, INT64_MAX, 0, index, error) || !ReadVideoFormat(desc, ffv1, error) ||
      !ReadIntParam(desc, "crc32", 0, UINT32_MAX, 0, checksum, error)) {
    return false;
  }
  // Presence decides, not the value, because 0 is a valid checksum.
  const bool checked = desc.count("crc32") != 0;
  if (checked && !ffv1) {
    error = {"crc32", "only FFV1 frames (\"format\": \"ffv1\") carry a checksum"};
    return false;
  }
  if (ffv1)
    return LoadFfv1Frame(ResolvePath(baseDir, path), index, geometry, checked ? &checksum : nullptr, error);
  const std::string full = ResolvePath(baseDir, path);
  std::FILE* file = OpenVideo(full, error);
  if (file == nullptr) return false;
  const uint64_t frameBytes = geometry.FrameBytes();
  uint64_t size = 0;
  // The zero test comes first because it guards the division. At 640x480 and stride 640 a frame
  // has 460800 bytes, so a file of 4608000 bytes holds 10. An empty file passes here and fails on
  // the index below.
  if (frameBytes == 0 || !FileSize(file, size) || size % frameBytes != 0) {
    error = {"video", "\"" + full + "\" holds " + std::to_string(size) +
                          " bytes, not a whole number of frames; " + Describe(geometry)};
    return false;
  }
  const uint64_t frames = size / frameBytes;
  if (static_cast<uint64_t>(index) >= frames) {
    error = {"frame", "frame " + std::to_string(index) + " lies beyond the " + std::to_string(frames) +
                          " frames of \"" + full + "\""};
    return false;
  }
  // In the same example frame 3 starts at byte 1382400. As index is below frames, the product
  // stays below the file size and cannot overflow.
  const uint64_t offset = static_cast<uint64_t>(index) * frameBytes;
  if (offset > static_cast<uint64_t>(LONG_MAX) ||
      std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0 ||
      std::fread(mBuffer.data(), 1, frameBytes, file) != frameBytes) {
    error = {"video", "cannot read frame " + std::to_string(index) + " of \"" + full + "\""};
    return false;
  }
  return true;
}

bool ImageStore::LoadFfv1Frame(const std::string& path, int64_t index, const ImageGeometry& geometry,
                               const int64_t* checksum, ImageError& error) {
  // operator[] adds an empty slot for a new path, which gets its reader once; later frames of that
  // path go to the same reader.
  std::unique_ptr<Ffv1Reader>& reader = mFfv1Videos[path];
  if (reader == nullptr) reader.reset(new Ffv1Reader);
  return reader->Read(path, index, geometry, checksum, mBuffer.data(), error);
}

}  // namespace vimoratag_tool
