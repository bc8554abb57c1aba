// Benchmarks of the frame and tag paths send the library's log to /dev/null:
// the always-on [I] lines would otherwise dominate the measurement.
#ifndef VIMORATAG_BENCH_QUIET_STDERR_H
#define VIMORATAG_BENCH_QUIET_STDERR_H

#include <fcntl.h>
#include <unistd.h>

namespace vt_bench {

// Points fd 2 at /dev/null while alive.
class QuietStderr {
 public:
  QuietStderr() : mSaved(dup(STDERR_FILENO)) {
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
      dup2(devNull, STDERR_FILENO);
      close(devNull);
    }
  }
  ~QuietStderr() {
    if (mSaved >= 0) {
      dup2(mSaved, STDERR_FILENO);
      close(mSaved);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int mSaved;
};

}  // namespace vt_bench

#endif  // VIMORATAG_BENCH_QUIET_STDERR_H
