// The analyzer's similarity steps: each hands the analyzer's state to the
// similarity stage (similarity/).
#include "analyzer/vimora_tag.h"
#include "similarity/feature.h"
#include "similarity/similarity.h"

namespace QVVimoraTag {

namespace {

// The values are positional, so their order has to match SimilarityConfig. It is built afresh for
// each call and so follows the settings that InitHandle stored.
SimilarityConfig SimilarityConfigOf(const Settings& settings) {
  return SimilarityConfig{settings.simThresh, settings.scoreDiff, settings.SIM_TIME_MIN};
}

}  // namespace

int32_t VimoraTag::GetFeature() { return QVVimoraTag::GetFeature(mCurInput.image, mCurFrameTag); }

float VimoraTag::GetSimilarity(const SimFeature& a, const SimFeature& b) {
  return QVVimoraTag::GetSimilarity(a, b, SimilarityConfigOf(mSettings));
}

// simFeatureQueue is the history from earlier requests; ResetHandle empties it and puts mSimResult
// back to 1.
int32_t VimoraTag::GenerateVMTSim() {
  return QVVimoraTag::GenerateVMTSim(mTagRequest.mClipRecord.feature, mTagRequest.simFeatureQueue,
                                     mTagRequest.mAllInTransition, SimilarityConfigOf(mSettings),
                                     mTagRequest.mSimResult);
}

}  // namespace QVVimoraTag
