// The analyzer's tag request steps: each hands the analyzer's queue, the
// request state and the stages' state to the tag request (tag/).
#include "analyzer/vimora_tag.h"
#include "tag/tag_request.h"

namespace QVVimoraTag {

int32_t VimoraTag::setTagInput(const TagInputInfo* input) {
  return QVVimoraTag::setTagInput(mTagRequest, input);
}

int32_t VimoraTag::GetTag() {
  const TagRequestStages stages{mSettings, mTheme, mThemeRecall};
  return QVVimoraTag::GetTag(mTagRequest, frameTagQueue, mHeatEscape, stages);
}

int32_t VimoraTag::CopyFrameQueue(int64_t start, int64_t end, FrameTagWindow& window) {
  return QVVimoraTag::CopyFrameQueue(mTagRequest, frameTagQueue, start, end, window);
}

int32_t VimoraTag::SetTagOutput(TagOutputInfo* output) {
  return QVVimoraTag::SetTagOutput(mTagRequest, mTheme.mTagTheme, output);
}

}  // namespace QVVimoraTag
