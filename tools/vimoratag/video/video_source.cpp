#include "tools/vimoratag/video/video_source.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "tools/vimoratag/common/frame_size.h"
#include "tools/vimoratag/common/usable_cores.h"
#include "tools/vimoratag/session/save_session.h"
#include "tools/vimoratag/video/clip_requests.h"
#include "tools/vimoratag/video/detections.h"
#include "tools/vimoratag/video/tracker.h"
#include "tools/vimoratag/video/video_decoder.h"
#ifdef VIMORATAG_HAVE_DETECTORS
#include "tools/vimoratag/video/detectors.h"
#endif

namespace vimoratag_tool {

namespace {

std::string SizeText(FrameSize size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// One decoded frame on its way through the detectors.
struct Slot {
  std::vector<uint8_t> pixels;
  DecodedFrame decoded;
  FrameDetections found;
  bool done = false;
};

#ifdef VIMORATAG_HAVE_DETECTORS
// Worker threads that run the detectors on submitted frames, each with its
// own detectors; frames are independent, so any thread may take any frame.
class DetectionPool {
 public:
  ~DetectionPool() {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mStop = true;
    }
    mWork.notify_all();
    for (std::thread& thread : mThreads) thread.join();
  }

  bool Start(int threads, FrameSize size, std::string& error) {
    mSize = size;
    for (int i = 0; i < threads; ++i) {
      mDetectors.emplace_back(new Detectors);
      if (!mDetectors.back()->Load(error)) return false;
    }
    for (int i = 0; i < threads; ++i)
      mThreads.emplace_back([this, i] { Work(*mDetectors[static_cast<size_t>(i)]); });
    return true;
  }

  void Submit(Slot* slot) {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      slot->done = false;
      mQueue.push_back(slot);
    }
    mWork.notify_one();
  }

  void Wait(Slot* slot) {
    std::unique_lock<std::mutex> lock(mMutex);
    mDone.wait(lock, [slot] { return slot->done; });
  }

 private:
  void Work(Detectors& detectors) {
    for (;;) {
      Slot* slot = nullptr;
      {
        std::unique_lock<std::mutex> lock(mMutex);
        mWork.wait(lock, [this] { return mStop || !mQueue.empty(); });
        if (mStop) return;
        slot = mQueue.front();
        mQueue.pop_front();
      }
      detectors.Run(slot->pixels.data(), mSize, slot->found);
      {
        std::lock_guard<std::mutex> lock(mMutex);
        slot->done = true;
      }
      mDone.notify_all();
    }
  }

  FrameSize mSize;
  std::vector<std::unique_ptr<Detectors>> mDetectors;
  std::vector<std::thread> mThreads;
  std::mutex mMutex;
  std::condition_variable mWork;
  std::condition_variable mDone;
  std::deque<Slot*> mQueue;
  bool mStop = false;
};
#endif

class VideoSource : public EventSource {
 public:
#ifdef VIMORATAG_HAVE_DETECTORS
  // The workers stop before the frames they may still be reading go away.
  ~VideoSource() override { mPool.reset(); }
#endif

  bool Open(const VideoOptions& options) {
    mName = options.path == "-" ? std::string("standard input") : "\"" + options.path + "\"";
    if (!OpenClips(options)) return false;
    if (!mDecoder.Open(options.path)) {
      mError = mDecoder.Error();
      return false;
    }
    if (!ChooseSize(options)) return false;
    mDecoder.SetOutputSize(mSize);
    ImageGeometry geometry;
    geometry.w = mSize.width;
    geometry.h = mSize.height;
    geometry.stridew = mSize.width;
    mFrameBytes = geometry.FrameBytes();
    size_t slots = 1;
    if (options.detect) {
#ifdef VIMORATAG_HAVE_DETECTORS
      const int threads = options.threads > 0 ? options.threads : UsableCores();
      mPool.reset(new DetectionPool);
      if (!mPool->Start(threads, mSize, mError)) return false;
      slots = 2 * static_cast<size_t>(threads) + 1;
#else
      mError = "--detect: this vimoratag was built without OpenCV's detectors";
      return false;
#endif
    }
    mSlots.resize(slots);
    for (Slot& slot : mSlots) {
      slot.pixels.resize(mFrameBytes);
      mFree.push_back(&slot);
    }
    mDetect = options.detect;
    if (!options.saveSession.empty()) {
      mSaver.reset(new SessionSaver);
      if (!mSaver->Open(options.saveSession, options.sessionFrames, mError)) return false;
    }
    return true;
  }

  ReadStatus Next(SessionEvent& event) override {
    event = SessionEvent{};
    for (;;) {
      if (!mPendingTags.empty()) {
        event.kind = EventKind::kTag;
        event.tag = mPendingTags.front();
        mPendingTags.pop_front();
        return Emit(event);
      }
      if (mFrameWaiting) {
        mFrameWaiting = false;
        MakeFrame(event);
        return Emit(event);
      }
      if (mHeld != nullptr) {
        mFree.push_back(mHeld);
        mHeld = nullptr;
      }
      FillPipeline();
      if (mInFlight.empty()) {
        if (mEnded) return ReadStatus::kEnd;
        mEnded = true;
        if (!mDecoder.Error().empty()) {
          mError = mName + ": " + mDecoder.Error();
          return ReadStatus::kError;
        }
        if (mFrames == 0) {
          mError = "video " + mName + " holds no frame that could be decoded";
          return ReadStatus::kError;
        }
        std::vector<TagInputInfo> due;
        mSchedule->DueAtEnd(due, mWarnings, mClipsPath);
        mPendingTags.assign(due.begin(), due.end());
        continue;
      }
      Slot* slot = mInFlight.front();
#ifdef VIMORATAG_HAVE_DETECTORS
      if (mPool) mPool->Wait(slot);
#endif
      std::vector<TagInputInfo> due;
      mSchedule->DueBefore(slot->decoded.index, slot->decoded.timeMs, due);
      mPendingTags.assign(due.begin(), due.end());
      mFrameWaiting = true;
    }
  }

  int64_t DroppedFrames() const override { return mDecoder.DroppedFrames(); }

  bool Position(int64_t& done, int64_t& total) const override {
    done = mFrames;
    total = mDecoder.ExpectedFrames();
    return true;
  }

  bool Finish() override {
    for (const std::string& warning : mWarnings)
      std::fprintf(stderr, "vimoratag replay: warning: %s\n", warning.c_str());
    mWarnings.clear();
    return mSaver == nullptr || mSaver->Close(mError);
  }

 private:
  bool OpenClips(const VideoOptions& options) {
    if (options.clips.empty()) {
      if (options.clipEvery < 1 || options.clipEvery > 120) {
        // The analyzer keeps the last 120 frames; a longer clip would lose its start.
        mError = "--clip-every must lie in 1..120, the frames the analyzer keeps";
        return false;
      }
      mSchedule.reset(new ClipSchedule(options.clipEvery));
      return true;
    }
    std::vector<ClipRequest> requests;
    if (!ReadClipRequests(options.clips, requests, mError)) return false;
    mClipsPath = options.clips;
    mSchedule.reset(new ClipSchedule(std::move(requests)));
    return true;
  }

  bool ChooseSize(const VideoOptions& options) {
    const FrameSize source = mDecoder.SourceSize();
    if (options.size.empty()) {
      mSize = SizeForLibrary(source);
      if (mSize.width == 0) {
        mError = "video " + mName + " is " + SizeText(source) +
                 ": no frame size of its aspect fits the library (" + DescribeSizeLimit(source) + ")";
        return false;
      }
      return true;
    }
    if (!ParseSize(options.size, mSize.width, mSize.height)) {
      mError = "--size \"" + options.size + "\": expected WxH with even, positive sizes, e.g. 640x480";
      return false;
    }
    if (!LibraryAcceptsSize(mSize)) {
      const FrameSize use = SizeForLibrary(mSize);
      mError =
          "--size " + options.size + ": the library cannot take this frame size: " + DescribeSizeLimit(mSize);
      if (use.width != 0) mError += "; use " + SizeText(use) + " instead (the same aspect)";
      return false;
    }
    return true;
  }

  void FillPipeline() {
    while (!mDecodeEnded && !mFree.empty()) {
      Slot* slot = mFree.front();
      mFree.pop_front();
      if (!mDecoder.Next(slot->pixels.data(), slot->decoded)) {
        mDecodeEnded = true;
        mFree.push_back(slot);
        return;
      }
#ifdef VIMORATAG_HAVE_DETECTORS
      if (mPool) mPool->Submit(slot);
#endif
      mInFlight.push_back(slot);
    }
  }

  void MakeFrame(SessionEvent& event) {
    Slot* slot = mInFlight.front();
    mInFlight.pop_front();
    mHeld = slot;
    ++mFrames;
    event.kind = EventKind::kFrame;
    FrameInputInfo& frame = event.frame;
    frame.frameTime = slot->decoded.timeMs;
    frame.frameNumber = static_cast<int32_t>(slot->decoded.index & INT32_MAX);
    frame.image.data = slot->pixels.data();
    frame.image.ds = mFrameBytes;
    frame.image.w = mSize.width;
    frame.image.h = mSize.height;
    frame.image.stridew = mSize.width;
    if (mDetect) mFiller.Fill(slot->found, mSize, frame);
  }

  ReadStatus Emit(SessionEvent& event) {
    event.line = ++mLine;
    if (mSaver != nullptr && !mSaver->Write(event, mError)) return ReadStatus::kError;
    return ReadStatus::kEvent;
  }

  std::string mName;
  std::string mClipsPath;
  VideoDecoder mDecoder;
  FrameSize mSize;
  uint64_t mFrameBytes = 0;
  bool mDetect = false;
#ifdef VIMORATAG_HAVE_DETECTORS
  std::unique_ptr<DetectionPool> mPool;
#endif
  std::vector<Slot> mSlots;
  std::deque<Slot*> mFree;
  std::deque<Slot*> mInFlight;
  Slot* mHeld = nullptr;
  bool mDecodeEnded = false;
  bool mEnded = false;
  bool mFrameWaiting = false;
  std::deque<TagInputInfo> mPendingTags;
  std::unique_ptr<ClipSchedule> mSchedule;
  std::vector<std::string> mWarnings;
  RecordFiller mFiller;
  std::unique_ptr<SessionSaver> mSaver;
  int64_t mFrames = 0;
  int64_t mLine = 0;
};

}  // namespace

bool VideoSupported() { return true; }

bool DetectorsSupported() {
#ifdef VIMORATAG_HAVE_DETECTORS
  return true;
#else
  return false;
#endif
}

std::unique_ptr<EventSource> OpenVideoSource(const VideoOptions& options, std::string& error) {
  auto source = std::make_unique<VideoSource>();
  if (!source->Open(options)) {
    error = source->Error();
    return nullptr;
  }
  return source;
}

}  // namespace vimoratag_tool
