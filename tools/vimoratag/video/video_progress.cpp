/*
 * Formats one line of replay progress from the frames done, the frames expected and the time
 * spent, choosing between a bar with a remaining-time estimate and a plain count.
 */
#include "tools/vimoratag/video/video_progress.h"

#include <cmath>
#include <cstdio>

namespace vimoratag_tool {

std::string VideoProgressLine(int64_t done, int64_t total, std::chrono::steady_clock::duration elapsed) {
  const double seconds = std::chrono::duration<double>(elapsed).count();
  const double fps = seconds > 0.0 ? static_cast<double>(done) / seconds : 0.0;
  char text[160];
  if (total <= 0 || done > total) {
    std::snprintf(text, sizeof text, "replay: %lld frames, %.1f frames/s", static_cast<long long>(done), fps);
    return text;
  }
  constexpr int kBarWidth = 24;
  // Multiplying before dividing keeps the fraction, and the result rounds down: 599 of 600 gives
  // 23 marks and 99%, so the bar is full only when done equals total.
  const int filled = static_cast<int>(kBarWidth * done / total);
  const std::string bar = std::string(static_cast<size_t>(filled), '#') +
                          std::string(static_cast<size_t>(kBarWidth - filled), '-');
  const double left = fps > 0.0 ? static_cast<double>(total - done) / fps : 0.0;
  std::snprintf(text, sizeof text, "replay: [%s] %3lld%%  %lld/%lld frames, %.1f frames/s, %.0f s left",
                bar.c_str(), static_cast<long long>(100 * done / total), static_cast<long long>(done),
                static_cast<long long>(total), fps, std::ceil(left));
  return text;
}

}  // namespace vimoratag_tool
