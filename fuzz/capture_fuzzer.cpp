// Fuzzes the capture parser of `vimoratag import` (and of replay --compare and
// report): captures are log files copied off phones and passed around, so any
// bytes must give runs of calls or an error naming the line, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "tools/vimoratag/capture/capture_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  vimoratag_tool::Capture capture;
  std::string error;
  if (!vimoratag_tool::ParseCapture(in, "capture.log", capture, error) && error.empty()) {
    std::abort();  // a failure must say what and where
  }
  return 0;
}
