// Cuts the frames of a clip window into transition slices: every run of
// consecutive frames of type 3, or of type 4, becomes one slice.
#ifndef VIMORATAG_TRANSITION_TRANS_SLICE_H
#define VIMORATAG_TRANSITION_TRANS_SLICE_H

#include <cstdint>
#include <vector>

#include "QvVimoraTag.h"
#include "core/frame_tag.h"

namespace QVVimoraTag {

using TransSliceSlots = TransSlice[VIMORATAG_MAX_TRANS_SLICES];

// Writes the slices of `window` (oldest tag first) into `slices`, in the
// order their runs end, and their number into `sliceCount`.
// Returns -1, leaving the count untouched, when the window needs more slots
// than there are.
//
// `transTimes3` and `transTimes4` are scratch lists for the frame times of
// the open run of each type; the caller keeps them so that their storage is
// reused, and with kFrameTagQueueMax entries reserved in each the call never
// allocates. Both are empty after a call that returns 0.
[[nodiscard]] int32_t GenerateVMTTransSlice(const FrameTagWindow& window, std::vector<int64_t>& transTimes3,
                                            std::vector<int64_t>& transTimes4, TransSliceSlots& slices,
                                            int32_t& sliceCount);

}  // namespace QVVimoraTag

#endif  // VIMORATAG_TRANSITION_TRANS_SLICE_H
