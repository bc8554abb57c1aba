// Clip scene decision: replays the theme blocks of a clip window and settles
// the clip's scene class and its theme (or a music style).
#include "theme/clip_scene.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "bounded/memcpy_s.h"
#include "config/tables.h"
#include "core/constants.h"
#include "core/numeric.h"
#include "log/switches.h"
#include "log/vt_log.h"
#include "theme/scene_names.h"
#include "theme/theme_frame.h"

namespace QVVimoraTag {

namespace {

constexpr float kDefaultClassThreshold = 0.9f;
constexpr std::size_t kMaxFrameNames = VIMORATAG_MAX_SCENES + 1;  // scene results + the people name

// Names accepted for one frame tag, as class indices of the vocabulary.
struct FrameNames {
  int32_t names[kMaxFrameNames] = {};
  std::size_t count = 0;
  void Append(int32_t name) {
    if (count < kMaxFrameNames && name >= 0) {
      names[count++] = name;
    }
  }
};

int32_t HumanResOf(int32_t childCnts, int32_t validCnt) {
  if (childCnts == 0) {
    if (validCnt == 0) {
      return kHumanResNone;
    }
    return validCnt == 1 ? kHumanResPerson : kHumanResGroup;
  }
  return childCnts < validCnt / 2 ? kHumanResGroup : kHumanResChild;
}

const char* PeopleNameOf(int32_t humanRes) {
  switch (humanRes) {
    case kHumanResChild:
      return "Child";
    case kHumanResPerson:
      return "People";
    case kHumanResGroup:
      return "Relaxed_Cheerful";
    default:
      return nullptr;
  }
}

// One (name, count) pair on the request path: the name points at a table key
// (or OTHERS_NAME), nothing is copied.
struct ScenePair {
  const char* name;
  int32_t count;
};

// Largest count first; stable, so equal counts keep key order with the
// appended "Others" pair last. At most a few dozen pairs: insertion sort.
void SortByCount(ScenePair* pairs, std::size_t count) {
  for (std::size_t i = 1; i < count; ++i) {
    const ScenePair moving = pairs[i];
    std::size_t at = i;
    while (at > 0 && pairs[at - 1].count < moving.count) {
      pairs[at] = pairs[at - 1];
      --at;
    }
    pairs[at] = moving;
  }
}

// GetSceneByClassRecall over pairs already sorted.
const char* RecallScene(const ThemeRecall& recall, const ScenePair* pairs, std::size_t count, int32_t n,
                        const char* const* candidates, std::size_t candidateCount) {
  if (n == 0 || count == 0) {
    return OTHERS_NAME;
  }
  const auto share = [n](int32_t c) { return static_cast<float>(c) / static_cast<float>(n); };
  const float leading = share(pairs[0].count);
  if (leading > recall.mAIClassRecallH) {
    // Several names may be clearly present; the candidate order decides.
    std::size_t strong = 1;
    while (strong < count && share(pairs[strong].count) > recall.mAIClassRecallH) {
      ++strong;
    }
    for (std::size_t c = 0; c < candidateCount; ++c) {
      for (std::size_t i = 0; i < strong; ++i) {
        if (std::strcmp(pairs[i].name, candidates[c]) == 0) {
          VT_LOGD_AS("GetSceneByClassRecall", "SceneCls function:, scene: %s, time: %d, proportion: %f",
                     candidates[c], pairs[i].count, static_cast<double>(share(pairs[i].count)));
          return candidates[c];
        }
      }
    }
    return OTHERS_NAME;
  }
  // A moderately present top name wins even when it is not a candidate.
  if (leading > recall.mAIClassRecallL) {
    return pairs[0].name;
  }
  return OTHERS_NAME;
}

bool IsOthers(const char* name) { return std::strcmp(name, OTHERS_NAME) == 0; }

// Logged under the decision that asks, not under this helper.
void LogRhythmCounts(const char* decision, const RhythmCounts& counts) {
  if (counts.detectionCnt >= 1) {
    VT_LOGD_AS(
        decision, "function:, scene: %s, changeCnt: %d, detectionCnt: %d, proportion: %f", "DynamicRhythm",
        counts.changeCnt, counts.detectionCnt,
        static_cast<double>(static_cast<float>(counts.changeCnt) / static_cast<float>(counts.detectionCnt)));
  }
}

// The configuration does not check mFrameBlock; a period of 0 or less
// would divide by zero, so it processes every frame tag, like 1.
int32_t FrameBlockOf(const ThemeConfig& config) { return config.mFrameBlock > 0 ? config.mFrameBlock : 1; }

// Index in the window of the last tag that the decimation processes (the
// 1st, (B + 1)th, ... tag present), or count when there is none.
std::size_t LastProcessedTag(const FrameTagWindow& window, std::size_t count, int32_t frameBlock) {
  std::size_t last = count;
  int64_t present = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (window.tags[i] != nullptr) {
      if (present % frameBlock == 0) {
        last = i;
      }
      ++present;
    }
  }
  return last;
}

int32_t IdOf(const NameIdMap& ids, const char* name) {
  const auto it = ids.find(name);
  return it == ids.end() ? 0 : it->second;
}

}  // namespace

int32_t ChildDetection(const PersonInfo* persons, int32_t count) {
  if (persons == nullptr) {
    VT_LOGE("VimoraTheme : detect_child failed!!!");
    return 0;
  }
  int32_t sum = 0;
  for (int32_t i = 0; i < count; ++i) {
    sum += persons[i].person_isChild != 0 ? 1 : 0;
  }
  return sum;
}

int32_t HumanResDetection(const PersonInfo* persons, int32_t count) {
  if (persons == nullptr) {
    VT_LOGE("VimoraTheme : detect_human failed!!!");
    return 0;
  }
  int32_t sum = 0;
  for (int32_t i = 0; i < count; ++i) {
    sum += persons[i].person_isValidPeople != 0 ? 1 : 0;
  }
  return sum;
}

int32_t GenerateVMTTheme(ThemeState& state, ThemeRecall& recall, const ThemeConfig& config,
                         const FrameTagWindow& window) {
  const std::size_t count = std::min(window.count, kFrameTagQueueMax);
  VT_LOGD("VimoraTheme Enter, size of queue:%d", static_cast<int32_t>(count));
  (void)ThemeClearData(state);
  // The pass starts with empty trackers and feeds them one sample per tag:
  // below minFrames samples no classification is decided, and the change
  // counts appear only in debug lines, so unless those are written the
  // direction tracking would be work nobody reads.
  const bool logOn = IsLogOn();
  const bool trackRhythm = logOn || static_cast<int64_t>(count) >= state.mDynamicRhythmDetection.minFrames;
  // Each processed tag decides anew over all tags so far; with the log off
  // only the last decision can be read, so only the last processed tag
  // decides.
  const std::size_t lastProcessed = LastProcessedTag(window, count, FrameBlockOf(config));
  for (std::size_t i = 0; i < count; ++i) {
    const FrameTag* tag = window.tags[i];
    if (tag == nullptr) {
      continue;
    }
    // Read in place: the pass only reads the queued tag.
    (void)ThemeProcess(state, recall, config, tag->themeFrameTag,
                       ThemeTagMode{trackRhythm, logOn || i == lastProcessed});
  }
  return 0;
}

int32_t ThemeProcess(ThemeState& state, ThemeRecall& recall, const ThemeConfig& config,
                     const ThemeFrameTag& block) {
  return ThemeProcess(state, recall, config, block, ThemeTagMode{true, true});
}

int32_t ThemeProcess(ThemeState& state, ThemeRecall& recall, const ThemeConfig& config,
                     const ThemeFrameTag& block, const ThemeTagMode& mode) {
  // The rhythm detector sees every frame tag, decimated or not.
  DynamicRhythmDetection& rhythm = state.mDynamicRhythmDetection;
  const int32_t fed = mode.trackRhythm ? rhythm.Process(block.gyroX, block.gyroY, block.gyroZ)
                                       : rhythm.CountSample(block.gyroX, block.gyroY, block.gyroZ);
  if (fed != 0) {
    VT_LOGE("VimoraTheme Enter,mDynamicRhythmDetection.Process() failed!");
  }
  VT_LOGD("VimoraTheme Enter, mFrameCnt:%d, mFrameBlock:%d", state.mFrameCnt, config.mFrameBlock);
  const int32_t frameBlock = FrameBlockOf(config);
  if (state.mFrameCnt % frameBlock != 0) {
    ++state.mFrameCnt;
    return 0;
  }
  state.mFrameCnt = 1;

  // The block holds ten person slots whatever personCnt says.
  const int32_t blockPersons = block.personCnt;  // packed field: read by value
  const int32_t personCnt = std::min<int32_t>(blockPersons, VIMORATAG_MAX_OBJECTS);
  const int32_t childCnts = ChildDetection(block.person, personCnt);
  const int32_t validCnt = HumanResDetection(block.person, personCnt);
  VT_LOGD("SceneCls function:, invalidHumanCnts: %d, childCnts: %d, personCnt: %d", validCnt, childCnts,
          block.personCnt);
  const int32_t humanRes = HumanResOf(childCnts, validCnt);
  VT_LOGD("SceneCls function:, HumanRes: %d", humanRes);

  const SceneVocabulary& vocabulary = SceneVocabulary::Get();
  FrameNames frameTags;
  bool petSeen = false;
  const ThemeInfo& theme = block.theme;
  const int32_t blockScenes = theme.cnt;
  const int32_t sceneCnt = std::min<int32_t>(blockScenes, VIMORATAG_MAX_SCENES);
  for (int32_t i = 0; i < sceneCnt; ++i) {
    const SceneConf& result = theme.theme[i];
    const int32_t nameIndex = vocabulary.ClassOfId(result.scene);
    const char* name = nameIndex >= 0 ? vocabulary.classes.names[nameIndex] : nullptr;
    const float confidence = result.confidence;
    VT_LOGD("VimoraTheme result[%d] %s->%f", i, name != nullptr ? name : "Invalid",
            static_cast<double>(confidence));
    const auto threshold = config.mCategoryConfig.find(name != nullptr ? name : "Invalid");
    recall.mConfigParameters =
        threshold != config.mCategoryConfig.end() ? threshold->second : kDefaultClassThreshold;
    if (name == nullptr) {
      continue;
    }
    if (nameIndex == vocabulary.cat || nameIndex == vocabulary.dog) {
      petSeen = true;
    }
    bool accepted;
    if (state.mFirstScene) {
      // Only the clip's first scene result is held to the full threshold.
      state.mFirstScene = false;
      accepted = confidence >= recall.mConfigParameters;
    } else {
      accepted = confidence >= recall.mConfigParameters - recall.mSceneThdDec;
    }
    if (accepted) {
      frameTags.Append(nameIndex);
    }
  }
  const char* peopleName = PeopleNameOf(humanRes);
  if (peopleName != nullptr) {
    frameTags.Append(vocabulary.classes.IndexOf(peopleName));
  }
  VT_LOGD("SceneCls function:, animalCnt: %d", block.animalCnt);

  for (std::size_t i = 0; i < frameTags.count; ++i) {
    const int32_t name = frameTags.names[i];
    // A pet class without any animal box in the frame is not trusted.
    if ((name == vocabulary.cat || name == vocabulary.dog) && petSeen && block.animalCnt <= 0) {
      continue;
    }
    if (vocabulary.themeOfClass[name] >= 0) {
      ++state.mVideoTagCnt.counts[vocabulary.themeOfClass[name]];
    }
    ++state.mSnippetTagCnt.counts[name];
  }
  if (IsLogOn()) {
    for (int32_t t = 0; t < vocabulary.themes.count; ++t) {
      VT_LOGD("VimoraTheme Enter, mVideoTagCnt[%s]:%d", vocabulary.themes.names[t],
              state.mVideoTagCnt.counts[t]);
    }
  }

  (void)SnippetSceneDetection(state, recall, block, mode.decide);
  (void)VideoWholeSceneDetection(state, recall, mode.decide);
  return 0;
}

int32_t SnippetSceneDetection(ThemeState& state, const ThemeRecall& recall, const ThemeFrameTag& block) {
  return SnippetSceneDetection(state, recall, block, true);
}

int32_t SnippetSceneDetection(ThemeState& state, const ThemeRecall& recall, const ThemeFrameTag& block,
                              bool decide) {
  const SceneVocabulary& vocabulary = SceneVocabulary::Get();
  ++state.mSnippetTimeAddUp;
  state.mSnippetTagTotal = 0;
  for (int32_t i = 0; i < vocabulary.classes.count; ++i) {
    state.mSnippetTagTotal = WrapAdd32(state.mSnippetTagTotal, state.mSnippetTagCnt.counts[i]);
  }
  if (!decide) {
    state.mMainHueDetection.AccumulateHue(HueHistBytes(block, offsetof(ThemeFrameTag, hueHistClip)),
                                          HueHistBytes(block, offsetof(ThemeFrameTag, hueHistTheme)));
    return 0;
  }
  ScenePair pairs[kMaxSceneNames + 1];
  std::size_t count = 0;
  for (int32_t i = 0; i < vocabulary.classes.count; ++i) {
    pairs[count++] = {vocabulary.classes.names[i], state.mSnippetTagCnt.counts[i]};
  }
  // Frame tags that produced no name; negative when frames produced several.
  pairs[count++] = {OTHERS_NAME, WrapSub32(state.mSnippetTimeAddUp, state.mSnippetTagTotal)};
  SortByCount(pairs, count);

  LogRhythmCounts(__func__, state.mDynamicRhythmDetection.GetSnippetCounts());
  const int32_t rhythm = state.mDynamicRhythmDetection.ClassifySnippet().result;
  state.mMainHueDetection.AccumulateHue(HueHistBytes(block, offsetof(ThemeFrameTag, hueHistClip)),
                                        HueHistBytes(block, offsetof(ThemeFrameTag, hueHistTheme)));

  const char* const recalled =
      RecallScene(recall, pairs, count, state.mSnippetTimeAddUp, vocabulary.classCandidates.names,
                  static_cast<std::size_t>(vocabulary.classCandidates.count));
  const char* scene;
  if (!IsOthers(recalled)) {
    scene = recalled;
  } else if (rhythm == 2) {
    scene = "Dynamic_Rhythm";
  } else {
    const int32_t hue = state.mMainHueDetection.ClassifyHue(0);
    if (hue == SCool || hue == WCool) {
      float prop[5] = {};
      state.mMainHueDetection.GetClipHueProportions(prop, 5);
      VT_LOGD("function:, scene: %s, SCool: %f, WCool: %f, Nurtal: %f, WWarm: %f, SWarm: %f", "Little_Sad",
              static_cast<double>(prop[0]), static_cast<double>(prop[1]), static_cast<double>(prop[2]),
              static_cast<double>(prop[3]), static_cast<double>(prop[4]));
      scene = "Little_Sad";
    } else {
      scene = "Casual";
    }
  }
  VT_LOGD("SceneCls function:, clipScene: %s, mSnippetTimeAddUp: %d", scene, state.mSnippetTimeAddUp);
  state.mTagTheme.clipScene = IdOf(CLASS_ID_MAP, scene);
  VT_LOGD("VimoraTheme Enter, mTagTheme[%d].clipScene:%d", state.mSnippetTimeAddUp,
          state.mTagTheme.clipScene);
  return 0;
}

int32_t VideoWholeSceneDetection(ThemeState& state, const ThemeRecall& recall) {
  return VideoWholeSceneDetection(state, recall, true);
}

int32_t VideoWholeSceneDetection(ThemeState& state, const ThemeRecall& recall, bool decide) {
  const SceneVocabulary& vocabulary = SceneVocabulary::Get();
  ++state.mVideoTimeAddUp;
  if (!decide) {
    return 0;
  }
  ScenePair pairs[kMaxSceneNames];
  std::size_t count = 0;
  for (int32_t i = 0; i < vocabulary.themes.count; ++i) {
    pairs[count++] = {vocabulary.themes.names[i], state.mVideoTagCnt.counts[i]};
  }
  SortByCount(pairs, count);

  LogRhythmCounts(__func__, state.mDynamicRhythmDetection.GetVideoCounts());
  const int32_t rhythm = state.mDynamicRhythmDetection.ClassifyVideo().result;

  const char* const recalled =
      RecallScene(recall, pairs, count, state.mVideoTimeAddUp, vocabulary.themeCandidates.names,
                  static_cast<std::size_t>(vocabulary.themeCandidates.count));
  VT_LOGD("VimoraTheme Enter, GetSenceByClassRecall Result:%s.", recalled);
  const char* name;
  if (!IsOthers(recalled)) {
    name = recalled;
  } else if (rhythm == 2) {
    name = "Dynamic_Rhythm";
  } else {
    const int32_t hue = state.mMainHueDetection.ClassifyHue(1);
    name = (hue == SCool || hue == WCool) ? "Little_Sad" : "Casual";
  }
  state.mTagTheme.themeScene = IdOf(THEME_ID_MAP, name);
  VT_LOGD("VimoraTheme Enter, mTagTheme[%d].themeScene:%d", state.mVideoTimeAddUp,
          state.mTagTheme.themeScene);
  return 0;
}

std::string GetSceneByClassRecall(const ThemeRecall& recall, const std::vector<SceneCount>& pairs, int32_t n,
                                  const std::vector<std::string>& candidates) {
  std::vector<ScenePair> refs;
  refs.reserve(pairs.size());
  for (const SceneCount& pair : pairs) {
    refs.push_back({pair.name.c_str(), pair.count});
  }
  std::vector<const char*> names;
  names.reserve(candidates.size());
  for (const std::string& candidate : candidates) {
    names.push_back(candidate.c_str());
  }
  return RecallScene(recall, refs.data(), refs.size(), n, names.data(), names.size());
}

}  // namespace QVVimoraTag
