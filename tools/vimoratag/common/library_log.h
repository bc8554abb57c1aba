// Where the library's log lines go during a replay.
#ifndef VIMORATAG_TOOLS_COMMON_LIBRARY_LOG_H
#define VIMORATAG_TOOLS_COMMON_LIBRARY_LOG_H

#include <string>

namespace vimoratag_tool {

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
  int mSavedFd = -1;
};

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_COMMON_LIBRARY_LOG_H
