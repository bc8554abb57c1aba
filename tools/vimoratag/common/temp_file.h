// A temporary file in TMPDIR (or /tmp), removed when it goes out of scope.
#ifndef VIMORATAG_TOOLS_TEMP_FILE_H
#define VIMORATAG_TOOLS_TEMP_FILE_H

#include <string>

namespace vimoratag_tool {

// The temporary folder: TMPDIR, or /tmp when it is unset or empty.
std::string TempDirectory();

class TempFile {
 public:
  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();

  // Creates "<TMPDIR>/<prefix>-XXXXXX" (or in `dir` when given), open for
  // writing; false with `error`.
  bool Create(const std::string& prefix, std::string& error, const std::string& dir = "");
  int Fd() const { return mFd; }
  const std::string& Path() const { return mPath; }

 private:
  std::string mPath;
  int mFd = -1;
};

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_TEMP_FILE_H
