// The analyzer's theme steps: each passes the analyzer's theme state, the
// current frame and the configuration to the theme stage.
#include "analyzer/vimora_tag.h"
#include "theme/clip_scene.h"
#include "theme/theme_frame.h"

namespace QVVimoraTag {

// The result lands in the theme block of mCurFrameTag and reaches the queue with PushFrameTag at
// the end of the frame.
int32_t VimoraTag::GetTheme() {
  return ::QVVimoraTag::GetTheme(mTheme, mCurInput, mCurFrameTag.themeFrameTag);
}

int32_t VimoraTag::ThemeAlgoInit() { return ::QVVimoraTag::ThemeAlgoInit(mTheme); }

// Runs more than once for one analyzer: DeinitHandle is called explicitly and again from the
// destructor. It also runs when InitHandle failed before ThemeAlgoInit, so it has to cope with
// buffers that were never set up.
int32_t VimoraTag::ThemeAlgoDeinit() { return ::QVVimoraTag::ThemeAlgoDeinit(mTheme); }

int32_t VimoraTag::ThemeClearData() { return ::QVVimoraTag::ThemeClearData(mTheme); }

// mThemeRecall is refilled by SetInputData, so this uses the values of the last frame that got
// that far.
int32_t VimoraTag::GenerateVMTTheme(const FrameTagWindow& window) {
  return ::QVVimoraTag::GenerateVMTTheme(mTheme, mThemeRecall, ThemeConfigOf(mSettings), window);
}

int32_t VimoraTag::ThemeProcess(const ThemeFrameTag& block) {
  return ::QVVimoraTag::ThemeProcess(mTheme, mThemeRecall, ThemeConfigOf(mSettings), block);
}

int32_t VimoraTag::SnippetSceneDetection(const ThemeFrameTag& block) {
  return ::QVVimoraTag::SnippetSceneDetection(mTheme, mThemeRecall, block);
}

int32_t VimoraTag::VideoWholeSceneDetection() {
  return ::QVVimoraTag::VideoWholeSceneDetection(mTheme, mThemeRecall);
}

std::string VimoraTag::GetSceneByClassRecall(const std::vector<SceneCount>& pairs, int32_t n,
                                             const std::vector<std::string>& candidates) {
  return ::QVVimoraTag::GetSceneByClassRecall(mThemeRecall, pairs, n, candidates);
}

}  // namespace QVVimoraTag
