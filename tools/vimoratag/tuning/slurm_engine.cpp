#include "tools/vimoratag/tuning/slurm_engine.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tools/vimoratag/common/exit_codes.h"
#include "tools/vimoratag/common/file_name.h"
#include "tools/vimoratag/common/temp_file.h"
#include "tools/vimoratag/common/write_all.h"
#include "tools/vimoratag/tuning/child_process.h"
#include "tools/vimoratag/tuning/slurm_task_state.h"

namespace vimoratag_tool {

namespace {

namespace fs = std::filesystem;

// The batch script: fixed text. $1 is the tool and $2 the library, given to
// sbatch as the script's arguments by the submitting process, so that
// nothing a task runs or loads is named by the shared plan folder; the plan
// is the job's working directory. The task's exit status is written beside
// its log (written and renamed, so it is whole), for --collect to tell a
// task that failed from one that was killed or lost with its node, which
// writes none.
const char kBatchScript[] =
    "#!/bin/sh\n"
    "# Written by vimoratag sweep: one task of the plan in this folder, by its array index;\n"
    "# its exit status goes into status/ for vimoratag sweep --collect.\n"
    "\"$1\" sweep-task --plan . --task \"$SLURM_ARRAY_TASK_ID\" --library \"$2\"\n"
    "status=$?\n"
    "tmp=\"status/.task-$SLURM_ARRAY_TASK_ID.$SLURMD_NODENAME.$$\"\n"
    "printf 'job %s_%s exit %s node %s\\n' \"$SLURM_ARRAY_JOB_ID\" \"$SLURM_ARRAY_TASK_ID\" \"$status\" "
    "\"$SLURMD_NODENAME\" > \"$tmp\" &&\n"
    "  mv -f \"$tmp\" \"status/task-$SLURM_ARRAY_TASK_ID\"\n"
    "exit \"$status\"\n";

// The sweep's choice of requeueing its tasks when their node is lost, kept
// for --resume: "requeue" or "no-requeue".
std::string RequeuePath(const std::string& dir) { return dir + "/requeue.txt"; }

std::string BatchScriptPath(const std::string& dir) { return dir + "/sweep-task.sh"; }
std::string JobsPath(const std::string& dir) { return dir + "/jobs.txt"; }

int Fail(const std::string& error) {
  std::fprintf(stderr, "vimoratag sweep: %s\n", error.c_str());
  return kExitFailed;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// Adds the job to jobs.txt, the plan's jobs that --resume asks squeue about.
bool RecordJob(const std::string& dir, const std::string& job, std::string& error) {
  std::string text;
  for (const std::string& line : ReadLines(JobsPath(dir))) text += line + "\n";
  return WriteFileAtomically(JobsPath(dir), text + job + "\n", error);
}

// sbatch --parsable prints "JOBID" or "JOBID;CLUSTER".
std::string JobIdOf(const std::string& output) {
  std::string id = output.substr(0, output.find_first_of(";\n"));
  const bool digits =
      !id.empty() && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
  return digits ? id : std::string();
}

// Slurm expands %-patterns in the whole path of a task's output file, its
// working directory included, so the folder's own % are doubled; the path
// is then absolute.
std::string LogPattern(const std::string& dir) {
  std::string escaped;
  for (char c : dir) escaped += c == '%' ? std::string("%%") : std::string(1, c);
  return escaped + "/logs/task-%a.log";
}

std::vector<std::string> SbatchArgs(const std::string& dir, const std::vector<size_t>& tasks,
                                    const SlurmSubmit& submit, bool requeue, const std::string& self,
                                    const std::string& script) {
  std::vector<std::string> args = {"sbatch",
                                   "--parsable",
                                   "--job-name=vimoratag-sweep",
                                   "--chdir",
                                   dir,
                                   "--array=" + ArrayList(tasks),
                                   "--output=" + LogPattern(dir)};
  // Explicit either way: the cluster's own default (JobRequeue) is not the sweep's.
  args.push_back(requeue ? "--requeue" : "--no-requeue");
  if (!submit.partition.empty()) args.insert(args.end(), {"--partition", submit.partition});
  args.insert(args.end(), {script, self, submit.library});
  return args;
}

// Until squeue lists no task of the job. The job is recorded first (sbatch
// --wait would give its id only once it has ended), so a wait that is
// interrupted leaves a plan that --resume knows to be queued. squeue fails
// while the controller is out of reach, and for a job it no longer holds:
// half a minute of failures in a row ends the wait.
void WaitForJob(const std::string& job) {
  constexpr int kFailuresToGiveUp = 30;
  for (int failures = 0; failures < kFailuresToGiveUp; ::sleep(1)) {
    std::string output, error;
    int code = 0;
    if (!RunProgram({"squeue", "--noheader", "--array", "--jobs=" + job, "--format=%i"}, output, code, error,
                    true)) {
      ++failures;
      continue;
    }
    if (output.find_first_not_of(" \n") == std::string::npos) return;
    failures = 0;
  }
}

// The plan's array tasks that squeue lists as pending or running.
bool QueuedTasks(const std::string& dir, std::set<size_t>& queued, std::string& error) {
  const std::vector<std::string> jobs = ReadLines(JobsPath(dir));
  if (jobs.empty()) return true;
  std::string output;
  int code = 0;
  // Every job's array tasks, one a line; jobs that have left the queue are
  // simply absent (asking for them by id would be an error).
  if (!RunProgram({"squeue", "--noheader", "--array", "--format=%F %K"}, output, code, error)) return false;
  const std::set<std::string> mine(jobs.begin(), jobs.end());
  std::istringstream lines(output);
  for (std::string job, task; lines >> job >> task;) {
    if (mine.count(job) == 0) continue;
    // A pending remainder of an array is listed as a range ("3-5" or "1,4").
    std::replace(task.begin(), task.end(), ',', ' ');
    std::istringstream items(task);
    for (std::string item; items >> item;) {
      size_t first = 0, last = 0;
      char dash = 0;
      std::istringstream range(item);
      if (!(range >> first)) continue;
      last = first;
      if (range >> dash >> last && dash != '-') last = first;
      for (size_t t = first; t <= last && t - first < 1000000; ++t) queued.insert(t);
    }
  }
  return true;
}

// The submission's requeue choice: the one given, else the plan's earlier
// one, else requeue; kept in the plan for the next --resume.
bool ChooseRequeue(const std::string& dir, const std::string& given, bool& requeue, std::string& error) {
  std::string choice = given;
  if (choice.empty()) {
    const std::vector<std::string> kept = ReadLines(RequeuePath(dir));
    choice = !kept.empty() && kept[0] == "no-requeue" ? "no-requeue" : "requeue";
  }
  requeue = choice != "no-requeue";
  return WriteFileAtomically(RequeuePath(dir), choice + "\n", error);
}

}  // namespace

bool IsSlurmPlan(const std::string& dir) {
  std::error_code ec;
  return fs::exists(JobsPath(dir), ec);
}

std::vector<std::string> DescribeMissingSlurmTasks(const std::string& dir, const SweepPlan& plan) {
  const std::vector<size_t> missing = TasksWithoutResults(dir, plan);
  std::vector<std::string> lines;
  if (missing.empty()) return lines;
  const std::vector<std::string> jobs = ReadLines(JobsPath(dir));
  std::string source;
  const SlurmTaskStates states = AskSlurmTaskStates(jobs, source);
  std::string jobList;
  for (const std::string& job : jobs) jobList += (jobList.empty() ? "" : ", ") + ForMessage(job, 24);
  for (size_t t : missing) {
    const auto found = states.find(t);
    const std::vector<std::string> task =
        DescribeSlurmTask(dir, t, found == states.end() ? nullptr : &found->second, jobList);
    lines.insert(lines.end(), task.begin(), task.end());
  }
  return lines;
}

std::string ArrayList(std::vector<size_t> tasks) {
  std::sort(tasks.begin(), tasks.end());
  std::string list;
  for (size_t i = 0; i < tasks.size();) {
    size_t j = i;
    while (j + 1 < tasks.size() && tasks[j + 1] == tasks[j] + 1) ++j;
    if (!list.empty()) list += ",";
    list += std::to_string(tasks[i]);
    if (j > i) list += "-" + std::to_string(tasks[j]);
    i = j + 1;
  }
  return list;
}

bool SlurmCanUseDir(const std::string& dir, std::string& error) {
  if (dir.find('\\') == std::string::npos) return true;
  error = "\"" + dir +
          "\": Slurm takes a backslash in a log file's path as \"no patterns\", so the tasks' logs "
          "would overwrite each other; choose a plan folder without one";
  return false;
}

int SubmitSlurmTasks(const std::string& dir, const std::vector<size_t>& tasks, const SlurmSubmit& submit) {
  std::string error;
  if (!SlurmCanUseDir(dir, error)) return Fail(error);
  const std::string self = SelfPath();
  if (self.empty()) return Fail("cannot find this vimoratag's own path for the job");
  if (submit.library.empty()) return Fail("no library for the job's tasks");
  std::error_code ec;
  for (const char* sub : {"/logs", "/status"}) {
    fs::create_directories(dir + sub, ec);
    if (ec) return Fail("cannot create \"" + dir + sub + "\": " + ec.message());
  }
  // An exit status left by an earlier run of a task is not the new run's.
  for (size_t t : tasks) fs::remove(TaskStatusPath(dir, t), ec);
  bool requeue = true;
  if (!ChooseRequeue(dir, submit.requeue, requeue, error)) return Fail(error);
  // The copy in the plan folder is for people to read; sbatch is given a
  // private one, since anyone who can write the shared folder could swap
  // the script between its writing and sbatch reading it.
  if (!WriteFileAtomically(BatchScriptPath(dir), kBatchScript, error)) return Fail(error);
  TempFile script;
  if (!script.Create("vimoratag-sbatch", error)) return Fail(error);
  if (!WriteAll(script.Fd(), kBatchScript))
    return Fail(std::string("cannot write the batch script: ") + std::strerror(errno));
  std::fprintf(stderr, "vimoratag sweep: submitting %zu task%s of \"%s\" to Slurm (%s)%s\n", tasks.size(),
               tasks.size() == 1 ? "" : "s", dir.c_str(),
               requeue ? "requeued if their node is lost" : "not requeued if their node is lost",
               submit.wait ? ", waiting for them to end" : "");
  std::string output;
  int code = 0;
  const bool ok =
      RunProgram(SbatchArgs(dir, tasks, submit, requeue, self, script.Path()), output, code, error);
  const std::string job = JobIdOf(output);
  if (!ok || job.empty()) {
    return Fail("sbatch did not submit the job: " + (ok ? "no job id in \"" + output + "\"" : error) +
                "; the plan stays in \"" + dir + "\" for --resume");
  }
  if (!RecordJob(dir, job, error)) return Fail(error);
  std::printf("%s\n", job.c_str());
  std::fflush(stdout);
  if (submit.wait) WaitForJob(job);
  return kExitOk;
}

std::vector<size_t> TasksWithoutResults(const std::string& dir, const SweepPlan& plan) {
  std::vector<size_t> missing;
  for (size_t t = 0; t < plan.tasks.size(); ++t) {
    std::error_code ec;
    if (!fs::exists(TaskPartPath(dir, t), ec)) missing.push_back(t);
  }
  return missing;
}

int ResumeSlurmSweep(const std::string& dir, const SlurmSubmit& submit) {
  SweepPlan plan;
  std::string error;
  if (!ReadPlan(dir, plan, error)) {
    Fail(error);
    return kExitUsage;  // as --collect: DIR names no plan
  }
  std::set<size_t> queued;
  if (!QueuedTasks(dir, queued, error)) return Fail("cannot ask squeue which tasks are queued: " + error);
  std::vector<size_t> tasks;
  for (size_t t : TasksWithoutResults(dir, plan)) {
    if (queued.count(t) == 0) tasks.push_back(t);
  }
  if (!queued.empty()) {
    std::fprintf(stderr, "vimoratag sweep: %zu task%s still queued or running, left alone\n", queued.size(),
                 queued.size() == 1 ? "" : "s");
  }
  if (tasks.empty()) {
    std::fprintf(stderr, "vimoratag sweep: nothing to resume in \"%s\"\n", dir.c_str());
    return kExitOk;
  }
  std::fprintf(stderr, "vimoratag sweep: resuming task%s %s\n", tasks.size() == 1 ? "" : "s",
               ArrayList(tasks).c_str());
  return SubmitSlurmTasks(dir, tasks, submit);
}

}  // namespace vimoratag_tool
