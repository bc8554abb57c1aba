/*
 * Replays the labelled requests of each session under one configuration and reports how the
 * answers compare with the labels. EvaluateSessions drives it: check the session files, read the
 * labels and tie each to a session, load the library, then replay, match and judge one session at
 * a time. The judged requests pile up in one list, from which the summary is made at the end. JSON
 * lines go to standard output; progress, notes and tables go to standard error, so the output can
 * be piped.
 */
#include "tools/vimoratag/tuning/evaluate_sessions.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "tools/vimoratag/common/exit_codes.h"
#include "tools/vimoratag/common/file_name.h"
#include "tools/vimoratag/common/message.h"
#include "tools/vimoratag/common/progress_line.h"
#include "tools/vimoratag/common/sha256.h"
#include "tools/vimoratag/tuning/evaluation.h"
#include "tools/vimoratag/tuning/sweep_task.h"
#include "tools/vimoratag/tuning/variant_replay.h"

namespace vimoratag_tool {

namespace {

// Hands `status` back so that a caller can report and leave in one return statement.
int Fail(int status, const std::string& error) {
  std::fprintf(stderr, "vimoratag evaluate: %s\n", error.c_str());
  return status;
}

}  // namespace

// Stops at the first session refused. Duplicates are found by comparing the names as text, before
// the file system is asked.
bool CheckSessionFiles(const std::vector<std::string>& sessions, std::string& error) {
  std::set<std::string> given;
  for (const std::string& session : sessions) {
    if (!given.insert(session).second) {
      error = "session \"" + session + "\" is given twice";
      return false;
    }
    std::error_code ec;
    if (session == "-") {
      error = "a session of - (standard input) cannot be replayed more than once; give the session as a file";
      return false;
    }
    // The error_code overloads do not throw: a lookup that fails reads as false and ends in the
    // message below.
    if (!std::filesystem::is_regular_file(session, ec)) {
      error = "cannot read session \"" + session +
              "\": " + (std::filesystem::exists(session, ec) ? "not a file" : "no such file");
      return false;
    }
  }
  return true;
}

// Same matching as ReadLabelsOfSessions, with the digests and the skip count dropped. Labels of
// other sessions can still come back, marked kSessionNotGiven in `sessionOf`.
bool ReadLabelsFor(const std::string& path, const std::vector<std::string>& sessions, LabelsFile& labels,
                   std::vector<size_t>& sessionOf, std::string& error) {
  std::vector<std::string> digests;
  size_t skipped = 0;
  return ReadLabelsOfSessions(path, sessions, labels, sessionOf, digests, skipped, error);
}

bool ReadLabelsOfSessions(const std::string& path, const std::vector<std::string>& sessions,
                          LabelsFile& labels, std::vector<size_t>& sessionOf,
                          std::vector<std::string>& digests, size_t& skipped, std::string& error) {
  if (!ReadLabels(path, ForMessage(path), labels, error)) return false;
  // Hashing reads whole session files, so it is done only when some label carries a digest; one
  // such label has every session hashed.
  const bool byDigest = std::any_of(labels.labels.begin(), labels.labels.end(),
                                    [](const Label& l) { return !l.sessionSha256.empty(); });
  std::vector<GivenSession> given;
  digests.assign(sessions.size(), "");
  for (size_t s = 0; s < sessions.size(); ++s) {
    if (byDigest && !Sha256OfFile(sessions[s], digests[s], error)) return false;
    given.push_back({sessions[s], digests[s]});
  }
  LabelMatching matching;
  // "a/b/labels.jsonl" gives "a/b"; a bare file name gives an empty folder, which NamesAFile takes
  // as no second place to look.
  matching.labelsDir = std::filesystem::path(path).parent_path().string();
  return AssignSessionsByFile(labels, given, matching, sessionOf, skipped, error);
}

void NoteSkippedLabels(const std::string& command, const std::string& labels, size_t skipped) {
  if (skipped == 0) return;
  std::fprintf(stderr, "vimoratag %s: %s: %zu label%s of sessions not given, skipped\n", command.c_str(),
               ForMessage(labels).c_str(), skipped, skipped == 1 ? "" : "s");
}

int EvaluateSessions(const EvaluateOptions& options) {
  std::string error;
  LabelsFile labels;
  std::vector<size_t> sessionOf;
  std::vector<std::string> digests;
  size_t skipped = 0;
  // The file check comes first, so only regular files get hashed.
  if (!CheckSessionFiles(options.sessions, error) ||
      !ReadLabelsOfSessions(options.labels, options.sessions, labels, sessionOf, digests, skipped, error)) {
    return Fail(kExitUsage, error);
  }
  NoteSkippedLabels("evaluate", options.labels, skipped);
  LibraryApi api;
  if (!api.Load(options.library)) return Fail(kExitFailed, api.Error());
  std::vector<Judged> all;
  ProgressLine progress(options.progress);
  for (size_t s = 0; s < options.sessions.size(); ++s) {
    progress.Update("evaluate: session " + std::to_string(s + 1) + " of " +
                    std::to_string(options.sessions.size()) + ", " + ForMessage(options.sessions[s], 60));
    SessionAnswers answers;
    // One configuration goes in, so its answers are byVariant[0] below.
    const int status = ReplayThroughVariants(api, options.sessions[s], {options.config}, answers, error);
    // Cleared before the status is looked at, so that an error message does not land on the
    // progress line.
    progress.Clear();
    if (status != kExitOk) return Fail(status, error);
    // `mine` holds indices into labels.labels, and `matched` runs parallel to it. A session
    // without labels has an empty `mine`, which MatchRequests accepts.
    const std::vector<size_t> mine = LabelsOfSession(sessionOf, s);
    std::vector<size_t> matched;
    if (!MatchRequests(labels, mine, options.sessions[s], answers.requests, matched, error)) {
      return Fail(kExitUsage, error);
    }
    for (const std::string& warning : LabelWarnings(labels, mine, matched, answers.windows)) Message(warning);
    // Printed session by session: a failure in a later session leaves these lines on standard
    // output with no summary after them.
    for (const Judged& j :
         JudgeSession(labels, mine, matched, options.sessions[s], answers.requests, answers.byVariant[0])) {
      std::printf("%s\n", FormatJudgedLine(j).c_str());
      all.push_back(j);
    }
  }
  const Summary summary = Summarise(all);
  std::printf("%s\n", FormatSummaryLine(summary).c_str());
  // Flushed before the table, so that the summary comes first when both streams go to the same
  // place.
  std::fflush(stdout);
  PrintEvaluationTable(stderr, all, summary);
  return kExitOk;
}

}  // namespace vimoratag_tool
