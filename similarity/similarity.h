// Whether the current clip repeats one of the last clips: a fixed sequence of
// rules on the two similarity features, the first rule that applies deciding,
// with the shifted hash distance as the last resort.
#ifndef VIMORATAG_SIMILARITY_SIMILARITY_H
#define VIMORATAG_SIMILARITY_SIMILARITY_H

#include <cstdint>

#include "core/constants.h"
#include "core/fixed_ring.h"
#include "core/frame_tag.h"

namespace QVVimoraTag {

// The configuration values the decision reads (the settings of the same names).
struct SimilarityConfig {
  float simThresh;       // an earlier clip is similar when the similarity is above this
  float scoreDiff;       // a current clip scoring more than this better is not similar
  int64_t SIM_TIME_MIN;  // two jump clips closer than this in frameTime are similar
};

// The clip records of the previous requests, oldest first.
using SimHistory = FixedRing<ClipRecord, kSimFeatureQueueMax>;

// Similarity of feature a (the current clip's) to feature b (an earlier
// clip's), in [0, 1].
float GetSimilarity(const SimFeature& a, const SimFeature& b, const SimilarityConfig& config);

// Compares `current` with the history, oldest entry first, and sets
// `simResult` to 1 at the first entry that is similar, else to 0. Skipped
// (result 0) when the history is empty or the clip's window lies wholly inside
// transitions. Always returns 0.
[[nodiscard]] int32_t GenerateVMTSim(const SimFeature& current, const SimHistory& history,
                                     bool allInTransition, const SimilarityConfig& config,
                                     uint8_t& simResult);

}  // namespace QVVimoraTag

#endif  // VIMORATAG_SIMILARITY_SIMILARITY_H
