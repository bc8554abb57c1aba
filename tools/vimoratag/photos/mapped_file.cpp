/*
 * Maps a whole regular file read-only with mmap and unmaps it when the object dies, so pointers
 * from Data() hold only as long as the object does.
 */
#include "tools/vimoratag/photos/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vimoratag_tool {

MappedFile::~MappedFile() {
  // Null after a failed Open or an empty file, when there is nothing to unmap.
  if (mData != nullptr) ::munmap(const_cast<uint8_t*>(mData), mSize);
}

bool MappedFile::Open(const std::string& path, std::string& problem) {
  // Non-blocking, so that a FIFO of a still's name is refused, not waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    problem = std::string("cannot read: ") + std::strerror(errno);
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok) {
    problem = std::string("cannot read: ") + std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    problem = "cannot read: not a regular file";
    ok = false;
  } else if (st.st_size > 0) {
    // Reached only for a size above 0, since mmap refuses a zero length; the mapping stays valid
    // after fd is closed below.
    void* mapped = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) {
      problem = std::string("cannot read: ") + std::strerror(errno);
      ok = false;
    } else {
      mData = static_cast<const uint8_t*>(mapped);
      mSize = static_cast<uint64_t>(st.st_size);
    }
  }
  ::close(fd);
  return ok;
}

}  // namespace vimoratag_tool
