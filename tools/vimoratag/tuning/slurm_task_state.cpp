/*
 * Builds the lines that explain why a sweep task has no results. AskSlurmTaskStates queries sacct
 * once for the whole list of jobs, or scontrol job by job when sacct fails, and the two parsers
 * fill a map keyed by array task number. Later entries overwrite earlier ones in that map, so jobs
 * must be passed oldest first for a resubmitted task to show its newest run. DescribeSlurmTask
 * then joins one map entry with the exit status file and the end of the log, both read from the
 * plan folder.
 */
#include "tools/vimoratag/tuning/slurm_task_state.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "tools/vimoratag/common/file_name.h"
#include "tools/vimoratag/tuning/child_process.h"
#include "tools/vimoratag/tuning/sweep_plan.h"

namespace vimoratag_tool {

namespace {

// More tasks than Slurm's largest array: a list naming them is not Slurm's.
constexpr size_t kMaxListedTasks = 4000001;
// A log's tail: enough for its last lines, whatever the log's size.
constexpr std::streamoff kLogTail = 4096;
constexpr size_t kLogLines = 3;
constexpr size_t kLogLineBytes = 200;

// The limit of 18 digits keeps std::stoull from throwing in TaskList, and empty text fails too, so
// callers need no check of their own before converting.
bool AllDigits(const std::string& text) {
  return !text.empty() && text.size() <= 18 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "3", "3-5" or "3-5,7,9-10", with a throttle ("%2") after it: the tasks.
std::vector<size_t> TaskList(std::string text) {
  std::vector<size_t> tasks;
  text = text.substr(0, text.find('%'));
  std::istringstream items(text);
  for (std::string item; std::getline(items, item, ',');) {
    const size_t dash = item.find('-');
    const std::string first = item.substr(0, dash);
    const std::string last = dash == std::string::npos ? first : item.substr(dash + 1);
    // One malformed item discards the whole list, including tasks already collected: "3,x" gives
    // no tasks, not task 3.
    if (!AllDigits(first) || !AllDigits(last)) return {};
    const size_t a = std::stoull(first), b = std::stoull(last);
    // The order matters: b - a is unsigned and would wrap if b were smaller. The limit counts the
    // tasks already listed, so the total never exceeds kMaxListedTasks, however many ranges the
    // text holds, and the subtraction on the right cannot wrap either.
    if (b < a || b - a >= kMaxListedTasks - tasks.size()) return {};
    for (size_t t = a; t <= b; ++t) tasks.push_back(t);
  }
  return tasks;
}

// Replaces what an earlier job left for the same task. The job field becomes "12_3" for job 12 and
// task 3, the form the batch script writes, so that DescribeSlurmTask can compare the two.
void SetState(const std::vector<size_t>& tasks, const std::string& job, SlurmTaskState state,
              SlurmTaskStates& states) {
  for (size_t t : tasks) {
    state.job = job + "_" + std::to_string(t);
    states[t] = state;
  }
}

// "(null)", "None assigned" and the like: no node.
std::string NodeOrNone(const std::string& node) {
  if (node.empty() || node[0] == '(' || node.find(' ') != std::string::npos) return "";
  return node;
}

// A state word found neither here nor in Waiting counts as ended, so a word missing from both sets
// makes a live task read as finished.
bool StillRunning(const std::string& state) {
  static const std::set<std::string> running = {"RUNNING",   "COMPLETING", "CONFIGURING", "SUSPENDED",
                                                "STAGE_OUT", "SIGNALING",  "RESIZING"};
  return running.count(state) != 0;
}

bool Waiting(const std::string& state) {
  static const std::set<std::string> waiting = {"PENDING", "REQUEUED", "REQUEUE_HOLD", "REQUEUE_FED",
                                                "SPECIAL_EXIT"};
  return waiting.count(state) != 0;
}

// The state as --collect says it: Slurm's word, where and how it ended.
std::string StatePart(const SlurmTaskState& s) {
  std::string where = "job " + s.job;
  if (!s.node.empty()) where += " on " + ForMessage(s.node, 64);
  // The reason is shown only while the task waits; "None" carries no information and is dropped.
  if (Waiting(s.state) && !s.reason.empty() && s.reason != "None") where += ", " + ForMessage(s.reason, 64);
  if (!s.exitCode.empty() && s.exitCode != "0:0") where += ", exit code " + ForMessage(s.exitCode, 16);
  const std::string word = ForMessage(s.state, 32) + " (" + where + ")";
  if (StillRunning(s.state)) return "still running: " + word;
  if (Waiting(s.state)) return "waiting: " + word;
  return word;
}

std::string ExitPart(const TaskExitStatus& exit) {
  const std::string on = exit.node.empty() ? "" : " on " + exit.node;
  // A shell reports death by signal N as 128 + N, so 137 reads as signal 9, while 128 itself is
  // still an ordinary status.
  if (exit.status > 128) return "the task was ended by signal " + std::to_string(exit.status - 128) + on;
  return "the task exited with status " + std::to_string(exit.status) + on;
}

// The last lines of the log's tail, each escaped and cut.
std::vector<std::string> LogTail(const std::string& path, bool& exists) {
  // Opening at the end makes tellg give the size, so only the tail is read: a 10000-byte log is
  // read from offset 5904.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  exists = static_cast<bool>(in);
  if (!in) return {};
  const std::streamoff size = in.tellg();
  const std::streamoff tail = std::min<std::streamoff>(std::max<std::streamoff>(size, 0), kLogTail);
  std::string text(static_cast<size_t>(tail), '\0');
  in.seekg(size - tail);
  in.read(&text[0], tail);
  std::vector<std::string> lines;
  std::istringstream split(text);
  for (std::string line; std::getline(split, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  // A tail that starts mid-line loses that part line.
  if (size > tail && !lines.empty()) lines.erase(lines.begin());
  // The size check also keeps end() - kLogLines inside the vector when the log has fewer lines.
  if (lines.size() > kLogLines) lines.erase(lines.begin(), lines.end() - kLogLines);
  for (std::string& line : lines) line = ForMessage(line, kLogLineBytes);
  return lines;
}

}  // namespace

void AddScontrolStates(const std::string& output, const std::string& job, SlurmTaskStates& states) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    // One record a line of KEY=VALUE words. A path later in the line may
    // hold spaces and "=", so only each key's first word is taken: the
    // fields read here come before any path.
    std::map<std::string, std::string> fields;
    std::istringstream words(line);
    for (std::string word; words >> word;) {
      const size_t eq = word.find('=');
      // emplace keeps the first value of a repeated key, so a later word that looks like KEY=VALUE
      // cannot replace a field already read.
      if (eq != std::string::npos && eq > 0) fields.emplace(word.substr(0, eq), word.substr(eq + 1));
    }
    // operator[] yields an empty string for an absent key, so a record without ArrayJobId is
    // skipped here, and other missing fields simply stay empty.
    if (fields["ArrayJobId"] != job) continue;
    SlurmTaskState state;
    state.state = fields["JobState"];
    state.reason = fields["Reason"];
    state.exitCode = fields["ExitCode"];
    state.node = NodeOrNone(fields.count("BatchHost") ? fields["BatchHost"] : fields["NodeList"]);
    SetState(TaskList(fields["ArrayTaskId"]), job, state, states);
  }
}

void AddSacctStates(const std::string& output, const std::string& job, SlurmTaskStates& states) {
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> cells;
    std::istringstream split(line);
    for (std::string cell; std::getline(split, cell, '|');) cells.push_back(cell);
    // Comparing with the underscore included keeps job 12 from claiming the tasks of job 123. The
    // output covers all the jobs asked about, so each call picks out its own lines.
    if (cells.size() < 4 || cells[0].compare(0, job.size() + 1, job + "_") != 0) continue;
    std::string tasks = cells[0].substr(job.size() + 1);
    // "12_[3-5,7%2]" becomes "3-5,7%2" here, and TaskList then cuts the throttle and gives 3, 4, 5
    // and 7.
    if (tasks.size() >= 2 && tasks.front() == '[' && tasks.back() == ']')
      tasks = tasks.substr(1, tasks.size() - 2);
    SlurmTaskState state;
    state.state = cells[1].substr(0, cells[1].find(' '));  // "CANCELLED by 0"
    state.exitCode = cells[2];
    state.node = NodeOrNone(cells[3]);
    SetState(TaskList(tasks), job, state, states);
  }
}

SlurmTaskStates AskSlurmTaskStates(const std::vector<std::string>& jobs, std::string& source) {
  SlurmTaskStates states;
  source.clear();
  std::vector<std::string> ids;
  for (const std::string& job : jobs) {
    // Lines of jobs.txt that are not plain numbers are dropped, so they never become part of a
    // command's arguments.
    if (AllDigits(job)) ids.push_back(job);
  }
  if (ids.empty()) return states;
  std::string list, output, error;
  for (const std::string& id : ids) list += (list.empty() ? "" : ",") + id;
  int code = 0;
  // Without accounting sacct fails ("accounting storage is disabled"); the
  // controller then still holds jobs that ended within MinJobAge.
  if (RunProgram({"sacct", "-n", "-P", "-X", "-j", list, "--format=JobID,State,ExitCode,NodeList"}, output,
                 code, error, true)) {
    source = "sacct";
    // Parses the same output once per job, in the order given, which lets the newest job's state
    // win.
    for (const std::string& id : ids) AddSacctStates(output, id, states);
    return states;
  }
  for (const std::string& id : ids) {
    // A job the controller no longer holds is an error of scontrol's: the
    // job's tasks are then simply unknown.
    if (RunProgram({"scontrol", "-o", "show", "job", id}, output, code, error, true)) {
      source = "scontrol";
      AddScontrolStates(output, id, states);
    }
  }
  return states;
}

// Must stay the name the batch script renames its file to; SubmitSlurmTasks removes the same path
// before a task is run again.
std::string TaskStatusPath(const std::string& dir, size_t task) {
  return dir + "/status/task-" + std::to_string(task);
}

bool ReadTaskExitStatus(const std::string& dir, size_t task, TaskExitStatus& exit) {
  std::ifstream in(TaskStatusPath(dir, task), std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line) || line.size() > 512) return false;
  std::istringstream words(line);
  std::string job, exitWord, status, nodeWord, node, more;
  // The first word is read into job and at once overwritten by the id; that it was "job" is
  // checked on the line itself below. Three digits at most keep std::stoi in range.
  if (!(words >> job >> job >> exitWord >> status) || exitWord != "exit" || !AllDigits(status) ||
      status.size() > 3) {
    return false;
  }
  if (line.compare(0, 4, "job ") != 0) return false;
  const size_t underscore = job.find('_');
  if (underscore == std::string::npos || !AllDigits(job.substr(0, underscore)) ||
      !AllDigits(job.substr(underscore + 1))) {
    return false;
  }
  // The node is optional: without it the status still counts and exit.node is left as it was.
  // Nothing in exit is changed before the checks above have passed.
  if (words >> nodeWord >> node && nodeWord == "node") exit.node = ForMessage(node, 64);
  exit.job = job;
  exit.status = std::stoi(status);
  return true;
}

std::vector<std::string> DescribeSlurmTask(const std::string& dir, size_t task, const SlurmTaskState* state,
                                           const std::string& jobs) {
  const std::string part = TaskPartPath(dir, task);
  const std::string log = TaskLogPath(dir, task);
  std::string line = "task " + std::to_string(task) + ": ";
  line += state != nullptr ? StatePart(*state) : "unknown to Slurm now (job " + jobs + ")";
  // A task unknown to Slurm counts as ended, since nothing says it is still queued or running.
  const bool ended = state == nullptr || (!StillRunning(state->state) && !Waiting(state->state));
  bool logExists = false;
  const std::vector<std::string> tail = LogTail(log, logExists);
  TaskExitStatus exit;
  // A status of an earlier job of the task is not this one's.
  const bool hasExit = ReadTaskExitStatus(dir, task, exit) && (state == nullptr || exit.job == state->job);
  if (hasExit) {
    line += "; " + ExitPart(exit);
  } else if (ended && logExists) {
    line += "; the task wrote no exit status (killed, or its node lost)";
  }
  line += ended ? "; no results (" + part + ")" : "; no results yet (" + part + ")";
  if (!logExists) {
    line += "; no log " + log + " (the task has not started)";
  } else if (tail.empty()) {
    line += "; log " + log + " is empty";
  } else {
    line += "; log " + log + " ends:";
  }
  std::vector<std::string> lines = {line};
  for (const std::string& l : tail) lines.push_back("    " + l);
  return lines;
}

}  // namespace vimoratag_tool
