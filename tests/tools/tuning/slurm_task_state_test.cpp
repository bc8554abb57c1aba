// What --collect says of a Slurm task without results: Slurm's answers as
// sacct and scontrol give them, the batch script's exit status, the log.
#include "tools/vimoratag/tuning/slurm_task_state.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace vimoratag_tool;
namespace fs = std::filesystem;

// Checks how the state of a Slurm array task is gathered and put into words. Text as scontrol and
// sacct print it is parsed into states by task number, where a later job's answer replaces an
// earlier one. The exit status the batch script left in a file is read on its own.
// DescribeSlurmTask then joins a state, that status and the end of the log into the lines a user
// sees. This helper flattens a state into one string, with the reason in brackets, so that empty
// fields still show in a comparison.
std::string Describe(const SlurmTaskState& s) {
  return s.job + " " + s.state + " [" + s.reason + "] " + s.exitCode + " " + s.node;
}

TEST(SlurmTaskState, ScontrolRecordsByArrayTaskLatestJobLast) {
  // Two jobs of the plan: 7's task 1 was resumed as job 9. A pending
  // remainder lists its tasks as ranges; a path with spaces and "=" after
  // the fields read is not taken for them.
  const std::string job7 =
      "JobId=8 ArrayJobId=7 ArrayTaskId=0 JobName=vimoratag-sweep JobState=FAILED Reason=NonZeroExitCode "
      "ExitCode=2:0 ReqNodeList=(null) NodeList=vtc-n1 BatchHost=vtc-n1 Command=/p/it's JobState=COMPLETED "
      "x\n"
      "JobId=7 ArrayJobId=7 ArrayTaskId=1 JobState=NODE_FAIL Reason=NodeDown ExitCode=0:0 NodeList=vtc-n2 "
      "BatchHost=vtc-n2\n"
      "JobId=10 ArrayJobId=7 ArrayTaskId=2 JobState=RUNNING Reason=None ExitCode=0:0 NodeList=vtc-n3 "
      "BatchHost=vtc-n3\n"
      "JobId=7 ArrayJobId=7 ArrayTaskId=4-5,8%2 JobState=PENDING Reason=Resources ExitCode=0:0 NodeList=\n"
      "JobId=3 ArrayJobId=3 ArrayTaskId=6 JobState=COMPLETED ExitCode=0:0 NodeList=vtc-n1\n";
  const std::string job9 =
      "JobId=9 ArrayJobId=9 ArrayTaskId=1 JobState=PENDING Reason=BeginTime NodeList=(null)\n";
  // Filled by both calls below and keyed by task number.
  SlurmTaskStates states;
  // The record of array job 3 is in this text too, but it is not of job 7, so its task 6 does not
  // appear in the result.
  AddScontrolStates(job7, "7", states);
  // The order of the calls matters: task 1 is already there as 7_1 NODE_FAIL, and the later job's
  // 9_1 PENDING takes its place.
  AddScontrolStates(job9, "9", states);
  std::vector<std::string> got;
  for (const auto& [task, s] : states) got.push_back(std::to_string(task) + ": " + Describe(s));
  // Task 0 keeps the first JobState, FAILED, not the COMPLETED inside its command, and its node is
  // not taken from ReqNodeList. "4-5,8%2" gives tasks 4, 5 and 8; in Slurm "%2" limits how many
  // run at once and is no task. A NodeList of "(null)" becomes empty, and so does the exit code
  // job 9's record lacks.
  const std::vector<std::string> expected = {"0: 7_0 FAILED [NonZeroExitCode] 2:0 vtc-n1",
                                             "1: 9_1 PENDING [BeginTime]  ",
                                             "2: 7_2 RUNNING [None] 0:0 vtc-n3",
                                             "4: 7_4 PENDING [Resources] 0:0 ",
                                             "5: 7_5 PENDING [Resources] 0:0 ",
                                             "8: 7_8 PENDING [Resources] 0:0 "};
  EXPECT_EQ(got, expected);
}

// Rows that do not fit are skipped without an error: another job's id, a task that is no number, a
// range running backwards and a row with too few cells.
TEST(SlurmTaskState, SacctRowsAndListsOfNone) {
  const std::string output =
      "12_0|COMPLETED|0:0|vtc-n1\n"
      "12_1|CANCELLED by 0|0:15|vtc-n2\n"
      "12_[2-3]|PENDING|0:0|None assigned\n"
      "120_5|FAILED|1:0|vtc-n3\n"  // another job whose id starts alike
      "12_x|FAILED|1:0|vtc-n3\n"
      "12_[9-2]|PENDING|0:0|None assigned\n"
      "12_4|TIMEOUT|0:0\n";  // too few cells
  SlurmTaskStates states;
  AddSacctStates(output, "12", states);
  std::vector<std::string> got;
  for (const auto& [task, s] : states) got.push_back(std::to_string(task) + ": " + Describe(s));
  // "CANCELLED by 0" is cut to its first word, "[2-3]" becomes two tasks and "None assigned"
  // becomes an empty node. These rows have no cell for a reason, so the brackets stay empty.
  const std::vector<std::string> expected = {"0: 12_0 COMPLETED [] 0:0 vtc-n1",
                                             "1: 12_1 CANCELLED [] 0:15 vtc-n2", "2: 12_2 PENDING [] 0:0 ",
                                             "3: 12_3 PENDING [] 0:0 "};
  EXPECT_EQ(got, expected);
}

// Gives each test a plan folder with the status and logs directories in place. The parts directory
// is not made, so a task described here has no results.
class SlurmTaskLines : public ::testing::Test {
 protected:
  void SetUp() override {
    mDir = (fs::temp_directory_path() / ("vimoratag-task-state-" + std::to_string(::getpid()))).string();
    // Makes the missing parents as well, so mDir itself comes into being here.
    fs::create_directories(mDir + "/status");
    fs::create_directories(mDir + "/logs");
  }
  void TearDown() override { fs::remove_all(mDir); }
  // `name` is relative to the plan folder. An existing file is replaced, which lets a test move a
  // task from one state to the next, and the file is closed before the call returns.
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(mDir + "/" + name, std::ios::binary) << text;
  }
  std::string mDir;
};

TEST_F(SlurmTaskLines, ExitStatusLinesTheBatchScriptWritesAndOthers) {
  struct Case {
    std::string text;
    // Whether the line must be accepted. Where it is false, the fields below hold the defaults of
    // a TaskExitStatus.
    bool read;
    std::string job;
    int status;
    std::string node;
  };
  // The first three are accepted, an empty node name included. The others fail on a status that is
  // no plain number, a status too large, a job without its task number, a wrong first word, and an
  // empty file.
  const std::vector<Case> cases = {
      {"job 12_3 exit 1 node vtc-n1\n", true, "12_3", 1, "vtc-n1"},
      {"job 12_3 exit 137 node n\x1b]\n", true, "12_3", 137, "n\\x1b]"},
      {"job 12_3 exit 0 node \n", true, "12_3", 0, ""},
      {"job 12_3 exit 1e3 node a\n", false, "", 0, ""},
      {"job 12_3 exit 9999 node a\n", false, "", 0, ""},
      {"job 12 exit 1 node a\n", false, "", 0, ""},
      {"jab 12_3 exit 1 node a\n", false, "", 0, ""},
      {"", false, "", 0, ""},
  };
  for (const Case& c : cases) {
    Write("status/task-3", c.text);
    // Fresh for each case, so the checks below also show that a refused line fills in nothing.
    TaskExitStatus exit;
    EXPECT_EQ(ReadTaskExitStatus(mDir, 3, exit), c.read) << c.text;
    EXPECT_EQ(exit.job, c.job) << c.text;
    EXPECT_EQ(exit.status, c.status) << c.text;
    // The escape byte comes back as the four printable characters \x1b, so a node name cannot send
    // control codes to the terminal.
    EXPECT_EQ(exit.node, c.node) << c.text;
  }
}

TEST_F(SlurmTaskLines, EachStateSaysWhatBecameOfTheTask) {
  // This file is not written in the test, so the messages say that there are no results.
  const std::string part = mDir + "/parts/task-0.jsonl";
  const std::string log = mDir + "/logs/task-0.log";
  // The fields are job, state, reason, exit code and node, in that order.
  SlurmTaskState running{"7_0", "RUNNING", "None", "0:0", "vtc-n3"};
  SlurmTaskState pending{"7_0", "PENDING", "Resources", "0:0", ""};
  SlurmTaskState lost{"7_0", "NODE_FAIL", "NodeDown", "0:0", "vtc-n2"};
  SlurmTaskState cancelled{"7_0", "CANCELLED", "None", "0:15", "vtc-n1"};
  SlurmTaskState failed{"7_0", "FAILED", "NonZeroExitCode", "2:0", "vtc-n1"};

  using Lines = std::vector<std::string>;
  // Has to come before the log is written, as it expects the message for a task without a log. A
  // pending task shows its reason where a running one shows its node.
  EXPECT_EQ(DescribeSlurmTask(mDir, 0, &pending, "7"),
            Lines{"task 0: waiting: PENDING (job 7_0, Resources); no results yet (" + part + "); no log " +
                  log + " (the task has not started)"});

  // The log's last three lines, escaped; the part line the tail starts in
  // is left out.
  Write("logs/task-0.log", std::string(5000, 'x') + "\nfirst\nsecond\r\n\nthird \x1b[31mred\nfourth\n");
  // Of the log's lines "first" is left out, as three are shown. The empty line does not count, the
  // carriage return after "second" is dropped, and the escape byte is printed as text.
  EXPECT_EQ(DescribeSlurmTask(mDir, 0, &running, "7"),
            (Lines{"task 0: still running: RUNNING (job 7_0 on vtc-n3); no results yet (" + part + "); log " +
                       log + " ends:",
                   "    second", "    third \\x1b[31mred", "    fourth"}));
  // An exit code of 0:0 says nothing about a lost node and is left out of the message; the
  // cancelled task below has 0:15, which is shown.
  EXPECT_EQ(
      DescribeSlurmTask(mDir, 0, &lost, "7")[0],
      "task 0: NODE_FAIL (job 7_0 on vtc-n2); the task wrote no exit status (killed, or its node lost); "
      "no results (" +
          part + "); log " + log + " ends:");
  EXPECT_EQ(
      DescribeSlurmTask(mDir, 0, &cancelled, "7")[0],
      "task 0: CANCELLED (job 7_0 on vtc-n1, exit code 0:15); the task wrote no exit status (killed, or "
      "its node lost); no results (" +
          part + "); log " + log + " ends:");

  // An exit status of an earlier job of the task is not this job's.
  Write("status/task-0", "job 5_0 exit 2 node vtc-n1\n");
  // The status file names job 5_0 while the state is of 7_0, so the message is the same as with no
  // status file at all.
  EXPECT_EQ(
      DescribeSlurmTask(mDir, 0, &lost, "5, 7")[0],
      "task 0: NODE_FAIL (job 7_0 on vtc-n2); the task wrote no exit status (killed, or its node lost); "
      "no results (" +
          part + "); log " + log + " ends:");
  Write("status/task-0", "job 7_0 exit 2 node vtc-n1\n");
  // Now the jobs agree, and the status and node from the file go into the message beside Slurm's
  // own exit code.
  EXPECT_EQ(DescribeSlurmTask(mDir, 0, &failed, "7")[0],
            "task 0: FAILED (job 7_0 on vtc-n1, exit code 2:0); the task exited with status 2 on vtc-n1; no "
            "results (" +
                part + "); log " + log + " ends:");
  // A shell reports a process ended by a signal as 128 plus the signal's number, so 137 is told as
  // signal 9.
  Write("status/task-0", "job 7_0 exit 137 node vtc-n1\n");
  // A log holding nothing but newlines is described as empty.
  Write("logs/task-0.log", "\n\n");
  // A null state means Slurm gave no answer for the task. The message then shows the job list as
  // passed in, and the status of 7_0 still counts because job 7 is in that list.
  EXPECT_EQ(
      DescribeSlurmTask(mDir, 0, nullptr, "5, 7"),
      Lines{
          "task 0: unknown to Slurm now (job 5, 7); the task was ended by signal 9 on vtc-n1; no results (" +
          part + "); log " + log + " is empty"});
}

}  // namespace
