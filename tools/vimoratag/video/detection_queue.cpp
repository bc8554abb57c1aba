#include "tools/vimoratag/video/detection_queue.h"

#include <utility>

namespace vimoratag_tool {

DetectionPool::~DetectionPool() {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mStop = true;
  }
  mWork.notify_all();
  for (std::thread& thread : mThreads) thread.join();
}

bool DetectionPool::Start(int threads, std::string& error, DetectorTimes* times) {
  for (int i = 0; i < threads; ++i) mDetectors.emplace_back(new Detectors);
  // The first load says what is missing; the others, the same files, load
  // side by side (one at a time they take longer than a short clip's
  // detection).
  if (threads > 0 && !mDetectors[0]->Load(error)) return false;
  std::vector<std::string> errors(mDetectors.size());
  std::vector<std::thread> loaders;
  for (size_t i = 1; i < mDetectors.size(); ++i)
    loaders.emplace_back([this, i, &errors] { mDetectors[i]->Load(errors[i], false); });
  for (std::thread& loader : loaders) loader.join();
  for (const std::string& failed : errors) {
    if (failed.empty()) continue;
    error = failed;
    return false;
  }
  for (int i = 0; i < threads; ++i) {
    mDetectors[static_cast<size_t>(i)]->SetTimes(times);
    mThreads.emplace_back([this, i] { Work(*mDetectors[static_cast<size_t>(i)]); });
  }
  return true;
}

void DetectionPool::Submit(std::function<void(Detectors&)> job) {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mJobs.push_back(std::move(job));
  }
  mWork.notify_one();
}

void DetectionPool::Work(Detectors& detectors) {
  for (;;) {
    std::function<void(Detectors&)> job;
    {
      std::unique_lock<std::mutex> lock(mMutex);
      mWork.wait(lock, [this] { return mStop || !mJobs.empty(); });
      // A queue waits for its jobs before it goes, so every job is run.
      if (mJobs.empty()) return;
      job = std::move(mJobs.front());
      mJobs.pop_front();
    }
    job(detectors);
  }
}

DetectionQueue::DetectionQueue(DetectionPool& pool, DetectMode mode, FrameSize size, int64_t cadence)
    : mPool(pool), mMode(mode), mSize(size), mPlan(cadence) {}

DetectionQueue::~DetectionQueue() {
  std::unique_lock<std::mutex> lock(mMutex);
  mDone.wait(lock, [this] { return mOutstanding == 0; });
}

void DetectionQueue::Submit(Frame& frame, std::function<void(Detectors&, Frame&)> job) {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    ++frame.pending;
    ++mOutstanding;
  }
  Frame* target = &frame;
  mPool.Submit([this, target, job = std::move(job)](Detectors& detectors) {
    job(detectors, *target);
    // Notified under the lock: once the count reaches 0 the queue may go at
    // once, its condition variable with it.
    std::lock_guard<std::mutex> lock(mMutex);
    --target->pending;
    --mOutstanding;
    mDone.notify_all();
  });
}

void DetectionQueue::SubmitKey(Frame& frame) {
  frame.key = true;
  // The parts write disjoint members of the frame's detections; the face
  // bands each their own hits, and the last band to finish makes the faces.
  frame.faceBands.assign(Detectors::kFaceBands, {});
  frame.bandsLeft = Detectors::kFaceBands;
  for (int band = 0; band < Detectors::kFaceBands; ++band) {
    Submit(frame, [this, band](Detectors& detectors, Frame& f) {
      detectors.FaceHits(band, f.pixels, mSize, f.faceBands[static_cast<size_t>(band)]);
      if (f.bandsLeft.fetch_sub(1) != 1) return;
      std::vector<PixelBox> hits;
      for (const std::vector<PixelBox>& bandHits : f.faceBands)
        hits.insert(hits.end(), bandHits.begin(), bandHits.end());
      detectors.FacesFromHits(hits, f.pixels, mSize, f.found);
    });
  }
  for (const DetectorPart part : {DetectorPart::kCats, DetectorPart::kPeople}) {
    Submit(frame, [this, part](Detectors& detectors, Frame& f) {
      detectors.RunPart(part, f.pixels, mSize, f.found);
    });
  }
}

void DetectionQueue::Push(const uint8_t* nv12) {
  mFrames.emplace_back(new Frame);
  Frame& frame = *mFrames.back();
  frame.pixels = nv12;
  frame.index = mPushed++;
  if (mMode == DetectMode::kFull) {
    frame.key = true;
    Submit(frame, [this](Detectors& detectors, Frame& f) { detectors.Run(f.pixels, mSize, f.found); });
    return;
  }
  const KeyFramePlan::Decision decision = mPlan.Add(LumaGridOf(nv12, mSize));
  // The frame before a change has not been taken: it waits for this one.
  if (decision.previousKey && mFrames.size() >= 2) SubmitKey(*mFrames[mFrames.size() - 2]);
  if (decision.key) SubmitKey(frame);
  Submit(frame, [this](Detectors&, Frame& f) {
    FrameDetections measured;
    MeasureFrame(f.pixels, mSize, measured);
    // The parts write the subjects; only the measures are copied in here.
    f.found.clarity = measured.clarity;
    f.found.layout = measured.layout;
    f.found.luxIndex = measured.luxIndex;
  });
}

void DetectionQueue::Close() { mClosed = true; }

const DetectionQueue::Frame* DetectionQueue::NextKey() const {
  for (size_t i = 1; i < mFrames.size(); ++i) {
    if (mFrames[i]->key) return mFrames[i].get();
  }
  return nullptr;
}

bool DetectionQueue::CanTake() const {
  if (mFrames.empty()) return false;
  return mFrames.front()->key || mClosed || NextKey() != nullptr;
}

void DetectionQueue::WaitFor(const Frame& frame) {
  std::unique_lock<std::mutex> lock(mMutex);
  mDone.wait(lock, [&frame] { return frame.pending == 0; });
}

void DetectionQueue::Take(FrameDetections& out) {
  Frame& frame = *mFrames.front();
  WaitFor(frame);
  if (frame.key) {
    if (mMode == DetectMode::kFast) DropCatsOnFaces(frame.found);
    out = frame.found;
    mKey = frame.found;
    mKeyIndex = frame.index;
    mHaveKey = true;
  } else {
    const Frame* next = NextKey();
    if (next != nullptr) WaitFor(*next);
    FrameDetections after;
    if (next != nullptr) {
      after = next->found;
      // The next key frame's cats are filtered when it is taken; a copy
      // filtered here gives the same subjects.
      DropCatsOnFaces(after);
    }
    out = mHaveKey ? CarryDetections(mKey, mKeyIndex, next != nullptr ? &after : nullptr,
                                     next != nullptr ? next->index : 0, frame.index)
                   : FrameDetections{};
    out.clarity = frame.found.clarity;
    out.layout = frame.found.layout;
    out.luxIndex = frame.found.luxIndex;
  }
  mFrames.pop_front();
}

}  // namespace vimoratag_tool
