// A tag request: store the request, select the queued frame tags of the clip
// window and run the four clip generators on them in their fixed order.
#include "log/switches.h"
#include "log/vt_log.h"
#include "score/best_frame.h"
#include "similarity/similarity.h"
#include "tag/tag_request.h"
#include "theme/clip_scene.h"
#include "transition/trans_slice.h"

namespace QVVimoraTag {

namespace {

void ClearTagResults(TagRequestState& request, TagTheme& theme) {
  request.mSimResult = 0;
  request.mScoreResult = 0.0f;
  request.mTagTransitionCnt = 0;
  theme = TagTheme{};
}

SimilarityConfig SimilarityConfigOf(const Settings& settings) {
  return SimilarityConfig{settings.simThresh, settings.scoreDiff, settings.SIM_TIME_MIN};
}

}  // namespace

int32_t RunBestFrame(TagRequestState& request, const FrameTagWindow& window) {
  BestFrameInputs in;
  in.slices = request.mTagTransition;
  in.sliceCount = request.mTagTransitionCnt;
  in.captureTime = request.mCaptureTime;
  BestFrameOutputs out;
  out.scoreResult = request.mScoreResult;
  out.allInTransition = request.mAllInTransition;
  out.feature = request.mClipRecord.feature;
  const int32_t result = GenerateVMTScore(window, in, out);
  request.mScoreResult = out.scoreResult;
  request.mAllInTransition = out.allInTransition;
  request.mClipRecord.feature = out.feature;
  return result;
}

TagRequestState::TagRequestState() {
  // A run can never be longer than the window, so these never grow later.
  mTransTimes4.reserve(kFrameTagQueueMax);
  mTransTimes3.reserve(kFrameTagQueueMax);
}

int32_t setTagInput(TagRequestState& request, const TagInputInfo* input) {
  request.mClipRecord.id = input->id;
  request.mLiveStartTime = input->startTimestamp;
  request.mLiveEndTime = input->endTimestamp;
  request.mCaptureTime = input->captureTimestamp;
  return 0;
}

int32_t GetTag(TagRequestState& request, const FrameTagQueue& frameTagQueue, bool heatEscape,
               const TagRequestStages& stages) {
  if (heatEscape) {
    // Nothing is cleared, so the caller gets the previous request's result.
    VT_LOGD("SetTagOutput HEAT ESCAPE.");
    return 0;
  }
  ClearTagResults(request, stages.theme.mTagTheme);
  if (frameTagQueue.empty()) {
    VT_LOGE("SetTagOutput There is no frame in the queue.");
    return -1;
  }
  const FrameTagWindow& window = request.mWindow;
  VT_RETURN_IF_FAILED(
      CopyFrameQueue(request, frameTagQueue, request.mLiveStartTime, request.mLiveEndTime, request.mWindow),
      "SetTagOutput CopyFrameQueue Error");
  // All generators share one window of pointers into the queue. None of them
  // writes a frame tag or the queue, so no generator can change what a later
  // one sees, and a request copies no 5652-byte tag at all.
  VT_RETURN_IF_FAILED(GenerateVMTTransSlice(window, request.mTransTimes3, request.mTransTimes4,
                                            request.mTagTransition, request.mTagTransitionCnt),
                      "SetTagOutput GenerateVMTTransSlice Error");
  VT_RETURN_IF_FAILED(RunBestFrame(request, window), "SetTagOutput GenerateVMTScore Error");
  VT_RETURN_IF_FAILED(
      GenerateVMTTheme(stages.theme, stages.themeRecall, ThemeConfigOf(stages.settings), window),
      "SetTagOutput GenerateVMTTheme Error");
  SimHistory& history = request.simFeatureQueue;
  VT_LOGD("sim queue size is %lu.", static_cast<unsigned long>(history.size()));
  VT_RETURN_IF_FAILED(GenerateVMTSim(request.mClipRecord.feature, history, request.mAllInTransition,
                                     SimilarityConfigOf(stages.settings), request.mSimResult),
                      "SetTagOutput GenerateVMTSim Error");
  // Joins the history only now, so a clip is never compared with itself.
  // The ring drops its oldest record once it holds ten.
  history.push_back(request.mClipRecord);
  VT_LOGD("simFeatureQueue size = %lu.", static_cast<unsigned long>(history.size()));
  return 0;
}

int32_t CopyFrameQueue(const TagRequestState& request, const FrameTagQueue& frameTagQueue, int64_t start,
                       int64_t end, FrameTagWindow& window) {
  window.count = 0;
  int32_t invalidCnt = 0;
  bool captureFound = false;
  std::size_t count = 0;
  const int64_t captureTime = request.mCaptureTime;
  frameTagQueue.ForEach([&](const FrameTag& tag) {
    const int64_t t = tag.frameTime;
    // Closed window: frames at either bound belong to the clip.
    if (t < start || t > end) {
      ++invalidCnt;
      return;
    }
    window.tags[count++] = &tag;
    if (t == captureTime) {
      captureFound = true;
    }
  });
  window.count = count;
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
        request.mClipRecord.id, static_cast<long>(request.mCaptureTime), static_cast<long>(queueStart),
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
