// Best ("wonder") frame of a clip window and the clip score.
#ifndef VIMORATAG_SCORE_BEST_FRAME_H
#define VIMORATAG_SCORE_BEST_FRAME_H

#include <climits>
#include <cstdint>

#include "QvVimoraTag.h"
#include "core/frame_tag.h"

namespace QVVimoraTag {

// What the request adds to the window's tags: its transition slices (frames
// inside a slice of type 3 or 4 are never chosen) and its capture time.
struct BestFrameInputs {
  const TransSlice* slices = nullptr;
  int32_t sliceCount = 0;
  int64_t captureTime = 0;
};

// What the choice writes; the caller passes its current values in. A window
// without a usable frame sets the clip score to 0 and leaves the feature as
// it was; a failed hash copy leaves the clip score as it was.
struct BestFrameOutputs {
  float scoreResult = 0.0f;
  bool allInTransition = false;
  SimFeature feature = {};
};

// Whether a frame time lies inside a slice of type 3 or 4, slice by slice.
bool InTransition(int64_t frameTime, const TransSlice* slices, int32_t count);

// The same slices as disjoint spans sorted by start, for many frame times:
// a time lies in a slice of type 3 or 4 exactly when it lies in a span.
struct TransitionSpans {
  static constexpr int32_t kCapacity = VIMORATAG_MAX_TRANS_SLICES;
  int64_t start[kCapacity];
  int64_t end[kCapacity];
  int32_t count = 0;
};

// False (spans unusable) when there are more slices than spans can hold.
bool MergeTransitionSpans(const TransSlice* slices, int32_t count, TransitionSpans& spans);
// Whether frame times lie in a span, asked one after the other: while the
// times do not go back it walks forward from the span of the last one, so a
// window in time order costs one pass over the spans; a time that goes back
// starts over.
class TransitionSpanCursor {
 public:
  explicit TransitionSpanCursor(const TransitionSpans& spans) : mSpans(spans) {}
  bool Contains(int64_t frameTime);

 private:
  const TransitionSpans& mSpans;
  int32_t mAfter = 0;  // spans [0, mAfter) start at or before mLast
  int64_t mLast = INT64_MIN;
};

// Chooses the window's best frame, fills the clip's similarity feature from
// it and sets the clip score. 0, or -1 when the hash cannot be copied.
[[nodiscard]] int32_t GenerateVMTScore(const FrameTagWindow& window, const BestFrameInputs& in,
                                       BestFrameOutputs& out);

}  // namespace QVVimoraTag

#endif  // VIMORATAG_SCORE_BEST_FRAME_H
