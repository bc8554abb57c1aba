// Subcommands of the vimoratag tool; each registers itself on the app.
#ifndef VIMORATAG_TOOLS_COMMANDS_H
#define VIMORATAG_TOOLS_COMMANDS_H

#include <CLI/CLI.hpp>
#include <memory>
#include <string>

#include "tools/vimoratag/common/exit_codes.h"

namespace vimoratag_tool {

// The options of the tool itself, before any command.
struct ToolOptions {
  bool version = false;
  std::string library;
};

// Puts the tool's options and every command on `app` (see tool.cpp).
std::shared_ptr<ToolOptions> RegisterTool(CLI::App& app);

// Prints the tool's and the library's version; the exit code.
int PrintVersion(const std::string& library);

// The usage lines of `command` ("" for the tool itself).
std::string UsageText(const std::string& command);
// Prints them on stderr with a pointer to --help.
void PrintUsage(const std::string& command);

// Warns once of each value of the configuration at `path` that the library
// reads differently from how it looks, in check-config's words; a command
// that replays runs with the values the library reads, not refused.
void WarnOfConfigValues(const std::string& path);

void RegisterCheckConfig(CLI::App& app);
void RegisterReplay(CLI::App& app);
void RegisterImport(CLI::App& app);
void RegisterReport(CLI::App& app);
void RegisterEvaluate(CLI::App& app);
void RegisterSweep(CLI::App& app);
void RegisterPhotos(CLI::App& app);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_COMMANDS_H
