// A tag request: store the request, select the queued frame tags of the clip
// window and run the four clip generators on them in their fixed order.
#include "analyzer/vimora_tag.h"
#include "log/vt_log.h"

namespace QVVimoraTag {

namespace {

void ClearTagResults(VimoraTag& algo) {
  algo.mSimResult = 0;
  algo.mScoreResult = 0.0f;
  algo.mTagTransitionCnt = 0;
  algo.mTagTheme = TagTheme{};
}

}  // namespace

int32_t VimoraTag::setTagInput(const TagInputInfo* input) {
  mClipRecord.id = input->id;
  mLiveStartTime = input->startTimestamp;
  mLiveEndTime = input->endTimestamp;
  mCaptureTime = input->captureTimestamp;
  return 0;
}

int32_t VimoraTag::GetTag() {
  if (mHeatEscape) {
    // Nothing is cleared, so the caller gets the previous request's result.
    VT_LOGD("SetTagOutput HEAT ESCAPE.");
    return 0;
  }
  ClearTagResults(*this);
  if (frameTagQueue.empty()) {
    VT_LOGE("SetTagOutput There is no frame in the queue.");
    return -1;
  }
  if (CopyFrameQueue(mLiveStartTime, mLiveEndTime, mWindow) != 0) {
    VT_LOGE("SetTagOutput CopyFrameQueue Error");
    return -1;
  }
  // All generators share one window of pointers into the queue. None of them
  // writes a frame tag or the queue, so no generator can change what a later
  // one sees, and a request copies no 5652-byte tag at all.
  if (GenerateVMTTransSlice(mWindow) != 0) {
    VT_LOGE("SetTagOutput GenerateVMTTransSlice Error");
    return -1;
  }
  if (GenerateVMTScore(mWindow) != 0) {
    VT_LOGE("SetTagOutput GenerateVMTScore Error");
    return -1;
  }
  if (GenerateVMTTheme(mWindow) != 0) {
    VT_LOGE("SetTagOutput GenerateVMTTheme Error");
    return -1;
  }
  VT_LOGD("sim queue size is %lu.", static_cast<unsigned long>(simFeatureQueue.size()));
  if (GenerateVMTSim() != 0) {
    VT_LOGE("SetTagOutput GenerateVMTSim Error");
    return -1;
  }
  // Joins the history only now, so a clip is never compared with itself.
  // The ring drops its oldest record once it holds ten.
  simFeatureQueue.push_back(mClipRecord);
  VT_LOGD("simFeatureQueue size = %lu.", static_cast<unsigned long>(simFeatureQueue.size()));
  return 0;
}

int32_t VimoraTag::CopyFrameQueue(int64_t start, int64_t end, FrameTagWindow& window) {
  window.count = 0;
  int32_t invalidCnt = 0;
  bool captureFound = false;
  for (std::size_t i = 0; i < frameTagQueue.size(); ++i) {
    const FrameTag& tag = frameTagQueue[i];
    const int64_t t = tag.frameTime;
    // Closed window: frames at either bound belong to the clip.
    if (t < start || t > end) {
      ++invalidCnt;
      continue;
    }
    window.tags[window.count++] = &tag;
    if (t == mCaptureTime) {
      captureFound = true;
    }
  }
  if (captureFound) {
    VT_LOGD("capture frame FOUND.");
  } else {
    VT_LOGD("capture frame NOTFOUND.");
  }
  VT_LOGD("invalidFrameCnt is %d, validFrameCnt is %lu.", invalidCnt,
          static_cast<unsigned long>(window.count));
  if (IsLogOn()) {
    const bool haveTags = !frameTagQueue.empty();
    const int64_t queueStart = haveTags ? frameTagQueue[0].frameTime : 0;
    const int64_t queueEnd = haveTags ? frameTagQueue.back().frameTime : 0;
    VT_LOGD(
        "id %d capture frametime is %ld, queueStart time is %ld, queueEnd time is %ld, liveStart time is "
        "%ld, "
        "liveEndtime is %ld ",
        mClipRecord.id, static_cast<long>(mCaptureTime), static_cast<long>(queueStart),
        static_cast<long>(queueEnd), static_cast<long>(start), static_cast<long>(end));
  }
  VT_LOGD(" real need frameTagQueue size = %lu.", static_cast<unsigned long>(window.count));
  if (window.count == 0) {
    VT_LOGE(
        "There is no frame between startTime with endTime; please check frameTagQueue and [getTag] input "
        "timeStamp");
    return -1;
  }
  return 0;
}

}  // namespace QVVimoraTag
