// Frame score helpers shared by the scoring stages.
#ifndef VIMORATAG_SCORE_FRAME_SCORE_H
#define VIMORATAG_SCORE_FRAME_SCORE_H

#include <cstdint>

namespace QVVimoraTag {

// Basic score of a frame without persons or animals: clarity and symmetry
// mixed by a clarity weight that follows two parabolas through (0, 1),
// (60, weightClarity) and (100, 0.6).
float OrdinarySceneFrameScoreCal(float clarityScore, float symmScore, float weightClarity);

// Stable sort, largest key first, of at most a few records (faces, subjects).
// Gives the same order as std::stable_sort, which takes a heap buffer on every
// call; the per-frame path must not allocate.
template <typename T, typename Key>
void StableSortLargestFirst(T* items, int32_t n, Key key) {
  for (int32_t i = 1; i < n; ++i) {
    const T moving = items[i];
    const auto movingKey = key(moving);
    int32_t j = i;
    // Strict comparison: an equal key stops the shift, keeping input order.
    while (j > 0 && movingKey > key(items[j - 1])) {
      items[j] = items[j - 1];
      --j;
    }
    items[j] = moving;
  }
}

}  // namespace QVVimoraTag

#endif  // VIMORATAG_SCORE_FRAME_SCORE_H
