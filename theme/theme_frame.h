// Per-frame theme data and the lifecycle of the theme's buffers and counters.
#ifndef VIMORATAG_THEME_THEME_FRAME_H
#define VIMORATAG_THEME_THEME_FRAME_H

#include <cstdint>

#include "QvVimoraTag.h"
#include "core/frame_tag.h"
#include "theme/theme_state.h"

namespace QVVimoraTag {

// Fills the theme block of the current frame tag from the frame input: the
// counts, the gyro, the persons and scene results, and the hue samples of
// the image's centre, added to the block's running histograms. Returns 0, or
// -1 (logged) when a copy fails or the crop does not fit the buffers.
[[nodiscard]] int32_t GetTheme(ThemeState& state, const FrameInputInfo& input, ThemeFrameTag& block);

// Allocates the frame buffer and the hue detector's buffers once. Returns 0,
// or -1 (logged) when an allocation fails; the frame buffer is then released.
[[nodiscard]] int32_t ThemeAlgoInit(ThemeState& state);

// Releases the frame buffer. Always 0.
[[nodiscard]] int32_t ThemeAlgoDeinit(ThemeState& state);

// Clears the counters, count maps, accumulated hue and rhythm trackers for a
// new clip pass, and puts every theme and class name into the count maps.
// The result of the last request and the running histograms stay. Always 0.
[[nodiscard]] int32_t ThemeClearData(ThemeState& state);

}  // namespace QVVimoraTag

#endif  // VIMORATAG_THEME_THEME_FRAME_H
