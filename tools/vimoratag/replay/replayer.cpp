/*
 * Feeds the events of a session or a video to the tag library one at a time and turns the answers
 * into result lines, statistics and an exit code. OpenSource picks and opens the input, and
 * ReplaySource runs it through a fresh Replayer. Run() initialises the library, pulls events until
 * the source ends or fails, and releases the handle before it prints the closing summary. Library
 * calls go through Call(), which switches the log in, measures the time and switches the log out.
 * The counters it feeds serve the progress line, the timing report and the exit code.
 */
#include "tools/vimoratag/replay/replayer.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "tools/vimoratag/common/frame_size.h"
#include "tools/vimoratag/common/message.h"
#include "tools/vimoratag/common/progress_line.h"
#include "tools/vimoratag/common/replay_output.h"
#include "tools/vimoratag/config_lint/config_lint.h"
#include "tools/vimoratag/session/library_calls.h"
#include "tools/vimoratag/video/video_progress.h"

namespace vimoratag_tool {

namespace {

// The replay's progress line. The library writes its log lines to standard
// error as well: the line is shown only when they go to a --log file or the
// log switch is off (then the library writes only at Init, at Deinit and on a
// refused call). Result lines on a terminal stdout erase it first and it is
// redrawn at the next update.
class Progress {
 public:
  // mEnabled reads mLine, so mLine has to stay declared before it: members are initialised in
  // declaration order.
  Progress(bool asked, bool libraryQuiet)
      : mLine(asked),
        mEnabled(mLine.Enabled() && libraryQuiet),
        mStdoutIsTerminal(isatty(STDOUT_FILENO) != 0) {}
  void Update(const EventSource& source, int64_t line, int64_t frames, int64_t tags) {
    if (!mEnabled || !mLine.Due()) return;
    int64_t done = 0;
    int64_t total = 0;
    if (source.Position(done, total)) {
      mLine.Update(VideoProgressLine(done, total, mLine.Elapsed()));
    } else {
      mLine.Update("replay: line " + std::to_string(line) + ", " + std::to_string(frames) + " frames, " +
                   std::to_string(tags) + " tag requests");
    }
  }
  void BeforeStdout() {
    if (mStdoutIsTerminal) Clear();
  }
  void Clear() { mLine.Clear(); }

 private:
  ProgressLine mLine;
  bool mEnabled;
  bool mStdoutIsTerminal;
};

// Whether the library writes only the few lines of Init, Deinit and refused
// calls to standard error: its log switch is off.
bool LibraryLogSwitchOff() {
  const char* value = std::getenv("vendor.qvVimoraTag.enableLog");
  // Unset, empty and exactly "0" count as off. Other text, such as "false" or "00", counts as on
  // and keeps the progress line hidden unless the log goes to a file.
  return value == nullptr || value[0] == '\0' || std::strcmp(value, "0") == 0;
}

// Time spent inside one exported function.
struct CallStats {
  int64_t count = 0;
  std::chrono::steady_clock::duration total{};
  std::chrono::steady_clock::duration max{};
  void Add(std::chrono::steady_clock::duration spent) {
    ++count;
    total += spent;
    if (spent > max) max = spent;
  }
};

struct Counters {
  int64_t frames = 0;
  int64_t refusedFrames = 0;
  int64_t tags = 0;
  int64_t failedTags = 0;
  int64_t resets = 0;
  int64_t failedResets = 0;
  CallStats process;
  CallStats getTag;
  CallStats reset;
  // Run() tests this against zero when failOnError is set. Frames that a video source dropped are
  // not included, only calls the library answered with a nonzero value.
  int64_t Failures() const { return refusedFrames + failedTags + failedResets; }
};

double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

class Replayer {
 public:
  Replayer(const ReplayOptions& options, const LibraryApi& api, const LibraryLog& log)
      : mOptions(options),
        mApi(api),
        mLog(log),
        mProgress(options.progress, log.Redirected() || LibraryLogSwitchOff()) {}

  // isSession only controls the warning about an empty input. The returned status keeps the first
  // problem found: a read error, then a failed Finish(), then failed library calls if the options
  // ask for them.
  int Run(EventSource& source, bool isSession) {
    InitParam init{};
    init.configPath = mOptions.config.c_str();
    // Init and Deinit pass no statistics, so the timing table holds only the per-event calls. A
    // nonzero result returns before the source is read, and Deinit is not called.
    if (Call(nullptr, [&] { return mApi.Init(&mHandle, &init, sizeof init); }) != 0) {
      std::fprintf(stderr, "vimoratag replay: VimoraTagInit failed with configuration \"%s\": %s%s\n",
                   mOptions.config.c_str(), InitRefusalReason(mOptions.config).c_str(),
                   mLog.Redirected() ? " (see the log)" : "");
      return kExitLibrary;
    }
    // Wall time starts after Init and ends after Deinit, so it includes reading the source and
    // printing the results as well as the library's work.
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    int64_t events = 0;
    SessionEvent event;
    for (;;) {
      const ReadStatus read = source.Next(event);
      if (read == ReadStatus::kEnd) break;
      if (read == ReadStatus::kError) {
        mProgress.Clear();
        Message(source.Error());
        status = kExitSession;
        break;
      }
      ++events;
      Replay(event);
      mProgress.Update(source, event.line, mCounters.frames, mCounters.tags);
    }
    mProgress.Clear();
    // Finish() runs after a normal end and after a read error alike. Its failure is reported in
    // both cases but sets the exit code only when nothing has gone wrong before.
    if (!source.Finish()) {
      Message(source.Error());
      if (status == 0) status = kExitSession;
    }
    std::fflush(stdout);
    Call(nullptr, [&] { return mApi.Deinit(&mHandle); });
    const auto wall = std::chrono::steady_clock::now() - start;
    if (isSession && events == 0 && status == 0) {
      std::fprintf(stderr, "vimoratag replay: warning: the session holds no events\n");
    }
    if (mOptions.timing) PrintTiming(wall);
    PrintSummary(source.DroppedFrames());
    // Failed calls change the exit code only on request and only if the input itself was fine: a
    // session fault keeps kExitSession.
    if (status == 0 && mOptions.failOnError && mCounters.Failures() > 0) status = kExitLibrary;
    return status;
  }

 private:
  template <typename Fn>
  int32_t Call(CallStats* stats, Fn fn) {
    mLog.Enter();
    const auto start = std::chrono::steady_clock::now();
    const int32_t ret = fn();
    const auto spent = std::chrono::steady_clock::now() - start;
    mLog.Leave();
    if (stats != nullptr) stats->Add(spent);
    return ret;
  }

  void Emit(const std::string& line) {
    mProgress.BeforeStdout();
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  }

  void Replay(SessionEvent& event) {
    // Each call is counted whether it succeeds or not, and a nonzero return is counted once more
    // as refused or failed, even when no line is printed for it. The outputs start zeroed, so the
    // formatters have defined values after a refusal.
    switch (event.kind) {
      case EventKind::kFrame: {
        FrameOutputInfo output{};
        const int32_t ret =
            Call(&mCounters.process, [&] { return CallProcess(mApi, mHandle, event, output); });
        ++mCounters.frames;
        if (ret != 0) ++mCounters.refusedFrames;
        if (mOptions.frames) Emit(FormatFrameLine(event.line, event.frame, event.heatEscape, ret, output));
        break;
      }
      case EventKind::kTag: {
        TagOutputInfo output{};
        const int32_t ret = Call(&mCounters.getTag, [&] { return CallGetTag(mApi, mHandle, event, output); });
        ++mCounters.tags;
        if (ret != 0) ++mCounters.failedTags;
        Emit(FormatTagLine(event.line, event.tag, ret, output));
        break;
      }
      case EventKind::kReset: {
        const int32_t ret = Call(&mCounters.reset, [&] { return mApi.Reset(mHandle); });
        ++mCounters.resets;
        if (ret != 0) ++mCounters.failedResets;
        if (mOptions.frames) Emit(FormatResetLine(event.line, ret));
        break;
      }
    }
  }

  static void PrintCallStats(const char* name, const CallStats& stats) {
    const double total = Milliseconds(stats.total);
    // A function that was not called gets a mean of 0. With 4 calls and 10 ms in total the mean is
    // 2.5 ms.
    const double mean = stats.count > 0 ? total / static_cast<double>(stats.count) : 0.0;
    std::fprintf(stderr,
                 "vimoratag replay: timing: %-7s %lld calls, total %.3f ms, mean %.3f ms, max %.3f ms\n",
                 name, static_cast<long long>(stats.count), total, mean, Milliseconds(stats.max));
  }

  void PrintTiming(std::chrono::steady_clock::duration wall) const {
    PrintCallStats("Process", mCounters.process);
    PrintCallStats("GetTag", mCounters.getTag);
    PrintCallStats("Reset", mCounters.reset);
    const double seconds = Milliseconds(wall) / 1000.0;
    // 300 frames in 2 s of wall time give 150.0; an elapsed time of zero gives 0.0 instead of a
    // division by zero.
    const double fps = seconds > 0.0 ? static_cast<double>(mCounters.frames) / seconds : 0.0;
    std::fprintf(stderr, "vimoratag replay: timing: wall %.3f ms, %.1f frames per second\n", seconds * 1000.0,
                 fps);
  }

  // The one line every replay ends with.
  // A video adds the frames it could not decode.
  void PrintSummary(int64_t dropped) const {
    // A negative count leaves the clause out; zero is still printed as "dropped 0".
    const std::string droppedText =
        dropped < 0 ? std::string() : "; dropped " + std::to_string(dropped) + " (undecodable)";
    std::fprintf(stderr,
                 "vimoratag replay: frames %lld, refused %lld (-1); tag requests %lld, failed %lld; "
                 "resets %lld%s\n",
                 static_cast<long long>(mCounters.frames), static_cast<long long>(mCounters.refusedFrames),
                 static_cast<long long>(mCounters.tags), static_cast<long long>(mCounters.failedTags),
                 static_cast<long long>(mCounters.resets), droppedText.c_str());
  }

  const ReplayOptions& mOptions;
  const LibraryApi& mApi;
  const LibraryLog& mLog;
  Progress mProgress;
  Counters mCounters;
  void* mHandle = nullptr;
};

// Refuses a frame size the library cannot take before the first frame, with
// the size to scale to and the ffmpeg line that does it.
bool CheckVideoSize(FrameSize size, std::string& error) {
  if (LibraryAcceptsSize(size)) return true;
  // A width of 0 is taken as "no size fits", and the message then ends without the ffmpeg example.
  const FrameSize use = SizeForLibrary(size);
  error = "--size " + std::to_string(size.width) + "x" + std::to_string(size.height) +
          ": the library cannot take this frame size: " + DescribeSizeLimit(size);
  if (use.width == 0) {
    error += "; no size of this aspect fits";
    return false;
  }
  const std::string w = std::to_string(use.width);
  const std::string h = std::to_string(use.height);
  error += "\nuse " + w + "x" + h +
           " instead (the same aspect), for example:\n  ffmpeg -i INPUT -vf scale=" + w + ":" + h +
           " -pix_fmt nv12 -f rawvideo - | vimoratag replay --nv12 - --size " + w + "x" + h;
  return false;
}

}  // namespace

int ReplaySource(const ReplayOptions& options, const LibraryApi& api, const LibraryLog& log,
                 EventSource& source, bool isSession) {
  Replayer replayer(options, api, log);
  return replayer.Run(source, isSession);
}

std::unique_ptr<EventSource> OpenSource(const ReplayOptions& options, std::string& error) {
  if (!options.video.path.empty()) {
    // Copied because the options are const; the size and the clip length come from the general
    // flags, not from the nested VideoOptions.
    VideoOptions video = options.video;
    video.size = options.size;
    video.clipEvery = options.clipEvery;
    return OpenVideoSource(video, error);
  }
  if (!options.nv12.empty()) {
    Nv12Options video;
    video.path = options.nv12;
    video.fps = options.fps;
    video.clipFrames = options.clipEvery;
    if (!ParseSize(options.size, video.width, video.height)) {
      error = "--size \"" + options.size + "\": expected WxH with even, positive sizes, e.g. 640x480";
      return nullptr;
    }
    // Checked before the source is opened, so the user gets a size to scale to rather than a
    // refusal on each frame.
    if (!CheckVideoSize({video.width, video.height}, error)) return nullptr;
    auto source = std::make_unique<Nv12VideoSource>();
    if (!source->Open(video)) {
      error = source->Error();
      return nullptr;
    }
    return source;
  }
  auto source = std::make_unique<SessionReader>();
  if (!source->Open(options.session)) {
    error = source->Error();
    return nullptr;
  }
  return source;
}

}  // namespace vimoratag_tool
