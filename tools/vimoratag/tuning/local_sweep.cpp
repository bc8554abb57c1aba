/*
 * Carries a local sweep through its stages: check the outputs, write the plan into a new temporary
 * folder, run the tasks, collect the results, remove the folder. Starting and resuming meet in
 * RunAndCollect, which works from the part files in the folder, so a resumed sweep differs from a
 * new one only in how many parts are already there. StopSignals has to live across the whole run,
 * because the engine watches its flag and the stages after the engine look at the same flag.
 * Whatever prevents the end leaves the folder in place, with the command that continues it
 * printed.
 */
#include "tools/vimoratag/tuning/local_sweep.h"

#include <signal.h>
#include <stdlib.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "tools/vimoratag/common/exit_codes.h"
#include "tools/vimoratag/common/file_name.h"
#include "tools/vimoratag/common/temp_file.h"
#include "tools/vimoratag/common/usable_cores.h"
#include "tools/vimoratag/tuning/local_engine.h"
#include "tools/vimoratag/tuning/output_check.h"
#include "tools/vimoratag/tuning/provenance.h"
#include "tools/vimoratag/tuning/task_scratch.h"

namespace vimoratag_tool {

namespace {

namespace fs = std::filesystem;

// The signal that asked the sweep to stop. A handler can set nothing else;
// this is the one value the process shares with it.
volatile std::sig_atomic_t gStopSignal = 0;

void NoteStop(int signal) { gStopSignal = signal; }

// While it lives, SIGINT, SIGTERM and SIGHUP only ask the sweep to stop (it
// then ends its workers and keeps the plan), and a closed standard output
// is a write error instead of the end of the process.
class StopSignals {
 public:
  // The flag is cleared before the handlers are installed, so a signal that arrives straight
  // afterwards is not wiped out.
  StopSignals() {
    gStopSignal = 0;
    struct sigaction action {};
    action.sa_handler = NoteStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: waitpid returns to look at the flag
    for (size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &action, &mOld[i]);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &mOldPipe);
  }
  // A copy would restore the old actions a second time, at the end of its own life.
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  ~StopSignals() {
    for (size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &mOld[i], nullptr);
    ::sigaction(SIGPIPE, &mOldPipe, nullptr);
  }

  const volatile std::sig_atomic_t* Flag() const { return &gStopSignal; }
  int Signal() const { return gStopSignal; }

  // Ends the process by the signal that stopped it, as the shell expects.
  [[noreturn]] void Reraise() {
    // Must be called only once a signal is noted. The default action comes back first, because
    // raising with NoteStop installed would merely set the flag again. _Exit is reached if the
    // raise does not end the process, with the shell's convention for the code: SIGTERM, 15, gives
    // 143.
    const int signal = gStopSignal;
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    std::_Exit(128 + signal);
  }

 private:
  // mOld keeps the previous actions in this order, so both loops must index the two arrays alike.
  static constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};
  std::array<struct sigaction, 3> mOld{};
  struct sigaction mOldPipe {};
};

// A part file's existence is the whole test of a finished task; its content is not read here. The
// numbers returned are positions in plan.tasks: with parts for 0 and 2 of four tasks, the result
// is 1 and 3. A path that cannot be examined counts as missing instead of throwing.
std::vector<size_t> TasksWithoutParts(const std::string& dir, const SweepPlan& plan) {
  std::vector<size_t> tasks;
  std::error_code ec;
  for (size_t t = 0; t < plan.tasks.size(); ++t) {
    if (!fs::is_regular_file(TaskPartPath(dir, t), ec)) tasks.push_back(t);
  }
  return tasks;
}

// A killed task's half-written part, which no running task will rename.
void RemovePartials(const std::string& dir) {
  // A parts folder that cannot be opened sets `ec` and ends the loop at once. Removal has its own
  // error code, so one file that stays does not stop the scan.
  std::error_code ec;
  for (fs::directory_iterator it(dir + "/parts", ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code removed;
    if (it->path().filename().string().find(".partial.") != std::string::npos)
      fs::remove(it->path(), removed);
  }
}

// Without -o the word RESULTS stands in the printed command, for the user to replace.
std::string ResultsName(const SweepOptions& options) {
  return options.output.empty() ? std::string("RESULTS") : ForMessage(options.output);
}

// `resume` is true when tasks may still be missing, and false when the tasks ran and only
// collecting failed; the command then leaves the output name open instead of repeating the one
// given.
void KeepPlan(const std::string& dir, const SweepOptions& options, bool resume) {
  const std::string where = ForMessage(dir, 4096);
  if (resume) {
    std::fprintf(
        stderr,
        "vimoratag sweep: the sweep did not finish; its plan and the finished tasks' results are kept in "
        "%s\nvimoratag sweep: finish it with: vimoratag sweep --resume %s -o %s\n",
        where.c_str(), where.c_str(), ResultsName(options).c_str());
  } else {
    std::fprintf(
        stderr,
        "vimoratag sweep: the results are kept in %s\nvimoratag sweep: write them with: vimoratag sweep "
        "--resume %s -o RESULTS\n",
        where.c_str(), where.c_str());
  }
}

}  // namespace

bool CheckOutputs(const SweepOptions& options, std::string& error) {
  return (options.output.empty() || CheckOutputWritable("-o", options.output, error)) &&
         (options.report.empty() || CheckOutputWritable("--report", options.report, error));
}

namespace {

// The cleaning must come before any worker starts, since RemovePartials would also delete a part
// that is still being written.
int RunAndCollect(const std::string& dir, const SweepPlan& plan, const SweepOptions& options, size_t jobs,
                  StopSignals& signals) {
  RemovePlanScratch(dir);
  RemovePartials(dir);
  int status = RunTasksLocally(dir, TasksWithoutParts(dir, plan), jobs, PlanLibraryPath(options.library),
                               signals.Flag(), options.progress);
  RemovePlanScratch(dir);
  // This test has to come before the one on status: the engine returns kExitOk when it was merely
  // stopped, and collecting would then begin with parts missing.
  if (signals.Signal() != 0) {
    std::fprintf(stderr, "vimoratag sweep: stopped by signal %d\n", signals.Signal());
    KeepPlan(dir, options, true);
    signals.Reraise();
  }
  if (status != kExitOk) {
    KeepPlan(dir, options, true);
    return status;
  }
  status = CollectSweep(dir, plan, options);
  if (status != kExitOk) {
    KeepPlan(dir, options, false);
    return status;
  }
  // Reached only after the results are collected. A folder that cannot be removed does not turn
  // the sweep into a failure.
  std::error_code ec;
  fs::remove_all(dir, ec);
  return kExitOk;
}

}  // namespace

int StartLocalSweep(const SweepPlan& plan, const BaseConfig& base, const std::vector<VaryAxis>& axes,
                    const SweepOptions& options, size_t jobs) {
  std::string dir, error;
  if (!CheckOutputs(options, error)) {
    std::fprintf(stderr, "vimoratag sweep: %s\n", error.c_str());
    return kExitUsage;
  }
  // Installed before the folder exists, so that a signal during the writing is noted and the
  // folder can be removed.
  StopSignals signals;
  std::string pattern = TempDirectory() + "/vimoratag-sweep-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::fprintf(stderr, "vimoratag sweep: cannot create a temporary folder %s\n",
                 ForMessage(pattern).c_str());
    return kExitFailed;
  }
  // mkdtemp replaced the X's in place, so `pattern` is now the real folder name.
  dir = pattern;
  const bool written = WritePlan(dir, plan, options.labels, base, axes, error) &&
                       WritePlanProvenance(dir, options, plan, base, axes, error);
  if (!written || signals.Signal() != 0) {
    // A plan stopped while it is written holds nothing to resume.
    std::error_code ec;
    fs::remove_all(dir, ec);
    // The signal goes first: a plan fully written before the stop leaves `error` empty.
    if (signals.Signal() != 0) signals.Reraise();
    std::fprintf(stderr, "vimoratag sweep: %s\n", error.c_str());
    return kExitUsage;
  }
  return RunAndCollect(dir, plan, options, jobs, signals);
}

int FinishLocalSweep(const std::string& dir, const SweepPlan& plan, const SweepOptions& options,
                     size_t jobs) {
  // StartLocalSweep calls RunAndCollect directly because it already holds a StopSignals;
  // constructing another would reset the flag and lose a signal noted by then.
  StopSignals signals;
  return RunAndCollect(dir, plan, options, jobs, signals);
}

int ResumeLocalSweep(const std::string& dir, const SweepPlan& plan, const SweepOptions& options) {
  std::string error;
  if (options.output.empty()) {
    std::fprintf(stderr, "vimoratag sweep: --resume of a local sweep needs -o RESULTS\n");
    return kExitUsage;
  }
  if (!CheckOutputs(options, error)) {
    std::fprintf(stderr, "vimoratag sweep: %s\n", error.c_str());
    return kExitUsage;
  }
  size_t jobs = options.jobs != 0 ? options.jobs : static_cast<size_t>(UsableCores());
  if (jobs == 0) jobs = 1;
  // Counted for the message; RunAndCollect lists the tasks again after its cleaning.
  const size_t missing = TasksWithoutParts(dir, plan).size();
  std::fprintf(stderr, "vimoratag sweep: resuming %zu of %zu tasks in %s\n", missing, plan.tasks.size(),
               ForMessage(dir, 4096).c_str());
  return FinishLocalSweep(dir, plan, options, jobs);
}

}  // namespace vimoratag_tool
