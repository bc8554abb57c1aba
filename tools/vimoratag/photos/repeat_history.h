// Which earlier photo a repeat repeats. The tag result says only that the
// clip is similar to one of the library's last ten clips; the library's
// debug line "similarity(%.2f) is bigger than %.2f in simFeatureQueue[%d]."
// names the entry, oldest first, and the library appends every answered
// request to that history. Following the same appends here turns the entry
// into a photo's id.
#ifndef VIMORATAG_TOOLS_PHOTOS_REPEAT_HISTORY_H
#define VIMORATAG_TOOLS_PHOTOS_REPEAT_HISTORY_H

#include <cstdint>
#include <deque>
#include <string>

namespace vimoratag_tool {

class RepeatHistory {
 public:
  // After the tag request of photo `id`: the id of the earlier photo it
  // repeats, as the request's own log lines `log` name it (-1 when it does
  // not repeat, or the line is missing); the request then joins the history
  // when the library answered it (`answered`).
  int32_t Next(int32_t id, bool answered, bool repeat, const std::string& log);

 private:
  std::deque<int32_t> mIds;  // oldest first, at most as many as the library keeps
};

// The history entry that a log names, or -1.
int32_t SimilarEntryInLog(const std::string& log);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_PHOTOS_REPEAT_HISTORY_H
