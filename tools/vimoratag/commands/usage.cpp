#include <cstdio>

#include "tools/vimoratag/commands/commands.h"

namespace vimoratag_tool {

void PrintUsage(const std::string& command) {
  if (command == "replay") {
    std::fputs(
        "usage: vimoratag replay SESSION|- [--config FILE] [--frames] [--log FILE] [--library PATH]\n"
        "                        [--timing] [--fail-on-error] [--compare CAPTURE [--run N]]\n"
        "       vimoratag replay --nv12 FILE|- --size WxH [--fps N] [--clip-every N] [options]\n"
        "       vimoratag replay --video FILE|- [--size WxH] [--clip-every N | --clips FILE]\n"
        "                        [--detect [--detect-mode fast|full] [--detect-threads N]]\n"
        "                        [--save-session FILE [--session-frames raw|ffv1]] [options]\n",
        stderr);
  } else if (command == "import") {
    std::fputs("usage: vimoratag import CAPTURE|- [--dumps DIR] -o SESSION.jsonl|- [--run N]\n", stderr);
  } else if (command == "report") {
    std::fputs(
        "usage: vimoratag report SESSION -o REPORT.html [--config FILE] [--library PATH]\n"
        "       vimoratag report --capture CAPTURE [--dumps DIR] [--run N] -o REPORT.html\n",
        stderr);
  } else if (command == "evaluate") {
    std::fputs("usage: vimoratag evaluate --labels LABELS [--config FILE] [--library PATH] SESSION...\n",
               stderr);
  } else if (command == "sweep") {
    std::fputs(
        "usage: vimoratag sweep --labels LABELS [--config BASE] --vary KEY=V1,V2,... [--vary KEY=A:B:STEP]\n"
        "                       [--random N --seed S] [--rank METRIC] [-j N] [--report PAGE.html]\n"
        "                       [--library PATH] -o RESULTS.jsonl SESSION...\n"
        "       vimoratag sweep ... --engine slurm --shared DIR [--partition P] [--sessions-per-task N]\n"
        "                       [--wait -o RESULTS.jsonl]\n"
        "       vimoratag sweep --collect DIR -o RESULTS.jsonl [--rank METRIC] [--report PAGE.html]\n"
        "       vimoratag sweep --resume DIR [--partition P] [--wait]\n",
        stderr);
  } else if (command == "sweep-task") {
    std::fputs("usage: vimoratag sweep-task --plan DIR --task K\n", stderr);
  } else if (command == "photos") {
    std::fputs(
        "usage: vimoratag photos PATH... [--config FILE] [--log FILE] [--library PATH] [--fail-on-error]\n"
        "                        [--size WxH] [--detect [--detect-mode fast|full]] [--threads N]\n"
        "                        [--save-session FILE] [--separate [--save-sessions DIR]]\n"
        "                        [--session-frames raw|ffv1] [--report GALLERY.html]\n",
        stderr);
  } else if (command == "check-config") {
    std::fputs("usage: vimoratag check-config FILE [--strict]\n", stderr);
  } else if (command == "version") {
    std::fputs("usage: vimoratag version [--library PATH]\n", stderr);
  } else {
    std::fputs(
        "usage: vimoratag [--version] [--library PATH] "
        "{version|check-config|replay|import|report|photos|evaluate|sweep} ...\n",
        stderr);
  }
  std::fputs("run 'vimoratag --help' or 'vimoratag COMMAND --help' for more\n", stderr);
}

}  // namespace vimoratag_tool
