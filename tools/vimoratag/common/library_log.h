// Where the library's log lines go during a replay.
#ifndef VIMORATAG_TOOLS_COMMON_LIBRARY_LOG_H
#define VIMORATAG_TOOLS_COMMON_LIBRARY_LOG_H

#include <memory>
#include <string>

namespace vimoratag_tool {

// Standard error pointed at another file and back, keeping the original: the
// library writes its log lines to fd 2, so a call's lines land where fd 2
// points during the call.
class StderrSwitch {
 public:
  StderrSwitch();
  StderrSwitch(const StderrSwitch&) = delete;
  StderrSwitch& operator=(const StderrSwitch&) = delete;
  ~StderrSwitch();
  // False when standard error could not be duplicated.
  bool Ok() const { return mSaved >= 0; }
  void To(int fd) const;
  void Back() const;
  // Runs `fn` with standard error at `fd`.
  template <typename Fn>
  auto Call(int fd, Fn fn) const {
    To(fd);
    auto result = fn();
    Back();
    return result;
  }

 private:
  int mSaved;
};

// The library writes each log line with one write() to fd 2. With --log, fd 2
// points at the log file for the duration of each library call and back at
// the terminal in between, so the tool's own lines never land in the log and
// the library's lines are never cut by them.
class LibraryLog {
 public:
  LibraryLog() = default;
  LibraryLog(const LibraryLog&) = delete;
  LibraryLog& operator=(const LibraryLog&) = delete;
  ~LibraryLog();
  // An empty path leaves the log on standard error.
  bool Open(const std::string& path, std::string& error);
  bool Redirected() const { return mLogFd >= 0; }
  void Enter() const;
  void Leave() const;

 private:
  int mLogFd = -1;
  std::unique_ptr<StderrSwitch> mSwitch;  // with a log file only
};

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_COMMON_LIBRARY_LOG_H
