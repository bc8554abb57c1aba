/*
 * Turns the options of a sweep into a checked plan, hands it to the local engine or to Slurm, and
 * merges a plan folder's parts into results and a ranking. RunSweepCommand refuses options that do
 * not fit together, then follows one of four paths: collect, resume, a Slurm run or a local run.
 * Both runs begin with PlanSweep, which leaves the tasks empty; the caller splits them, because
 * the size of a share depends on the engine. A failing step passes its exit code up through the
 * return values, and nothing after it runs.
 */
#include "tools/vimoratag/tuning/sweep_run.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "tools/vimoratag/common/exit_codes.h"
#include "tools/vimoratag/common/file_name.h"
#include "tools/vimoratag/common/usable_cores.h"
#include "tools/vimoratag/tuning/evaluate_sessions.h"
#include "tools/vimoratag/tuning/local_engine.h"
#include "tools/vimoratag/tuning/local_sweep.h"
#include "tools/vimoratag/tuning/output_check.h"
#include "tools/vimoratag/tuning/provenance.h"
#include "tools/vimoratag/tuning/ranking.h"
#include "tools/vimoratag/tuning/slurm_engine.h"
#include "tools/vimoratag/tuning/sweep_merge.h"
#include "tools/vimoratag/tuning/sweep_outputs.h"

namespace vimoratag_tool {

namespace {

namespace fs = std::filesystem;

// Worker processes at most, so a typo in -j cannot start thousands at once.
constexpr size_t kMaxJobs = 1024;

// Prints the reason and hands the status back, so that a caller can report and leave in one return
// statement.
int Fail(int status, const std::string& error) {
  std::fprintf(stderr, "vimoratag sweep: %s\n", error.c_str());
  return status;
}

// Appends one axis for each --vary in the order given. That order carries through to plan.keys and
// to the values inside a Variant, so `axes` has to be empty on entry. After a failure it may still
// hold the axes parsed before the bad one.
bool ParseAxes(const std::vector<std::string>& vary, std::vector<VaryAxis>& axes, std::string& error) {
  std::set<std::string> keys;
  if (vary.empty()) {
    error = "give at least one --vary KEY=V1,V2,... or KEY=A:B:STEP";
    return false;
  }
  for (const std::string& text : vary) {
    VaryAxis axis;
    if (!ParseVary(text, axis, error)) return false;
    // insert reports false for a key already present: a variant can give a setting only one value,
    // so a second --vary of it is refused even with other values.
    if (!keys.insert(axis.key).second) {
      error = "--vary " + text + ": " + axis.key + " is varied twice";
      return false;
    }
    axes.push_back(axis);
  }
  return true;
}

// The index into `summaries` is taken as the variant's number in the plan, so they must come in
// plan order, not ranked.
bool WriteResults(const std::string& output, const SweepPlan& plan, const std::vector<Summary>& summaries,
                  std::string& error) {
  std::string text;
  for (size_t v = 0; v < summaries.size(); ++v) text += FormatResultLine(plan, v, summaries[v]) + "\n";
  // Text still buffered for standard output goes out first, so it cannot end up after the results
  // should both reach the same stream.
  std::fflush(stdout);
  return WriteOutputFile(output, text, error);
}

}  // namespace

int PlanSweep(const SweepOptions& options, SweepPlan& plan, BaseConfig& base, std::vector<VaryAxis>& axes) {
  std::string error;
  LabelsFile labels;
  std::vector<size_t> sessionOf;
  std::vector<std::string> digests;
  std::vector<std::string> rankKeys;
  size_t skipped = 0;
  // The order of this chain matters: the session files are checked before the labels are matched
  // to them, and `error` holds the reason of the first check that failed.
  if (!CheckSessionFiles(options.sessions, error) ||
      !ReadLabelsOfSessions(options.labels, options.sessions, labels, sessionOf, digests, skipped, error) ||
      !ParseAxes(options.vary, axes, error) || !ParseRankKeys(options.rank, rankKeys, error)) {
    return Fail(kExitUsage, error);
  }
  if (!MisplacedOutputOption(options).empty()) return Fail(kExitUsage, MisplacedOutputOption(options));
  // seedGiven tells an explicit --seed 0 from no seed at all; a draw can be repeated only by
  // someone who knows its seed.
  if (options.random > 0 && !options.seedGiven) return Fail(kExitUsage, "--random N needs --seed S");
  // RandomVariants allocates all its variants at once and has no limit of its own, so the count is
  // bounded before the call. ProductVariants checks the same limit itself.
  if (options.random > kMaxVariants) {
    return Fail(kExitUsage,
                "--random " + std::to_string(options.random) + ": at most " + std::to_string(kMaxVariants));
  }
  if (!LoadBaseConfig(options.base, base, error))
    return Fail(kExitFailed, "--config " + options.base + ":\n" + error);
  // With axes of 3 and 4 values, --random 5 gives five drawn variants, while no --random gives all
  // 12 combinations.
  if (options.random > 0) {
    plan.variants = RandomVariants(axes, options.random, options.seed);
  } else if (!ProductVariants(axes, plan.variants, error)) {
    return Fail(kExitUsage, error);
  }
  plan.labelsName = options.labels;
  plan.library = PlanLibraryPath(options.library);
  // Keys follow the order of the axes, so value a of a variant belongs to plan.keys[a].
  for (const VaryAxis& axis : axes) plan.keys.push_back(axis.key);
  // The name stays as typed and the path becomes absolute, so a task can open the session from
  // another working directory.
  for (const std::string& s : options.sessions) plan.sessions.push_back({s, fs::absolute(s).string()});
  plan.sessionSha256 = digests;
  NoteSkippedLabels("sweep", options.labels, skipped);
  return kExitOk;
}

// Checks the ranking and output options itself, because --collect arrives here without passing
// through PlanSweep.
int CollectSweep(const std::string& dir, const SweepPlan& plan, const SweepOptions& options) {
  std::string error;
  LabelsFile labels;
  SweepResults results;
  std::vector<std::string> rankKeys;
  if (!ParseRankKeys(options.rank, rankKeys, error)) return Fail(kExitUsage, error);
  if (!MisplacedOutputOption(options).empty()) return Fail(kExitUsage, MisplacedOutputOption(options));
  // The labels come from the plan folder, not from options.labels, which is empty when the sweep
  // is taken from a plan.
  if (!ReadLabels(PlanLabelsPath(dir), plan.labelsName, labels, error) ||
      !MergeSweep(dir, plan, labels, results, error)) {
    return Fail(kExitUsage, error);  // a plan folder's file that no sweep wrote
  }
  if (!results.incomplete.empty()) {
    // A Slurm plan's missing tasks are named with what Slurm says of them.
    std::vector<std::string> lines =
        IsSlurmPlan(dir) ? DescribeMissingSlurmTasks(dir, plan) : results.incomplete;
    // With no description from Slurm, the merge's own lines still name what is missing.
    if (lines.empty()) lines = results.incomplete;
    for (const std::string& line : lines) std::fprintf(stderr, "vimoratag sweep: %s\n", line.c_str());
    return Fail(kExitFailed, "the sweep is incomplete; no results written");
  }
  // RESULTS keeps the plan's order of variants. The ranking is worked out afterwards and goes to
  // the table and to WriteSweepOutputs.
  if (!WriteResults(options.output, plan, results.summaries, error)) return Fail(kExitFailed, error);
  const std::vector<size_t> ranked = RankVariants(results.summaries, rankKeys);
  std::fprintf(stderr, "vimoratag sweep: %zu variants over %zu session%s, ranked by %s\n",
               plan.variants.size(), plan.sessions.size(), plan.sessions.size() == 1 ? "" : "s",
               JoinRankKeys(rankKeys).c_str());
  PrintRankedTable(stderr, plan, results.summaries, ranked, rankKeys);
  return WriteSweepOutputs(dir, plan, options, results, ranked, rankKeys);
}

int RunLocalSweep(const SweepOptions& options) {
  SweepPlan plan;
  BaseConfig base;
  std::vector<VaryAxis> axes;
  int status = PlanSweep(options, plan, base, axes);
  if (status != kExitOk) return status;
  if (options.jobs > kMaxJobs) {
    return Fail(kExitUsage, "-j " + std::to_string(options.jobs) + ": at most " + std::to_string(kMaxJobs));
  }
  size_t jobs = options.jobs != 0 ? options.jobs : static_cast<size_t>(UsableCores());
  // With 0 jobs the division below would give (0 + sessions - 1) / sessions = 0 shares.
  if (jobs == 0) jobs = 1;
  // A session is decoded once per task; with fewer sessions than workers
  // the variants are shared out as well.
  const size_t sessions = plan.sessions.size();
  // Rounds jobs / sessions up to get the shares the variants are cut into. 8 jobs and 3 sessions
  // give (8 + 2) / 3 = 3 shares, enough work for all workers; 8 jobs and 10 sessions give 17 / 10
  // = 1, so the variants stay together. MisplacedRunOption has refused an empty session list
  // before this divides by its size.
  plan.tasks = SplitTasks(sessions, plan.variants.size(), 1, (jobs + sessions - 1) / sessions);
  plan.engine = "local";
  return StartLocalSweep(plan, base, axes, options, jobs);
}

namespace {

// --collect DIR and --resume DIR take the sweep from the plan in DIR.
std::string MisplacedPlanDirOption(const SweepOptions& o) {
  // Reached only when at least one of the two is set, so an empty `collect` means --resume.
  const std::string mode = o.collect.empty() ? "--resume" : "--collect";
  if (!o.collect.empty() && !o.resume.empty()) return "give either --collect DIR or --resume DIR";
  // -j is accepted with --resume, since a local plan is finished by workers on this machine; with
  // --collect nothing runs, so it is refused.
  if (!o.labels.empty() || !o.vary.empty() || !o.sessions.empty() || o.engine != "local" ||
      !o.shared.empty() || (o.jobs != 0 && o.resume.empty()))
    return mode + " DIR takes the sweep from its plan: no --labels, --vary, --engine, --shared" +
           (o.resume.empty() ? ", -j" : "") + " or SESSION";
  if (!o.collect.empty() && (o.wait || !o.partition.empty() || o.requeue || o.noRequeue))
    return "--collect takes no --wait, --partition, --requeue or --no-requeue";
  if (!o.collect.empty() && o.output.empty()) return "--collect DIR needs -o RESULTS";
  return "";
}

// Checks the options of a new sweep; the first rule broken is the one reported.
std::string MisplacedRunOption(const SweepOptions& o) {
  const bool slurm = o.engine == "slurm";
  if (o.engine != "local" && !slurm) return "--engine " + o.engine + ": expected local or slurm";
  // Both sides are truth values, so they differ exactly when one of --engine slurm and --shared is
  // given without the other.
  if (slurm != !o.shared.empty())
    return slurm ? "--engine slurm needs --shared DIR" : "--shared needs --engine slurm";
  if (slurm && o.jobs != 0) return "-j is the local engine's; a Slurm sweep runs one array task a share";
  if (!slurm && (o.wait || !o.partition.empty() || o.sessionsPerTask != 1 || o.requeue || o.noRequeue))
    return "--wait, --partition, --sessions-per-task, --requeue and --no-requeue need --engine slurm";
  if (o.sessionsPerTask == 0) return "--sessions-per-task must be at least 1";
  if (o.labels.empty() || o.vary.empty() || o.sessions.empty())
    return "give --labels LABELS, at least one --vary and the SESSION files";
  // Without --wait the command returns once the job is submitted, when there are no results to
  // write yet.
  if (slurm && !o.wait && !o.output.empty())
    return "-o needs --wait with --engine slurm; without it, collect later with --collect DIR -o RESULTS";
  if ((!slurm || o.wait) && o.output.empty()) return "give -o RESULTS";
  return "";
}

}  // namespace

std::string MisplacedSweepOption(const SweepOptions& o) {
  // Checked ahead of the split because the pair contradicts itself in a new sweep and in a resumed
  // one alike.
  if (o.requeue && o.noRequeue) return "give either --requeue or --no-requeue";
  return o.collect.empty() && o.resume.empty() ? MisplacedRunOption(o) : MisplacedPlanDirOption(o);
}

namespace {

// Packs two flags into one word, left empty when neither was given. MisplacedSweepOption refuses
// both together; here --requeue would win. The braces fill SlurmSubmit by position, so their order
// must follow its fields.
SlurmSubmit SubmitOptions(const SweepOptions& options) {
  const std::string requeue = options.requeue ? "requeue" : options.noRequeue ? "no-requeue" : "";
  return {options.partition, options.wait, requeue, PlanLibraryPath(options.library)};
}

// --resume DIR: a local plan is finished here; a Slurm plan's tasks are submitted again.
int ResumeSweepDir(const SweepOptions& options) {
  const std::string dir = fs::absolute(options.resume).lexically_normal().string();
  SweepPlan plan;
  std::string error;
  if (!ReadPlan(dir, plan, error)) return Fail(kExitUsage, error);
  // The tasks load this process's own library; the folder's is used only
  // when the user names it.
  if (plan.library != PlanLibraryPath(options.library)) {
    const std::string library = ForMessage(plan.library, 4096);
    return Fail(kExitUsage,
                "the plan was made with library \"" + library + "\"; resume with --library " + library);
  }
  if (plan.engine == "local") return ResumeLocalSweep(dir, plan, options);
  // Which engine a plan belongs to is known only once it has been read, so these options are
  // refused here and not in MisplacedPlanDirOption.
  if (!options.output.empty() || options.jobs != 0)
    return Fail(
        kExitUsage,
        "--resume of a Slurm sweep submits tasks: no -o or -j; collect with --collect DIR -o RESULTS");
  return ResumeSlurmSweep(dir, SubmitOptions(options));
}

}  // namespace

int RunSlurmSweep(const SweepOptions& options) {
  SweepPlan plan;
  BaseConfig base;
  std::vector<VaryAxis> axes;
  int status = PlanSweep(options, plan, base, axes);
  if (status != kExitOk) return status;
  // Each array task takes its sessions through every variant, so a session
  // is decoded once; the array holds sessions / sessionsPerTask tasks.
  plan.tasks = SplitTasks(plan.sessions.size(), plan.variants.size(), options.sessionsPerTask, 1);
  plan.engine = "slurm";
  // Array tasks run as processes of their own, so the folder is passed in a form that does not
  // depend on the working directory.
  const std::string dir = fs::absolute(options.shared).lexically_normal().string();
  std::string error;
  // Only --wait goes on to write results in this process. Their outputs are checked before
  // submission, so a problem found here does not cost a finished job.
  if (options.wait && !CheckOutputs(options, error)) return Fail(kExitUsage, error);
  if (!SlurmCanUseDir(dir, error) || !WritePlan(dir, plan, options.labels, base, axes, error))
    return Fail(kExitUsage, error);
  if (!WritePlanProvenance(dir, options, plan, base, axes, error)) return Fail(kExitFailed, error);
  // A new sweep submits each task of the plan, numbered from 0.
  std::vector<size_t> tasks(plan.tasks.size());
  for (size_t t = 0; t < tasks.size(); ++t) tasks[t] = t;
  status = SubmitSlurmTasks(dir, tasks, SubmitOptions(options));
  if (status != kExitOk) return status;
  if (!options.wait) {
    std::fprintf(stderr,
                 "vimoratag sweep: when the job has ended: vimoratag sweep --collect DIR -o RESULTS\n");
    return kExitOk;
  }
  return CollectSweep(dir, plan, options);
}

// Sessions, variants and tasks come from the folder's plan; the options still supply the ranking
// and the outputs.
int CollectSweepDir(const SweepOptions& options) {
  SweepPlan plan;
  std::string error;
  if (!ReadPlan(options.collect, plan, error)) return Fail(kExitUsage, error);
  return CollectSweep(options.collect, plan, options);
}

int RunSweepCommand(const SweepOptions& options) {
  const std::string misplaced = MisplacedSweepOption(options);
  if (!misplaced.empty()) return Fail(kExitUsage, misplaced);
  if (!options.collect.empty()) return CollectSweepDir(options);
  if (!options.resume.empty()) return ResumeSweepDir(options);
  return options.engine == "slurm" ? RunSlurmSweep(options) : RunLocalSweep(options);
}

}  // namespace vimoratag_tool
