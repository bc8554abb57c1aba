/*
 * Decides whether a current clip repeats one in the history. Each history entry is compared in
 * order through a chain of cheap rules on score, jump flag, time and object, and the shifted hash
 * distance is computed only when none of them settles the pair. The first similarity above the
 * threshold ends the search.
 */
#include "similarity/similarity.h"

#include <cstddef>

#include "log/vt_log.h"
#include "similarity/hash_distance.h"

namespace QVVimoraTag {

namespace {

// |a - b| without signed overflow: frame times come from the caller and may
// lie anywhere in the int64 range.
uint64_t TimeDistance(int64_t a, int64_t b) {
  // Unsigned subtraction wraps modulo 2^64, so larger minus smaller is exact even across zero: -3
  // and 5 give 8.
  const uint64_t ua = static_cast<uint64_t>(a);
  const uint64_t ub = static_cast<uint64_t>(b);
  return a >= b ? ua - ub : ub - ua;
}

}  // namespace

// The first rule that applies decides, so their order matters. The score rule makes the arguments
// unsymmetrical: a is the current clip, b the earlier one.
float GetSimilarity(const SimFeature& a, const SimFeature& b, const SimilarityConfig& config) {
  VT_LOGI(
      "featureA's  info is isJump:%d, personCnt:%d, hasObj:%d, objId:%d, score:%f,         "
      "featureB's  info is isJump:%d, personCnt:%d, hasObj:%d, objId:%d, score:%f.",
      a.isJump, a.personCnt, a.hasObj, a.objId, a.score, b.isJump, b.personCnt, b.hasObj, b.objId, b.score);
  // Signed on purpose: only a current clip that scores much better than the
  // earlier one is cut off here.
  if (a.score - b.score > config.scoreDiff) {
    VT_LOGD("featureA.score=%.2f;featureB.score=%.2f. SIM=0.0", a.score, b.score);
    return 0.0f;
  }
  if (a.isJump != b.isJump) {
    VT_LOGD("featureA.isJump != featureB.isJump. SIM=0.0");
    return 0.0f;
  }
  if (a.isJump && b.isJump) {
    const uint64_t interval = TimeDistance(a.frameTime, b.frameTime);
    // The sign test comes first because a negative minimum cast to unsigned would be huge and let
    // nearly every interval pass as similar.
    if (config.SIM_TIME_MIN <= 0 || interval >= static_cast<uint64_t>(config.SIM_TIME_MIN)) {
      VT_LOGD("featureA.isJump && featureB.isJump, but timeInterval is too big. SIM=0.0");
      return 0.0f;
    }
    VT_LOGD("Similar timeInterval %ld < SIM_TIME_MIN, A and B are similar. SIM=1.0",
            static_cast<long>(interval));
    return 1.0f;
  }
  if (a.personCnt == 1 && b.personCnt == 1 && a.objId == b.objId) {
    VT_LOGD(
        "featureA.object.personCnt==featureB.object.personCnt==1, featureA.objId == featureB.objId. SIM=1.0");
    return 1.0f;
  }
  // The distance lies in 0 .. 144, so the similarity lies in 0 .. 1: 36 gives 108 / 144 = 0.75.
  const int32_t distance = ShiftedHashDistance(a.aHash, b.aHash);
  const float sim = (144.0f - static_cast<float>(distance)) / 144.0f;
  VT_LOGD("Similar score between A and B is %.2f by AHASH.", sim);
  return sim;
}

// Every path returns 0; the verdict is only in simResult, cleared first so that the early return
// leaves it defined.
int32_t GenerateVMTSim(const SimFeature& current, const SimHistory& history, bool allInTransition,
                       const SimilarityConfig& config, uint8_t& simResult) {
  simResult = 0;
  if (history.empty() || allInTransition) {
    VT_LOGD("simFeatureQueue is empty or frameQueue is all in transition(%d).", allInTransition);
    return 0;
  }
  for (std::size_t i = 0; i < history.size(); ++i) {
    const float sim = GetSimilarity(current, history[i].feature, config);
    // Strict: a similarity equal to the threshold does not count.
    if (sim > config.simThresh) {
      VT_LOGD("similarity(%.2f) is bigger than %.2f in simFeatureQueue[%d].", sim, config.simThresh,
              static_cast<int>(i));
      simResult = 1;
      return 0;
    }
  }
  return 0;
}

}  // namespace QVVimoraTag
