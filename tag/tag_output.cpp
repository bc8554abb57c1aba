// Copies the results of the last tag request into the caller's tag result.
#include "bounded/memcpy_s.h"
#include "log/vt_log.h"
#include "tag/tag_request.h"

namespace QVVimoraTag {

// Hands a finished request to the caller field by field, only reading the state GetTag left
// behind. The slot copy is the one step that can fail: it returns -1 with scoreResult and
// transCount already written, while simResult and the three theme values still hold what the
// caller had there.
int32_t SetTagOutput(const TagRequestState& request, const TagTheme& theme, TagOutputInfo* output) {
  output->scoreResult = request.mScoreResult;
  const int32_t transCount = request.mTagTransitionCnt;
  output->transCount = transCount;
  if (transCount >= 1) {
    // Only the valid slots: the caller's bytes beyond them stay as they were.
    const uint64_t bytes = static_cast<uint64_t>(transCount) * sizeof(TransSlice);
    const int32_t err = memcpy_s(output->transSlice, bytes, request.mTagTransition, bytes);
    if (err != 0) {
      VT_LOGE("memcpy_s failed, err = %d.", err);
      return -1;
    }
  }
  output->single = theme.single;
  output->clipScene = theme.clipScene;
  output->themeScene = theme.themeScene;
  output->simResult = request.mSimResult;
  VT_LOGI(
      "Vimora id is %d, trans count is %d, sim result is %d, score result is %f, theme result is single:%d, "
      "clip:%d, theme:%d.",
      request.mClipRecord.id, transCount, output->simResult, static_cast<double>(output->scoreResult),
      output->single, output->clipScene, output->themeScene);
  // Reads the slots back from the caller's copy, so the log shows what was delivered; a count of 0
  // logs no slot.
  for (int32_t i = 0; i < transCount; ++i) {
    const TransSlice& slot = output->transSlice[i];
    VT_LOGI("trans result is : startTime:%ld, endTime:%ld, transType:%d, detailTransTYpe:%d.",
            static_cast<long>(slot.transFrameStartTime), static_cast<long>(slot.transFrameEndTime),
            slot.transType, slot.detailTransType);
  }
  return 0;
}

}  // namespace QVVimoraTag
