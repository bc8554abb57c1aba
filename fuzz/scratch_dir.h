// A temporary folder per fuzzing process, for the files an input makes: the
// configuration the input chose, the dump folders, a session file. Emptied
// after every input, so that nothing carries over to the next one and the
// disk does not fill; removed when the process ends normally.
#ifndef VIMORATAG_FUZZ_SCRATCH_DIR_H
#define VIMORATAG_FUZZ_SCRATCH_DIR_H

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace vimoratag_fuzz {

class ScratchDir {
 public:
  // `subdirs` are created in the folder and kept (emptied) between inputs.
  ScratchDir(const char* name, std::vector<std::string> subdirs) : mSubdirs(std::move(subdirs)) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/" + name + "_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    mPath = pattern;
    for (const std::string& sub : mSubdirs) {
      if (mkdir(Path(sub).c_str(), 0700) != 0) {
        std::perror("mkdir");
        std::abort();
      }
    }
  }
  ~ScratchDir() {
    for (const std::string& sub : mSubdirs) {
      EmptyFolder(Path(sub));
      rmdir(Path(sub).c_str());
    }
    EmptyFolder(mPath);
    rmdir(mPath.c_str());
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return mPath; }
  std::string Path(const std::string& name) const { return mPath + "/" + name; }

  // Removes every file of the subfolders; the folder's own files stay.
  void EmptySubdirs() const {
    for (const std::string& sub : mSubdirs) {
      EmptyFolder(Path(sub));
    }
  }

  // Writes `size` bytes to `name` in the folder and returns its path.
  std::string Write(const std::string& name, const void* data, std::size_t size) const {
    const std::string path = Path(name);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || (size > 0 && std::fwrite(data, 1, size, f) != size)) {
      std::perror("scratch file");
      std::abort();
    }
    std::fclose(f);
    return path;
  }

 private:
  static void EmptyFolder(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) {
      return;
    }
    while (const dirent* entry = readdir(d)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") {
        unlinkat(dirfd(d), name.c_str(), 0);
      }
    }
    closedir(d);
  }

  std::string mPath;
  std::vector<std::string> mSubdirs;
};

}  // namespace vimoratag_fuzz

#endif  // VIMORATAG_FUZZ_SCRATCH_DIR_H
