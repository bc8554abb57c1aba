// The tool's exit codes, shared by every command and the readers below them.
#ifndef VIMORATAG_TOOLS_COMMON_EXIT_CODES_H
#define VIMORATAG_TOOLS_COMMON_EXIT_CODES_H

namespace vimoratag_tool {

// The tool's exit codes, as --help and the README list them.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // library not loaded or failing, configuration invalid, --strict
constexpr int kExitUsage = 2;   // usage error, faulty session, video or frame size

// The exit codes as --help shows them, for the tool and each command.
constexpr const char* kExitCodesHelp =
    "Exit codes:\n"
    "  0  success (an empty session too)\n"
    "  1  the library could not be loaded or initialised, a configuration is invalid,\n"
    "     a library call returned -1 under --fail-on-error, a warning under --strict,\n"
    "     results that differ from the capture under --compare\n"
    "  2  usage error (unknown option, missing argument), or a faulty session, video,\n"
    "     frame size or capture, or (photos) any faulty moving photo, before the 1 of\n"
    "     --fail-on-error";

// Exit code chosen by the subcommand that ran.
int ExitCode();
void SetExitCode(int code);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_COMMON_EXIT_CODES_H
