#include "transition/trans_slice.h"

#include <cstddef>

#include "core/constants.h"
#include "log/vt_log.h"

namespace QVVimoraTag {

namespace {

bool IsSliceType(int32_t type) { return type == kSliceTransitionType3 || type == kSliceTransitionType4; }

}  // namespace

int32_t GenerateVMTTransSlice(const FrameTagWindow& window, std::vector<int64_t>& transTimes3,
                              std::vector<int64_t>& transTimes4, TransSliceSlots& slices,
                              int32_t& sliceCount) {
  transTimes3.clear();
  transTimes4.clear();
  int32_t k = 0;
  const std::size_t n = window.count;
  VT_LOGD("VimoraTrans Enter , size of queue:%d", static_cast<int>(n));
  for (std::size_t i = 0; i < n; ++i) {
    const int32_t type = window.tags[i]->frameTrans.type;
    VT_LOGD("VimoraTrans Enter, frame index:%d, transType:%d", static_cast<int>(i), type);
    if (!IsSliceType(type)) {
      continue;
    }
    // The caller reserves both lists for a full window: this never allocates.
    std::vector<int64_t>& run = type == kSliceTransitionType3 ? transTimes3 : transTimes4;
    // Copied out first: push_back takes a reference, and the packed tag's
    // field may be unaligned.
    const int64_t frameTime = window.tags[i]->frameTime;
    run.push_back(frameTime);
    if (i + 1 < n && window.tags[i + 1]->frameTrans.type == type) {
      continue;
    }
    if (k >= VIMORATAG_MAX_TRANS_SLICES) {
      // The count stays as the tag request cleared it, so none of the
      // filled slots is ever reported.
      return -1;
    }
    // The slot may hold an earlier request's slice; the words not filled
    // here must read as 0 in the tag result.
    TransSlice& slot = slices[k];
    slot = TransSlice{};
    slot.transType = type;
    slot.transFrameStartTime = run.front();
    slot.transFrameEndTime = run.back();
    VT_LOGD(
        "VimoraTrans Enter, vector_size:%lu, mTagTransition[%d].transType:%d, transFrameStartTime:%ld, "
        "transFrameEndTime:%ld",
        static_cast<unsigned long>(run.size()), k, type, static_cast<long>(run.front()),
        static_cast<long>(run.back()));
    run.clear();
    ++k;
  }
  sliceCount = k;
  VT_LOGD("VimoraTrans Enter, index after all transition:%d", k);
  return 0;
}

}  // namespace QVVimoraTag
