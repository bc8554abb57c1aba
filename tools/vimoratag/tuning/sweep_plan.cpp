/*
 * Lays out the directory through which separate processes share a sweep, and reads its plan back.
 * WritePlan checks the plan, fills an empty directory with the labels and the variants'
 * configurations, and writes plan.json last, so its presence means the rest was completed.
 * ReadPlan repeats the consistency check, because the file may come from another process. The path
 * functions are the one place where the layout's names are made, and SplitTasks decides which
 * sessions and variants a task covers.
 */
#include "tools/vimoratag/tuning/sweep_plan.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/vimoratag/common/write_all.h"
#include "tools/vimoratag/tuning/plan_files.h"

namespace vimoratag_tool {

namespace {

namespace fs = std::filesystem;

std::string PlanPath(const std::string& dir) { return dir + "/plan.json"; }

// The plan's own consistency, so a task never indexes past a list.
bool CheckPlan(const SweepPlan& plan, std::string& error) {
  // The result is read from `error` itself, so `error` must be empty on entry. Checking goes on
  // after a mismatch, and the last one found is reported.
  for (const Variant& v : plan.variants) {
    if (v.size() != plan.keys.size()) error = "a variant without a value for each key";
  }
  for (const PlanTask& t : plan.tasks) {
    for (size_t s : t.sessions) {
      if (s >= plan.sessions.size()) error = "a task names session " + std::to_string(s) + " of none";
    }
    // Written as a subtraction because firstVariant + variantCount could wrap around with numbers
    // read from a file. The first test makes sure that the subtraction itself cannot go below
    // zero.
    if (t.firstVariant > plan.variants.size() || t.variantCount > plan.variants.size() - t.firstVariant) {
      error = "a task names variants beyond the plan's";
    }
  }
  return error.empty();
}

bool CopyFile(const std::string& from, const std::string& to, std::string& error) {
  std::ifstream in(from, std::ios::binary);
  if (!in) {
    error = "cannot read \"" + from + "\"";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return WriteFileAtomically(to, text.str(), error);
}

bool MakeEmptyDir(const std::string& dir, std::string& error) {
  std::error_code ec;
  // An empty directory that is already there is accepted; a file or a directory with content is
  // refused, so an earlier sweep is not mixed with this one.
  if (fs::exists(dir, ec) && !(fs::is_directory(dir, ec) && fs::is_empty(dir, ec))) {
    error = "\"" + dir + "\" exists and is not an empty directory";
    return false;
  }
  for (const std::string& sub : {dir, dir + "/variants", dir + "/parts"}) {
    fs::create_directories(sub, ec);
    if (ec) {
      error = "cannot create \"" + sub + "\": " + ec.message();
      return false;
    }
  }
  return true;
}

}  // namespace

std::string PlanLibraryPath(const std::string& library) {
  std::error_code ec;
  const fs::path path = fs::absolute(library, ec);
  return ec ? library : path.string();
}

std::string PlanLabelsPath(const std::string& dir) { return dir + "/labels.jsonl"; }

std::string VariantConfigPath(const std::string& dir, size_t variant) {
  char name[32];
  // Numbers start at 1 and are padded to six digits: variant 0 becomes "/variants/000001.xml".
  std::snprintf(name, sizeof name, "/variants/%06zu.xml", variant + 1);
  return dir + name;
}

std::string TaskPartPath(const std::string& dir, size_t task) {
  return dir + "/parts/task-" + std::to_string(task) + ".jsonl";
}

std::string TaskLogPath(const std::string& dir, size_t task) {
  return dir + "/logs/task-" + std::to_string(task) + ".log";
}

std::string DescribeTaskLog(const std::string& dir, size_t task) {
  const std::string path = TaskLogPath(dir, task);
  // Opened at the end, so that tellg() gives the file's size.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return "no log " + path + " (the task has not started)";
  // The reason a task stopped is its last line; only the tail is read.
  const std::streamoff size = in.tellg();
  const std::streamoff tail = std::min<std::streamoff>(size, 4096);
  std::string text(static_cast<size_t>(tail), '\0');
  in.seekg(size - tail);
  in.read(&text[0], tail);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // Trailing line ends are gone by now, so the last newline left is the one before the last line:
  // "a\nb\n" gives "b". A last line longer than the 4096 bytes read is shown without its
  // beginning.
  const size_t start = text.find_last_of('\n');
  const std::string last = start == std::string::npos ? text : text.substr(start + 1);
  if (last.empty()) return "log " + path + " is empty";
  return "log " + path + ": " + last;
}

std::vector<PlanTask> SplitTasks(size_t sessions, size_t variants, size_t sessionsPerTask,
                                 size_t variantChunks) {
  std::vector<PlanTask> tasks;
  // A step of 0 would keep the session loop from advancing, and 0 chunks would divide by zero.
  // More chunks than variants would give empty tasks, so their number is cut to the number of
  // variants.
  if (sessionsPerTask == 0) sessionsPerTask = 1;
  if (variantChunks == 0 || variants == 0) variantChunks = 1;
  if (variantChunks > variants && variants > 0) variantChunks = variants;
  for (size_t first = 0; first < sessions; first += sessionsPerTask) {
    for (size_t c = 0; c < variantChunks; ++c) {
      PlanTask task;
      for (size_t s = first; s < sessions && s < first + sessionsPerTask; ++s) task.sessions.push_back(s);
      // Each range ends where the next begins, so no variant is lost or repeated. For 10 variants
      // in 4 chunks the starts are 0, 2, 5 and 7 and the counts 2, 3, 2 and 3.
      task.firstVariant = variants * c / variantChunks;
      task.variantCount = variants * (c + 1) / variantChunks - task.firstVariant;
      tasks.push_back(task);
    }
  }
  return tasks;
}

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error) {
  // The host as well as the process: tasks on several nodes share the folder.
  char host[256] = {0};
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  const std::string temporary = path + ".partial." + host + "." + std::to_string(::getpid());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = fd >= 0 && WriteAll(fd, text);
  // The data must reach the disk before the rename; otherwise a crash could leave the final name
  // on an incomplete file.
  ok = ok && ::fsync(fd) == 0;
  // Closes the descriptor even after a failed write, and counts a failing close as a failure too.
  if (fd >= 0) ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    error = "cannot write \"" + path + "\": " + std::strerror(errno);
    ::unlink(temporary.c_str());
  }
  return ok;
}

bool WritePlan(const std::string& dir, const SweepPlan& plan, const std::string& labelsPath,
               const BaseConfig& base, const std::vector<VaryAxis>& axes, std::string& error) {
  // The plan is checked before the directory is touched, so an inconsistent plan leaves nothing
  // behind.
  if (!CheckPlan(plan, error) || !MakeEmptyDir(dir, error) ||
      !CopyFile(labelsPath, PlanLabelsPath(dir), error)) {
    return false;
  }
  for (size_t v = 0; v < plan.variants.size(); ++v) {
    std::string text;
    const std::string path = VariantConfigPath(dir, v);
    if (!VariantConfigText(base, axes, plan.variants[v], text, error) ||
        !WriteFileAtomically(path, text, error)) {
      return false;
    }
    // The file is checked as written, at the path the tasks will open. The error then names the
    // variant and its values, since the number alone tells the user little.
    if (!CheckConfigFile(path, error)) {
      std::string values;
      for (size_t k = 0; k < plan.keys.size(); ++k)
        values += (k ? " " : "") + plan.keys[k] + "=" + plan.variants[v][k];
      error = "variant " + std::to_string(v + 1) + " (" + values + "): " + error;
      return false;
    }
  }
  return WriteFileAtomically(PlanPath(dir), PlanText(plan), error);
}

bool ReadPlan(const std::string& dir, SweepPlan& plan, std::string& error) {
  std::ifstream in(PlanPath(dir), std::ios::binary);
  if (!in) {
    error = "cannot read \"" + PlanPath(dir) + "\"";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!ParsePlanText(text.str(), PlanPath(dir), plan, error)) return false;
  if (!CheckPlan(plan, error)) {
    error = PlanPath(dir) + ": " + error;
    return false;
  }
  return true;
}

}  // namespace vimoratag_tool
