// vimoratag evaluate: the labelled requests of some sessions replayed under
// one configuration and judged against the labels.
#ifndef VIMORATAG_TOOLS_TUNING_EVALUATE_SESSIONS_H
#define VIMORATAG_TOOLS_TUNING_EVALUATE_SESSIONS_H

#include <string>
#include <vector>

#include "tools/vimoratag/tuning/labels.h"

namespace vimoratag_tool {

struct EvaluateOptions {
  std::string labels;
  std::string config;
  std::string against;  // a second configuration, set beside the first
  std::string library;
  std::vector<std::string> sessions;
};

// Checks that every session is a file (a session is replayed more than
// once, so standard input will not do); false with `error`.
bool CheckSessionFiles(const std::vector<std::string>& sessions, std::string& error);

// Reads the labels and names each label's session; false with `error`.
bool ReadLabelsFor(const std::string& path, const std::vector<std::string>& sessions, LabelsFile& labels,
                   std::vector<size_t>& sessionOf, std::string& error);

// Prints one line per labelled request and the summary on standard output,
// the tables on standard error; returns the exit code.
int EvaluateSessions(const EvaluateOptions& options);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_TUNING_EVALUATE_SESSIONS_H
