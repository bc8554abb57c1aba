// Sizes and limits that more than one stage depends on, defined once.
#ifndef VIMORATAG_CORE_CONSTANTS_H
#define VIMORATAG_CORE_CONSTANTS_H

#include <cstddef>
#include <cstdint>

namespace QVVimoraTag {

// The image hash is a 12 x 12 grid of block means, one int32 per cell.
constexpr int32_t kHashGridSide = 12;
constexpr int32_t kHashCellCount = kHashGridSide * kHashGridSide;

// Hue histograms have one bin per value of the 8-bit hue plane.
constexpr int32_t kHueBinCount = 256;

// Scoring floats whose difference is below this count as equal (or as zero).
constexpr float kFloatEqualEpsilon = 1.1920929e-07f;

// The two transition types of the upstream detector that form slices; every
// other type means "no transition" to the slicer and the best frame.
constexpr int32_t kSliceTransitionType3 = 3;
constexpr int32_t kSliceTransitionType4 = 4;

// Frame tags the queue keeps, and clips the similarity history keeps.
constexpr std::size_t kFrameTagQueueMax = 120;
constexpr std::size_t kSimFeatureQueueMax = 10;

}  // namespace QVVimoraTag

#endif  // VIMORATAG_CORE_CONSTANTS_H
