// The detectors of a run on worker threads, shared by every clip of it, and
// the frames of one clip or stream passing through them in order: the
// frames are detected in parallel (a frame's parts on different threads in
// the fast mode) and their detections are taken in frame order, the same
// for any number of threads.
#ifndef VIMORATAG_TOOLS_VIDEO_DETECTION_QUEUE_H
#define VIMORATAG_TOOLS_VIDEO_DETECTION_QUEUE_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/vimoratag/common/frame_size.h"
#include "tools/vimoratag/video/detections.h"
#include "tools/vimoratag/video/detectors.h"
#include "tools/vimoratag/video/key_frames.h"

namespace vimoratag_tool {

// Worker threads, each with its own detectors, that run submitted jobs in
// the order they were submitted.
class DetectionPool {
 public:
  DetectionPool() = default;
  DetectionPool(const DetectionPool&) = delete;
  DetectionPool& operator=(const DetectionPool&) = delete;
  // Runs the jobs still waiting, then stops the threads.
  ~DetectionPool();

  // Loads `threads` sets of detectors and starts a thread for each; false
  // with `error` when a cascade cannot be loaded. `times`, when given, gets
  // every detector's CPU time (one thread only: the times are not locked).
  bool Start(int threads, std::string& error, DetectorTimes* times = nullptr);
  int Threads() const { return static_cast<int>(mThreads.size()); }
  void Submit(std::function<void(Detectors&)> job);

 private:
  void Work(Detectors& detectors);

  std::vector<std::unique_ptr<Detectors>> mDetectors;
  std::vector<std::thread> mThreads;
  std::mutex mMutex;
  std::condition_variable mWork;
  std::deque<std::function<void(Detectors&)>> mJobs;
  bool mStop = false;
};

// The frames of one clip or stream: pushed in order, their detections taken
// in the same order. Used from one thread. A full-mode frame is one job; a
// fast-mode key frame is the face cascade's bands, the cat faces and the
// people, so that the few key frames of a short clip still fill the threads.
class DetectionQueue {
 public:
  // `cadence`: the fast mode's key frame cadence (KeyFramePlan).
  DetectionQueue(DetectionPool& pool, DetectMode mode, FrameSize size,
                 int64_t cadence = KeyFramePlan::kCadence);
  DetectionQueue(const DetectionQueue&) = delete;
  DetectionQueue& operator=(const DetectionQueue&) = delete;
  // Waits for the jobs of frames not taken.
  ~DetectionQueue();

  // The next frame; its pixels must stay as they are until it is taken.
  void Push(const uint8_t* nv12);
  // No frame follows those pushed.
  void Close();
  // Frames pushed and not taken.
  size_t Size() const { return mFrames.size(); }
  // Whether the oldest frame can be taken: in the fast mode a frame between
  // key frames needs the next key frame pushed (or the queue closed).
  bool CanTake() const;
  // The oldest frame's detections, once its jobs (and those of the key frame
  // it is carried from) are done. Needs CanTake().
  void Take(FrameDetections& out);

 private:
  struct Frame {
    const uint8_t* pixels = nullptr;
    int64_t index = 0;
    bool key = false;
    int pending = 0;  // jobs not yet done
    FrameDetections found;
    std::vector<std::vector<PixelBox>> faceBands;  // the face cascade's hits by band
    std::atomic<int> bandsLeft{0};
  };

  void Submit(Frame& frame, std::function<void(Detectors&, Frame&)> job);
  void SubmitKey(Frame& frame);
  void WaitFor(const Frame& frame);
  const Frame* NextKey() const;

  DetectionPool& mPool;
  DetectMode mMode;
  FrameSize mSize;
  KeyFramePlan mPlan;
  std::deque<std::unique_ptr<Frame>> mFrames;
  int64_t mPushed = 0;
  bool mClosed = false;
  bool mHaveKey = false;  // the last key frame taken, for the frames after it
  FrameDetections mKey;
  int64_t mKeyIndex = 0;
  std::mutex mMutex;
  std::condition_variable mDone;
  int mOutstanding = 0;
};

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_VIDEO_DETECTION_QUEUE_H
