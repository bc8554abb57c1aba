// Score block of the current frame tag (basic, face, composition and total
// score), the late rewrite of a queued tag once the jump detector reports
// which frame showed the jump, and the helpers the scoring stages share.
#ifndef VIMORATAG_SCORE_FRAME_SCORE_H
#define VIMORATAG_SCORE_FRAME_SCORE_H

#include <cstdint>
#include <type_traits>

#include "QvVimoraTag.h"
#include "core/constants.h"
#include "core/fixed_ring.h"
#include "core/frame_tag.h"
#include "core/subjects.h"

namespace QVVimoraTag {

// Subject and face records the composition builds from the current frame.
// Overwritten frame by frame and never cleared: each frame reads only the
// entries it filled.
struct ScoreSubjects {
  SubjectInfo mPersonSubjects[VIMORATAG_MAX_OBJECTS] = {};
  FaceInfo mPersonFaces[VIMORATAG_MAX_OBJECTS] = {};
  SubjectInfo mAnimalSubjects[VIMORATAG_MAX_OBJECTS] = {};
  FaceInfo mAnimalFaces[VIMORATAG_MAX_OBJECTS] = {};
};

// Results of the other per-frame stages that the score line reports beside
// the scores; they do not change the score.
struct ScoreLineValues {
  bool heatEscape = false;
  int32_t lightThresh1 = 0;
  int32_t lightThresh2 = 0;
  int32_t luxRes = 0;
  float motionThresh1 = 0.0f;
  int32_t transClipRes = 0;
};

// Fills the score block of the frame described by `input` (iqa.faceScore
// already holds the face score when persons are listed); clarityWeight is
// the ordinary scene's clarity weight. 0, or -1 on a box of negative or zero
// area or a failed copy.
[[nodiscard]] int32_t GetScore(const FrameInputInfo& input, float clarityWeight, const ScoreLineValues& line,
                               ScoreSubjects& subjects, ScoreBlock& block);

// Applies the frame's jump report to the queued tag it names, searching the
// newest motionDelayFrame tags. lastJumpTime remembers the report so each
// jump is applied once, found or not. 0, or -1 when the tag is not found.
[[nodiscard]] int32_t UpdateFrameScore(const ActionInfo& action, int32_t motionDelayFrame,
                                       int64_t& lastJumpTime, FixedRing<FrameTag, kFrameTagQueueMax>& queue);

// Basic score of a frame without persons or animals: clarity and symmetry
// mixed by a clarity weight that follows two parabolas through (0, 1),
// (60, weightClarity) and (100, 0.6).
float OrdinarySceneFrameScoreCal(float clarityScore, float symmScore, float weightClarity);

// The insertion sort of StableSortLargestFirst on n keys and their record
// numbers (from[k]: the record at place k): same comparisons, same stable
// order. True when any record changed place.
template <typename KeyType>
bool StableOrderLargestFirst(KeyType* keys, int32_t* from, int32_t n) {
  bool moved = false;
  for (int32_t i = 1; i < n; ++i) {
    const KeyType movingKey = keys[i];
    const int32_t movingFrom = from[i];
    int32_t j = i;
    // Strict comparison: an equal key stops the shift, keeping input order.
    while (j > 0 && movingKey > keys[j - 1]) {
      keys[j] = keys[j - 1];
      from[j] = from[j - 1];
      --j;
    }
    keys[j] = movingKey;
    from[j] = movingFrom;
    moved = moved || j != i;
  }
  return moved;
}

// Stable sort, largest key first, of at most a few records (faces, subjects).
// Gives the same order as std::stable_sort, which takes a heap buffer on every
// call; the per-frame path must not allocate. Up to VIMORATAG_MAX_OBJECTS
// records, the insertion sort runs on the keys and record numbers and each
// record then moves once to its place (records are a few hundred bytes);
// the comparisons are the same as those of the insertion sort on the records.
template <typename T, typename Key>
void StableSortLargestFirst(T* items, int32_t n, Key key) {
  using KeyType = std::decay_t<decltype(key(items[0]))>;
  constexpr int32_t kIndexedMax = VIMORATAG_MAX_OBJECTS;
  if (n > kIndexedMax) {
    for (int32_t i = 1; i < n; ++i) {
      const T moving = items[i];
      const KeyType movingKey = key(moving);
      int32_t j = i;
      // Strict comparison: an equal key stops the shift, keeping input order.
      while (j > 0 && movingKey > key(items[j - 1])) {
        items[j] = items[j - 1];
        --j;
      }
      items[j] = moving;
    }
    return;
  }
  KeyType keys[kIndexedMax];
  int32_t from[kIndexedMax];  // from[k]: the record that goes to place k
  for (int32_t i = 0; i < n; ++i) {
    keys[i] = key(items[i]);
    from[i] = i;
  }
  const bool moved = StableOrderLargestFirst(keys, from, n);
  if (!moved) {
    return;
  }
  // Each cycle of the permutation with one spare record.
  bool placed[kIndexedMax] = {};
  for (int32_t start = 0; start < n; ++start) {
    if (placed[start] || from[start] == start) {
      continue;
    }
    const T spare = items[start];
    int32_t k = start;
    while (from[k] != start) {
      items[k] = items[from[k]];
      placed[k] = true;
      k = from[k];
    }
    items[k] = spare;
    placed[k] = true;
  }
}

}  // namespace QVVimoraTag

#endif  // VIMORATAG_SCORE_FRAME_SCORE_H
