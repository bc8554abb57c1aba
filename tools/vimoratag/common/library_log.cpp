/*
 * Moves fd 2 to a log file and back around library calls; without a log file, entering and leaving
 * do nothing.
 */
#include "tools/vimoratag/common/library_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vimoratag_tool {

StderrSwitch::StderrSwitch() : mSaved(::dup(STDERR_FILENO)) {}

StderrSwitch::~StderrSwitch() {
  // Closes only the duplicate; fd 2 stays where it last pointed, so Back has to come first.
  if (mSaved >= 0) ::close(mSaved);
}

void StderrSwitch::To(int fd) const {
  // Text still buffered must go out before fd 2 moves, or it would land in the new target.
  std::fflush(stderr);
  ::dup2(fd, STDERR_FILENO);
}

void StderrSwitch::Back() const {
  if (mSaved >= 0) ::dup2(mSaved, STDERR_FILENO);
}

LibraryLog::~LibraryLog() {
  if (mLogFd >= 0) ::close(mLogFd);
}

bool LibraryLog::Open(const std::string& path, std::string& error) {
  if (path.empty()) return true;
  mLogFd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  mSwitch.reset(new StderrSwitch);
  if (mLogFd < 0 || !mSwitch->Ok()) {
    error = "cannot open log \"" + path + "\": " + std::strerror(errno);
    return false;
  }
  return true;
}

void LibraryLog::Enter() const {
  if (mLogFd >= 0) mSwitch->To(mLogFd);
}

void LibraryLog::Leave() const {
  if (mLogFd >= 0) mSwitch->Back();
}

}  // namespace vimoratag_tool
