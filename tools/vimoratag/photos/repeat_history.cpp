#include "tools/vimoratag/photos/repeat_history.h"

#include <cctype>

namespace vimoratag_tool {

namespace {

// The library's similarity history holds this many clips.
constexpr size_t kLibraryHistory = 10;

}  // namespace

int32_t SimilarEntryInLog(const std::string& log) {
  static const std::string kLine = " in simFeatureQueue[";
  // The library stops at the first similar entry, so there is one such line.
  const size_t at = log.find(kLine);
  if (at == std::string::npos) return -1;
  const size_t newline = log.rfind('\n', at);
  const size_t lineStart = newline == std::string::npos ? 0 : newline + 1;
  if (log.find("is bigger than", lineStart) >= at) return -1;
  int32_t entry = 0;
  size_t i = at + kLine.size();
  const size_t first = i;
  for (; i < log.size() && std::isdigit(static_cast<unsigned char>(log[i])) && i - first < 3; ++i)
    entry = entry * 10 + (log[i] - '0');
  return i > first && i < log.size() && log[i] == ']' ? entry : -1;
}

int32_t RepeatHistory::Next(int32_t id, bool answered, bool repeat, const std::string& log) {
  int32_t earlier = -1;
  if (repeat) {
    const int32_t entry = SimilarEntryInLog(log);
    if (entry >= 0 && static_cast<size_t>(entry) < mIds.size()) earlier = mIds[static_cast<size_t>(entry)];
  }
  if (answered) {
    if (mIds.size() >= kLibraryHistory) mIds.pop_front();
    mIds.push_back(id);
  }
  return earlier;
}

}  // namespace vimoratag_tool
