/*
 * Holds the constant tables that turn a class name into its theme and either name into a numeric
 * id, plus the camera slots and the candidate orders. The tables are joined by exact spelling: Cat
 * has class id 11, maps to Childlike, and that theme has id 122.
 */
#include "config/tables.h"

namespace QVVimoraTag {

// Must match the "Others" key of the three name maps, where both ids are 0.
const char* const OTHERS_NAME = "Others";

// Slots step by two because each camera owns a pair of light thresholds: id 15 starts at 6 and
// uses 6 and 7, the last of the eight.
const std::map<int8_t, int32_t> CAMERA_INDEX_MAP = {{0, 0}, {1, 2}, {2, 4}, {15, 6}};

// Two themes share id 18, so an id cannot be turned back into one name.
const NameIdMap THEME_ID_MAP = {
    {"Childlike", 122},  {"People", 108},         {"Food", 4},
    {"Travel", 124},     {"OldBuildings", 18},    {"ChineseBuilding", 18},
    {"Night", 8},        {"Nature", 125},         {"Others", 0},
    {"Casual", 118},     {"Dynamic_Rhythm", 119}, {"Relaxed_Cheerful", 120},
    {"Little_Sad", 121},
};

const NameIdMap CLASS_ID_MAP = {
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

// Has the same keys as CLASS_ID_MAP, and each value is a key of THEME_ID_MAP; a new class needs
// both.
const NameNameMap CLASS_THEME_MAP = {
    {"Cat", "Childlike"},
    {"Dog", "Childlike"},
    {"Child", "Childlike"},
    {"PetFish", "Childlike"},
    {"People", "People"},
    {"Food", "Food"},
    {"Bicycle", "Travel"},
    {"Panda", "Travel"},
    {"EuropeanBuilding", "Travel"},
    {"ModernBuilding", "Travel"},
    {"OldBuildings", "OldBuildings"},
    {"ChineseBuilding", "ChineseBuilding"},
    {"Fireworks", "Night"},
    {"Night", "Night"},
    {"Snow", "Nature"},
    {"Flower", "Nature"},
    {"Leaves", "Nature"},
    {"Plants", "Nature"},
    {"Sunriseset", "Nature"},
    {"SandBeach", "Nature"},
    {"BlueSky", "Nature"},
    {"Casual", "Casual"},
    {"Dynamic_Rhythm", "Dynamic_Rhythm"},
    {"Relaxed_Cheerful", "Relaxed_Cheerful"},
    {"Little_Sad", "Little_Sad"},
    {"Others", "Others"},
};

const std::vector<std::string> THEME_NAME_LIST = {
    "Childlike", "Relaxed_Cheerful", "People",          "Food", "Travel", "Nature",
    "Night",     "OldBuildings",     "ChineseBuilding",
};

// Order matters here, and PetFish, ModernBuilding and SandBeach have ids but are not candidates.
const std::vector<std::string> CLASS_NAME_LIST = {
    "Cat",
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
    "Plants",
};

}  // namespace QVVimoraTag
