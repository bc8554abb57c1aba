// The tag request: the clip window a caller asks for, the frame tags of the
// queue inside it, the four clip generators run in their fixed order, and the
// copy of the results into the caller's tag result.
#ifndef VIMORATAG_TAG_TAG_REQUEST_H
#define VIMORATAG_TAG_TAG_REQUEST_H

#include <cstdint>
#include <vector>

#include "QvVimoraTag.h"
#include "config/settings.h"
#include "core/constants.h"
#include "core/fixed_ring.h"
#include "core/frame_tag.h"
#include "similarity/similarity.h"
#include "theme/theme_state.h"
#include "transition/trans_slice.h"

namespace QVVimoraTag {

using FrameTagQueue = FixedRing<FrameTag, kFrameTagQueueMax>;

// What one analyzer keeps between tag requests and what the last request
// produced. The start values are those of a new analyzer.
struct TagRequestState {
  TagRequestState();

  // The open transition runs of the slicer; reserved once, never grown later.
  std::vector<int64_t> mTransTimes4;
  std::vector<int64_t> mTransTimes3;
  ClipRecord mClipRecord = {};
  SimHistory simFeatureQueue;  // the last ten clips
  int64_t mLiveStartTime = 0;
  int64_t mLiveEndTime = 0;
  int64_t mCaptureTime = 0;
  uint8_t mSimResult = 1;
  float mScoreResult = 0.0f;
  bool mAllInTransition = false;
  TransSliceSlots mTagTransition = {};
  int32_t mTagTransitionCnt = 0;
  // Window of the current request; kept here so a request allocates nothing
  // for it.
  FrameTagWindow mWindow;
};

// The state of the other stages that a tag request reads or advances.
struct TagRequestStages {
  const Settings& settings;
  ThemeState& theme;
  ThemeRecall& themeRecall;  // the clip pass rewrites mConfigParameters
};

// Stores the caller's clip id and window.
[[nodiscard]] int32_t setTagInput(TagRequestState& request, const TagInputInfo* input);

// Runs the request over the queue. While the last frame carried the
// heat-escape flag nothing changes, so the previous result is reported again.
[[nodiscard]] int32_t GetTag(TagRequestState& request, const FrameTagQueue& frameTagQueue, bool heatEscape,
                             const TagRequestStages& stages);

// Best frame and clip score of `window`; the request's score, all-in-transition
// flag and similarity feature are handed in and out whole, so a failing step
// leaves them as far as it got.
[[nodiscard]] int32_t RunBestFrame(TagRequestState& request, const FrameTagWindow& window);

// Points `window` at the queued tags whose frameTime lies in [start, end].
[[nodiscard]] int32_t CopyFrameQueue(const TagRequestState& request, const FrameTagQueue& frameTagQueue,
                                     int64_t start, int64_t end, FrameTagWindow& window);

// Copies the last request's results into the caller's tag result.
[[nodiscard]] int32_t SetTagOutput(const TagRequestState& request, const TagTheme& theme,
                                   TagOutputInfo* output);

}  // namespace QVVimoraTag

#endif  // VIMORATAG_TAG_TAG_REQUEST_H
