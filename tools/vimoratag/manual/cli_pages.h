// The manual pages and the bash completion of the tool, written from its
// own CLI11 tables (the commands, their options, the options' kinds), so
// that an option added to a command is on its page and completed without a
// second list. Commands in no help group (the internal sweep-task) get
// neither.
#ifndef VIMORATAG_TOOLS_MANUAL_CLI_PAGES_H
#define VIMORATAG_TOOLS_MANUAL_CLI_PAGES_H

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <vector>

namespace vimoratag_tool {

// The commands that have a page and are completed, in the order of --help.
std::vector<const CLI::App*> DocumentedCommands(const CLI::App& tool);

// The usage lines of a command ("" for the tool), as the tool prints them
// after a usage error.
using UsageFn = std::function<std::string(const std::string& command)>;

// The roff source of vimoratag(1) (`command` null) or vimoratag-COMMAND(1).
std::string ManualPage(const CLI::App& tool, const CLI::App* command, const std::string& version,
                       const UsageFn& usage);

// The file name of that page: "vimoratag.1", "vimoratag-replay.1".
std::string ManualPageName(const CLI::App* command);

// A bash script that completes the tool's commands, options and the file or
// folder arguments of its FILE and DIR options (`complete -F _vimoratag`).
std::string BashCompletion(const CLI::App& tool);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_MANUAL_CLI_PAGES_H
