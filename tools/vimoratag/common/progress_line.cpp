/*
 * Throttles a status line on standard error. Update() asks Due(), which compares a monotonic clock
 * with the last draw, so surplus calls cost little and change nothing. The first accepted Update()
 * starts the clock that Elapsed() reads, and Clear() undoes only what was drawn on a terminal.
 */
#include "tools/vimoratag/common/progress_line.h"

#include <unistd.h>

#include <cstdio>

namespace vimoratag_tool {

namespace {

constexpr std::chrono::milliseconds kTerminalInterval{200};
constexpr std::chrono::milliseconds kLogInterval{1000};

}  // namespace

ProgressLine::ProgressLine(bool asked)
    : mEnabled(asked || ::isatty(STDERR_FILENO) != 0), mTerminal(::isatty(STDERR_FILENO) != 0) {}

bool ProgressLine::Due() const {
  if (!mEnabled) return false;
  // The first update is due at once; mLast holds no draw time until then.
  if (!mStarted) return true;
  return std::chrono::steady_clock::now() - mLast >= (mTerminal ? kTerminalInterval : kLogInterval);
}

void ProgressLine::Update(const std::string& text) {
  if (!Due()) return;
  const auto now = std::chrono::steady_clock::now();
  if (!mStarted) mStart = now;
  mStarted = true;
  mLast = now;
  if (mTerminal) {
    // The carriage return goes back to column 0 and the escape sequence erases to the end of the
    // line, so a shorter text leaves no tail of a longer one.
    std::fprintf(stderr, "\r\033[K%s", text.c_str());
    mShown = true;
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
  std::fflush(stderr);
}

void ProgressLine::Clear() {
  // mShown is set only on a terminal, so logs never receive the erase sequence.
  if (!mShown) return;
  std::fprintf(stderr, "\r\033[K");
  std::fflush(stderr);
  mShown = false;
}

std::chrono::steady_clock::duration ProgressLine::Elapsed() const {
  return mStarted ? std::chrono::steady_clock::now() - mStart : std::chrono::steady_clock::duration{};
}

}  // namespace vimoratag_tool
