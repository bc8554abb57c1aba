/*
 * Ties the life of a task's scratch folder to a TaskScratch object and clears what earlier runs
 * left. Create and RemovePlanScratch both build names from ScratchPrefix, so the cleanup finds a
 * plan's folders when given the same plan folder.
 */
#include "tools/vimoratag/tuning/task_scratch.h"

#include <filesystem>

#include "tools/vimoratag/common/sha256.h"
#include "tools/vimoratag/common/temp_file.h"

namespace vimoratag_tool {

namespace {

namespace fs = std::filesystem;

std::string ScratchPrefix(const std::string& planDir) {
  std::error_code ec;
  fs::path absolute = fs::absolute(planDir, ec);
  const std::string path = ec ? planDir : absolute.lexically_normal().string();
  // Trailing slashes are dropped so that "/data/plan/" and "/data/plan" hash alike; a lone "/"
  // stays.
  std::string normal = path;
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return "vimoratag-task-" + Sha256Hex(normal).substr(0, 16) + "-";
}

}  // namespace

TaskScratch::~TaskScratch() {
  std::error_code ec;
  // mPath is set only after Create succeeds, so a failed object removes nothing.
  if (!mPath.empty()) fs::remove_all(mPath, ec);
}

bool TaskScratch::Create(const std::string& planDir, size_t task, std::string& error) {
  const std::string path = TempDirectory() + "/" + ScratchPrefix(planDir) + std::to_string(task);
  std::error_code ec;
  fs::remove_all(path, ec);
  // create_directory returns false without an error when the folder already exists, so both
  // results are tested.
  if (!fs::create_directory(path, ec) || ec) {
    error = "cannot create the task's scratch folder \"" + path + "\": " + ec.message();
    return false;
  }
  mPath = path;
  return true;
}

void RemovePlanScratch(const std::string& planDir) {
  const std::string prefix = ScratchPrefix(planDir);
  std::error_code ec;
  for (fs::directory_iterator it(TempDirectory(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // A separate code, so one failed removal does not end the loop, which stops on `ec`.
    std::error_code removed;
    if (name.compare(0, prefix.size(), prefix) == 0) fs::remove_all(it->path(), removed);
  }
}

}  // namespace vimoratag_tool
