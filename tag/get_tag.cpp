// PENDING: placeholder until the tag request lands.
#include "analyzer/vimora_tag.h"
#include "log/vt_log.h"

namespace QVVimoraTag {

int32_t VimoraTag::setTagInput(const TagInputInfo* input) {
  mClipRecord.id = input->id;
  mLiveStartTime = input->startTimestamp;
  mLiveEndTime = input->endTimestamp;
  mCaptureTime = input->captureTimestamp;
  return 0;
}

int32_t VimoraTag::GetTag() {
  VT_LOGE("PENDING tag request not built yet");
  return -1;
}

int32_t VimoraTag::SetTagOutput(TagOutputInfo* output) {
  (void)output;
  return -1;
}

}  // namespace QVVimoraTag
