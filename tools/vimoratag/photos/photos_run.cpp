#include "tools/vimoratag/photos/photos_run.h"

#include <sched.h>
#include <stdlib.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "tools/vimoratag/capture/capture_parser.h"
#include "tools/vimoratag/common/dump_dirs.h"
#include "tools/vimoratag/common/exit_codes.h"
#include "tools/vimoratag/common/frame_size.h"
#include "tools/vimoratag/common/install_paths.h"
#include "tools/vimoratag/common/library_log.h"
#include "tools/vimoratag/common/replay_library.h"
#include "tools/vimoratag/common/replay_output.h"
#include "tools/vimoratag/common/temp_file.h"
#include "tools/vimoratag/photos/photo_clip.h"
#include "tools/vimoratag/photos/photo_timing.h"
#include "tools/vimoratag/report/report_model.h"
#include "tools/vimoratag/session/save_session.h"
#ifdef VIMORATAG_HAVE_DETECTORS
#include "tools/vimoratag/video/detectors.h"
#endif

namespace vimoratag_tool {

namespace {

constexpr const char* kName = "vimoratag photos";

int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? static_cast<int>(cores) : 1;
}

// Decodes (and runs the detectors on) the photos' clips on worker threads,
// a few photos ahead of the one the library is given; each clip is decoded
// by one thread from start to end, so its frames do not depend on which.
class ClipWorkers {
 public:
  ClipWorkers(const std::vector<PhotoEntry>& entries, FrameSize size) : mEntries(entries), mSize(size) {
    mClips.resize(entries.size());
    mDone.assign(entries.size(), false);
  }
  ~ClipWorkers() {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mStop = true;
    }
    mChanged.notify_all();
    for (std::thread& thread : mThreads) thread.join();
  }

  bool Start(int threads, bool detect, std::string& error) {
    mAhead = static_cast<size_t>(threads) + 1;
    for (int i = 0; i < threads; ++i) {
#ifdef VIMORATAG_HAVE_DETECTORS
      if (detect) {
        mDetectors.emplace_back(new Detectors);
        if (!mDetectors.back()->Load(error)) return false;
      } else {
        mDetectors.emplace_back();
      }
#else
      if (detect) {
        error = "--detect: this vimoratag was built without OpenCV's detectors";
        return false;
      }
#endif
    }
    for (int i = 0; i < threads; ++i) mThreads.emplace_back([this, i] { Work(static_cast<size_t>(i)); });
    return true;
  }

  // The clip of photo `index`, once decoded; photos are taken in order.
  PhotoClip Take(size_t index) {
    std::unique_lock<std::mutex> lock(mMutex);
    mChanged.wait(lock, [&] { return mDone[index]; });
    PhotoClip clip = std::move(mClips[index]);
    mTaken = index + 1;
    lock.unlock();
    mChanged.notify_all();
    return clip;
  }

 private:
  void Work(size_t worker) {
    Detectors* detectors = nullptr;
#ifdef VIMORATAG_HAVE_DETECTORS
    detectors = mDetectors[worker].get();
#else
    (void)worker;
#endif
    for (;;) {
      size_t index = 0;
      {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait(lock, [&] { return mStop || (mNext < mEntries.size() && mNext < mTaken + mAhead); });
        if (mStop) return;
        index = mNext++;
      }
      PhotoClip clip = DecodePhotoClip(mEntries[index], mSize, detectors);
      {
        std::lock_guard<std::mutex> lock(mMutex);
        mClips[index] = std::move(clip);
        mDone[index] = true;
      }
      mChanged.notify_all();
    }
  }

  const std::vector<PhotoEntry>& mEntries;
  FrameSize mSize;
  size_t mAhead = 1;
#ifdef VIMORATAG_HAVE_DETECTORS
  std::vector<std::unique_ptr<Detectors>> mDetectors;
#endif
  std::vector<std::thread> mThreads;
  std::mutex mMutex;
  std::condition_variable mChanged;
  std::vector<PhotoClip> mClips;
  std::vector<bool> mDone;
  size_t mNext = 0;
  size_t mTaken = 0;
  bool mStop = false;
};

// What the result line of one tagged photo needs.
struct PhotoResult {
  size_t entry = 0;
  int32_t id = 0;
  FrameSize size;
  size_t frames = 0;
  int64_t stillTime = 0;
  bool stillFromXmp = false;
  int32_t ret = 0;
  TagOutputInfo output{};
  size_t run = 0;  // the analyzer's run in the log
  size_t tag = 0;  // its tag request in that run
  bool bestKnown = false;
  size_t bestFrame = 0;
  int64_t bestTime = 0;
};

// A frame of a run: its photo and its place in the photo's clip.
struct FrameOwner {
  size_t result = 0;
  size_t frame = 0;
};

struct Counters {
  int64_t tagged = 0;
  int64_t skipped = 0;
  int64_t faulty = 0;
  int64_t frames = 0;
  int64_t refused = 0;
  int64_t tags = 0;
  int64_t failedTags = 0;
  int64_t overlapping = 0;
  int64_t untimed = 0;
  int64_t dropped = 0;
};

std::string SizeText(FrameSize size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// "DIR/3-PXL_0001.MP.jsonl" for photo 3 of "PXL_0001.MP.jpg".
std::string SessionPathFor(const std::string& dir, int32_t id, const std::string& still) {
  return (std::filesystem::path(dir) /
          (std::to_string(id) + "-" + std::filesystem::path(still).stem().string() + ".jsonl"))
      .string();
}

class PhotosRun {
 public:
  PhotosRun(const PhotosOptions& options, const LibraryApi& api, const LibraryLog& log)
      : mOptions(options), mApi(api), mLog(log) {}

  // Feeds every photo through the library; false when the library could
  // not be initialised or a session could not be written.
  int Run(const std::vector<PhotoEntry>& entries, FrameSize size, int threads, Counters& counters) {
    ClipWorkers workers(entries, size);
    std::string error;
    if (!workers.Start(threads, mOptions.detect, error)) {
      std::fprintf(stderr, "%s: %s\n", kName, error.c_str());
      return kExitFailed;
    }
    if (!mOptions.saveSession.empty() && !OpenSaver(mOptions.saveSession)) return kExitUsage;
    ClipClock clock;
    int32_t nextId = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      const int32_t id = nextId++;
      PhotoClip clip = workers.Take(i);
      const std::string& path = entries[i].file.path;
      if (!clip.problem.empty()) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), clip.problem.c_str());
        ++counters.faulty;
        continue;
      }
      if (mHandle == nullptr && !Init()) return kExitFailed;
      if (mOptions.separate && !mOptions.saveSessions.empty() &&
          !OpenSaver(SessionPathFor(mOptions.saveSessions, id, path))) {
        return kExitUsage;
      }
      const PlacedClip placed =
          PlaceClip(clock, entries[i].meta.hasTime, entries[i].meta.timeMs, clip.times, clip.shutter);
      if (placed.placement == Placement::kAfterOverlap) ++counters.overlapping;
      if (placed.placement == Placement::kAfterUntimed) ++counters.untimed;
      if (!Feed(i, id, clip, placed.offsetMs, counters)) return kExitUsage;
      counters.dropped += clip.dropped;
      ++counters.tagged;
      if (mOptions.separate) {
        Deinit();
        if (mSaver != nullptr && !CloseSaver()) return kExitUsage;
      }
    }
    Deinit();
    if (mSaver != nullptr && !CloseSaver()) return kExitUsage;
    return kExitOk;
  }

  // Names each photo's best frame from the library's log, as the report does.
  void FindBestFrames(const std::string& logPath) {
    std::ifstream file(logPath, std::ios::binary);
    Capture capture;
    std::string error;
    if (!ParseCapture(file, logPath, capture, error)) {
      std::fprintf(stderr, "%s: warning: cannot read the library's log, no best frames: %s\n", kName,
                   error.c_str());
      return;
    }
    if (capture.runs.size() != mFacts.size()) return;
    for (size_t r = 0; r < mFacts.size(); ++r) {
      CaptureRun& run = capture.runs[r];
      if (run.frames.size() != mFacts[r].size() || run.tags.size() != mRequests[r].size()) continue;
      // Without dump mode the log holds no request lines; the run has them.
      for (size_t t = 0; t < run.tags.size(); ++t) {
        if (run.tags[t].hasRequest) continue;
        run.tags[t].request = mRequests[r][t];
        run.tags[t].hasRequest = true;
      }
      const Model model = BuildModel(run, mFacts[r]);
      for (size_t c = 0; c < model.cards.size(); ++c) {
        const int best = model.cards[c].best;
        if (best < 0) continue;
        for (PhotoResult& result : mResults) {
          if (result.run != r || result.tag != c) continue;
          const FrameOwner& owner = mOwners[r][static_cast<size_t>(best)];
          if (owner.result != static_cast<size_t>(&result - mResults.data())) continue;
          result.bestKnown = true;
          result.bestFrame = owner.frame;
          result.bestTime = mTimes[owner.result][owner.frame];
        }
      }
    }
  }

  void PrintLines(const std::vector<PhotoEntry>& entries) const {
    for (const PhotoResult& r : mResults) {
      const PhotoEntry& entry = entries[r.entry];
      std::string line = "{\"event\":\"photo\",\"id\":" + std::to_string(r.id) +
                         ",\"file\":" + nlohmann::json(entry.file.path).dump() + ",\"format\":\"" +
                         PhotoFormName(entry.where.form) + "\",\"size\":\"" + SizeText(r.size) +
                         "\",\"frames\":" + std::to_string(r.frames) +
                         ",\"stillTime\":" + std::to_string(r.stillTime) + ",\"stillSource\":\"" +
                         (r.stillFromXmp ? "xmp" : "middle") + "\"," + FormatTagFields(r.ret, r.output) +
                         ",\"best\":";
      if (r.bestKnown) {
        line += "{\"frame\":" + std::to_string(r.bestFrame) + ",\"time\":" + std::to_string(r.bestTime) + "}";
      } else {
        line += "null";
      }
      line += "}\n";
      std::fwrite(line.data(), 1, line.size(), stdout);
    }
    std::fflush(stdout);
  }

 private:
  template <typename Fn>
  int32_t Call(Fn fn) {
    mLog.Enter();
    const int32_t ret = fn();
    mLog.Leave();
    return ret;
  }

  bool Init() {
    InitParam init{};
    init.configPath = mOptions.config.c_str();
    if (Call([&] { return mApi.Init(&mHandle, &init, sizeof init); }) != 0) {
      mHandle = nullptr;
      std::fprintf(stderr, "%s: VimoraTagInit failed with configuration \"%s\"%s\n", kName,
                   mOptions.config.c_str(), mLog.Redirected() ? " (see the log)" : "");
      return false;
    }
    mFacts.emplace_back();
    mOwners.emplace_back();
    mRequests.emplace_back();
    mFrameNumber = 0;
    return true;
  }

  void Deinit() {
    if (mHandle == nullptr) return;
    Call([&] { return mApi.Deinit(&mHandle); });
    mHandle = nullptr;
  }

  bool OpenSaver(const std::string& path) {
    mSaver.reset(new SessionSaver);
    std::string error;
    if (mSaver->Open(path, error)) return true;
    std::fprintf(stderr, "%s: %s\n", kName, error.c_str());
    mSaver.reset();
    return false;
  }

  bool CloseSaver() {
    std::string error;
    const bool closed = mSaver->Close(error);
    mSaver.reset();
    if (!closed) std::fprintf(stderr, "%s: %s\n", kName, error.c_str());
    return closed;
  }

  bool Save(SessionEvent& event) {
    if (mSaver == nullptr) return true;
    event.line = ++mLine;
    std::string error;
    if (mSaver->Write(event, error)) return true;
    std::fprintf(stderr, "%s: %s\n", kName, error.c_str());
    return false;
  }

  // The clip's frames, then its tag request over the clip's time range.
  bool Feed(size_t entry, int32_t id, const PhotoClip& clip, int64_t offset, Counters& counters) {
    const size_t result = mResults.size();
    mResults.emplace_back();
    mTimes.push_back(clip.times);
    PhotoResult& r = mResults.back();
    r.entry = entry;
    r.id = id;
    r.size = clip.size;
    r.frames = clip.times.size();
    r.stillTime = clip.times[clip.shutter];
    r.stillFromXmp = clip.shutterFromXmp;
    r.run = mFacts.size() - 1;
    SessionEvent event;
    for (size_t k = 0; k < clip.times.size(); ++k) {
      event = SessionEvent{};
      event.kind = EventKind::kFrame;
      FrameInputInfo& frame = event.frame;
      frame = clip.records[k];
      frame.frameTime = offset + clip.times[k];
      frame.frameNumber = mFrameNumber;
      mFrameNumber = mFrameNumber == INT32_MAX ? 0 : mFrameNumber + 1;
      frame.image.data = const_cast<uint8_t*>(clip.pixels.data() + k * clip.frameBytes);
      frame.image.ds = clip.frameBytes;
      frame.image.w = clip.size.width;
      frame.image.h = clip.size.height;
      frame.image.stridew = clip.size.width;
      FrameOutputInfo output{};
      ProcessParam param{};
      param.inputInfo = &frame;
      param.outputInfo = &output;
      const int32_t ret = Call([&] { return mApi.Process(mHandle, &param, sizeof param); });
      ++counters.frames;
      if (ret != 0) ++counters.refused;
      FrameFacts facts;
      facts.timeKnown = true;
      facts.time = frame.frameTime;
      facts.number = frame.frameNumber;
      mFacts.back().push_back(facts);
      mOwners.back().push_back(FrameOwner{result, k});
      if (!Save(event)) return false;
    }
    event = SessionEvent{};
    event.kind = EventKind::kTag;
    event.tag.id = id;
    event.tag.startTimestamp = offset + clip.times.front();
    event.tag.endTimestamp = offset + clip.times.back();
    event.tag.captureTimestamp = offset + clip.times[clip.shutter];
    GetTagParam param{};
    param.inputInfo = &event.tag;
    param.outputInfo = &r.output;
    r.ret = Call([&] { return mApi.GetTag(mHandle, &param, sizeof param); });
    ++counters.tags;
    if (r.ret != 0) ++counters.failedTags;
    r.tag = mRequests.back().size();
    mRequests.back().push_back(event.tag);
    return Save(event);
  }

  const PhotosOptions& mOptions;
  const LibraryApi& mApi;
  const LibraryLog& mLog;
  void* mHandle = nullptr;
  int32_t mFrameNumber = 0;
  int64_t mLine = 0;
  std::unique_ptr<SessionSaver> mSaver;
  std::vector<PhotoResult> mResults;
  std::vector<std::vector<int64_t>> mTimes;          // each result's clip times
  std::vector<std::vector<FrameFacts>> mFacts;       // per run: its frames, as the report's model takes them
  std::vector<std::vector<FrameOwner>> mOwners;      // per run: whose frame each is
  std::vector<std::vector<TagInputInfo>> mRequests;  // per run: its tag requests
};

bool CheckSize(const std::string& text, FrameSize& size) {
  if (text.empty()) return true;
  if (!ParseSize(text, size.width, size.height)) {
    std::fprintf(stderr, "%s: --size \"%s\": expected WxH with even, positive sizes, e.g. 640x480\n", kName,
                 text.c_str());
    return false;
  }
  if (!LibraryAcceptsSize(size)) {
    const FrameSize use = SizeForLibrary(size);
    std::fprintf(stderr, "%s: --size %s: the library cannot take this frame size: %s%s\n", kName,
                 text.c_str(), DescribeSizeLimit(size).c_str(),
                 use.width != 0 ? ("; use " + SizeText(use) + " instead (the same aspect)").c_str() : "");
    return false;
  }
  return true;
}

}  // namespace

bool PhotosSupported() { return true; }

int RunPhotos(const PhotosOptions& options) {
  FrameSize size;
  if (!CheckSize(options.size, size)) return kExitUsage;
  std::vector<PhotoFile> files;
  Counters counters;
  std::vector<std::string> problems;
  CollectPhotoFiles(options.paths, files, counters.skipped, problems);
  for (const std::string& problem : problems) std::fprintf(stderr, "%s\n", problem.c_str());
  counters.faulty += static_cast<int64_t>(problems.size());

  // Every still's metadata first: the capture order needs all capture times.
  std::vector<PhotoEntry> entries;
  for (const PhotoFile& file : files) {
    PhotoEntry entry = InspectPhoto(file);
    if (!entry.where.problem.empty()) {
      std::fprintf(stderr, "%s: %s\n", file.path.c_str(), entry.where.problem.c_str());
      ++counters.faulty;
    } else if (entry.where.form == PhotoForm::kNone) {
      ++counters.skipped;
    } else {
      entries.push_back(std::move(entry));
    }
  }
  std::vector<PhotoOrderKey> keys;
  for (const PhotoEntry& entry : entries)
    keys.push_back({entry.meta.hasTime, entry.meta.timeMs, entry.file.path});
  std::vector<PhotoEntry> ordered;
  for (const size_t i : CaptureOrder(keys)) ordered.push_back(std::move(entries[i]));

  LibraryApi api;
  if (!api.Load(options.library.empty() ? DefaultLibraryPath() : options.library)) {
    std::fprintf(stderr, "%s: %s\n", kName, api.Error().c_str());
    return kExitFailed;
  }
  std::string error;
  if (!PrepareDumpDirs(error)) {
    std::fprintf(stderr, "%s: %s\n", kName, error.c_str());
    return kExitFailed;
  }
  // The log switch is on so that each photo's best frame can be named; its
  // lines go to --log, or to a temporary file read at the end.
  TempFile temp;
  std::string logPath = options.log;
  if (logPath.empty()) {
    if (!temp.Create("vimoratag-photos", error)) {
      std::fprintf(stderr, "%s: %s\n", kName, error.c_str());
      return kExitFailed;
    }
    logPath = temp.Path();
  }
  LibraryLog log;
  if (!log.Open(logPath, error)) {
    std::fprintf(stderr, "%s: %s\n", kName, error.c_str());
    return kExitFailed;
  }
  ::setenv("vendor.qvVimoraTag.enableLog", "1", 1);
  const int threads = options.threads > 0 ? options.threads : UsableCores();
  PhotosRun run(options, api, log);
  int status = run.Run(ordered, size, threads, counters);
  if (status == kExitOk) {
    run.FindBestFrames(logPath);
    run.PrintLines(ordered);
  }
  std::fprintf(
      stderr,
      "%s: photos tagged %lld, skipped %lld (not moving photos), faulty %lld; frames %lld, refused %lld "
      "(-1); tag requests %lld, failed %lld; dropped %lld (undecodable); clips moved after the previous: "
      "%lld overlapping, %lld without a capture time\n",
      kName, static_cast<long long>(counters.tagged), static_cast<long long>(counters.skipped),
      static_cast<long long>(counters.faulty), static_cast<long long>(counters.frames),
      static_cast<long long>(counters.refused), static_cast<long long>(counters.tags),
      static_cast<long long>(counters.failedTags), static_cast<long long>(counters.dropped),
      static_cast<long long>(counters.overlapping), static_cast<long long>(counters.untimed));
  if (status != kExitOk) return status;
  if (counters.faulty > 0) return kExitUsage;
  if (options.failOnError && counters.refused + counters.failedTags > 0) return kExitFailed;
  return kExitOk;
}

}  // namespace vimoratag_tool
