// The report of a run: a session replayed with the library's log on, or a
// device capture with its dump folder, turned into one page.
#ifndef VIMORATAG_TOOLS_REPORT_REPORT_RUN_H
#define VIMORATAG_TOOLS_REPORT_REPORT_RUN_H

#include <cstdint>
#include <string>

namespace vimoratag_tool {

struct ReportOptions {
  std::string session;
  std::string capture;
  std::string dumps;
  std::string output;
  std::string config;
  std::string library;
  int32_t run = 0;
};

// Writes the page of the session or the capture (exactly one of them is
// given) to `options.output`; returns the exit code.
int MakeReport(const ReportOptions& options);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_REPORT_REPORT_RUN_H
