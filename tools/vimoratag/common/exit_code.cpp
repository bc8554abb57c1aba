/*
 * Keeps one process-wide exit code, success until set; the last wins.
 */
#include "tools/vimoratag/common/exit_codes.h"

namespace vimoratag_tool {

namespace {
int gExitCode = kExitOk;
}

int ExitCode() { return gExitCode; }
void SetExitCode(int code) { gExitCode = code; }

}  // namespace vimoratag_tool
