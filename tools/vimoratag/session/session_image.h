// Image buffers of replayed frames: a raw NV12 file, one frame of a raw NV12
// video or of an FFV1 video, or a procedural pattern drawn from a few parameters.
#ifndef VIMORATAG_TOOLS_SESSION_IMAGE_H
#define VIMORATAG_TOOLS_SESSION_IMAGE_H

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vimoratag_tool {

// The largest buffer the replay hands the library for one image.
constexpr uint64_t kMaxImageBytes = 64ull << 20;

// Sizes of an NV12 image as the frame record states them.
struct ImageGeometry {
  uint32_t w = 0;
  uint32_t h = 0;
  uint32_t stridew = 0;
  // Bytes of the NV12 image: h luma rows and h/2 chroma rows of stridew bytes.
  uint64_t FrameBytes() const { return uint64_t{stridew} * h + uint64_t{stridew} * (h / 2); }
  // Bytes the library may read for this record: when stridew < w its rows
  // run past FrameBytes(), so the buffer is padded to keep the reads inside.
  uint64_t BufferBytes() const;
};

// Where a problem in an image description lies (a key below "image.data") and what it is.
struct ImageError {
  std::string key;
  std::string message;
};

class Ffv1Reader;

class ImageStore {
 public:
  ImageStore();
  ImageStore(const ImageStore&) = delete;
  ImageStore& operator=(const ImageStore&) = delete;
  ~ImageStore();

  // Prepares the buffer that `desc` (the value of "image.data") describes for
  // an image of `geometry`; paths are relative to baseDir. On success `data`
  // points at BufferBytes() bytes that stay valid until the next Load.
  bool Load(const nlohmann::json& desc, const std::string& baseDir, const ImageGeometry& geometry,
            uint8_t*& data, ImageError& error);

 private:
  bool LoadFile(const nlohmann::json& desc, const std::string& baseDir, const ImageGeometry& geometry,
                ImageError& error);
  bool LoadVideoFrame(const nlohmann::json& desc, const std::string& baseDir, const ImageGeometry& geometry,
                      ImageError& error);
  bool LoadFfv1Frame(const std::string& path, int64_t index, const ImageGeometry& geometry,
                     const int64_t* checksum, ImageError& error);
  std::FILE* OpenVideo(const std::string& path, ImageError& error);

  std::vector<uint8_t> mBuffer;
  std::string mCachedKey;  // description of what mBuffer holds, to skip redrawing
  std::map<std::string, std::FILE*> mVideos;
  std::map<std::string, std::unique_ptr<Ffv1Reader>> mFfv1Videos;
};

// Draws the procedural pattern described by `desc` into `buffer` (BufferBytes() long).
bool RenderPattern(const nlohmann::json& desc, const ImageGeometry& geometry, uint8_t* buffer,
                   ImageError& error);

// Fails with "unknown key" at the first key of the description not in `allowed`.
bool RejectUnknownKeys(const nlohmann::json& desc, std::initializer_list<const char*> allowed,
                       ImageError& error);

// True when `path` names a directory, which opens but holds no data.
bool IsDirectory(const std::string& path);

// Reads an integer parameter of a pattern or image source within [lo, hi].
bool ReadIntParam(const nlohmann::json& desc, const char* key, int64_t lo, int64_t hi, int64_t fallback,
                  int64_t& value, ImageError& error);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_SESSION_IMAGE_H
