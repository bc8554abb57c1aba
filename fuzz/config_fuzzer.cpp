// Fuzzes the configuration reader: arbitrary file contents, read by a fresh
// analyzer exactly as VimoraTagInit would read them. The reader must reject or
// accept every file without crashing, leaking or invoking undefined behaviour.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "config/settings.h"
#include "config/xml_config.h"

namespace {

// One temporary file per fuzzing process, rewritten for every input.
class ScratchFile {
 public:
  ScratchFile() {
    const char* dir = std::getenv("TMPDIR");
    mPath = std::string(dir != nullptr && dir[0] != '\0' ? dir : "/tmp") + "/vimoratag_config_fuzz_XXXXXX";
    const int fd = mkstemp(mPath.data());
    if (fd < 0) {
      std::perror("mkstemp");
      std::abort();
    }
    close(fd);
  }
  ~ScratchFile() { unlink(mPath.c_str()); }

  const char* Write(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(mPath.c_str(), "wb");
    if (f == nullptr || (size > 0 && std::fwrite(data, 1, size, f) != size)) {
      std::perror("scratch config");
      std::abort();
    }
    std::fclose(f);
    return mPath.c_str();
  }

 private:
  std::string mPath;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ScratchFile scratch;
  const char* path = scratch.Write(data, size);
  QVVimoraTag::Settings settings;
  (void)QVVimoraTag::GetXMLConfig(&settings, path);
  return 0;
}
