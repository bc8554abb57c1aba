/*
 * Tests whether an output path can be written, and later writes it. Both functions sort paths the
 * same way: "-" is standard output, an existing path that is not a regular file is opened
 * directly, and the rest goes through a temporary file in the same folder. A change to that
 * sorting in one has to be made in the other, or the check no longer tests what the write does.
 */
#include "tools/vimoratag/tuning/output_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "tools/vimoratag/common/file_name.h"
#include "tools/vimoratag/common/write_all.h"
#include "tools/vimoratag/tuning/sweep_plan.h"

namespace vimoratag_tool {

namespace {

// "out/r.jsonl" gives "out", "/r.jsonl" gives "/", and a bare "r.jsonl" gives ".".
std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool CheckOutputWritable(const std::string& option, const std::string& path, std::string& error) {
  if (path == "-") return true;
  const std::string where = option + " " + ForMessage(path) + ": ";
  struct stat st {};
  // A failing stat is not an error yet: a new file takes the folder check below.
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) {
      error = where + "is a folder";
      return false;
    }
    // A device or a pipe is written as it is; O_NONBLOCK so that a pipe
    // without a reader does not wait here.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      error = where + "cannot be opened for writing: " + std::strerror(errno);
      return false;
    }
    ::close(fd);
    return true;
  }
  const std::string folder = FolderOf(path);
  struct stat dir {};
  if (::stat(folder.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode)) {
    error = where + "the folder \"" + ForMessage(folder) + "\" does not exist";
    return false;
  }
  // The results are written under a temporary name beside the file.
  std::string probe = folder + "/.vimoratag-check-XXXXXX";
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) {
    error = where + "cannot write in the folder \"" + ForMessage(folder) + "\": " + std::strerror(errno);
    return false;
  }
  ::close(fd);
  ::unlink(probe.c_str());
  // Renaming over a read-only file needs only the folder's permission, so the probe above would
  // not notice it; such a file is refused here.
  if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0) {
    error = where + "cannot be written: " + std::strerror(errno);
    return false;
  }
  return true;
}

bool WriteOutputFile(const std::string& path, const std::string& text, std::string& error) {
  struct stat st {};
  const bool asIs = path == "-" || (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode));
  if (!asIs) return WriteFileAtomically(path, text, error);
  const int fd = path == "-" ? STDOUT_FILENO : ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  bool ok = fd >= 0 && WriteAll(fd, text);
  // Saved at once, because close may change errno.
  const int reason = errno;
  // close stands first so that it runs even after a failed write; standard output stays open for
  // the process.
  if (fd >= 0 && fd != STDOUT_FILENO) ok = ::close(fd) == 0 && ok;
  if (!ok) {
    error = "cannot write " +
            (path == "-" ? std::string("the results to standard output") : "\"" + ForMessage(path) + "\"") +
            ": " + std::strerror(reason);
  }
  return ok;
}

}  // namespace vimoratag_tool
