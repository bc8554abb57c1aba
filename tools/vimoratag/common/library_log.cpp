#include "tools/vimoratag/common/library_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vimoratag_tool {

LibraryLog::~LibraryLog() {
  if (mLogFd >= 0) ::close(mLogFd);
  if (mSavedFd >= 0) ::close(mSavedFd);
}

bool LibraryLog::Open(const std::string& path, std::string& error) {
  if (path.empty()) return true;
  mLogFd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  mSavedFd = ::dup(STDERR_FILENO);
  if (mLogFd < 0 || mSavedFd < 0) {
    error = "cannot open log \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  return true;
}

void LibraryLog::Enter() const {
  if (mLogFd >= 0) ::dup2(mLogFd, STDERR_FILENO);
}

void LibraryLog::Leave() const {
  if (mSavedFd >= 0) ::dup2(mSavedFd, STDERR_FILENO);
}

}  // namespace vimoratag_tool
