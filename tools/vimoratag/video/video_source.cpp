/*
 * Turns a video into a stream of session events, pulled one at a time by the caller. Open settles
 * the clip schedule, the decoder, the frame size and the optional detectors and session file
 * before the first pull. Frames are then decoded ahead into a fixed set of reused slots, passed to
 * the detectors when those are on, and handed out in decoding order, each after the tag requests
 * that fall due before it. Errors are left as text in a shared member, which the opening function
 * copies out when setup fails.
 */
#include "tools/vimoratag/video/video_source.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <vector>

#include "tools/vimoratag/common/frame_size.h"
#include "tools/vimoratag/common/usable_cores.h"
#include "tools/vimoratag/session/save_session.h"
#include "tools/vimoratag/video/clip_requests.h"
#include "tools/vimoratag/video/detections.h"
#include "tools/vimoratag/video/tracker.h"
#include "tools/vimoratag/video/video_decoder.h"
#ifdef VIMORATAG_HAVE_DETECTORS
#include "tools/vimoratag/video/detection_queue.h"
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
};

// Between calls to Next each slot is in exactly one place: mFree, mInFlight or mHeld. The slots'
// buffers are allocated once in Open and only their pointers move.
class VideoSource : public EventSource {
 public:
#ifdef VIMORATAG_HAVE_DETECTORS
  // The workers stop before the frames they may still be reading go away.
  ~VideoSource() override {
    // mPool and mQueue are declared before mSlots, so the implicit destruction would free the
    // slots first. The queue goes before the pool it was built on.
    mQueue.reset();
    mPool.reset();
  }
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
      if (!mPool->Start(threads, mError)) return false;
      mQueue.reset(new DetectionQueue(*mPool, options.detectMode, mSize));
      slots = SlotsFor(options.detectMode, threads);
#else
      mError = "--detect: this vimoratag was built without OpenCV's detectors";
      return false;
#endif
    }
    // Resized once, before the first pointer is taken: growing mSlots later would leave the
    // pointers in the deques dangling.
    mSlots.resize(slots);
    for (Slot& slot : mSlots) {
      slot.pixels.resize(mFrameBytes);
      mFree.push_back(&slot);
    }
    mDetect = options.detect;
    if (!options.saveSession.empty()) {
      mSaver.reset(new SessionSaver);
      // Comes last, so a replay refused for its clips, video, size or detectors never gets as far
      // as opening the session file.
      if (!mSaver->Open(options.saveSession, options.sessionFrames, mError)) return false;
    }
    return true;
  }

  // Each pass of the loop either returns an event or prepares the next ones: queued tags go out
  // first, then the frame they precede, and only then is another frame taken up. A frame's image
  // points into its slot, so its pixels hold only until the following call.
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
      // The slot must be free again before the refill. Without detectors there is just one, and if
      // it stayed held nothing could be decoded and the empty pipeline would pass for the end of
      // the video.
      if (mHeld != nullptr) {
        mFree.push_back(mHeld);
        mHeld = nullptr;
      }
      FillPipeline();
      if (mInFlight.empty()) {
        if (mEnded) return ReadStatus::kEnd;
        // Set before the checks below, so the end is handled once: the next pass that finds no
        // tags left, or a call after an error, returns kEnd.
        mEnded = true;
        // Looked at only when the pipeline is empty, so frames decoded before a failure are still
        // delivered.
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
      // The results carry no slot, so they are matched by order: one Take for each Push, with the
      // oldest frame at the front of mInFlight.
      if (mQueue) mQueue->Take(slot->found);
#endif
      std::vector<TagInputInfo> due;
      mSchedule->DueBefore(slot->decoded.index, slot->decoded.timeMs, due);
      mPendingTags.assign(due.begin(), due.end());
      mFrameWaiting = true;
    }
  }

  int64_t DroppedFrames() const override { return mDecoder.DroppedFrames(); }

  bool Position(int64_t& done, int64_t& total) const override {
    // Counts the frames handed out, not those decoded ahead into the slots.
    done = mFrames;
    total = mDecoder.ExpectedFrames();
    return true;
  }

  bool Finish() override {
    for (const std::string& warning : mWarnings)
      std::fprintf(stderr, "vimoratag replay: warning: %s\n", warning.c_str());
    // Keeps a second call from printing the same warnings again.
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
      // A width of 0 means that no size fits. Without --size the frame is scaled to a size the
      // library takes; an explicit size is never adjusted, only refused with a suggestion.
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

#ifdef VIMORATAG_HAVE_DETECTORS
  // Frames in flight: two per thread, as many as keep the threads busy; in
  // the fast mode a cadence more, which the frames before the next key frame
  // wait for.
  static size_t SlotsFor(DetectMode mode, int threads) {
    // Four threads give 2 * 4 + 1 = 9 slots in the full mode.
    const size_t slots = 2 * static_cast<size_t>(threads) + 1;
    return mode == DetectMode::kFull ? slots : slots + static_cast<size_t>(KeyFramePlan::kCadence) + 1;
  }
#endif

  // Decodes until the free slots run out, which bounds both the memory and how far decoding runs
  // ahead of the caller.
  void FillPipeline() {
    while (!mDecodeEnded && !mFree.empty()) {
      Slot* slot = mFree.front();
      mFree.pop_front();
      if (!mDecoder.Next(slot->pixels.data(), slot->decoded)) {
        // Stops further reads of the decoder while the frames still in flight are drained. It also
        // means the queue is closed once, after the last Push.
        mDecodeEnded = true;
        mFree.push_back(slot);
#ifdef VIMORATAG_HAVE_DETECTORS
        if (mQueue) mQueue->Close();
#endif
        return;
      }
#ifdef VIMORATAG_HAVE_DETECTORS
      if (mQueue) mQueue->Push(slot->pixels.data());
#endif
      mInFlight.push_back(slot);
    }
  }

  void MakeFrame(SessionEvent& event) {
    Slot* slot = mInFlight.front();
    mInFlight.pop_front();
    // Kept out of mFree while the caller reads the pixels, or the next decode could overwrite
    // them.
    mHeld = slot;
    ++mFrames;
    event.kind = EventKind::kFrame;
    FrameInputInfo& frame = event.frame;
    frame.frameTime = slot->decoded.timeMs;
    // Keeps the low 31 bits, so the number never turns negative: index 2147483648 becomes 0.
    frame.frameNumber = static_cast<int32_t>(slot->decoded.index & INT32_MAX);
    frame.image.data = slot->pixels.data();
    frame.image.ds = mFrameBytes;
    frame.image.w = mSize.width;
    frame.image.h = mSize.height;
    frame.image.stridew = mSize.width;
    if (mDetect) mFiller.Fill(slot->found, mSize, frame);
  }

  ReadStatus Emit(SessionEvent& event) {
    // Tags and frames share one count that starts at 1, and it advances whether or not a session
    // is saved.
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
  std::unique_ptr<DetectionQueue> mQueue;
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
  // The message is copied out before the failed source is destroyed on return; on success `error`
  // is left as it was.
  if (!source->Open(options)) {
    error = source->Error();
    return nullptr;
  }
  return source;
}

}  // namespace vimoratag_tool
