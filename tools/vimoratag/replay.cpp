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

#include "tools/vimoratag/commands.h"
#include "tools/vimoratag/replay_library.h"
#include "tools/vimoratag/replay_output.h"
#include "tools/vimoratag/session.h"

namespace vimoratag_tool {

namespace {

constexpr int kExitLibrary = 1;  // the library could not be loaded or initialised
constexpr int kExitSession = 2;  // the session or the video is faulty

// CLI11 fills this while parsing, and RunReplay reads it afterwards. `size` stays text until
// OpenSource parses it; `fps`, `size` and `clipEvery` matter only for an NV12 video.
struct ReplayOptions {
  std::string session;
  std::string config = VIMORATAG_DEFAULT_CONFIG;
  std::string log;
  std::string library;
  bool frames = false;
  bool timing = false;
  std::string nv12;
  std::string size;
  double fps = 30.0;
  int32_t clipEvery = 90;
};

// The library writes each log line with one write() to fd 2. With --log, fd 2
// points at the log file for the duration of each library call and back at
// the terminal in between, so the tool's own lines never land in the log and
// the library's lines are never cut by them.
class LibraryLog {
 public:
  // Closes both descriptors but does not put the terminal back on fd 2, so an Enter() needs its
  // Leave() before the object goes away; Replayer::Call pairs them.
  ~LibraryLog() {
    if (mLogFd >= 0) ::close(mLogFd);
    if (mSavedFd >= 0) ::close(mSavedFd);
  }
  // An empty path succeeds and leaves both descriptors at -1, which turns Enter() and Leave() into
  // no-ops. On failure one of the two may already be open, and the destructor closes it.
  bool Open(const std::string& path, std::string& error) {
    if (path.empty()) return true;
    // O_TRUNC starts each run with an empty log, and O_APPEND makes each write land at the file's
    // current end.
    mLogFd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    // Keeps a second descriptor for the original standard error, since Enter() overwrites fd 2 and
    // Leave() needs something to copy back.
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
  void Update(int64_t line, int64_t frames, int64_t tags) {
    if (!mEnabled) return;
    const auto now = std::chrono::steady_clock::now();
    // Redraws at most once per 200 ms. The limit applies only while the line is up: the first
    // update, and the first one after Clear(), draw at once.
    if (mShown && now - mLast < std::chrono::milliseconds(200)) return;
    mLast = now;
    // The carriage return and the erase-to-end-of-line sequence replace the previous text in
    // place, so a shorter line leaves no tail of a longer one.
    std::fprintf(stderr, "\r\033[Kreplay: line %lld, %lld frames, %lld tag requests",
                 static_cast<long long>(line), static_cast<long long>(frames), static_cast<long long>(tags));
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
};

struct Counters {
  int64_t frames = 0;
  int64_t tags = 0;
  int64_t resets = 0;
  std::chrono::steady_clock::duration libraryTime{};
};

// Runs one event source through one library handle. It keeps references to the options, the
// library and the log, so those must outlive it. The handle and the counters carry over from event
// to event, so use a fresh object for each run.
class Replayer {
 public:
  Replayer(const ReplayOptions& options, const LibraryApi& api, const LibraryLog& log)
      : mOptions(options), mApi(api), mLog(log), mProgress(log.Redirected() && isatty(STDERR_FILENO) != 0) {}

  int Run(EventSource& source) {
    InitParam init{};
    init.configPath = mOptions.config.c_str();
    // VimoraTagInit fills mHandle, which the later calls pass on. On a nonzero result Run()
    // returns at once, without Deinit and before the source is read.
    if (Call([&] { return mApi.Init(&mHandle, &init, sizeof init); }) != 0) {
      std::fprintf(stderr, "vimoratag replay: VimoraTagInit failed with configuration \"%s\"%s\n",
                   mOptions.config.c_str(), mLog.Redirected() ? " (see the log)" : "");
      return kExitLibrary;
    }
    // Drops the time of Init, so that --timing covers the replayed events only.
    mCounters.libraryTime = {};
    int status = 0;
    SessionEvent event;
    for (;;) {
      const ReadStatus read = source.Next(event);
      if (read == ReadStatus::kEnd) break;
      // A read error ends the loop but not the function: the results so far are flushed, the
      // handle is released and the timing is printed before kExitSession is returned.
      if (read == ReadStatus::kError) {
        mProgress.Clear();
        std::fprintf(stderr, "vimoratag replay: %s\n", source.Error().c_str());
        status = kExitSession;
        break;
      }
      Replay(event);
      mProgress.Update(event.line, mCounters.frames, mCounters.tags);
    }
    mProgress.Clear();
    // Writes out buffered result lines before Deinit, so they are not lost if the library crashes
    // there.
    std::fflush(stdout);
    // Copied first because the Deinit below goes through Call() too and would add its own time.
    const auto libraryTime = mCounters.libraryTime;
    Call([&] { return mApi.Deinit(&mHandle); });
    if (mOptions.timing) PrintTiming(libraryTime);
    return status;
  }

 private:
  template <typename Fn>
  int32_t Call(Fn fn) {
    // The clock runs inside the Enter()/Leave() pair, so switching fd 2 is not counted as library
    // time, while the library's own log writes are.
    mLog.Enter();
    const auto start = std::chrono::steady_clock::now();
    const int32_t ret = fn();
    mCounters.libraryTime += std::chrono::steady_clock::now() - start;
    mLog.Leave();
    return ret;
  }

  void Emit(const std::string& line) {
    mProgress.BeforeStdout();
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  }

  void Replay(SessionEvent& event) {
    // Tag results are printed each time, frame and reset results only with --frames. The return
    // value goes to the formatter and does not change the exit code of the replay.
    switch (event.kind) {
      case EventKind::kFrame: {
        // Zeroed so that the formatter reads defined values even if the library refuses the frame
        // and writes nothing.
        FrameOutputInfo output{};
        ProcessParam param{};
        param.heatEscape = event.heatEscape;
        param.inputInfo = &event.frame;
        param.outputInfo = &output;
        const int32_t ret = Call([&] { return mApi.Process(mHandle, &param, sizeof param); });
        ++mCounters.frames;
        if (mOptions.frames) Emit(FormatFrameLine(event.line, event.frame, event.heatEscape, ret, output));
        break;
      }
      case EventKind::kTag: {
        TagOutputInfo output{};
        GetTagParam param{};
        param.inputInfo = &event.tag;
        param.outputInfo = &output;
        const int32_t ret = Call([&] { return mApi.GetTag(mHandle, &param, sizeof param); });
        ++mCounters.tags;
        Emit(FormatTagLine(event.line, event.tag, ret, output));
        break;
      }
      case EventKind::kReset: {
        const int32_t ret = Call([&] { return mApi.Reset(mHandle); });
        ++mCounters.resets;
        if (mOptions.frames) Emit(FormatResetLine(event.line, ret));
        break;
      }
    }
  }

  void PrintTiming(std::chrono::steady_clock::duration libraryTime) const {
    const double ms = std::chrono::duration<double, std::milli>(libraryTime).count();
    // All measured time, tag requests and resets included, is spread over the frames: 45 ms for
    // 1500 frames gives 45 * 1000 / 1500 = 30.0. Without frames the result is 0.0 instead of a
    // division by zero.
    const double perThousand =
        mCounters.frames > 0 ? ms * 1000.0 / static_cast<double>(mCounters.frames) : 0.0;
    std::fprintf(stderr,
                 "vimoratag replay: %lld frames, %lld tag requests, %lld resets; library time %.1f ms, "
                 "%.1f ms per 1000 frames\n",
                 static_cast<long long>(mCounters.frames), static_cast<long long>(mCounters.tags),
                 static_cast<long long>(mCounters.resets), ms, perThousand);
  }

  const ReplayOptions& mOptions;
  const LibraryApi& mApi;
  const LibraryLog& mLog;
  Progress mProgress;
  Counters mCounters;
  void* mHandle = nullptr;
};

std::unique_ptr<EventSource> OpenSource(const ReplayOptions& options, std::string& error) {
  // RunReplay has already made sure that exactly one of the two inputs is set. The size text is
  // parsed before the video is opened, so a bad size is reported first.
  if (!options.nv12.empty()) {
    Nv12Options video;
    video.path = options.nv12;
    video.fps = options.fps;
    video.clipFrames = options.clipEvery;
    if (!ParseSize(options.size, video.width, video.height)) {
      error = "--size \"" + options.size + "\": expected WxH with even, positive sizes, e.g. 640x480";
      return nullptr;
    }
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

int RunReplay(const ReplayOptions& options) {
  // The two emptiness tests are equal when neither input or both are given, so one comparison
  // refuses both cases.
  if (options.session.empty() == options.nv12.empty()) {
    std::fprintf(stderr, "vimoratag replay: give either a SESSION file or --nv12 FILE --size WxH\n");
    return kExitSession;
  }
  std::string error;
  // The input is opened before the library is loaded and the log created: a faulty session or size
  // exits with kExitSession and leaves an existing log file untouched.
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
  LibraryLog log;
  if (!log.Open(options.log, error)) {
    std::fprintf(stderr, "vimoratag replay: %s\n", error.c_str());
    return kExitLibrary;
  }
  Replayer replayer(options, api, log);
  return replayer.Run(*source);
}

}  // namespace

void RegisterReplay(CLI::App& app) {
  CLI::App* cmd =
      app.add_subcommand("replay", "replay a session or a raw NV12 video through libQvVimoraTag.so");
  // Shared ownership keeps the options alive after this function returns: CLI11 writes into them
  // during parsing, and the callback holds its own copy of the pointer for the replay that
  // follows.
  auto options = std::make_shared<ReplayOptions>();
  cmd->add_option("SESSION", options->session, "session file (JSON Lines, see docs/session-format.md)");
  cmd->add_option("--config", options->config, "XML configuration")->capture_default_str();
  cmd->add_flag("--frames", options->frames, "also print one line per frame and per reset");
  cmd->add_option("--log", options->log, "write the library's log lines to FILE instead of standard error");
  cmd->add_option("--library", options->library,
                  "libQvVimoraTag.so to load (default: the one of this build)");
  cmd->add_flag("--timing", options->timing, "print the time spent inside the library on standard error");
  CLI::Option* nv12 =
      cmd->add_option("--nv12", options->nv12, "raw NV12 video to replay instead of a session");
  CLI::Option* size = cmd->add_option("--size", options->size, "frame size of the --nv12 video, WxH");
  CLI::Option* fps =
      cmd->add_option("--fps", options->fps, "frame rate of the --nv12 video")->capture_default_str();
  CLI::Option* clip =
      cmd->add_option("--clip-every", options->clipEvery, "frames per tag request of the --nv12 video")
          ->capture_default_str();
  // --nv12 and --size require each other, while --fps and --clip-every only require --nv12 and
  // have defaults. SESSION together with --nv12 passes these rules and is refused in RunReplay.
  nv12->needs(size);
  size->needs(nv12);
  fps->needs(nv12);
  clip->needs(nv12);
  cmd->callback([options]() { SetExitCode(RunReplay(*options)); });
}

}  // namespace vimoratag_tool
