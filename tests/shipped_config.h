// The 49 settings of the shipped configuration file (data/vimoratag_config.xml),
// key and value in file order; shared by the tests and the fuzzers.
#ifndef VIMORATAG_TESTS_SHIPPED_CONFIG_H
#define VIMORATAG_TESTS_SHIPPED_CONFIG_H

namespace vt_test {

// Keeps the configuration as a compile-time table of text pairs, so a test can walk keys and
// values without reading the XML. Values stay strings, such as "0.8", and code that needs numbers
// has to convert them. Both pointers refer to string literals, which live as long as the program,
// so entries can be copied freely.
struct ShippedSetting {
  const char* key;
  const char* value;
};

// Position matters: mLightThresh_Camera_MAIN_1 is index 0, darkDisable 8 and other 48, so
// inserting or swapping a row shifts what an index means.
constexpr ShippedSetting kShippedSettings[] = {
    {"mLightThresh_Camera_MAIN_1", "420"},
    {"mLightThresh_Camera_MAIN_2", "380"},
    {"mLightThresh_Camera_WIDE_1", "440"},
    {"mLightThresh_Camera_WIDE_2", "400"},
    {"mLightThresh_Camera_TELE_1", "420"},
    {"mLightThresh_Camera_TELE_2", "380"},
    {"mLightThresh_Camera_FRONT_1", "400"},
    {"mLightThresh_Camera_FRONT_2", "360"},
    {"darkDisable", "1"},
    {"motionThresh1", "1.0"},
    {"motionThresh2", "1.5"},
    {"motionThresh3", "2.0"},
    {"motionThresh4", "3.0"},
    {"motionDelayFrame", "10"},
    {"simThresh", "0.8"},
    {"scoreDiff", "3.0"},
    {"SIM_TIME_MIN", "500"},
    {"mConfigParameters", "0.9"},
    {"mAIClassRecallH", "0.2"},
    {"mAIClassRecallL", "0.1"},
    {"mSceneThdDec", "0.15"},
    {"mOtherClassRecall", "0.5"},
    {"mTopK", "3"},
    {"mFrameBlock", "15"},
    {"Flowersea", "0.8"},
    {"Flower", "0.8"},
    {"BlueSky", "0.75"},
    {"Leaves", "0.8"},
    {"Night", "0.7"},
    {"Fruits", "0.8"},
    {"Food", "0.7"},
    {"Dessert", "0.8"},
    {"Drink", "0.8"},
    {"Document", "0.8"},
    {"Sunriseset", "0.8"},
    {"Building", "0.8"},
    {"ChineseBuilding", "0.8"},
    {"EuropeanBuilding", "0.8"},
    {"ModernBuilding", "0.8"},
    {"Plants", "0.8"},
    {"Cat", "0.6"},
    {"Dog", "0.6"},
    {"Panda", "0.8"},
    {"Bicycle", "0.8"},
    {"PetFish", "0.8"},
    {"Snow", "0.75"},
    {"SandBeach", "0.75"},
    {"Fireworks", "0.7"},
    {"other", "0.8"},
};
// Stops the build when a row is added or dropped; a swapped pair still passes.
static_assert(sizeof(kShippedSettings) / sizeof(kShippedSettings[0]) == 49, "49 positional settings");

}  // namespace vt_test

#endif  // VIMORATAG_TESTS_SHIPPED_CONFIG_H
