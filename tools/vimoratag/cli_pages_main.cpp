// vimoratag_pages DIR: writes the tool's manual pages into DIR/man1/ and its
// bash completion into DIR/completions/vimoratag, from the same command
// registration the tool parses with. The build runs it (not in a cross
// build, where it could not run).
#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/vimoratag/commands/commands.h"
#include "tools/vimoratag/manual/cli_pages.h"

namespace {

bool WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (out) return true;
  std::fprintf(stderr, "vimoratag_pages: cannot write \"%s\": %s\n", path.c_str(), std::strerror(errno));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vimoratag_pages DIR\n");
    return 2;
  }
  CLI::App app;
  vimoratag_tool::RegisterTool(app);
  const auto usage = [](const std::string& command) { return vimoratag_tool::UsageText(command); };
  const std::filesystem::path dir(argv[1]);
  std::error_code ec;
  std::filesystem::create_directories(dir / "man1", ec);
  std::filesystem::create_directories(dir / "completions", ec);
  bool ok = WriteFile(dir / "man1" / vimoratag_tool::ManualPageName(nullptr),
                      vimoratag_tool::ManualPage(app, nullptr, VIMORATAG_TOOL_VERSION, usage));
  for (const CLI::App* command : vimoratag_tool::DocumentedCommands(app)) {
    ok = WriteFile(dir / "man1" / vimoratag_tool::ManualPageName(command),
                   vimoratag_tool::ManualPage(app, command, VIMORATAG_TOOL_VERSION, usage)) &&
         ok;
  }
  ok = WriteFile(dir / "completions" / "vimoratag", vimoratag_tool::BashCompletion(app)) && ok;
  return ok ? 0 : 1;
}
