// vimoratag sweep: the labelled sessions evaluated under many variants of a
// configuration; and sweep-task, one task of a sweep's plan, which the
// sweep's worker processes (or a cluster's tasks) run.
#include <memory>

#include "tools/vimoratag/commands/commands.h"
#include "tools/vimoratag/common/install_paths.h"
#include "tools/vimoratag/tuning/sweep_run.h"
#include "tools/vimoratag/tuning/sweep_task.h"

namespace vimoratag_tool {

// Defines two commands: sweep, which collects the whole description of a sweep and passes it to
// RunSweepCommand, and the hidden sweep-task, which runs a single task of a plan directory through
// RunSweepTask. Each callback holds its own shared state, so the fields CLI11 fills outlive this
// function. Both end by storing the run's result as the exit code.
void RegisterSweep(CLI::App& app) {
  CLI::App* cmd = app.add_subcommand("sweep", "evaluate labelled sessions under variants of a configuration");
  cmd->footer(kExitCodesHelp);
  auto options = std::make_shared<SweepOptions>();
  options->base = DefaultConfigPath();
  // Neither this nor SESSION is required by the parser, so lines such as "sweep --collect DIR -o
  // RESULTS", which work from a plan directory, still parse.
  cmd->add_option("--labels", options->labels, "labels file (JSON Lines, see docs/tuning.md)");
  cmd->add_option("--config", options->base, "BASE configuration the variants change")->capture_default_str();
  cmd->add_option("--vary", options->vary, "KEY=V1,V2,... or KEY=A:B:STEP (repeat for more keys)")
      ->allow_extra_args(false);  // one value per --vary, so the sessions after it stay sessions
  cmd->add_option("--random", options->random,
                  "draw N variants from the values instead of taking every combination");
  // The hook runs only when --seed is on the command line. It ignores its text, since CLI11
  // converts the value into seed by itself, and records that a seed was chosen, which the number
  // alone cannot tell when it equals the default.
  cmd->add_option("--seed", options->seed, "seed of the --random draw")->each([options](const std::string&) {
    options->seedGiven = true;
  });
  // The default shown in the help is the value SweepOptions starts with, captured here before
  // parsing changes it.
  cmd->add_option("--rank", options->rank, "METRIC or METRIC,METRIC2,...: the metrics ranked by, in order")
      ->capture_default_str();
  cmd->add_option("-j,--jobs", options->jobs, "worker processes (default: one per core)");
  cmd->add_option("-o,--output", options->output,
                  "RESULTS file (JSON Lines, one line per variant; - for stdout)");
  cmd->add_option("--report", options->report, "also write an HTML page of the metrics against the values");
  cmd->add_option("--per-request", options->perRequest,
                  "also write every variant's answer to every labelled request (JSON Lines)");
  cmd->add_option("--library", options->library,
                  "libQvVimoraTag.so to load (default: the one of this build)");
  cmd->add_option("SESSION", options->sessions, "session files (not -)");
  cmd->add_flag("--progress", options->progress,
                "show the progress line off a terminal too (on a terminal it is always shown)");
  cmd->add_option("--engine", options->engine, "local (worker processes here) or slurm (a job array)")
      ->capture_default_str();
  cmd->add_option("--shared", options->shared,
                  "with --engine slurm: the plan directory, new or empty, on a filesystem every node sees");
  cmd->add_option("--partition", options->partition, "the Slurm partition of the job");
  cmd->add_option("--sessions-per-task", options->sessionsPerTask,
                  "sessions each array task replays through every variant (default 1)");
  cmd->add_flag("--wait", options->wait, "wait for the Slurm job to end (then collect into -o RESULTS)");
  // This flag and --no-requeue set two separate booleans, so the run can tell a choice that was
  // typed from one left to the default.
  cmd->add_flag(
      "--requeue", options->requeue,
      "with --engine slurm or --resume: a task whose node is lost runs again on another (the default)");
  cmd->add_flag(
      "--no-requeue", options->noRequeue,
      "with --engine slurm or --resume: a task whose node is lost is left for --collect and --resume");
  cmd->add_option(
      "--collect", options->collect,
      "merge the results of a Slurm sweep's plan directory into -o RESULTS; fails while incomplete");
  cmd->add_option(
      "--resume", options->resume,
      "finish a sweep from its kept plan directory: a local one here (-o RESULTS), a Slurm one by "
      "submitting the tasks that have no results");
  cmd->callback([options]() {
    // An empty path means --library was not given. It is replaced here, before the run starts, so
    // RunSweepCommand gets a definite path to work with.
    if (options->library.empty()) options->library = DefaultLibraryPath();
    SetExitCode(RunSweepCommand(*options));
  });

  // Not for people: the entry point of one task of a plan.
  CLI::App* task = app.add_subcommand("sweep-task", "run one task of a sweep's plan directory");
  // In CLI11 an empty group name leaves the command out of the help listing, yet it can still be
  // called by name, which the worker processes depend on.
  task->group("");
  // Three separate shared values do the work of an options struct here; the callback copies the
  // pointers and reads the values only after parsing.
  auto dir = std::make_shared<std::string>();
  auto index = std::make_shared<size_t>(0);
  auto library = std::make_shared<std::string>();
  task->add_option("--plan", *dir, "the plan directory")->required();
  // Counted from 0, so a plan of 4 tasks takes 0 to 3. The initial 0 is never used by accident,
  // because the option is required.
  task->add_option("--task", *index, "the task, from 0")->required();
  // From the starting process, never from the (shared) plan folder.
  task->add_option("--library", *library, "libQvVimoraTag.so to load: the plan's own")->required();
  task->callback([dir, index, library]() { SetExitCode(RunSweepTask(*dir, *index, *library)); });
}

}  // namespace vimoratag_tool
