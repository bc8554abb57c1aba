// The built-in vocabulary tables, entry by entry.
#include "config/tables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace QVVimoraTag;

using IdMap = std::map<std::string, int32_t>;
using NameMap = std::map<std::string, std::string>;

// The table goes from a camera id to the first index of a pair, so id 15 selects entries 6 and 7.
// Comparing the whole map catches an extra id as well as a wrong value.
TEST(Tables, CameraIndexMap) {
  const std::map<int8_t, int32_t> expected = {{0, 0}, {1, 2}, {2, 4}, {15, 6}};
  EXPECT_EQ(CAMERA_INDEX_MAP, expected);
  EXPECT_EQ(CAMERA_INDEX_MAP.at(static_cast<int8_t>(15)), 6);
  // Id 3 has no entry, so code that looks up an id other than 0, 1, 2 or 15 has to cope with a
  // miss.
  EXPECT_EQ(CAMERA_INDEX_MAP.count(static_cast<int8_t>(3)), 0u);
  EXPECT_EQ(MAX_CAMERA_NUM, 8);
  // Every selected pair lies inside the eight threshold slots.
  for (const auto& entry : CAMERA_INDEX_MAP) EXPECT_LT(entry.second + 1, MAX_CAMERA_NUM);
}

// OldBuildings and ChineseBuilding share id 18, so an id cannot be turned back into a single theme
// name.
TEST(Tables, ThemeIdMap) {
  const std::map<std::string, int32_t> expected = {
      {"Childlike", 122},  {"People", 108},         {"Food", 4},
      {"Travel", 124},     {"OldBuildings", 18},    {"ChineseBuilding", 18},
      {"Night", 8},        {"Nature", 125},         {"Others", 0},
      {"Casual", 118},     {"Dynamic_Rhythm", 119}, {"Relaxed_Cheerful", 120},
      {"Little_Sad", 121},
  };
  // Copying the entries into an ordered map makes the check independent of the table's own
  // container and entry order. An added, missing or renumbered entry fails, so the table and this
  // list must change together.
  EXPECT_EQ(IdMap(THEME_ID_MAP.begin(), THEME_ID_MAP.end()), expected);
}

// A name that is both a class and a theme has the same id in both tables, such as People with 108
// and Night with 8. Names such as Panda or PetFish exist only as classes.
TEST(Tables, ClassIdMap) {
  const std::map<std::string, int32_t> expected = {
      {"Cat", 11},
      {"Dog", 12},
      {"PetFish", 104},
      {"Child", 107},
      {"People", 108},
      {"Food", 4},
      {"Bicycle", 19},
      {"Panda", 16},
      {"EuropeanBuilding", 38},
      {"ChineseBuilding", 18},
      {"ModernBuilding", 105},
      {"OldBuildings", 18},
      {"Fireworks", 13},
      {"Night", 8},
      {"Snow", 7},
      {"Flower", 5},
      {"Leaves", 15},
      {"Plants", 6},
      {"Sunriseset", 3},
      {"SandBeach", 1},
      {"BlueSky", 2},
      {"Others", 0},
      {"Casual", 118},
      {"Dynamic_Rhythm", 119},
      {"Relaxed_Cheerful", 120},
      {"Little_Sad", 121},
  };
  EXPECT_EQ(IdMap(CLASS_ID_MAP.begin(), CLASS_ID_MAP.end()), expected);
  EXPECT_EQ(CLASS_ID_MAP.find("ChineseBuilding")->second, 18);
  EXPECT_EQ(CLASS_ID_MAP.find("OldBuildings")->second, 18);
}

TEST(Tables, ClassThemeMap) {
  std::map<std::string, std::string> expected;
  // Grouped by theme for easier reading. The loops below turn the groups round into the table's
  // class-to-theme form, so Panda under Travel becomes the entry Panda with the value Travel.
  const std::map<std::string, std::vector<std::string>> groups = {
      {"Childlike", {"Cat", "Dog", "Child", "PetFish"}},
      {"People", {"People"}},
      {"Food", {"Food"}},
      {"Travel", {"Bicycle", "Panda", "EuropeanBuilding", "ModernBuilding"}},
      {"OldBuildings", {"OldBuildings"}},
      {"ChineseBuilding", {"ChineseBuilding"}},
      {"Night", {"Fireworks", "Night"}},
      {"Nature", {"Snow", "Flower", "Leaves", "Plants", "Sunriseset", "SandBeach", "BlueSky"}},
      {"Casual", {"Casual"}},
      {"Dynamic_Rhythm", {"Dynamic_Rhythm"}},
      {"Relaxed_Cheerful", {"Relaxed_Cheerful"}},
      {"Little_Sad", {"Little_Sad"}},
      {"Others", {"Others"}},
  };
  for (const auto& g : groups) {
    // operator[] would keep just the last theme for a class listed in two groups, so a class must
    // stand in one group only.
    for (const auto& cls : g.second) expected[cls] = g.first;
  }
  EXPECT_EQ(NameMap(CLASS_THEME_MAP.begin(), CLASS_THEME_MAP.end()), expected);
  EXPECT_EQ(CLASS_THEME_MAP.find("ModernBuilding")->second, "Travel");
  EXPECT_EQ(CLASS_THEME_MAP.find("Fireworks")->second, "Night");
}

// Vector comparison checks the order too, so swapping two names fails even though the set of names
// is unchanged.
TEST(Tables, NameListsInPriorityOrder) {
  const std::vector<std::string> themes = {"Childlike", "Relaxed_Cheerful", "People",
                                           "Food",      "Travel",           "Nature",
                                           "Night",     "OldBuildings",     "ChineseBuilding"};
  EXPECT_EQ(THEME_NAME_LIST, themes);
  const std::vector<std::string> classes = {"Cat",
                                            "Dog",
                                            "Child",
                                            "Bicycle",
                                            "Panda",
                                            "EuropeanBuilding",
                                            "Fireworks",
                                            "Night",
                                            "OldBuildings",
                                            "ChineseBuilding",
                                            "Relaxed_Cheerful",
                                            "People",
                                            "Snow",
                                            "Flower",
                                            "Leaves",
                                            "Sunriseset",
                                            "BlueSky",
                                            "Food",
                                            "Plants"};
  // PetFish, ModernBuilding and SandBeach have an id and a theme but no place in this list.
  EXPECT_EQ(CLASS_NAME_LIST, classes);
  // OTHERS_NAME is a C string, so the characters are compared and not the address.
  EXPECT_STREQ(OTHERS_NAME, "Others");
}

// The theme decision looks names up across tables; none of these may miss.
TEST(Tables, CrossTableInvariants) {
  for (const auto& entry : CLASS_THEME_MAP) {
    // The value is the theme and the key is the class. For Panda this requires a theme id for
    // Travel and a class id for Panda.
    EXPECT_EQ(THEME_ID_MAP.count(entry.second), 1u) << entry.second;
    EXPECT_EQ(CLASS_ID_MAP.count(entry.first), 1u) << entry.first;
  }
  for (const auto& name : THEME_NAME_LIST) EXPECT_EQ(THEME_ID_MAP.count(name), 1u) << name;
  for (const auto& name : CLASS_NAME_LIST) {
    EXPECT_EQ(CLASS_ID_MAP.count(name), 1u) << name;
    EXPECT_EQ(CLASS_THEME_MAP.count(name), 1u) << name;
  }
  // A style is a class and a theme under one name, is its own theme, and has one id in both
  // tables, such as 118 for Casual.
  for (const char* style : {"Casual", "Dynamic_Rhythm", "Relaxed_Cheerful", "Little_Sad"}) {
    EXPECT_EQ(THEME_ID_MAP.find(style)->second, CLASS_ID_MAP.find(style)->second) << style;
    EXPECT_EQ(CLASS_THEME_MAP.find(style)->second, style);
  }
  EXPECT_EQ(CLASS_THEME_MAP.find(OTHERS_NAME)->second, OTHERS_NAME);
  EXPECT_EQ(THEME_ID_MAP.find(OTHERS_NAME)->second, 0);
}

}  // namespace
