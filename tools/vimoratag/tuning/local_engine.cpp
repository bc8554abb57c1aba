/*
 * Runs sweep tasks as child processes of the tool and folds their exit statuses into one exit
 * code. The overload that takes a plan expands it to task numbers and passes them to the one that
 * takes a list, whose loop starts children until `jobs` are running and then waits for one to end
 * before it refills. The map from pid to task records what is running, and a task counts as done
 * when its pid is reaped. A failure or the stop flag ends the starting, not the waiting.
 */
#include "tools/vimoratag/tuning/local_engine.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "tools/vimoratag/common/exit_codes.h"
#include "tools/vimoratag/common/progress_line.h"
#include "tools/vimoratag/tuning/child_process.h"

namespace vimoratag_tool {

namespace {

pid_t StartTask(const std::string& self, const std::string& dir, size_t task, const std::string& library,
                std::string& error) {
  return SpawnProgram(
      {self, "sweep-task", "--plan", dir, "--task", std::to_string(task), "--library", library}, error);
}

void ShowProgress(ProgressLine& progress, size_t done, size_t total, size_t running) {
  if (!progress.Due()) return;
  progress.Update("sweep: " + std::to_string(done) + " of " + std::to_string(total) + " tasks done, " +
                  std::to_string(running) + " running");
}

}  // namespace

int RunTasksLocally(const std::string& dir, const SweepPlan& plan, size_t jobs, const std::string& library,
                    bool progressAsked) {
  std::vector<size_t> tasks(plan.tasks.size());
  for (size_t t = 0; t < tasks.size(); ++t) tasks[t] = t;
  return RunTasksLocally(dir, tasks, jobs, library, nullptr, progressAsked);
}

int RunTasksLocally(const std::string& dir, const std::vector<size_t>& tasks, size_t jobs,
                    const std::string& library, const volatile std::sig_atomic_t* stop, bool progressAsked) {
  const std::string self = SelfPath();
  ProgressLine progress(progressAsked);
  const auto stopped = [stop] { return stop != nullptr && *stop != 0; };
  std::map<pid_t, size_t> running;  // pid -> task
  size_t next = 0, done = 0;
  bool terminated = false;
  int status = kExitOk;
  // With 0 the start loop would launch nothing and the run would end with every task undone.
  if (jobs == 0) jobs = 1;
  while (done < tasks.size()) {
    while (status == kExitOk && !stopped() && next < tasks.size() && running.size() < jobs) {
      std::string error;
      const pid_t pid = StartTask(self, dir, tasks[next], library, error);
      if (pid < 0) {
        std::fprintf(stderr, "vimoratag sweep: %s\n", error.c_str());
        status = kExitFailed;
        break;
      }
      running[pid] = tasks[next++];
    }
    ShowProgress(progress, done, tasks.size(), running.size());
    // Reached when no child could be started or the stop came first; there is nothing to wait for.
    if (running.empty()) break;
    // SIGTERM goes out once; later rounds only reap the children.
    if (stopped() && !terminated) {
      for (const auto& entry : running) ::kill(entry.first, SIGTERM);
      terminated = true;
    }
    int wstatus = 0;
    const pid_t pid = ::waitpid(-1, &wstatus, 0);
    if (pid < 0) {
      // A handler installed without SA_RESTART interrupts the wait, and going round again lets the
      // loop see the flag.
      if (errno == EINTR) continue;
      break;
    }
    const auto it = running.find(pid);
    // waitpid(-1) reaps any child of the process, so one not started here is passed over
    // uncounted.
    if (it == running.end()) continue;
    const int code = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : kExitFailed;
    // The first failure decides the exit code. Children that end after a stop are not reported,
    // since SIGTERM is expected to end them.
    if (code != kExitOk && status == kExitOk && !stopped()) {
      progress.Clear();
      if (WIFSIGNALED(wstatus)) {
        std::fprintf(stderr, "vimoratag sweep: task %zu was killed by signal %d\n", it->second,
                     WTERMSIG(wstatus));
      } else {
        std::fprintf(stderr, "vimoratag sweep: task %zu failed (exit %d)\n", it->second, code);
      }
      status = code;
    }
    running.erase(it);
    ++done;
  }
  progress.Clear();
  return status;
}

}  // namespace vimoratag_tool
