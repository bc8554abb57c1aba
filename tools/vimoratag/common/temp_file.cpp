/*
 * Creates a uniquely named file with mkstemp and owns both its descriptor and its path; the
 * destructor closes the one and unlinks the other.
 */
#include "tools/vimoratag/common/temp_file.h"

#include <unistd.h>

#include <cstdlib>

namespace vimoratag_tool {

TempFile::~TempFile() {
  if (mFd >= 0) ::close(mFd);
  if (!mPath.empty()) ::unlink(mPath.c_str());
}

std::string TempDirectory() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && dir[0] != '\0' ? dir : "/tmp";
}

bool TempFile::Create(const std::string& prefix, std::string& error, const std::string& dir) {
  std::string pattern = (dir.empty() ? TempDirectory() : dir) + "/" + prefix + "-XXXXXX";
  // mkstemp replaces the X's in the buffer itself, so pattern holds the real name afterwards.
  mFd = ::mkstemp(pattern.data());
  if (mFd < 0) {
    error = "cannot create a temporary file " + pattern;
    return false;
  }
  mPath = pattern;
  return true;
}

}  // namespace vimoratag_tool
