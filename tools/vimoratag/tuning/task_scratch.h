// The scratch files of a sweep's task (each analyzer's log) in one folder of
// the node's temporary folder, named after the plan and the task:
// "<TMPDIR>/vimoratag-task-<plan>-<K>", <plan> the first 16 hex digits of
// the SHA-256 of the plan folder's absolute path, the same on every node
// that sees the folder. A task removes its own folder when it ends and the
// stale one of an earlier run of itself when it starts; a sweep that starts
// or resumes the tasks of a plan removes every such folder of that plan.
#ifndef VIMORATAG_TOOLS_TUNING_TASK_SCRATCH_H
#define VIMORATAG_TOOLS_TUNING_TASK_SCRATCH_H

#include <cstddef>
#include <string>

namespace vimoratag_tool {

class TaskScratch {
 public:
  TaskScratch() = default;
  TaskScratch(const TaskScratch&) = delete;
  TaskScratch& operator=(const TaskScratch&) = delete;
  ~TaskScratch();

  // Removes a stale folder of the task and creates it anew; false with `error`.
  bool Create(const std::string& planDir, size_t task, std::string& error);
  const std::string& Path() const { return mPath; }

 private:
  std::string mPath;
};

// Every task's scratch folder of the plan in `planDir` in this node's
// temporary folder, removed; while none of its tasks runs here.
void RemovePlanScratch(const std::string& planDir);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_TUNING_TASK_SCRATCH_H
