// Built-in vocabulary of the theme result and the camera-to-threshold table.
// Constant, built before any exported function runs, never modified.
#ifndef VIMORATAG_CONFIG_TABLES_H
#define VIMORATAG_CONFIG_TABLES_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace QVVimoraTag {

// Transparent comparator: lookups by const char* do not build a std::string.
using NameIdMap = std::map<std::string, int32_t, std::less<>>;
using NameNameMap = std::map<std::string, std::string, std::less<>>;

constexpr int32_t MAX_CAMERA_NUM = 8;
constexpr int32_t TRANS_DET_MAX = 7;
constexpr int32_t TRANS_DET_DETAIL_MAX = 9;

extern const char* const OTHERS_NAME;                     // "Others"
extern const std::map<int8_t, int32_t> CAMERA_INDEX_MAP;  // camera id -> first threshold slot
extern const NameIdMap THEME_ID_MAP;                      // theme name -> theme id
extern const NameIdMap CLASS_ID_MAP;                      // class name -> class id
extern const NameNameMap CLASS_THEME_MAP;                 // class name -> theme name
extern const std::vector<std::string> THEME_NAME_LIST;    // theme candidates, priority order
extern const std::vector<std::string> CLASS_NAME_LIST;    // class candidates, priority order

}  // namespace QVVimoraTag

#endif  // VIMORATAG_CONFIG_TABLES_H
