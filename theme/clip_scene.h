// Clip scene decision: the theme pass of a tag request, which replays the
// theme blocks of the clip window and settles the clip's scene class and its
// theme (or a music style) in ThemeState::mTagTheme.
#ifndef VIMORATAG_THEME_CLIP_SCENE_H
#define VIMORATAG_THEME_CLIP_SCENE_H

#include <cstdint>
#include <string>
#include <vector>

#include "QvVimoraTag.h"
#include "core/frame_tag.h"
#include "theme/theme_state.h"

namespace QVVimoraTag {

// One (name, count) pair of the clip scene decision.
struct SceneCount {
  std::string name;
  int32_t count;
};

// The whole pass: ThemeClearData, then ThemeProcess for each frame tag of the
// window, oldest first. Always 0.
[[nodiscard]] int32_t GenerateVMTTheme(ThemeState& state, ThemeRecall& recall, const ThemeConfig& config,
                                       const FrameTagWindow& window);

// One frame tag of the pass: feeds the rhythm detector, and for every
// mFrameBlock-th tag counts its names and runs both decisions. Always 0.
[[nodiscard]] int32_t ThemeProcess(ThemeState& state, ThemeRecall& recall, const ThemeConfig& config,
                                   const ThemeFrameTag& block);

// How the pass runs one frame tag. Without trackRhythm the rhythm detector
// only counts the sample (DynamicRhythmDetection::CountSample). Without
// decide a processed tag updates the counts, the processed-tag counters and
// the hue accumulators, but neither decision runs: with the log off nothing
// reads a decision that a later processed tag of the pass overwrites.
struct ThemeTagMode {
  bool trackRhythm;
  bool decide;
};

// ThemeProcess as the pass runs it.
[[nodiscard]] int32_t ThemeProcess(ThemeState& state, ThemeRecall& recall, const ThemeConfig& config,
                                   const ThemeFrameTag& block, const ThemeTagMode& mode);

// The class decision over the counts so far; sets mTagTheme.clipScene. Always 0.
[[nodiscard]] int32_t SnippetSceneDetection(ThemeState& state, const ThemeRecall& recall,
                                            const ThemeFrameTag& block);
// With decide false: only the counter, the tag total and the hue accumulation.
[[nodiscard]] int32_t SnippetSceneDetection(ThemeState& state, const ThemeRecall& recall,
                                            const ThemeFrameTag& block, bool decide);

// The theme decision over the counts so far; sets mTagTheme.themeScene. Always 0.
[[nodiscard]] int32_t VideoWholeSceneDetection(ThemeState& state, const ThemeRecall& recall);
// With decide false: only the counter.
[[nodiscard]] int32_t VideoWholeSceneDetection(ThemeState& state, const ThemeRecall& recall, bool decide);

// The name that the sorted pairs recall out of n processed tags: the first
// candidate among the names above mAIClassRecallH, else the top name when it
// is above mAIClassRecallL, else "Others".
std::string GetSceneByClassRecall(const ThemeRecall& recall, const std::vector<SceneCount>& pairs, int32_t n,
                                  const std::vector<std::string>& candidates);

// Number of persons among the first count slots whose person_isChild is set
// (any non-zero byte counts once; 0 without persons).
int32_t ChildDetection(const PersonInfo* persons, int32_t count);
// Number of persons among the first count slots whose person_isValidPeople is
// set (any non-zero byte counts once; 0 without persons).
int32_t HumanResDetection(const PersonInfo* persons, int32_t count);

// People codes of a frame; they equal the class ids of "Child", "People" and
// "Relaxed_Cheerful".
constexpr int32_t kHumanResNone = 0;
constexpr int32_t kHumanResChild = 107;
constexpr int32_t kHumanResPerson = 108;
constexpr int32_t kHumanResGroup = 120;

}  // namespace QVVimoraTag

#endif  // VIMORATAG_THEME_CLIP_SCENE_H
