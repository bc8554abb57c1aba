/*
 * Turns a command name into its synopsis and prints that synopsis, with a pointer to --help, on
 * standard error. The printing half asks the text half for the string, so the text can also be had
 * without any output. Nothing is stored between calls; the command name alone decides the result.
 */
#include <cstdio>
#include <string>

#include "tools/vimoratag/commands/commands.h"

namespace vimoratag_tool {

// The comparison is exact and case-sensitive, so "Replay" or an empty name gets the tool's general
// line rather than an error. Each text ends in a newline, and PrintUsage relies on that to start
// its hint on a fresh line; a new branch has to keep it.
std::string UsageText(const std::string& command) {
  // The chain ends in the tool's own line; no branch falls through.
  if (command == "replay") {
    // Adjacent literals join with nothing between them, so each piece carries its own line break
    // and the spaces that align it. Another form of the command is indented by 7 spaces, the width
    // of "usage: ".
    return "usage: vimoratag replay SESSION|- [--config FILE] [--frames] [--log FILE] [--library FILE]\n"
           "                        [--timing] [--fail-on-error] [--progress] [--compare CAPTURE [--run N]]\n"
           "       vimoratag replay --nv12 FILE|- --size WxH [--fps N] [--clip-every N] [options]\n"
           "       vimoratag replay --video FILE|- [--size WxH] [--clip-every N | --clips FILE]\n"
           "                        [--detect [--detect-mode fast|full] [--detect-threads N]]\n"
           "                        [--save-session FILE [--session-frames raw|ffv1]] [options]\n";
  } else if (command == "import") {
    return "usage: vimoratag import CAPTURE|- [--dumps DIR] -o SESSION.jsonl|- [--run N]\n";
  } else if (command == "report") {
    return "usage: vimoratag report SESSION -o REPORT.html [--config FILE] [--library FILE]\n"
           "       vimoratag report --capture CAPTURE [--dumps DIR] [--run N] -o REPORT.html\n";
  } else if (command == "evaluate") {
    return "usage: vimoratag evaluate --labels LABELS [--config FILE] [--against FILE] [--library FILE]\n"
           "                          [--progress] SESSION...\n";
  } else if (command == "sweep") {
    // The literal break after "--vary " is not a line break: KEY=A:B:STEP continues the same
    // printed line, because only \n ends one.
    return "usage: vimoratag sweep --labels LABELS [--config BASE] --vary KEY=V1,V2,... [--vary "
           "KEY=A:B:STEP]\n"
           "                       [--random N --seed S] [--rank METRIC[,METRIC...]] [-j N]\n"
           "                       [--report PAGE.html] [--per-request FILE] [--library FILE] [--progress]\n"
           "                       -o RESULTS.jsonl SESSION...\n"
           "       vimoratag sweep ... --engine slurm --shared DIR [--partition P] [--sessions-per-task N]\n"
           "                       [--requeue | --no-requeue] [--wait -o RESULTS.jsonl]\n"
           "       vimoratag sweep --collect DIR -o RESULTS.jsonl [--rank METRIC[,METRIC...]]\n"
           "                       [--report PAGE.html] [--per-request FILE]\n"
           "       vimoratag sweep --resume DIR -o RESULTS.jsonl [-j N] [--rank METRIC[,METRIC...]]\n"
           "                       [--report PAGE.html] [--per-request FILE]  (local)\n"
           "       vimoratag sweep --resume DIR [--partition P] [--requeue | --no-requeue] [--wait]  "
           "(Slurm)\n";
  } else if (command == "sweep-task") {
    // This command has a synopsis of its own but is not among the names in the general line below.
    return "usage: vimoratag sweep-task --plan DIR --task K --library FILE\n";
  } else if (command == "photos") {
    return "usage: vimoratag photos PATH... [--config FILE] [--log FILE] [--library FILE] [--fail-on-error]\n"
           "                        [--size WxH] [--detect [--detect-mode fast|full]] [--threads N]\n"
           "                        [--save-session FILE] [--separate [--save-sessions DIR]]\n"
           "                        [--session-frames raw|ffv1] [--report GALLERY.html] [--export-best DIR]\n"
           "                        [--verbose] [--progress]\n";
  } else if (command == "check-config") {
    return "usage: vimoratag check-config FILE [--strict]\n";
  } else if (command == "version") {
    return "usage: vimoratag version [--library FILE]\n";
  } else {
    // The names in braces are typed by hand, so a new command needs an entry here as well as its
    // own branch.
    return "usage: vimoratag [--version] [--library FILE] "
           "{version|check-config|replay|import|report|photos|evaluate|sweep} ...\n";
  }
}

void PrintUsage(const std::string& command) {
  // The temporary string lives until fputs returns, so its c_str() stays valid for the call.
  // Unlike puts, fputs adds no newline.
  std::fputs(UsageText(command).c_str(), stderr);
  std::fputs("run 'vimoratag --help' or 'vimoratag COMMAND --help' for more\n", stderr);
}

}  // namespace vimoratag_tool
