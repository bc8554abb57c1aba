// vimoratag replay: drives libQvVimoraTag.so through its six exported
// functions with the frames, tag requests and resets of a session, exactly as
// a camera stack would, and prints the results as JSON lines.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "tools/vimoratag/capture/compare.h"
#include "tools/vimoratag/commands/commands.h"
#include "tools/vimoratag/common/dump_dirs.h"
#include "tools/vimoratag/common/frame_size.h"
#include "tools/vimoratag/common/install_paths.h"
#include "tools/vimoratag/common/replay_library.h"
#include "tools/vimoratag/common/replay_output.h"
#include "tools/vimoratag/session/session.h"
#include "tools/vimoratag/video/video_progress.h"
#include "tools/vimoratag/video/video_source.h"

namespace vimoratag_tool {

namespace {

constexpr int kExitLibrary = kExitFailed;  // the library could not be loaded, initialised, or failed
constexpr int kExitSession = kExitUsage;   // the session, the video or its size is faulty

struct ReplayOptions {
  std::string session;
  std::string config;
  std::string log;
  std::string library;
  bool frames = false;
  bool timing = false;
  bool failOnError = false;
  std::string nv12;
  std::string size;
  double fps = 30.0;
  int32_t clipEvery = 90;
  std::string compare;  // a capture to line the results up with
  int32_t run = 0;      // its run, from 1
  bool clipEveryGiven = false;
  VideoOptions video;
};

// The library writes each log line with one write() to fd 2. With --log, fd 2
// points at the log file for the duration of each library call and back at
// the terminal in between, so the tool's own lines never land in the log and
// the library's lines are never cut by them.
class LibraryLog {
 public:
  ~LibraryLog() {
    if (mLogFd >= 0) ::close(mLogFd);
    if (mSavedFd >= 0) ::close(mSavedFd);
  }
  bool Open(const std::string& path, std::string& error) {
    if (path.empty()) return true;
    mLogFd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    mSavedFd = ::dup(STDERR_FILENO);
    if (mLogFd < 0 || mSavedFd < 0) {
      error = "cannot open log \"" + path + "\": " + std::strerror(errno);
      return false;
    }
    return true;
  }
  bool Redirected() const { return mLogFd >= 0; }
  void Enter() const {
    if (mLogFd >= 0) ::dup2(mLogFd, STDERR_FILENO);
  }
  void Leave() const {
    if (mSavedFd >= 0) ::dup2(mSavedFd, STDERR_FILENO);
  }

 private:
  int mLogFd = -1;
  int mSavedFd = -1;
};

// A one-line progress display on a terminal. It is shown only when the
// library's log goes to a file, so nothing else writes to the terminal's
// standard error while it is up; result lines on a terminal stdout erase it
// first and it is redrawn at the next update.
class Progress {
 public:
  explicit Progress(bool enabled) : mEnabled(enabled), mStdoutIsTerminal(isatty(STDOUT_FILENO) != 0) {}
  void Update(const EventSource& source, int64_t line, int64_t frames, int64_t tags) {
    if (!mEnabled) return;
    const auto now = std::chrono::steady_clock::now();
    if (mShown && now - mLast < std::chrono::milliseconds(200)) return;
    if (!mShown) mStart = now;
    mLast = now;
    int64_t done = 0;
    int64_t total = 0;
    if (source.Position(done, total)) {
      std::fprintf(stderr, "\r\033[K%s", VideoProgressLine(done, total, now - mStart).c_str());
    } else {
      std::fprintf(stderr, "\r\033[Kreplay: line %lld, %lld frames, %lld tag requests",
                   static_cast<long long>(line), static_cast<long long>(frames),
                   static_cast<long long>(tags));
    }
    std::fflush(stderr);
    mShown = true;
  }
  void BeforeStdout() {
    if (mStdoutIsTerminal) Clear();
  }
  void Clear() {
    if (!mShown) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    mShown = false;
  }

 private:
  bool mEnabled;
  bool mStdoutIsTerminal;
  bool mShown = false;
  std::chrono::steady_clock::time_point mLast{};
  std::chrono::steady_clock::time_point mStart{};
};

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
  int64_t Failures() const { return refusedFrames + failedTags + failedResets; }
};

double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

class Replayer {
 public:
  Replayer(const ReplayOptions& options, const LibraryApi& api, const LibraryLog& log)
      : mOptions(options), mApi(api), mLog(log), mProgress(log.Redirected() && isatty(STDERR_FILENO) != 0) {}

  int Run(EventSource& source, bool isSession) {
    InitParam init{};
    init.configPath = mOptions.config.c_str();
    if (Call(nullptr, [&] { return mApi.Init(&mHandle, &init, sizeof init); }) != 0) {
      std::fprintf(stderr, "vimoratag replay: VimoraTagInit failed with configuration \"%s\"%s\n",
                   mOptions.config.c_str(), mLog.Redirected() ? " (see the log)" : "");
      return kExitLibrary;
    }
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    int64_t events = 0;
    SessionEvent event;
    for (;;) {
      const ReadStatus read = source.Next(event);
      if (read == ReadStatus::kEnd) break;
      if (read == ReadStatus::kError) {
        mProgress.Clear();
        std::fprintf(stderr, "vimoratag replay: %s\n", source.Error().c_str());
        status = kExitSession;
        break;
      }
      ++events;
      Replay(event);
      mProgress.Update(source, event.line, mCounters.frames, mCounters.tags);
    }
    mProgress.Clear();
    if (!source.Finish()) {
      std::fprintf(stderr, "vimoratag replay: %s\n", source.Error().c_str());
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
    switch (event.kind) {
      case EventKind::kFrame: {
        FrameOutputInfo output{};
        ProcessParam param{};
        param.heatEscape = event.heatEscape;
        param.inputInfo = &event.frame;
        param.outputInfo = &output;
        const int32_t ret =
            Call(&mCounters.process, [&] { return mApi.Process(mHandle, &param, sizeof param); });
        ++mCounters.frames;
        if (ret != 0) ++mCounters.refusedFrames;
        if (mOptions.frames) Emit(FormatFrameLine(event.line, event.frame, event.heatEscape, ret, output));
        break;
      }
      case EventKind::kTag: {
        TagOutputInfo output{};
        GetTagParam param{};
        param.inputInfo = &event.tag;
        param.outputInfo = &output;
        const int32_t ret =
            Call(&mCounters.getTag, [&] { return mApi.GetTag(mHandle, &param, sizeof param); });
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
    const double fps = seconds > 0.0 ? static_cast<double>(mCounters.frames) / seconds : 0.0;
    std::fprintf(stderr, "vimoratag replay: timing: wall %.3f ms, %.1f frames per second\n", seconds * 1000.0,
                 fps);
  }

  // The one line every replay ends with.
  // A video adds the frames it could not decode.
  void PrintSummary(int64_t dropped) const {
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

std::unique_ptr<EventSource> OpenSource(const ReplayOptions& options, std::string& error) {
  if (!options.video.path.empty()) {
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

// The options that only one input takes.
std::string MisplacedVideoOption(const ReplayOptions& options) {
  const bool video = !options.video.path.empty();
  if (!video && !options.video.clips.empty()) return "--clips needs --video";
  if (!video && options.video.detect) return "--detect needs --video";
  if (!video && !options.video.saveSession.empty()) return "--save-session needs --video";
  if (!video && options.video.threads != 0) return "--detect-threads needs --video --detect";
  if (video && options.video.threads != 0 && !options.video.detect) return "--detect-threads needs --detect";
  if (options.nv12.empty() && !video && !options.size.empty()) return "--size needs --nv12 or --video";
  if (options.nv12.empty() && !video && options.clipEveryGiven) return "--clip-every needs --nv12 or --video";
  if (options.video.threads < 0) return "--detect-threads must not be negative";
  return "";
}

int RunReplay(const ReplayOptions& options) {
  const int inputs = !options.session.empty() + !options.nv12.empty() + !options.video.path.empty();
  if (inputs != 1) {
    std::fprintf(stderr,
                 "vimoratag replay: give either a SESSION file, --nv12 FILE --size WxH or --video FILE\n");
    PrintUsage("replay");
    return kExitSession;
  }
  const std::string misplaced = MisplacedVideoOption(options);
  if (!misplaced.empty()) {
    std::fprintf(stderr, "vimoratag replay: %s\n", misplaced.c_str());
    PrintUsage("replay");
    return kExitSession;
  }
  std::string error;
  std::unique_ptr<EventSource> source = OpenSource(options, error);
  if (source == nullptr) {
    std::fprintf(stderr, "vimoratag replay: %s\n", error.c_str());
    return kExitSession;
  }
  LibraryApi api;
  if (!api.Load(options.library.empty() ? DefaultLibraryPath() : options.library)) {
    std::fprintf(stderr, "vimoratag replay: %s\n", api.Error().c_str());
    return kExitLibrary;
  }
  if (!PrepareDumpDirs(error)) {
    std::fprintf(stderr, "vimoratag replay: %s\n", error.c_str());
    return kExitLibrary;
  }
  ComparedReplay compared;
  if (!compared.Prepare(options.compare, options.run, options.log, error)) {
    std::fprintf(stderr, "vimoratag replay: %s\n", error.c_str());
    return kExitSession;
  }
  LibraryLog log;
  if (!log.Open(compared.LogPath(options.log), error)) {
    std::fprintf(stderr, "vimoratag replay: %s\n", error.c_str());
    return kExitLibrary;
  }
  Replayer replayer(options, api, log);
  const int status = replayer.Run(*source, options.session.size() > 0);
  return compared.Finish(status);
}

}  // namespace

void RegisterReplay(CLI::App& app) {
  CLI::App* cmd =
      app.add_subcommand("replay", "replay a session or a raw NV12 video through libQvVimoraTag.so");
  cmd->footer(kExitCodesHelp);
  auto options = std::make_shared<ReplayOptions>();
  options->config = DefaultConfigPath();
  cmd->add_option("SESSION", options->session,
                  "session file (JSON Lines, see docs/session-format.md); - reads standard input");
  cmd->add_option("--config", options->config, "XML configuration")->capture_default_str();
  cmd->add_flag("--frames", options->frames, "also print one line per frame and per reset");
  cmd->add_option("--log", options->log, "write the library's log lines to FILE instead of standard error");
  cmd->add_option("--library", options->library,
                  "libQvVimoraTag.so to load (default: the one of this build)");
  cmd->add_flag(
      "--timing", options->timing,
      "print per function (Process, GetTag, Reset) the calls and their total, mean and maximum time, "
      "and the wall time and frames per second, on standard error");
  cmd->add_flag("--fail-on-error", options->failOnError, "exit 1 when any library call returned -1");
  CLI::Option* nv12 = cmd->add_option(
      "--nv12", options->nv12, "raw NV12 video to replay instead of a session; - reads standard input");
  CLI::Option* size = cmd->add_option(
      "--size", options->size,
      "frame size of the --nv12 video, WxH; for --video the size to scale to (default: the source's, or the "
      "largest of its aspect the library takes)");
  CLI::Option* fps =
      cmd->add_option("--fps", options->fps, "frame rate of the --nv12 video")->capture_default_str();
  CLI::Option* clip =
      cmd->add_option("--clip-every", options->clipEvery, "frames per tag request of the --nv12 video")
          ->capture_default_str();
  CLI::Option* compare = cmd->add_option(
      "--compare", options->compare,
      "line the results up with a device capture's score and tag summary lines; exit 1 when they differ");
  cmd->add_option("--run", options->run, "the run (from 1) of a --compare capture of several runs")
      ->needs(compare);
  nv12->needs(size);
  fps->needs(nv12);
  RegisterVideoOptions(*cmd, options->video, clip);
  cmd->callback([options, clip]() {
    options->clipEveryGiven = clip->count() > 0;
    SetExitCode(RunReplay(*options));
  });
}

}  // namespace vimoratag_tool
