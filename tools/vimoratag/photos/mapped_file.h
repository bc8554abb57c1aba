// A file's bytes mapped read-only into memory: a moving photo is read once
// per pass without a copy of it on the heap, and let go of when the pass is
// done with it.
#ifndef VIMORATAG_TOOLS_PHOTOS_MAPPED_FILE_H
#define VIMORATAG_TOOLS_PHOTOS_MAPPED_FILE_H

#include <cstdint>
#include <string>

namespace vimoratag_tool {

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  // Maps the regular file at `path`; false with `problem` ("cannot read:
  // ...") when it cannot. An empty file maps to no bytes.
  bool Open(const std::string& path, std::string& problem);

  const uint8_t* Data() const { return mData; }
  uint64_t Size() const { return mSize; }

 private:
  const uint8_t* mData = nullptr;
  uint64_t mSize = 0;
};

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_PHOTOS_MAPPED_FILE_H
