/*
 * Creates the two dump folders under the root named by the environment, or succeeds without
 * touching the disk when dumping is not asked for.
 */
#include "tools/vimoratag/common/dump_dirs.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vimoratag_tool {

bool PrepareDumpDirs(std::string& error) {
  const char* root = std::getenv("VIMORATAG_DUMP_DIR");
  const char* dump = std::getenv("vendor.qvVimoraTag.enableDump");
  // Only the switch's first character counts: "1" and "10" turn it on, "true" does not.
  if (root == nullptr || root[0] == '\0' || dump == nullptr || dump[0] != '1') return true;
  for (const char* sub : {"dump_img", "offline_data"}) {
    const std::filesystem::path dir = std::filesystem::path(root) / sub;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) {
      error = "VIMORATAG_DUMP_DIR: cannot create \"" + dir.string() +
              "\": " + (ec ? ec.message() : std::string("not a directory"));
      return false;
    }
  }
  return true;
}

}  // namespace vimoratag_tool
