/*
 * Runs moving photos through the tag library in capture order and reports on each. RunPhotos
 * checks the options, inspects and sorts the stills, loads the library and opens its log, then
 * hands the entries to PhotosRun. There ClipWorkers decodes clips ahead on several threads, while
 * the calling thread takes them in order, places them on one clock and feeds the library their
 * frames and a tag request. The log is read back after each photo to name its best frame. Results
 * go to stdout as JSON lines and, on request, to a gallery, saved sessions and an export folder.
 */
#include "tools/vimoratag/photos/photos_run.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "tools/vimoratag/capture/capture_parser.h"
#include "tools/vimoratag/common/dump_dirs.h"
#include "tools/vimoratag/common/exit_codes.h"
#include "tools/vimoratag/common/file_name.h"
#include "tools/vimoratag/common/frame_size.h"
#include "tools/vimoratag/common/install_paths.h"
#include "tools/vimoratag/common/library_log.h"
#include "tools/vimoratag/common/message.h"
#include "tools/vimoratag/common/progress_line.h"
#include "tools/vimoratag/common/replay_library.h"
#include "tools/vimoratag/common/replay_output.h"
#include "tools/vimoratag/common/temp_file.h"
#include "tools/vimoratag/common/usable_cores.h"
#include "tools/vimoratag/config_lint/config_lint.h"
#include "tools/vimoratag/photos/best_export.h"
#include "tools/vimoratag/photos/capture_time.h"
#include "tools/vimoratag/photos/gallery_page.h"
#include "tools/vimoratag/photos/photo_clip.h"
#include "tools/vimoratag/photos/photo_timing.h"
#include "tools/vimoratag/photos/repeat_history.h"
#include "tools/vimoratag/photos/still_image.h"
#include "tools/vimoratag/report/report_image.h"
#include "tools/vimoratag/report/report_model.h"
#include "tools/vimoratag/session/library_calls.h"
#include "tools/vimoratag/session/save_session.h"
#ifdef VIMORATAG_HAVE_DETECTORS
#include "tools/vimoratag/video/detection_queue.h"
#endif

namespace vimoratag_tool {

namespace {

constexpr const char* kName = "vimoratag photos";
constexpr const char* kShutterGone =
    "the shutter's frame is not among the newest 120 frames, the ones the library keeps for the tag request";

// Decodes (and runs the detectors on) the photos' clips on worker threads,
// a few photos ahead of the one the library is given; each clip is decoded
// by one thread from start to end, so its frames do not depend on which.
class ClipWorkers {
 public:
  // The entries are kept by reference and must outlive this object. Both vectors get their full
  // size here, before a thread exists, so a finished clip goes into a slot that never moves.
  ClipWorkers(const std::vector<PhotoEntry>& entries, FrameSize size) : mEntries(entries), mSize(size) {
    mClips.resize(entries.size());
    mDone.assign(entries.size(), false);
  }
  // The flag is set under the mutex so that a worker about to wait cannot miss it. A worker that
  // is decoding finishes its clip first, so the join can take that long.
  ~ClipWorkers() {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mStop = true;
    }
    mChanged.notify_all();
    for (std::thread& thread : mThreads) thread.join();
  }

  // Called once, before Take. mAhead, mMode and the pool are set before the first thread starts
  // and stay unchanged after that, which is why Work reads them without further care. On failure
  // no decoding thread has been started.
  bool Start(int threads, bool detect, DetectMode mode, std::string& error) {
    mAhead = static_cast<size_t>(threads) + 1;
    mMode = mode;
    if (detect) {
#ifdef VIMORATAG_HAVE_DETECTORS
      // One pool for all clips: the frames of one clip are detected on every
      // thread, so a run of few photos uses every core too.
      mDetectors.reset(new DetectionPool);
      if (!mDetectors->Start(threads, error)) return false;
#else
      error = "--detect: this vimoratag was built without OpenCV's detectors";
      return false;
#endif
    }
    for (int i = 0; i < threads; ++i) mThreads.emplace_back([this] { Work(); });
    return true;
  }

  // The clip of photo `index`, once decoded; photos are taken in order.
  PhotoClip Take(size_t index) {
    // Blocks until a worker has filled the slot. The clip is moved out, so each index can be taken
    // only once, and raising mTaken lets the workers begin one more clip.
    std::unique_lock<std::mutex> lock(mMutex);
    mChanged.wait(lock, [&] { return mDone[index]; });
    PhotoClip clip = std::move(mClips[index]);
    mTaken = index + 1;
    lock.unlock();
    mChanged.notify_all();
    return clip;
  }

 private:
  void Work() {
    DetectionPool* detectors = nullptr;
#ifdef VIMORATAG_HAVE_DETECTORS
    detectors = mDetectors.get();
#endif
    for (;;) {
      size_t index = 0;
      {
        std::unique_lock<std::mutex> lock(mMutex);
        // Bounds the decoded clips held in memory. With 4 threads mAhead is 5: clips 0 to 4 may
        // start at once, and clip 5 waits until clip 0 has been taken. When the entries run out
        // the worker sleeps here until the destructor sets mStop.
        mChanged.wait(lock, [&] { return mStop || (mNext < mEntries.size() && mNext < mTaken + mAhead); });
        if (mStop) return;
        index = mNext++;
      }
      // Decoded without the lock, so that the other workers and Take can go on meanwhile.
      PhotoClip clip = DecodePhotoClip(mEntries[index], mSize, detectors, mMode);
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
  DetectMode mMode = DetectMode::kFast;
#ifdef VIMORATAG_HAVE_DETECTORS
  // Outlives the decoding threads, which the destructor joins.
  std::unique_ptr<DetectionPool> mDetectors;
#endif
  std::vector<std::thread> mThreads;
  std::mutex mMutex;
  std::condition_variable mChanged;
  // The slots, their done flags, the two positions and the stop flag are shared between threads
  // and guarded by mMutex; a change to them is followed by a notify on mChanged.
  std::vector<PhotoClip> mClips;
  std::vector<bool> mDone;
  size_t mNext = 0;
  size_t mTaken = 0;
  bool mStop = false;
};

// What the result line and the gallery card of one tagged photo need.
struct PhotoResult {
  int32_t id = 0;
  int32_t ret = 0;
  TagOutputInfo output{};
  bool bestKnown = false;
  // An index into the clip's frames, meaningful only when bestKnown is set.
  size_t bestFrame = 0;
  uint64_t logStart = 0;  // where the photo's lines begin in the library's log
};

// Totals for the summary and the exit code. RunPhotos counts the files it cannot use, and
// PhotosRun adds to the same object, so faulty covers unreadable paths, stills with a problem and
// clips that failed to decode.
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

// A file's name in a message: its bytes as they are when printable, cut
// only when absurdly long.
std::string Named(const std::string& path) { return ForMessage(path, 1024); }

// Where the shutter's time came from: the still's XMP, the pair's movie
// (its still-image time), or neither (the middle of the clip).
const char* StillSource(const PhotoEntry& entry, const PhotoClip& clip) {
  if (!clip.shutterFromXmp) return "middle";
  return entry.where.form == PhotoForm::kPair ? "movie" : "xmp";
}

std::string SizeText(FrameSize size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// "DIR/3-PXL_0001.MP.jsonl" for photo 3 of "PXL_0001.MP.jpg".
std::string SessionPathFor(const std::string& dir, int32_t id, const std::string& still) {
  // The id in front keeps stills of the same name from different folders apart; stem() drops only
  // the last extension.
  return (std::filesystem::path(dir) /
          (std::to_string(id) + "-" + std::filesystem::path(still).stem().string() + ".jsonl"))
      .string();
}

// Gives 0 when the size cannot be had, so callers see a missing file as an empty one.
uint64_t FileSize(const std::string& path) {
  std::error_code ec;
  const uint64_t size = std::filesystem::file_size(path, ec);
  return ec ? 0 : size;
}

// The still's own bytes at the start of the file: up to the video for the
// forms that append one, less the still's padding (a HEIC's is the header of
// the box around the video; what follows a JPEG's end its decoder ignores).
uint64_t StillBytes(const PhotoEntry& entry) {
  // A pair's still is a file of its own, so all of it counts; an offset of 0 gives no boundary to
  // cut at either.
  if (entry.where.form == PhotoForm::kPair || entry.where.offset == 0) return FileSize(entry.file.path);
  int64_t padding = 0;
  const auto it = entry.meta.xmp.find("Container:Directory[1]/Container:Item/Item:Padding");
  // The padding is used only when it parses, is positive and is smaller than the offset, which
  // keeps the unsigned subtraction from wrapping. With the video at 3000000 and a padding of 8,
  // the still has 2999992 bytes.
  if (entry.where.form == PhotoForm::kMotionPhoto && it != entry.meta.xmp.end() &&
      ParseXmpInteger(it->second, padding) && padding > 0 &&
      static_cast<uint64_t>(padding) < entry.where.offset) {
    return entry.where.offset - static_cast<uint64_t>(padding);
  }
  return entry.where.offset;
}

// Owns the library handle, the open session and the results collected for the report. The options,
// API and log are held by reference and must outlive it. One thread drives it, since frame
// numbers, repeat history and clock depend on the order of the calls.
class PhotosRun {
 public:
  PhotosRun(const PhotosOptions& options, const LibraryApi& api, const LibraryLog& log,
            const std::string& logPath)
      : mOptions(options), mApi(api), mLog(log), mLogPath(logPath) {}

  // Feeds every photo through the library in order and prints its line;
  // returns the exit code of what stopped the run, or kExitOk.
  int Run(const std::vector<PhotoEntry>& entries, FrameSize size, int threads, Counters& counters) {
    // Local to the run, so that every return below stops and joins the workers.
    ClipWorkers workers(entries, size);
    std::string error;
    if (!workers.Start(threads, mOptions.detect, mOptions.detectMode, error)) {
      std::fprintf(stderr, "%s: %s\n", kName, error.c_str());
      return kExitFailed;
    }
    // One session for the whole run is opened before any photo is fed, so a path that cannot be
    // written ends the run early.
    if (!mOptions.saveSession.empty() && !OpenSaver(mOptions.saveSession)) return kExitUsage;
    ClipClock clock;
    int32_t nextId = 0;
    ProgressLine progress(mOptions.progress);
    for (size_t i = 0; i < entries.size(); ++i) {
      // A photo whose clip fails uses up its id too, so an id is the photo's position in capture
      // order: if photo 1 fails, the next one is still 2.
      const int32_t id = nextId++;
      progress.Update("photos: " + std::to_string(i) + " of " + std::to_string(entries.size()) + " photos, " +
                      std::to_string(counters.frames) + " frames");
      PhotoClip clip = workers.Take(i);
      progress.Clear();
      const PhotoEntry& entry = entries[i];
      if (!clip.problem.empty()) {
        Message(entry.file.path + ": " + clip.problem);
        ++counters.faulty;
        mProblems.push_back({Utf8Lossy(entry.file.path), clip.problem, true});
        continue;
      }
      if (!ShutterInWindow(clip)) {
        Message(entry.file.path + ": warning: " + kShutterGone);
      }
      // The library is set up only once there is a usable clip. With separate runs the handle is
      // null again after each photo, so this starts a new one every time.
      if (mHandle == nullptr && !Init()) return kExitFailed;
      if (mOptions.separate && !mOptions.saveSessions.empty() &&
          !OpenSaver(SessionPathFor(mOptions.saveSessions, id, entry.file.path))) {
        return kExitUsage;
      }
      // Advances the clock, so it comes after the checks that skip a photo: a faulty clip leaves
      // no gap. The clock carries on across separate library runs as well.
      const PlacedClip placed =
          PlaceClip(clock, entry.meta.hasTime, entry.meta.timeMs, clip.times, clip.shutter);
      if (placed.placement == Placement::kAfterOverlap) ++counters.overlapping;
      if (placed.placement == Placement::kAfterUntimed) ++counters.untimed;
      PhotoResult result;
      result.id = id;
      // False means that the session could not be saved. Frames or a tag request the library
      // refuses are only counted and do not stop the run.
      if (!Feed(clip, placed.offsetMs, result, counters)) return kExitUsage;
      PrintLine(entry, clip, result);
      if (!mOptions.report.empty()) AddCard(entry, clip, result);
      if (!mOptions.exportBest.empty()) ExportBest(entry, clip, result);
      counters.dropped += clip.dropped;
      ++counters.tagged;
      if (mOptions.separate) {
        // The library run ends with the photo, and its session is closed so that the next photo
        // can open its own.
        Deinit();
        if (mSaver != nullptr && !CloseSaver()) return kExitUsage;
      }
    }
    // Does nothing when the last photo was already closed off above or no clip was usable.
    Deinit();
    if (mSaver != nullptr && !CloseSaver()) return kExitUsage;
    return kExitOk;
  }

  const std::vector<GalleryCard>& Cards() const { return mCards; }
  std::vector<GalleryProblem>& Problems() { return mProblems; }
  const ExportCounts& Exports() const { return mExports; }

 private:
  // Init, frames, tag requests and Deinit all go through here, so that the log is told when
  // control enters and leaves the library. The result is kept until Leave has run.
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
      // Reset whatever the failed call left in it, since Run and Deinit take a handle that is not
      // null for a live one.
      mHandle = nullptr;
      std::fprintf(stderr, "%s: VimoraTagInit failed with configuration \"%s\": %s%s\n", kName,
                   mOptions.config.c_str(), InitRefusalReason(mOptions.config).c_str(),
                   mLog.Redirected() ? " (see the log)" : "");
      return false;
    }
    // Frame numbers and repeats belong to one library run, so both start over with a new handle.
    mFrameNumber = 0;
    mRepeats = RepeatHistory{};
    return true;
  }

  void Deinit() {
    if (mHandle == nullptr) return;
    Call([&] { return mApi.Deinit(&mHandle); });
    mHandle = nullptr;
  }

  // Replaces the current saver. When opening fails none is left, and Save then treats the run as
  // one without a session.
  bool OpenSaver(const std::string& path) {
    mSaver.reset(new SessionSaver);
    std::string error;
    if (mSaver->Open(path, mOptions.sessionFrames, error)) return true;
    std::fprintf(stderr, "%s: %s\n", kName, error.c_str());
    mSaver.reset();
    return false;
  }

  // Needs an open saver. The saver is dropped even when closing fails, so a second close is not
  // tried.
  bool CloseSaver() {
    std::string error;
    const bool closed = mSaver->Close(error);
    mSaver.reset();
    if (!closed) std::fprintf(stderr, "%s: %s\n", kName, error.c_str());
    return closed;
  }

  // Succeeds at once when no session is being saved. mLine is not reset by a new saver, so with
  // one session per photo the numbers run on from file to file.
  bool Save(SessionEvent& event) {
    if (mSaver == nullptr) return true;
    event.line = ++mLine;
    std::string error;
    if (mSaver->Write(event, error)) return true;
    std::fprintf(stderr, "%s: %s\n", kName, error.c_str());
    return false;
  }

  // The clip's frames, then its tag request over the clip's time range.
  bool Feed(const PhotoClip& clip, int64_t offset, PhotoResult& result, Counters& counters) {
    // Taken before the first frame goes in, so that what the log gains from here on belongs to
    // this photo. BestFrame and LogFrom start reading at this position.
    const uint64_t logStart = FileSize(mLogPath);
    result.logStart = logStart;
    std::vector<FrameFacts> facts;
    SessionEvent event;
    for (size_t k = 0; k < clip.times.size(); ++k) {
      event = SessionEvent{};
      event.kind = EventKind::kFrame;
      FrameInputInfo& frame = event.frame;
      frame = clip.records[k];
      // The record brings the detectors' fields and has to be copied first; the time, number and
      // image set below would otherwise be overwritten.
      frame.frameTime = offset + clip.times[k];
      frame.frameNumber = mFrameNumber;
      // Numbers run on from clip to clip within a library run, refused frames included, and wrap
      // to 0 because going past INT32_MAX would be signed overflow.
      mFrameNumber = mFrameNumber == INT32_MAX ? 0 : mFrameNumber + 1;
      // Points into the clip's own buffer, where frame k starts at k times frameBytes; the clip
      // has to stay alive and unmoved during the call. The cast is there because the field is not
      // const.
      frame.image.data = const_cast<uint8_t*>(clip.pixels.data() + k * clip.frameBytes);
      frame.image.ds = clip.frameBytes;
      frame.image.w = clip.size.width;
      frame.image.h = clip.size.height;
      frame.image.stridew = clip.size.width;
      FrameOutputInfo output{};
      const int32_t ret = Call([&] { return CallProcess(mApi, mHandle, event, output); });
      ++counters.frames;
      if (ret != 0) ++counters.refused;
      // Facts are kept for refused frames too, so that index k means the same frame here, in the
      // clip and in the parsed log.
      facts.push_back(FactsOf(frame));
      if (!Save(event)) return false;
    }
    event = SessionEvent{};
    event.kind = EventKind::kTag;
    event.tag.id = result.id;
    // The range runs from the first to the last frame, both included, and needs a clip with at
    // least one frame. With offset 9500, times 0 to 2000 and the shutter at 1000, the request
    // covers 9500 to 11500 with capture time 10500.
    event.tag.startTimestamp = offset + clip.times.front();
    event.tag.endTimestamp = offset + clip.times.back();
    event.tag.captureTimestamp = offset + clip.times[clip.shutter];
    result.ret = Call([&] { return CallGetTag(mApi, mHandle, event, result.output); });
    ++counters.tags;
    if (result.ret != 0) ++counters.failedTags;
    // Has to run before the next photo is fed, as it reads the log from logStart to its end.
    result.bestKnown = BestFrame(logStart, facts, event.tag, result.bestFrame);
    return Save(event);
  }

  // The photo's best frame as the report names it, from the library's log
  // lines of this photo's calls: its window holds only its own frames (the
  // clips do not overlap on the clock), so the model of those lines alone
  // names the same frame as the model of the whole run.
  bool BestFrame(uint64_t from, const std::vector<FrameFacts>& facts, const TagInputInfo& request,
                 size_t& best) const {
    std::ifstream file(mLogPath, std::ios::binary);
    if (!file) return false;
    file.seekg(static_cast<std::streamoff>(from));
    Capture capture;
    std::string error;
    // Anything but a single run in this stretch of the log leaves the best frame unknown; the
    // photo itself still counts as tagged.
    if (!ParseCapture(file, mLogPath, capture, error) || capture.runs.size() != 1) return false;
    CaptureRun& run = capture.runs.front();
    // The log must show exactly the frames fed and one tag request; otherwise its indices could
    // not be matched to the clip's frames.
    if (run.frames.size() != facts.size() || run.tags.size() != 1) return false;
    // Without dump mode the log holds no request line; the run has it.
    if (!run.tags[0].hasRequest) {
      run.tags[0].request = request;
      run.tags[0].hasRequest = true;
    }
    const Model model = BuildModel(run, facts);
    if (model.cards.size() != 1 || model.cards[0].best < 0) return false;
    best = static_cast<size_t>(model.cards[0].best);
    // Callers index the clip's times and pixels with this value, so one past the end is turned
    // down here.
    return best < facts.size();
  }

  // Writes the photo's JSON line in one piece and flushes it, so that a program reading stdout
  // gets each result as soon as it is there. Times are relative to the clip's first frame, not on
  // the run's clock.
  void PrintLine(const PhotoEntry& entry, const PhotoClip& clip, const PhotoResult& r) const {
    std::string line =
        "{\"event\":\"photo\",\"id\":" + std::to_string(r.id) + "," +
        JsonNameMembers("file", entry.file.path) + ",\"format\":\"" + PhotoFormName(entry.where.form) +
        "\",\"found\":\"" + VideoFoundName(entry.where.found) + "\",\"size\":\"" + SizeText(clip.size) +
        "\",\"frames\":" + std::to_string(clip.times.size()) +
        ",\"stillTime\":" + std::to_string(clip.times[clip.shutter]) + ",\"stillSource\":\"" +
        StillSource(entry, clip) + "\"," + (ShutterInWindow(clip) ? "" : "\"shutterInWindow\":false,") +
        FormatTagFields(r.ret, r.output) + ",\"best\":";
    if (r.bestKnown) {
      line += "{\"frame\":" + std::to_string(r.bestFrame) +
              ",\"time\":" + std::to_string(clip.times[r.bestFrame]) + "}";
    } else {
      line += "null";
    }
    line += "}\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  }

  // Gathers all the gallery needs while the clip is still there: the pixels go away at the end of
  // the loop's turn, while the cards stay until the page is written.
  void AddCard(const PhotoEntry& entry, const PhotoClip& clip, const PhotoResult& r) {
    GalleryCard card;
    card.id = r.id;
    card.file = Utf8Lossy(entry.file.path);
    card.format = PhotoFormName(entry.where.form);
    card.size = SizeText(clip.size);
    card.clipSize = SizeText(clip.sourceSize);
    if (entry.meta.hasTime) card.captureDate = CaptureDateText(entry.meta.timeMs);
    card.frames = static_cast<int32_t>(clip.times.size());
    card.stillFile = entry.file.path;
    card.stillBytes = StillBytes(entry);
    card.stillTime = clip.times[clip.shutter];
    card.stillSource = StillSource(entry, clip);
    const auto thumbnail = [&](size_t k) {
      return MakeThumbnail(clip.pixels.data() + k * clip.frameBytes, clip.frameBytes, clip.size.width,
                           clip.size.height, clip.size.width,
                           GalleryThumbnailWidth(clip.size.width, clip.size.height));
    };
    card.shutter = thumbnail(clip.shutter);
    card.shutterFrame = static_cast<int32_t>(clip.shutter);
    if (r.bestKnown) {
      // When the best frame is the shutter frame, its thumbnail is reused instead of being made
      // twice.
      card.best = r.bestFrame == clip.shutter ? card.shutter : thumbnail(r.bestFrame);
      card.bestFrame = static_cast<int32_t>(r.bestFrame);
      card.bestTime = clip.times[r.bestFrame];
      card.bestIsShutter = r.bestFrame == clip.shutter;
    }
    card.ret = r.ret;
    // The output is read only after a successful request; otherwise the card keeps its defaults
    // and shows the return code.
    if (r.ret == 0) {
      card.clipScore = r.output.scoreResult;
      card.clipScene = r.output.clipScene;
      card.themeScene = r.output.themeScene;
      card.repeat = r.output.simResult != 0;
    }
    card.shutterInWindow = ShutterInWindow(clip);
    card.found = VideoFoundName(entry.where.found);
    if (!entry.where.warning.empty()) card.warnings.push_back(entry.where.warning);
    if (!card.shutterInWindow) card.warnings.push_back(kShutterGone);
    // Called for failed requests as well, in the order the photos were fed, because the history
    // carries over from one photo to the next. It needs card.repeat, set above, and this photo's
    // log lines.
    card.repeatOf = mRepeats.Next(r.id, r.ret == 0, card.repeat, LogFrom(r.logStart));
    mCards.push_back(std::move(card));
  }

  // This photo's lines of the library's log.
  std::string LogFrom(uint64_t from) const {
    // Reads to the end of the log, so it gives this photo's lines alone only until the next photo
    // is fed.
    std::ifstream file(mLogPath, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(from));
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  void ExportBest(const PhotoEntry& entry, const PhotoClip& clip, const PhotoResult& r) {
    // Without a successful request and a known best frame, r.bestFrame is just its default 0 and
    // must not be exported as if it had been chosen.
    if (r.ret != 0 || !r.bestKnown) return NoBestFrame(entry.file.path, mExports);
    ExportBestFrame(entry, r.bestFrame, clip.times[r.bestFrame], clip.times[clip.shutter],
                    mOptions.exportBest, mExports);
  }

  const PhotosOptions& mOptions;
  const LibraryApi& mApi;
  const LibraryLog& mLog;
  std::string mLogPath;
  void* mHandle = nullptr;
  int32_t mFrameNumber = 0;
  int64_t mLine = 0;
  std::unique_ptr<SessionSaver> mSaver;
  std::vector<GalleryCard> mCards;
  std::vector<GalleryProblem> mProblems;
  RepeatHistory mRepeats;
  ExportCounts mExports;
};

// The gallery page of the run, written to --report.
bool WriteGallery(const PhotosOptions& options, const std::vector<GalleryCard>& cards,
                  const std::vector<GalleryProblem>& problems) {
  // Only a warning: the page is still written.
  if (!StillDecodersBuiltIn())
    std::fprintf(stderr, "%s: warning: %s: the gallery shows no stills\n", kName, StillsNotBuiltIn());
  std::string title = "vimoratag photos:";
  for (const std::string& path : options.paths) title += " " + Utf8Lossy(path);
  const std::string page = BuildGallery(title, cards, problems);
  std::ofstream out(options.report, std::ios::binary | std::ios::trunc);
  out << page;
  // Closed before the test, so that an error in writing out the last buffered bytes is noticed
  // too.
  out.close();
  if (!out) {
    std::fprintf(stderr, "%s: cannot write \"%s\"\n", kName, Named(options.report).c_str());
    return false;
  }
  std::fprintf(stderr, "%s: %zu cards -> %s\n", kName, cards.size(), options.report.c_str());
  return true;
}

// Whether the --report file can be written, before the run: an existing
// file must be writable, a new one needs a writable folder.
bool CheckReportPath(const std::string& path) {
  // Only looks and creates nothing, so a run that fails later leaves no empty report behind. An
  // empty path means no report was asked for.
  if (path.empty()) return true;
  std::error_code ec;
  const std::filesystem::path report(path);
  std::string problem;
  if (std::filesystem::is_directory(report, ec)) {
    problem = "it is a folder";
  } else if (std::filesystem::exists(report, ec)) {
    if (::access(path.c_str(), W_OK) != 0) problem = std::strerror(errno);
  } else {
    // A bare file name has no parent path and is written to the current folder.
    const std::filesystem::path parent = report.parent_path().empty() ? "." : report.parent_path();
    if (!std::filesystem::is_directory(parent, ec)) {
      problem = "no folder " + Named(parent.string());
    } else if (::access(parent.c_str(), W_OK | X_OK) != 0) {
      problem = "the folder is not writable (" + std::string(std::strerror(errno)) + ")";
    }
  }
  if (problem.empty()) return true;
  std::fprintf(stderr, "%s: --report \"%s\": cannot write the gallery there: %s\n", kName,
               Named(path).c_str(), problem.c_str());
  return false;
}

// An empty text leaves `size` as the caller made it, and each clip then gets a size by the size
// rule.
bool CheckSize(const std::string& text, FrameSize& size) {
  if (text.empty()) return true;
  if (!ParseSize(text, size.width, size.height)) {
    std::fprintf(stderr, "%s: --size \"%s\": expected WxH with even, positive sizes, e.g. 640x480\n", kName,
                 text.c_str());
    return false;
  }
  if (!LibraryAcceptsSize(size)) {
    // A width of 0 means there is no size to suggest. The temporary string behind c_str() lives
    // until the fprintf call is complete.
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

// Options are checked before any photo is read, so a mistyped size or report path fails at once.
// Problems with single files are reported and counted, and the run goes on with the rest.
int RunPhotos(const PhotosOptions& options) {
  FrameSize size;
  if (!CheckSize(options.size, size)) return kExitUsage;
  if (!CheckReportPath(options.report)) return kExitUsage;
  std::vector<PhotoFile> files;
  Counters counters;
  std::vector<SkippedFile> skipped, problems;
  CollectPhotoFiles(options.paths, files, skipped, problems);
  for (const SkippedFile& problem : problems) Message(problem.path + ": " + problem.reason);
  counters.faulty += static_cast<int64_t>(problems.size());
  // Counted before the loop below, which adds stills that are no moving photos to `skipped`;
  // counting later would include those twice.
  const int64_t seen = static_cast<int64_t>(skipped.size() + files.size());
  std::string exportError;
  if (!options.exportBest.empty() && !PrepareExportFolder(options.exportBest, exportError)) {
    std::fprintf(stderr, "%s: %s\n", kName, exportError.c_str());
    return kExitUsage;
  }

  // Every still's metadata first: the capture order needs all capture times.
  std::vector<PhotoEntry> entries;
  for (const PhotoFile& file : files) {
    PhotoEntry entry = InspectPhoto(file);
    // Tested before the form, because kNone means "not a moving photo" only when there is no
    // problem.
    if (!entry.where.problem.empty()) {
      Message(file.path + ": " + entry.where.problem);
      problems.push_back({file.path, entry.where.problem});
      ++counters.faulty;
    } else if (entry.where.form == PhotoForm::kNone) {
      skipped.push_back({file.path, entry.skipped});
    } else {
      if (!entry.where.warning.empty()) Message(file.path + ": warning: " + entry.where.warning);
      entries.push_back(std::move(entry));
    }
  }
  // Set after the loop, when stills without a video have joined the files skipped by the search.
  counters.skipped = static_cast<int64_t>(skipped.size());
  if (options.verbose) {
    for (const SkippedFile& file : skipped) Message(file.path + ": skipped: " + file.reason);
  }
  // Not given when something was faulty, since that file might have been the moving photo.
  if (entries.empty() && counters.faulty == 0)
    Warning("no moving photo among " + std::to_string(seen) + " file" + (seen == 1 ? "" : "s"));
  std::vector<PhotoOrderKey> keys;
  for (const PhotoEntry& entry : entries)
    keys.push_back({entry.meta.hasTime, entry.meta.timeMs, entry.file.path});
  std::vector<PhotoEntry> ordered;
  // The order holds each index once, so each entry is moved exactly once; `entries` must not be
  // used after this.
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
  // lines go to --log, or to a temporary file, and are read after each photo.
  TempFile temp;
  std::string logPath = options.log;
  if (logPath.empty()) {
    // The file object is declared before the log and the run, so it is destroyed after both and
    // its path stays in use until they are done.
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
  PhotosRun run(options, api, log, logPath);
  // The last member tells faulty files (true) from those merely skipped (false). Clips that fail
  // to decode are added to the same list during the run.
  for (const SkippedFile& file : problems)
    run.Problems().push_back({Utf8Lossy(file.path), file.reason, true});
  for (const SkippedFile& file : skipped)
    run.Problems().push_back({Utf8Lossy(file.path), file.reason, false});
  int status = run.Run(ordered, size, threads, counters);
  // The gallery is written only after a complete run; a failed write then becomes the run's
  // status.
  if (status == kExitOk && !options.report.empty() && !WriteGallery(options, run.Cards(), run.Problems()))
    status = kExitFailed;
  // Printed even when the run stopped early, since best frames may have been exported by then. A
  // failed export does not replace an earlier error.
  if (!options.exportBest.empty()) {
    PrintExportCounts(run.Exports(), options.exportBest);
    if (status == kExitOk && run.Exports().failed > 0) status = kExitFailed;
  }
  // The summary goes to stderr, apart from the JSON lines on stdout, and is printed for stopped
  // runs too. The casts match %lld, as int64_t may be a plain long.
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
  // What stopped the run comes first, then faulty files. Refused frames and failed tag requests
  // change the exit code only with failOnError: one refused frame in an otherwise complete run
  // gives kExitOk without it and kExitFailed with it.
  if (status != kExitOk) return status;
  if (counters.faulty > 0) return kExitUsage;
  if (options.failOnError && counters.refused + counters.failedTags > 0) return kExitFailed;
  return kExitOk;
}

}  // namespace vimoratag_tool
