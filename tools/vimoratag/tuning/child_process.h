// Programs started with an argument vector (posix_spawnp, never a shell), so
// that a session, folder or tool name passed to them is only ever a name:
// the sweep's own worker processes and Slurm's commands.
#ifndef VIMORATAG_TOOLS_TUNING_CHILD_PROCESS_H
#define VIMORATAG_TOOLS_TUNING_CHILD_PROCESS_H

#include <sys/types.h>

#include <string>
#include <vector>

namespace vimoratag_tool {

// The absolute path of this executable, or empty when it cannot be read.
std::string SelfPath();

// Starts args[0] (looked up in PATH when it holds no slash) with `args`;
// -1 with `error` when it cannot be started.
pid_t SpawnProgram(const std::vector<std::string>& args, std::string& error);

// Runs the program to its end with its standard output into `output` (its
// standard error passes through, or with `quiet` goes to /dev/null); false
// with `error` when it cannot be started or does not exit 0 (the exit code
// in `exitCode`, -1 for a signal).
bool RunProgram(const std::vector<std::string>& args, std::string& output, int& exitCode, std::string& error,
                bool quiet = false);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_TUNING_CHILD_PROCESS_H
