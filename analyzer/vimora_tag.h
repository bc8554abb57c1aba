// The analyzer: all state of one camera stream. The exported functions hold a
// pointer to one of these as their opaque handle.
//
// Members are declared in a fixed order (destruction releases them in
// reverse). Each subsystem implements its member functions in its own folder;
// the comments name where.
#ifndef VIMORATAG_ANALYZER_VIMORA_TAG_H
#define VIMORATAG_ANALYZER_VIMORA_TAG_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "QvVimoraTag.h"
#include "config/settings.h"
#include "config/tables.h"
#include "core/constants.h"
#include "core/fixed_ring.h"
#include "core/frame_tag.h"
#include "diag/dump.h"
#include "score/face_score.h"
#include "score/frame_score.h"
#include "tag/tag_request.h"
#include "theme/clip_scene.h"
#include "theme/theme_frame.h"
#include "theme/theme_state.h"

namespace QVVimoraTag {

constexpr std::size_t kLuxHistoryMax = 5;
class VimoraTag {
 public:
  VimoraTag();
  virtual ~VimoraTag();
  VimoraTag(const VimoraTag&) = delete;
  VimoraTag& operator=(const VimoraTag&) = delete;

  // ---- lifecycle (analyzer/vimora_tag.cpp) ----
  [[nodiscard]] int32_t InitHandle(const InitParam* param);
  [[nodiscard]] int32_t ResetHandle();
  [[nodiscard]] int32_t DeinitHandle();

  // ---- per-frame pipeline (analyzer/pipeline.cpp) ----
  [[nodiscard]] int32_t setHeatEscape(uint8_t heatEscape);
  [[nodiscard]] int32_t SetInputData(const FrameInputInfo* input);
  [[nodiscard]] int32_t Process();
  [[nodiscard]] int32_t VmtProcess();
  [[nodiscard]] int32_t SetOutputData(FrameOutputInfo* output);
  void PushFrameTag();

  // ---- light level (analyzer/lux.cpp) ----
  [[nodiscard]] int32_t GetSmoothLux();

  // ---- transitions (analyzer/transition_steps.cpp hands them to transition/) ----
  [[nodiscard]] int32_t GetTransClip();
  [[nodiscard]] int32_t GetTrans();
  [[nodiscard]] int32_t GenerateVMTTransSlice(const FrameTagWindow& window);

  // ---- image hash (analyzer/similarity_steps.cpp hands it to similarity/) ----
  [[nodiscard]] int32_t GetFeature();

  // ---- face and frame score (adaptors in analyzer/score_steps.cpp over score/) ----
  [[nodiscard]] int32_t GetHumanFaceScore();
  int32_t AvgFaceScore(int32_t faceNum, int32_t personNum);
  int32_t GetFaceScore(PersonInfo& face);
  float GetScaleWeightS4(float faceSizeScale);
  [[nodiscard]] int32_t GetScore();
  [[nodiscard]] int32_t UpdateFrameScore();
  [[nodiscard]] int32_t GenerateVMTScore(const FrameTagWindow& window);

  // ---- similarity decision (analyzer/similarity_steps.cpp hands it to similarity/) ----
  float GetSimilarity(const SimFeature& a, const SimFeature& b);
  [[nodiscard]] int32_t GenerateVMTSim();

  // ---- theme (theme/, adaptors in analyzer/theme_steps.cpp) ----
  [[nodiscard]] int32_t GetTheme();
  [[nodiscard]] int32_t ThemeAlgoInit();
  [[nodiscard]] int32_t ThemeAlgoDeinit();
  [[nodiscard]] int32_t ThemeClearData();
  [[nodiscard]] int32_t GenerateVMTTheme(const FrameTagWindow& window);
  [[nodiscard]] int32_t ThemeProcess(const ThemeFrameTag& block);
  int32_t SnippetSceneDetection(const ThemeFrameTag& block);
  int32_t VideoWholeSceneDetection();
  std::string GetSceneByClassRecall(const std::vector<SceneCount>& pairs, int32_t n,
                                    const std::vector<std::string>& candidates);

  // ---- tag request (tag/) ----
  [[nodiscard]] int32_t setTagInput(const TagInputInfo* input);
  [[nodiscard]] int32_t GetTag();
  [[nodiscard]] int32_t CopyFrameQueue(int64_t start, int64_t end, FrameTagWindow& window);
  [[nodiscard]] int32_t SetTagOutput(TagOutputInfo* output);

  // ---- diagnostics (analyzer/diag_steps.cpp over diag/) ----
  // The per-frame dump of SetInputData; never fails the frame.
  void DumpFrame();

  // The configuration file's values, copied at Init.
  Settings mSettings;

  // ---- image and dump ----
  // SetInputData copies image.w and image.h of each frame here; the dump
  // buffer is sized and the boxes are drawn with them.
  int32_t mImgWidth = 640;
  int32_t mImgHeight = 480;
  bool mHeatEscape = false;
  // The luma copy, the caller's buffer last dumped and the two dump
  // directories (diag/dump.h).
  DumpState mDump;

  // ---- configuration and light ----
  int64_t mLastJumpTime = -1;
  int32_t mLightThresh1 = 10;
  int32_t mLightThresh2 = 20;
  FixedRing<int32_t, kLuxHistoryMax> mHistoryLuxQueue;
  int32_t mLuxRes = 1;
  int32_t transClipRes = 0;

  // ---- face and composition ----
  // mNoFacePenalty, mScaleMean, mScaleBound, mScaleK, mFaceNumWeight.
  FaceScoreParams mFaceScoreParams;
  uint32_t mScoreImgWidth = 0;
  uint32_t mScoreImgHeight = 0;
  float mClarityWeight = 0.7f;
  FaceScoreState mFaceScore;  // mHumanFaces
  // mPersonSubjects, mPersonFaces, mAnimalSubjects, mAnimalFaces.
  ScoreSubjects mScoreSubjects;

  // ---- theme ----
  ThemeRecall mThemeRecall;  // refreshed from mSettings.mConfigParamMap every frame
  // The recall values as the configuration gave them, looked up once by
  // CacheRecallValues when it is read; a key it lacks is looked up again
  // every frame, so that its "not found" line still comes with each frame.
  struct CachedParam {
    bool found = false;
    float value = 0.0f;
  };
  static constexpr int32_t kRecallKeyCount = 5;
  CachedParam mRecallCache[kRecallKeyCount];
  void CacheRecallValues();
  void RefreshRecallValues();
  ThemeState mTheme;  // buffers, counters, detectors and mTagTheme

  // ---- current frame ----
  FrameInputInfo mCurInput = {};
  FrameTag mCurFrameTag = {};

  // ---- queue and tag request ----
  FixedRing<FrameTag, kFrameTagQueueMax> frameTagQueue;
  // The clip window, the slicer's runs, the similarity history and the
  // results of the last request (tag/tag_request.h).
  TagRequestState mTagRequest;
};

}  // namespace QVVimoraTag

#endif  // VIMORATAG_ANALYZER_VIMORA_TAG_H
