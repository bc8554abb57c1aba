// State and inputs of the theme stage: what it keeps between frames and tag
// requests, the scene-recall values it is handed every frame, and the
// configuration values its clip pass reads.
#ifndef VIMORATAG_THEME_THEME_STATE_H
#define VIMORATAG_THEME_THEME_STATE_H

#include <cstddef>
#include <cstdint>

#include "config/settings.h"
#include "core/frame_tag.h"
#include "theme/dynamic_rhythm_detection.h"
#include "theme/main_hue_detection.h"
#include "theme/scene_names.h"

namespace QVVimoraTag {

// 640 x 480 NV12: the largest centre crop the frame buffer takes.
constexpr int32_t kThemeFrameBufferBytes = 640 * 480 * 3 / 2;  // 460800

// The scene-recall values, refreshed from the configuration before every
// frame. The clip pass also stores the threshold of the scene result it is
// judging in mConfigParameters.
struct ThemeRecall {
  float mConfigParameters = 0.9f;
  float mAIClassRecallH = 0.2f;
  float mAIClassRecallL = 0.1f;
  float mSceneThdDec = 0.15f;
  float mOtherClassRecall = 0.5f;
};

// The configuration values the clip pass reads.
struct ThemeConfig {
  int32_t mFrameBlock;               // decimation period of the pass
  const ConfigMap& mCategoryConfig;  // per-class confidence thresholds
};

inline ThemeConfig ThemeConfigOf(const Settings& settings) {
  return {settings.mFrameBlock, settings.mCategoryConfig};
}

// Buffers, counters and detectors of the theme, and the theme result of the
// last tag request. The frame buffer is allocated by ThemeAlgoInit and
// released by ThemeAlgoDeinit (or with the state).
struct ThemeState {
  ThemeState() = default;
  ~ThemeState() { delete[] mInFrameBuffer; }
  ThemeState(const ThemeState&) = delete;
  ThemeState& operator=(const ThemeState&) = delete;

  bool mFirstScene = true;
  uint8_t* mInFrameBuffer = nullptr;  // kThemeFrameBufferBytes once allocated
  int32_t mFrameCnt = 0;
  int32_t mVideoTimeAddUp = 0;
  int32_t mSnippetTimeAddUp = 0;
  SceneCounts mVideoTagCnt;    // by theme name, SceneVocabulary::themes
  SceneCounts mSnippetTagCnt;  // by class name, SceneVocabulary::classes
  int32_t mCropLength = 5;
  int32_t mSnippetTagTotal = 0;
  DynamicRhythmDetection mDynamicRhythmDetection;
  MainHueDetection mMainHueDetection;
  TagTheme mTagTheme = {};
};

// The hue histograms are float arrays inside the packed theme block; the hue
// detector takes them as bytes so that no misaligned float pointer is formed.
inline uint8_t* HueHistBytes(ThemeFrameTag& block, std::size_t offset) {
  return reinterpret_cast<uint8_t*>(&block) + offset;
}
inline const uint8_t* HueHistBytes(const ThemeFrameTag& block, std::size_t offset) {
  return reinterpret_cast<const uint8_t*>(&block) + offset;
}

}  // namespace QVVimoraTag

#endif  // VIMORATAG_THEME_THEME_STATE_H
