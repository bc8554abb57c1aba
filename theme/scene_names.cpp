/*
 * Builds one table of scene class and theme names from the configuration maps and keeps it for the
 * whole process. Build collects and sorts the names, then attaches ids and theme indices to the
 * finished positions, and SceneVocabulary::Get runs it on first use. The sets hold pointers into
 * the maps' and lists' own strings, so those containers must stay alive and unmodified while the
 * table is used.
 */
#include "theme/scene_names.h"

#include <cstring>
#include <string>
#include <vector>

#include "config/tables.h"

namespace QVVimoraTag {

namespace {

// The maps iterate in key order already; a name seen twice is kept once.
void AddName(SceneNameSet& set, const char* name) {
  if (set.IndexOf(name) >= 0 || set.count >= kMaxSceneNames) {
    return;
  }
  // Insertion in byte-wise order (std::map's order for std::string keys).
  int32_t at = set.count;
  // Larger names move up one slot until the place is free: adding "Cat" to {"Bird", "Dog"} shifts
  // "Dog" and stores "Cat" at index 1.
  while (at > 0 && std::strcmp(set.names[at - 1], name) > 0) {
    set.names[at] = set.names[at - 1];
    --at;
  }
  set.names[at] = name;
  ++set.count;
}

SceneCandidates CandidatesOf(const std::vector<std::string>& list) {
  SceneCandidates c;
  for (const std::string& name : list) {
    if (c.count < kMaxSceneNames) {
      c.names[c.count++] = name.c_str();
    }
  }
  return c;
}

SceneVocabulary Build() {
  SceneVocabulary v;
  for (const auto& entry : CLASS_ID_MAP) {
    AddName(v.classes, entry.first.c_str());
  }
  for (const auto& entry : THEME_ID_MAP) {
    AddName(v.themes, entry.first.c_str());
  }
  for (const auto& entry : CLASS_THEME_MAP) {
    AddName(v.themes, entry.second.c_str());
  }
  // Indices are stable from here on; an earlier lookup could be shifted by a later insertion. The
  // class names came from CLASS_ID_MAP, so this find always succeeds.
  for (int32_t i = 0; i < v.classes.count; ++i) {
    v.classIds[i] = CLASS_ID_MAP.find(v.classes.names[i])->second;
    const auto theme = CLASS_THEME_MAP.find(v.classes.names[i]);
    v.themeOfClass[i] = theme == CLASS_THEME_MAP.end() ? -1 : v.themes.IndexOf(theme->second.c_str());
  }
  for (int32_t i = 0; i < v.themes.count; ++i) {
    const auto id = THEME_ID_MAP.find(v.themes.names[i]);
    v.themeIds[i] = id == THEME_ID_MAP.end() ? 0 : id->second;
  }
  v.classCandidates = CandidatesOf(CLASS_NAME_LIST);
  v.themeCandidates = CandidatesOf(THEME_NAME_LIST);
  v.cat = v.classes.IndexOf("Cat");
  v.dog = v.classes.IndexOf("Dog");
  return v;
}

}  // namespace

int32_t SceneNameSet::IndexOf(const char* name) const {
  for (int32_t i = 0; i < count; ++i) {
    if (std::strcmp(names[i], name) == 0) {
      return i;
    }
  }
  return -1;
}

int32_t SceneVocabulary::ClassOfId(int32_t id) const {
  int32_t found = -1;
  for (int32_t i = 0; i < classes.count; ++i) {
    if (classIds[i] == id) {
      // No break here, so a later match replaces an earlier one: id 18 yields "OldBuildings", not
      // "ChineseBuilding".
      found = i;
    }
  }
  return found;
}

const SceneVocabulary& SceneVocabulary::Get() {
  static const SceneVocabulary vocabulary = Build();
  return vocabulary;
}

}  // namespace QVVimoraTag
