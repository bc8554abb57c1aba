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
#include "theme/theme_frame.h"

namespace QVVimoraTag {

namespace {

constexpr float kDefaultClassThreshold = 0.9f;
constexpr std::size_t kMaxFrameNames = VIMORATAG_MAX_SCENES + 1;  // scene results + the people name

// Names accepted for one frame tag; they point at keys of CLASS_ID_MAP.
struct FrameNames {
  const char* names[kMaxFrameNames] = {};
  std::size_t count = 0;
  void Append(const char* name) {
    if (count < kMaxFrameNames) {
      names[count++] = name;
    }
  }
};

bool IsPet(const char* name) { return std::strcmp(name, "Cat") == 0 || std::strcmp(name, "Dog") == 0; }

// Several names share id 18; the last in key order wins ("OldBuildings").
const char* ClassNameOfId(int32_t id) {
  const char* found = nullptr;
  for (const auto& entry : CLASS_ID_MAP) {
    if (entry.second == id) {
      found = entry.first.c_str();
    }
  }
  return found;
}

void AddCount(CountMap& counts, const char* name) {
  auto it = counts.find(name);
  if (it == counts.end()) {
    it = counts.emplace(name, 0).first;
  }
  ++it->second;
}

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

std::vector<SceneCount> SortedPairs(const CountMap& counts, std::size_t extra) {
  std::vector<SceneCount> pairs;
  pairs.reserve(counts.size() + extra);
  for (const auto& entry : counts) {
    pairs.push_back({entry.first, entry.second});
  }
  return pairs;
}

void SortByCount(std::vector<SceneCount>& pairs) {
  // Stable: equal counts keep key order, with the appended "Others" pair last.
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const SceneCount& a, const SceneCount& b) { return a.count > b.count; });
}

// Logged under the decision that asks, not under this helper.
void LogRhythmCounts(const char* decision, const RhythmCounts& counts) {
  if (counts.detectionCnt >= 1) {
    VT_LOGD_AS(
        decision, "function:, scene: %s, changeCnt: %d, detectionCnt: %d, proportion: %f", "DynamicRhythm",
        counts.changeCnt, counts.detectionCnt,
        static_cast<double>(static_cast<float>(counts.changeCnt) / static_cast<float>(counts.detectionCnt)));
  }
}

int32_t IdOf(const NameIdMap& ids, const std::string& name) {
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
  for (std::size_t i = 0; i < count; ++i) {
    const FrameTag* tag = window.tags[i];
    if (tag == nullptr) {
      continue;
    }
    ThemeFrameTag block;
    const int32_t err = memcpy_s(&block, sizeof(block), &tag->themeFrameTag, sizeof(block));
    if (err != 0) {
      VT_LOGE("memcpy_s failed, err = %d.", err);
      continue;
    }
    (void)ThemeProcess(state, recall, config, block);
  }
  return 0;
}

int32_t ThemeProcess(ThemeState& state, ThemeRecall& recall, const ThemeConfig& config,
                     const ThemeFrameTag& block) {
  // The rhythm detector sees every frame tag, decimated or not.
  if (state.mDynamicRhythmDetection.Process(block.gyroX, block.gyroY, block.gyroZ) != 0) {
    VT_LOGE("VimoraTheme Enter,mDynamicRhythmDetection.Process() failed!");
  }
  VT_LOGD("VimoraTheme Enter, mFrameCnt:%d, mFrameBlock:%d", state.mFrameCnt, config.mFrameBlock);
  // The configuration does not check mFrameBlock; a period of 0 or less
  // would divide by zero here, so it processes every frame tag, like 1.
  const int32_t frameBlock = config.mFrameBlock > 0 ? config.mFrameBlock : 1;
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

  FrameNames frameTags;
  bool petSeen = false;
  const ThemeInfo& theme = block.theme;
  const int32_t blockScenes = theme.cnt;
  const int32_t sceneCnt = std::min<int32_t>(blockScenes, VIMORATAG_MAX_SCENES);
  for (int32_t i = 0; i < sceneCnt; ++i) {
    const SceneConf& result = theme.theme[i];
    const char* name = ClassNameOfId(result.scene);
    const float confidence = result.confidence;
    VT_LOGD("VimoraTheme result[%d] %s->%f", i, name != nullptr ? name : "Invalid",
            static_cast<double>(confidence));
    const auto threshold = config.mCategoryConfig.find(name != nullptr ? name : "Invalid");
    recall.mConfigParameters =
        threshold != config.mCategoryConfig.end() ? threshold->second : kDefaultClassThreshold;
    if (name == nullptr) {
      continue;
    }
    if (IsPet(name)) {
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
      frameTags.Append(name);
    }
  }
  const char* peopleName = PeopleNameOf(humanRes);
  if (peopleName != nullptr) {
    frameTags.Append(peopleName);
  }
  VT_LOGD("SceneCls function:, animalCnt: %d", block.animalCnt);

  for (std::size_t i = 0; i < frameTags.count; ++i) {
    const char* name = frameTags.names[i];
    // A pet class without any animal box in the frame is not trusted.
    if (IsPet(name) && petSeen && block.animalCnt <= 0) {
      continue;
    }
    const auto themeName = CLASS_THEME_MAP.find(name);
    if (themeName != CLASS_THEME_MAP.end()) {
      AddCount(state.mVideoTagCnt, themeName->second.c_str());
    }
    AddCount(state.mSnippetTagCnt, name);
  }
  if (IsLogOn()) {
    for (const auto& entry : state.mVideoTagCnt) {
      VT_LOGD("VimoraTheme Enter, mVideoTagCnt[%s]:%d", entry.first.c_str(), entry.second);
    }
  }

  (void)SnippetSceneDetection(state, recall, block);
  (void)VideoWholeSceneDetection(state, recall);
  return 0;
}

int32_t SnippetSceneDetection(ThemeState& state, const ThemeRecall& recall, const ThemeFrameTag& block) {
  ++state.mSnippetTimeAddUp;
  std::vector<SceneCount> pairs = SortedPairs(state.mSnippetTagCnt, 1);
  state.mSnippetTagTotal = 0;
  for (const SceneCount& pair : pairs) {
    state.mSnippetTagTotal = WrapAdd32(state.mSnippetTagTotal, pair.count);
  }
  // Frame tags that produced no name; negative when frames produced several.
  pairs.push_back({OTHERS_NAME, WrapSub32(state.mSnippetTimeAddUp, state.mSnippetTagTotal)});
  SortByCount(pairs);

  LogRhythmCounts(__func__, state.mDynamicRhythmDetection.GetSnippetCounts());
  const int32_t rhythm = state.mDynamicRhythmDetection.ClassifySnippet().result;
  state.mMainHueDetection.AccumulateHue(HueHistBytes(block, offsetof(ThemeFrameTag, hueHistClip)),
                                        HueHistBytes(block, offsetof(ThemeFrameTag, hueHistTheme)));

  const std::string recalled = GetSceneByClassRecall(recall, pairs, state.mSnippetTimeAddUp, CLASS_NAME_LIST);
  std::string scene;
  if (recalled != OTHERS_NAME) {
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
  VT_LOGD("SceneCls function:, clipScene: %s, mSnippetTimeAddUp: %d", scene.c_str(), state.mSnippetTimeAddUp);
  state.mTagTheme.clipScene = IdOf(CLASS_ID_MAP, scene);
  VT_LOGD("VimoraTheme Enter, mTagTheme[%d].clipScene:%d", state.mSnippetTimeAddUp,
          state.mTagTheme.clipScene);
  return 0;
}

int32_t VideoWholeSceneDetection(ThemeState& state, const ThemeRecall& recall) {
  ++state.mVideoTimeAddUp;
  std::vector<SceneCount> pairs = SortedPairs(state.mVideoTagCnt, 0);
  SortByCount(pairs);

  LogRhythmCounts(__func__, state.mDynamicRhythmDetection.GetVideoCounts());
  const int32_t rhythm = state.mDynamicRhythmDetection.ClassifyVideo().result;

  const std::string recalled = GetSceneByClassRecall(recall, pairs, state.mVideoTimeAddUp, THEME_NAME_LIST);
  VT_LOGD("VimoraTheme Enter, GetSenceByClassRecall Result:%s.", recalled.c_str());
  std::string name;
  if (recalled != OTHERS_NAME) {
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
  if (n == 0 || pairs.empty()) {
    return OTHERS_NAME;
  }
  const auto share = [n](int32_t count) { return static_cast<float>(count) / static_cast<float>(n); };
  const float leading = share(pairs[0].count);
  if (leading > recall.mAIClassRecallH) {
    // Several names may be clearly present; the candidate order decides.
    std::size_t strong = 1;
    while (strong < pairs.size() && share(pairs[strong].count) > recall.mAIClassRecallH) {
      ++strong;
    }
    for (const std::string& candidate : candidates) {
      for (std::size_t i = 0; i < strong; ++i) {
        if (pairs[i].name == candidate) {
          VT_LOGD("SceneCls function:, scene: %s, time: %d, proportion: %f", candidate.c_str(),
                  pairs[i].count, static_cast<double>(share(pairs[i].count)));
          return candidate;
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

}  // namespace QVVimoraTag
