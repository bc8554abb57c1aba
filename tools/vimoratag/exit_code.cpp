/*
 * Keeps one process-wide exit status: zero until set, last call wins.
 */
#include "tools/vimoratag/commands.h"

namespace vimoratag_tool {

namespace {
int gExitCode = 0;
}

int ExitCode() { return gExitCode; }
void SetExitCode(int code) { gExitCode = code; }

}  // namespace vimoratag_tool
