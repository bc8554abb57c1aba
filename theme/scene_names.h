// The names the clip scene decision counts, ordered once at start-up: the
// class names of CLASS_ID_MAP and the theme names (THEME_ID_MAP and the
// values of CLASS_THEME_MAP), each set in key order (byte-wise string
// order, the order of the tables' maps), with what the decision looks up per
// name. The request path then counts in fixed arrays indexed by name and
// builds no strings. Indexed by name, not by class id: "ChineseBuilding" and
// "OldBuildings" share id 18.
#ifndef VIMORATAG_THEME_SCENE_NAMES_H
#define VIMORATAG_THEME_SCENE_NAMES_H

#include <cstdint>

namespace QVVimoraTag {

// Room for every name of the built-in tables (26 classes, 13 themes).
constexpr int32_t kMaxSceneNames = 32;

struct SceneNameSet {
  const char* names[kMaxSceneNames] = {};
  int32_t count = 0;
  // Index of name, or -1.
  int32_t IndexOf(const char* name) const;
};

// A candidate list (CLASS_NAME_LIST, THEME_NAME_LIST) in priority order.
struct SceneCandidates {
  const char* names[kMaxSceneNames] = {};
  int32_t count = 0;
};

struct SceneVocabulary {
  SceneNameSet classes;
  SceneNameSet themes;
  int32_t classIds[kMaxSceneNames] = {};      // CLASS_ID_MAP value of each class
  int32_t themeOfClass[kMaxSceneNames] = {};  // theme index of CLASS_THEME_MAP[class], or -1
  int32_t themeIds[kMaxSceneNames] = {};      // THEME_ID_MAP value of each theme, or 0
  SceneCandidates classCandidates;
  SceneCandidates themeCandidates;
  int32_t cat = -1;
  int32_t dog = -1;

  // Class index whose id is `id`; of several the last in key order; -1 for none.
  int32_t ClassOfId(int32_t id) const;

  // Built from the tables on first use; constant afterwards.
  static const SceneVocabulary& Get();
};

// The tag count of each name of one set.
struct SceneCounts {
  int32_t counts[kMaxSceneNames] = {};
  void Clear() {
    for (int32_t& c : counts) {
      c = 0;
    }
  }
};

// The count of one class or theme name; -1 for a name outside the set.
inline int32_t ClassCount(const SceneCounts& counts, const char* name) {
  const int32_t i = SceneVocabulary::Get().classes.IndexOf(name);
  return i < 0 ? -1 : counts.counts[i];
}
inline int32_t ThemeCount(const SceneCounts& counts, const char* name) {
  const int32_t i = SceneVocabulary::Get().themes.IndexOf(name);
  return i < 0 ? -1 : counts.counts[i];
}

}  // namespace QVVimoraTag

#endif  // VIMORATAG_THEME_SCENE_NAMES_H
