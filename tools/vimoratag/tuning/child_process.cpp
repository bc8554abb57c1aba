/*
 * Starts child programs with posix_spawnp, without a shell in between. SpawnProgram hands the
 * running child's pid to the caller, while RunProgram collects the child's standard output through
 * a pipe and waits for its exit code.
 */
#include "tools/vimoratag/tuning/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

extern char** environ;

namespace vimoratag_tool {

namespace {

std::vector<char*> ArgVector(std::vector<std::string>& args) {
  // The pointers refer to the strings in args, which must outlive the result. The closing null
  // marks the end of the list for the new program.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

pid_t Spawn(std::vector<std::string> args, const posix_spawn_file_actions_t* actions, std::string& error) {
  std::vector<char*> argv = ArgVector(args);
  // A sweep ignores SIGPIPE to see a closed output as a write error; an
  // ignored signal would stay ignored in the child.
  posix_spawnattr_t attributes;
  sigset_t defaults;
  ::posix_spawnattr_init(&attributes);
  ::sigemptyset(&defaults);
  ::sigaddset(&defaults, SIGPIPE);
  ::posix_spawnattr_setsigdefault(&attributes, &defaults);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, args[0].c_str(), actions, &attributes, argv.data(), environ);
  ::posix_spawnattr_destroy(&attributes);
  // posix_spawnp returns the error number itself, so errno is not consulted.
  if (rc != 0) {
    error = "cannot start " + args[0] + ": " + std::strerror(rc);
    return -1;
  }
  return pid;
}

// Waits for `pid`; its exit code, or -1 when a signal ended it.
int WaitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string SelfPath() {
  std::vector<char> path(4096);
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size() - 1);
  // readlink adds no terminating null, so its count sets the length. An empty result means
  // failure.
  return n > 0 ? std::string(path.data(), static_cast<size_t>(n)) : std::string();
}

// The caller has to wait for the returned pid. The child shares this process's standard streams;
// -1 means it did not start.
pid_t SpawnProgram(const std::vector<std::string>& args, std::string& error) {
  return Spawn(args, nullptr, error);
}

bool RunProgram(const std::vector<std::string>& args, std::string& output, int& exitCode, std::string& error,
                bool quiet) {
  int fds[2];
  if (::pipe(fds) != 0) {
    error = std::string("cannot create a pipe: ") + std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  if (quiet) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const pid_t pid = Spawn(args, &actions, error);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  output.clear();
  char buffer[4096];
  // Drains the pipe before waiting, because a child blocked on a full pipe would never exit. The
  // end of the data shows only once every write end is closed, hence the parent's close above.
  // After a failed spawn no writer remains, so the loop ends at once.
  for (;;) {
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n > 0) {
      output.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(fds[0]);
  if (pid < 0) return false;
  exitCode = WaitFor(pid);
  // A non-zero exit also returns false, but output and exitCode are already filled in.
  if (exitCode != 0) {
    error = args[0] + (exitCode < 0 ? std::string(" was killed by a signal")
                                    : " exited with " + std::to_string(exitCode));
    return false;
  }
  return true;
}

}  // namespace vimoratag_tool
