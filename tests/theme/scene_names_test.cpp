// The scene names of the clip decision against the built-in tables they
// are built from: every name once, in the maps' key order, with its ids.
#include "theme/scene_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "config/tables.h"

namespace {

using QVVimoraTag::SceneVocabulary;

TEST(SceneNames, ClassesAndThemesInKeyOrder) {
  const SceneVocabulary& v = SceneVocabulary::Get();
  // The sizes must match before the loop, since i indexes names, classIds and themeOfClass in step
  // with the map.
  ASSERT_EQ(v.classes.count, static_cast<int32_t>(QVVimoraTag::CLASS_ID_MAP.size()));
  int32_t i = 0;
  for (const auto& entry : QVVimoraTag::CLASS_ID_MAP) {
    EXPECT_EQ(v.classes.names[i], entry.first);
    EXPECT_EQ(v.classIds[i], entry.second);
    const auto theme = QVVimoraTag::CLASS_THEME_MAP.find(entry.first);
    if (theme == QVVimoraTag::CLASS_THEME_MAP.end()) {
      EXPECT_EQ(v.themeOfClass[i], -1) << entry.first;
    } else {
      // Asserted, not just expected, because the next line uses the value as an index.
      ASSERT_GE(v.themeOfClass[i], 0) << entry.first;
      EXPECT_EQ(v.themes.names[v.themeOfClass[i]], theme->second);
    }
    ++i;
  }
  // The set merges the theme names of both maps, sorted and without duplicates. A theme that only
  // CLASS_THEME_MAP mentions is still listed, with id 0.
  std::set<std::string> themes;
  for (const auto& entry : QVVimoraTag::THEME_ID_MAP) themes.insert(entry.first);
  for (const auto& entry : QVVimoraTag::CLASS_THEME_MAP) themes.insert(entry.second);
  ASSERT_EQ(v.themes.count, static_cast<int32_t>(themes.size()));
  i = 0;
  for (const std::string& name : themes) {
    EXPECT_EQ(v.themes.names[i], name);
    const auto id = QVVimoraTag::THEME_ID_MAP.find(name);
    EXPECT_EQ(v.themeIds[i], id == QVVimoraTag::THEME_ID_MAP.end() ? 0 : id->second);
    ++i;
  }
}

// Several classes may share an id, so the way back from id to class needs a rule: the later key
// wins, and an unknown id gives -1.
TEST(SceneNames, SharedIdNamesTheLastInKeyOrder) {
  const SceneVocabulary& v = SceneVocabulary::Get();
  EXPECT_STREQ(v.classes.names[v.ClassOfId(18)], "OldBuildings");  // "ChineseBuilding" shares 18
  EXPECT_STREQ(v.classes.names[v.ClassOfId(11)], "Cat");
  EXPECT_EQ(v.ClassOfId(9999), -1);
  EXPECT_STREQ(v.classes.names[v.cat], "Cat");
  EXPECT_STREQ(v.classes.names[v.dog], "Dog");
  ASSERT_EQ(v.classCandidates.count, static_cast<int32_t>(QVVimoraTag::CLASS_NAME_LIST.size()));
  for (int32_t c = 0; c < v.classCandidates.count; ++c) {
    // Candidates keep the order of CLASS_NAME_LIST, not key order, because the recall prefers the
    // earlier candidate.
    EXPECT_EQ(v.classCandidates.names[c], QVVimoraTag::CLASS_NAME_LIST[static_cast<std::size_t>(c)]);
  }
}

}  // namespace
