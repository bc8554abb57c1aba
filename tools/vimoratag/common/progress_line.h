// The progress line of a long command (replay, photos, evaluate, sweep) on
// standard error. On a terminal it is redrawn in place at most five times a
// second and erased at the end; off a terminal it is written only when asked
// (--progress), as plain lines at most once a second, so that a log of
// standard error stays free of it unless it is wanted.
#ifndef VIMORATAG_TOOLS_COMMON_PROGRESS_LINE_H
#define VIMORATAG_TOOLS_COMMON_PROGRESS_LINE_H

#include <chrono>
#include <string>

namespace vimoratag_tool {

class ProgressLine {
 public:
  // Shown when standard error is a terminal, or anywhere when `asked`.
  explicit ProgressLine(bool asked);
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;
  ~ProgressLine() { Clear(); }

  bool Enabled() const { return mEnabled; }
  // True when an update now would be drawn (the first, or one past the
  // interval), so that the caller builds its text only then.
  bool Due() const;
  // Draws `text` ("photos: 3 of 10 photos ...") when Due().
  void Update(const std::string& text);
  // Erases a line drawn on a terminal, before another line is written.
  void Clear();
  // The time since the first update, for rates and estimates.
  std::chrono::steady_clock::duration Elapsed() const;

 private:
  bool mEnabled;
  bool mTerminal;
  bool mShown = false;
  bool mStarted = false;
  std::chrono::steady_clock::time_point mStart{};
  std::chrono::steady_clock::time_point mLast{};
};

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_COMMON_PROGRESS_LINE_H
