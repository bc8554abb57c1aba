/*
 * Replays the sessions of one task through its range of variants and writes the answers to the
 * labelled requests as a single part file. RunSweepTask reads the plan and labels from the plan
 * folder, compares the library with the plan's, then goes through the sessions and, within each,
 * through batches of variant configurations. The part's text grows in memory and is written only
 * after the last batch has succeeded, so a failing replay writes no partial results. JudgeSession
 * lies outside that path: it joins matched answers with their labels for judging.
 */
#include "tools/vimoratag/tuning/sweep_task.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <numeric>

#include "tools/vimoratag/common/exit_codes.h"
#include "tools/vimoratag/common/file_name.h"
#include "tools/vimoratag/common/message.h"
#include "tools/vimoratag/tuning/plan_files.h"
#include "tools/vimoratag/tuning/sweep_plan.h"
#include "tools/vimoratag/tuning/task_scratch.h"

namespace vimoratag_tool {

namespace {

// Variants replayed together in one pass over a session. A task of 600 variants takes three
// passes, of 256, 256 and 88, and replays the session in each.
constexpr size_t kAnalyzersPerPass = 256;

// Puts the task's number in the message, so that the lines of tasks running side by side can be
// told apart.
int Fail(size_t task, int status, const std::string& error) {
  std::fprintf(stderr, "vimoratag sweep-task %zu: %s\n", task, error.c_str());
  return status;
}

// One part line: a variant's answers to the labelled requests of a session.
std::string PartLineOf(size_t variant, size_t session, const std::vector<size_t>& labels,
                       const std::vector<size_t>& matched, const std::vector<RequestKey>& requests,
                       const std::vector<Answer>& answers) {
  PartLine line;
  line.variant = variant;
  line.session = session;
  // `labels` and `matched` run in parallel: labels[i] is a label's index and matched[i] the index
  // of its request, which also selects the answer.
  for (size_t i = 0; i < labels.size(); ++i)
    line.requests.push_back(
        {labels[i], requests[matched[i]].line, requests[matched[i]].id, answers[matched[i]]});
  return PartLineText(line);
}

}  // namespace

std::vector<Judged> JudgeSession(const LabelsFile& file, const std::vector<size_t>& labels,
                                 const std::vector<size_t>& matched, const std::string& session,
                                 const std::vector<RequestKey>& requests,
                                 const std::vector<Answer>& answers) {
  // Sorts positions instead of the vectors, so `labels` and `matched` stay paired: matched {7, 2,
  // 5} gives the order 1, 2, 0. The sort is stable, so labels naming the same request keep their
  // order.
  std::vector<size_t> order(labels.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return matched[a] < matched[b]; });
  std::vector<Judged> judged;
  for (size_t i : order) {
    Judged j;
    j.session = session;
    j.line = requests[matched[i]].line;
    j.id = requests[matched[i]].id;
    j.label = file.labels[labels[i]];
    j.answer = answers[matched[i]];
    judged.push_back(j);
  }
  return judged;
}

int RunSweepTask(const std::string& dir, size_t task, const std::string& library) {
  SweepPlan plan;
  LabelsFile labels;
  std::vector<size_t> sessionOf;
  std::string error;
  if (!ReadPlan(dir, plan, error)) return Fail(task, kExitUsage, error);
  if (task >= plan.tasks.size()) {
    return Fail(task, kExitUsage, "the plan holds " + std::to_string(plan.tasks.size()) + " tasks, from 0");
  }
  // The library is the one whoever started the task chose, never the plan
  // folder's; the plan's is only compared, so that one plan's parts never
  // come from two libraries.
  const std::string ownLibrary = PlanLibraryPath(library);
  if (ownLibrary != plan.library) {
    return Fail(task, kExitUsage,
                "--library \"" + ForMessage(ownLibrary, 4096) + "\" is not the plan's library \"" +
                    ForMessage(plan.library, 4096) +
                    "\"; the tasks of a plan all use the library it was made with");
  }
  std::vector<GivenSession> given;
  // A session beyond the end of the plan's digests gets an empty one, which avoids reading past
  // the vector.
  for (size_t s = 0; s < plan.sessions.size(); ++s)
    given.push_back({plan.sessions[s].name, s < plan.sessionSha256.size() ? plan.sessionSha256[s] : ""});
  LabelMatching matching;
  matching.checkFiles = false;  // the sweep checked them when it wrote the plan
  size_t skipped = 0;
  if (!ReadLabels(PlanLabelsPath(dir), plan.labelsName, labels, error) ||
      !AssignSessionsByFile(labels, given, matching, sessionOf, skipped, error)) {
    return Fail(task, kExitUsage, error);
  }
  LibraryApi api;
  if (!api.Load(ownLibrary)) return Fail(task, kExitFailed, api.Error());
  // Once created, the folder is removed by the destructor on each return below, failures included.
  TaskScratch scratch;
  if (!scratch.Create(dir, task, error)) return Fail(task, kExitFailed, error);
  const PlanTask& share = plan.tasks[task];
  std::vector<std::string> configs;
  // Configuration files are numbered across the whole plan, so configs[0] belongs to
  // share.firstVariant, not to variant 0.
  for (size_t v = 0; v < share.variantCount; ++v)
    configs.push_back(VariantConfigPath(dir, share.firstVariant + v));
  // Lines are added session by session and, within a session, by rising variant number.
  std::string part;
  for (size_t s : share.sessions) {
    const std::vector<size_t> mine = LabelsOfSession(sessionOf, s);
    // Each analyzer holds a log file open: a task of many variants replays
    // its session once per batch, so it stays within the open files allowed.
    for (size_t first = 0; first < configs.size(); first += kAnalyzersPerPass) {
      const size_t count = std::min(kAnalyzersPerPass, configs.size() - first);
      const std::vector<std::string> batch(configs.begin() + static_cast<std::ptrdiff_t>(first),
                                           configs.begin() + static_cast<std::ptrdiff_t>(first + count));
      SessionAnswers answers;
      const int status =
          ReplayThroughVariants(api, plan.sessions[s].path, batch, answers, error, scratch.Path());
      if (status != kExitOk) return Fail(task, status, error);
      // Matched anew in each pass, since the indices refer to the requests this replay returned.
      std::vector<size_t> matched;
      if (!MatchRequests(labels, mine, plan.sessions[s].name, answers.requests, matched, error)) {
        return Fail(task, kExitUsage, error);
      }
      // Once per session over the whole sweep: by the task with its first variants.
      if (first == 0 && share.firstVariant == 0) {
        for (const std::string& warning : LabelWarnings(labels, mine, matched, answers.windows))
          Message(warning);
      }
      // Turns the place in the batch back into the plan's number: firstVariant 300, a batch
      // starting at 256 and v = 3 give variant 559.
      for (size_t v = 0; v < count; ++v) {
        part += PartLineOf(share.firstVariant + first + v, s, mine, matched, answers.requests,
                           answers.byVariant[v]);
      }
    }
  }
  if (!WriteFileAtomically(TaskPartPath(dir, task), part, error)) return Fail(task, kExitFailed, error);
  return kExitOk;
}

}  // namespace vimoratag_tool
