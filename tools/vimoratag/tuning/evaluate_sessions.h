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
  bool progress = false;  // the progress line off a terminal too
};

// Checks that every session is a file (a session is replayed more than
// once, so standard input will not do); false with `error`.
bool CheckSessionFiles(const std::vector<std::string>& sessions, std::string& error);

// Reads the labels and names each label's session; false with `error`.
bool ReadLabelsFor(const std::string& path, const std::vector<std::string>& sessions, LabelsFile& labels,
                   std::vector<size_t>& sessionOf, std::string& error);

// ReadLabelsFor that also takes the labels of sessions not given (their
// sessionOf is kSessionNotGiven, counted in `skipped`) and matches a label
// carrying "sessionSha256" by the session file's digest (`digests`, one per
// session, empty when no label has one).
bool ReadLabelsOfSessions(const std::string& path, const std::vector<std::string>& sessions,
                          LabelsFile& labels, std::vector<size_t>& sessionOf,
                          std::vector<std::string>& digests, size_t& skipped, std::string& error);

// "COMMAND: LABELS: N labels of sessions not given, skipped" when there are some.
void NoteSkippedLabels(const std::string& command, const std::string& labels, size_t skipped);

// Prints one line per labelled request and the summary on standard output,
// the tables on standard error; returns the exit code.
int EvaluateSessions(const EvaluateOptions& options);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_TUNING_EVALUATE_SESSIONS_H
