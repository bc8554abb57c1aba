// Clip scene decision, driven through the theme pass GenerateVMTTheme on
// constructed frame tags.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "config/settings.h"
#include "core/constants.h"
#include "core/frame_tag.h"
#include "log/switches.h"
#include "tests/test_support.h"
#include "theme/clip_scene.h"
#include "theme/scene_names.h"
#include "theme/theme_state.h"

namespace {

using QVVimoraTag::FrameTag;
using QVVimoraTag::FrameTagWindow;
using QVVimoraTag::SceneCount;
using QVVimoraTag::ThemeConfig;
using QVVimoraTag::ThemeFrameTag;
using QVVimoraTag::ThemeRecall;
using QVVimoraTag::ThemeState;
using vt_test::HasLine;
using vt_test::LogCapture;

// Scene ids as the tags carry them; clipScene reports the same id when that class wins. Two
// classes share 18.
constexpr int32_t kCat = 11, kDog = 12, kFood = 4, kNight = 8, kSandBeach = 1, kOldOrChinese = 18;
// Codes of the music-style fallback, used when no scene name wins.
constexpr int32_t kCasual = 118, kDynamic = 119, kLittleSad = 121;

struct Scene {
  int32_t id;
  float confidence;
};

// The flag bytes as the caller wrote them: any non-zero byte means true.
struct Person {
  uint8_t valid;
  uint8_t child;
};

// Builds a zeroed tag with the given scenes and persons. The sizes are not checked, so the lists
// must fit the tag's arrays.
FrameTag MakeTag(const std::vector<Scene>& scenes, const std::vector<Person>& persons = {},
                 int32_t animalCnt = 0) {
  FrameTag tag{};
  ThemeFrameTag& block = tag.themeFrameTag;
  // A steady non-zero gyro: the rhythm detector accepts it without an error line, and equal
  // samples add no direction change.
  block.gyroX = 0.5f;
  block.theme.cnt = static_cast<int32_t>(scenes.size());
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    block.theme.theme[i].scene = scenes[i].id;
    block.theme.theme[i].confidence = scenes[i].confidence;
  }
  block.personCnt = static_cast<int32_t>(persons.size());
  for (std::size_t i = 0; i < persons.size(); ++i) {
    block.person[i].person_isValidPeople = persons[i].valid;
    block.person[i].person_isChild = persons[i].child;
  }
  block.animalCnt = animalCnt;
  return tag;
}

// Weight in one bin of both running histograms of a tag.
void SetHue(FrameTag& tag, int bin, float weight) {
  // Overwrites the bin instead of adding to it, so a later call with 0 removes the weight. Copying
  // bytes works whatever the alignment of the histogram inside the tag.
  auto* base = reinterpret_cast<uint8_t*>(&tag.themeFrameTag);
  for (const std::size_t hist :
       {offsetof(ThemeFrameTag, hueHistClip), offsetof(ThemeFrameTag, hueHistTheme)}) {
    std::memcpy(base + hist + bin * sizeof(float), &weight, sizeof(weight));
  }
}

// The state lives through all passes of one test. The pass starts its counts afresh each time, but
// settings such as minFrames, the recall thresholds and the categories stay until the test changes
// them.
class ClipScene : public testing::Test {
 protected:
  void SetUp() override {
    // A top share above 0.6 sends the choice to the candidate list, a share above 0.3 and up to
    // 0.6 lets the top name win directly, and anything lower gives no name. 0.15 is what later
    // scenes get off the confidence threshold.
    recall.mAIClassRecallH = 0.6f;
    recall.mAIClassRecallL = 0.3f;
    recall.mSceneThdDec = 0.15f;
  }
  // Runs the pass over the tags, oldest first.
  void Generate(const std::vector<FrameTag>& tags) {
    // The window holds pointers into tags, so the vector must outlive the call.
    FrameTagWindow window;
    for (std::size_t i = 0; i < tags.size() && i < QVVimoraTag::kFrameTagQueueMax; ++i) {
      window.tags[i] = &tags[i];
    }
    window.count = tags.size();
    // Cleared so that a pass that writes no result shows zeros and not the result of the pass
    // before.
    state.mTagTheme = {};
    ASSERT_EQ(QVVimoraTag::GenerateVMTTheme(state, recall, ThemeConfig{frameBlock, categories}, window), 0);
  }
  // Snippet counts go by class name and video counts by theme name, so several classes can add to
  // one theme.
  int32_t SnippetCount(const char* name) const { return QVVimoraTag::ClassCount(state.mSnippetTagCnt, name); }
  int32_t VideoCount(const char* name) const { return QVVimoraTag::ThemeCount(state.mVideoTagCnt, name); }
  std::string Recall(const std::vector<SceneCount>& pairs, int32_t n,
                     const std::vector<std::string>& candidates) const {
    return QVVimoraTag::GetSceneByClassRecall(recall, pairs, n, candidates);
  }
  ThemeState state;
  ThemeRecall recall;
  int32_t frameBlock = 1;
  QVVimoraTag::ConfigMap categories;
};

TEST_F(ClipScene, DecimationProcessesEveryFrameBlockThTag) {
  frameBlock = 15;
  std::vector<FrameTag> tags(40, MakeTag({{kNight, 1.0f}}));
  // Only the tags that decimation by 15 should pick carry Food; picking any other would show up as
  // Night.
  for (const int processed : {0, 15, 30}) tags[processed] = MakeTag({{kFood, 1.0f}});
  Generate(tags);
  EXPECT_EQ(state.mSnippetTimeAddUp, 3);
  EXPECT_EQ(state.mVideoTimeAddUp, 3);
  EXPECT_EQ(SnippetCount("Food"), 3);
  EXPECT_EQ(SnippetCount("Night"), 0);
  EXPECT_EQ(state.mDynamicRhythmDetection.GetSnippetCounts().detectionCnt, 40);  // every tag feeds the rhythm
  EXPECT_EQ(state.mTagTheme.clipScene, kFood);
  EXPECT_EQ(state.mTagTheme.themeScene, 4);
}

// A block of zero or less works like 1. The second round again expects 5, not 10, because each
// pass restarts the counters.
TEST_F(ClipScene, FrameBlockOfZeroOrLessProcessesEveryTag) {
  for (const int32_t block : {0, -3}) {
    frameBlock = block;
    Generate(std::vector<FrameTag>(5, MakeTag({{kFood, 1.0f}})));
    EXPECT_EQ(state.mSnippetTimeAddUp, 5) << block;
    EXPECT_EQ(SnippetCount("Food"), 5) << block;
  }
}

TEST_F(ClipScene, PeopleCodes) {
  // The number of children is compared with half the number of people in integer division. One
  // child among four is below 4 / 2 = 2 and gives the group code 120; one among three is not below
  // 1 and gives 107, with 122 as theme. The byte rows fail if flags are summed: 2 would read as
  // two people and give 120, and 255 would read as 255 children.
  const struct {
    std::vector<Person> persons;
    int32_t clipScene, themeScene;
  } cases[] = {
      {{{true, false}}, 108, 108},
      {{{true, false}, {true, false}}, 120, 120},
      {{{true, true}, {true, false}, {true, false}}, 107, 122},  // 1 is not below 3 / 2
      {{{true, true}, {true, false}, {true, false}, {true, false}}, 120, 120},
      {{{false, true}}, 107, 122},
      {{{false, false}, {false, false}}, kCasual, kCasual},
      // A set flag counts one person whatever its byte value.
      {{{2, 0}}, 108, 108},
      {{{255, 0}}, 108, 108},
      {{{1, 2}, {1, 0}, {1, 0}, {1, 0}}, 120, 120},
      {{{1, 255}, {1, 0}, {1, 0}, {1, 0}}, 120, 120},
  };
  for (const auto& c : cases) {
    Generate({MakeTag({}, c.persons)});
    EXPECT_EQ(state.mTagTheme.clipScene, c.clipScene) << c.persons.size() << " persons";
    EXPECT_EQ(state.mTagTheme.themeScene, c.themeScene) << c.persons.size() << " persons";
  }
  // Slots beyond personCnt are not counted.
  FrameTag one = MakeTag({}, {{true, false}});
  // The slot is filled but personCnt stays 1, so the pass must ignore it. The direct call with a
  // count of 2 then shows that the slot does hold a valid person.
  one.themeFrameTag.person[1].person_isValidPeople = 1;
  Generate({one});
  EXPECT_EQ(state.mTagTheme.clipScene, 108);
  EXPECT_EQ(QVVimoraTag::HumanResDetection(one.themeFrameTag.person, 2), 2);
  EXPECT_EQ(QVVimoraTag::ChildDetection(one.themeFrameTag.person, 0), 0);
}

TEST_F(ClipScene, MissingPersonArrayIsLogged) {
  LogCapture log;
  // A null array gives 0 and an error line even with a count of 3.
  EXPECT_EQ(QVVimoraTag::ChildDetection(nullptr, 3), 0);
  EXPECT_EQ(QVVimoraTag::HumanResDetection(nullptr, 3), 0);
  const auto lines = log.Lines();
  EXPECT_TRUE(HasLine(lines, 'E', "E", "ChildDetection", "VimoraTheme : detect_child failed!!!"));
  EXPECT_TRUE(HasLine(lines, 'E', "E", "HumanResDetection", "VimoraTheme : detect_human failed!!!"));
}

TEST_F(ClipScene, OnlyTheFirstSceneMeetsTheFullThreshold) {
  // 0.85 misses the default 0.9 once, then passes 0.9 - 0.15.
  Generate({MakeTag({{kFood, 0.85f}}), MakeTag({{kFood, 0.85f}})});
  EXPECT_EQ(SnippetCount("Food"), 1);
  // The missed scene already uses up the first-scene rule, which is why the second 0.85 is
  // measured against 0.75.
  EXPECT_FALSE(state.mFirstScene);
  // An unknown id is skipped before it can use up the first-scene rule.
  Generate({MakeTag({{99, 1.0f}, {kFood, 0.85f}, {kFood, 0.8f}})});
  // Food at 0.85 still faces 0.9 and misses, then 0.8 passes 0.75. Had id 99 used up the rule,
  // both would pass and the count would be 2.
  EXPECT_EQ(SnippetCount("Food"), 1);
  EXPECT_EQ(recall.mConfigParameters, 0.9f);
  // A configured class threshold replaces 0.9.
  categories["Food"] = 0.8f;
  Generate({MakeTag({{kFood, 0.85f}, {kFood, 0.64f}, {kFood, 0.66f}})});
  // 0.85 passes the full 0.8, then the threshold falls to 0.65: 0.64 misses and 0.66 passes.
  EXPECT_EQ(SnippetCount("Food"), 2);
  // mConfigParameters keeps the threshold before the reduction, so it reads 0.8 and not 0.65.
  EXPECT_EQ(recall.mConfigParameters, 0.8f);
}

// A cat or dog scene counts only if the tag also reports an animal. Without one, the class and its
// theme are both left out, and the clip falls back to the music style.
TEST_F(ClipScene, PetWithoutAnimalIsNotCounted) {
  Generate({MakeTag({{kCat, 1.0f}}, {}, 0)});
  EXPECT_EQ(SnippetCount("Cat"), 0);
  EXPECT_EQ(VideoCount("Childlike"), 0);
  EXPECT_EQ(state.mTagTheme.clipScene, kCasual);
  Generate({MakeTag({{kCat, 1.0f}}, {}, 1)});
  EXPECT_EQ(SnippetCount("Cat"), 1);
  EXPECT_EQ(state.mTagTheme.clipScene, kCat);
}

// SandBeach has a share of 3 / 3, above 0.6, so only a name on the candidate list can win, and it
// is not on the class list. The theme decision has its own list, where Nature does win.
TEST_F(ClipScene, NameOffTheListFallsBackToMusicStyle) {
  std::vector<FrameTag> tags(3, MakeTag({{kSandBeach, 1.0f}}));
  Generate(tags);
  EXPECT_EQ(state.mTagTheme.clipScene, kCasual);  // no cool hue, no rhythm
  EXPECT_EQ(state.mTagTheme.themeScene, 125);     // Nature 3
  for (FrameTag& t : tags) SetHue(t, 54, 1.0f);
  Generate(tags);
  EXPECT_EQ(state.mTagTheme.clipScene, kLittleSad);
  // The hue only feeds the fallback, so the theme that already won by name stays the same.
  EXPECT_EQ(state.mTagTheme.themeScene, 125);
  EXPECT_EQ(state.mMainHueDetection.mClipProp[1], 1.0f);
}

TEST_F(ClipScene, CandidateOrderDecidesBetweenStrongNames) {
  Generate(std::vector<FrameTag>(4, MakeTag({{kDog, 1.0f}, {kCat, 1.0f}}, {}, 1)));
  EXPECT_EQ(SnippetCount("Cat"), 4);
  EXPECT_EQ(SnippetCount("Dog"), 4);
  // Cat and Dog both belong to Childlike, so each tag adds two and the theme count exceeds the
  // number of tags.
  EXPECT_EQ(VideoCount("Childlike"), 8);
  // Both names have a full share. Cat wins by its place on the list, although the tags name Dog
  // first.
  EXPECT_EQ(state.mTagTheme.clipScene, kCat);
  EXPECT_EQ(state.mTagTheme.themeScene, 122);
  // More names than tags: "Others" goes negative; People precedes Food on both lists.
  Generate({MakeTag({{kFood, 1.0f}}, {{true, false}})});
  // Counts names, not tags: one tag gave Food and People, which leaves 1 - 2 = -1 for "Others".
  EXPECT_EQ(state.mSnippetTagTotal, 2);
  EXPECT_EQ(state.mTagTheme.clipScene, 108);
  EXPECT_EQ(state.mTagTheme.themeScene, 108);
}

TEST_F(ClipScene, NoNameFallsBackForBothDecisions) {
  std::vector<FrameTag> tags(3, MakeTag({}));
  Generate(tags);
  EXPECT_EQ(state.mTagTheme.clipScene, kCasual);
  EXPECT_EQ(state.mTagTheme.themeScene, kCasual);
  for (FrameTag& t : tags) SetHue(t, 0, 2.0f);
  Generate(tags);
  EXPECT_EQ(state.mTagTheme.clipScene, kLittleSad);
  EXPECT_EQ(state.mTagTheme.themeScene, kLittleSad);
  // A swinging camera wins over the hue once the tracker decides.
  state.mDynamicRhythmDetection.minFrames = 2;
  // Three alternating samples give two changes, a rate of 2 / 3 with a mean of 1, which is dynamic
  // once two samples are enough to decide.
  for (std::size_t i = 0; i < tags.size(); ++i) tags[i].themeFrameTag.gyroX = i % 2 == 0 ? 1.0f : -1.0f;
  Generate(tags);
  EXPECT_EQ(state.mTagTheme.clipScene, kDynamic);
  EXPECT_EQ(state.mTagTheme.themeScene, kDynamic);
  // A warm hue gives Casual.
  for (FrameTag& t : tags) {
    // The weight from the earlier pass must go, or bin 0 would still pull the hue towards the cool
    // side.
    SetHue(t, 0, 0.0f);
    SetHue(t, 250, 2.0f);
    // minFrames is still 2, so the gyro has to be steady again for the hue to decide.
    t.themeFrameTag.gyroX = 0.5f;
  }
  Generate(tags);
  EXPECT_EQ(state.mTagTheme.clipScene, kCasual);
  EXPECT_EQ(state.mTagTheme.themeScene, kCasual);
}

TEST_F(ClipScene, ModerateTopNameWinsWithoutTheList) {
  // SandBeach in one of two tags: share 0.5, above 0.3 but not above 0.6. It
  // ties with the "Others" pair (count 1), which sorts after it.
  Generate({MakeTag({{kSandBeach, 1.0f}}), MakeTag({})});
  // The same name lost with a full share in the test above on names off the list. At 0.5 the list
  // is not consulted, so the top name wins by itself.
  EXPECT_EQ(state.mTagTheme.clipScene, kSandBeach);
  EXPECT_EQ(state.mTagTheme.themeScene, 125);
  // A top share equal to mAIClassRecallH takes the lower branch.
  recall.mAIClassRecallH = 0.5f;
  // Food's share is 1 / 2 = 0.5, which is not above the new limit of 0.5 but is above 0.3.
  Generate({MakeTag({{kFood, 1.0f}}), MakeTag({})});
  EXPECT_EQ(state.mTagTheme.clipScene, kFood);
  // Below mAIClassRecallL nothing wins.
  recall.mAIClassRecallL = 0.5f;
  // Now 0.5 is not above the lower limit either: both limits are strict.
  Generate({MakeTag({{kFood, 1.0f}}), MakeTag({})});
  EXPECT_EQ(state.mTagTheme.themeScene, kCasual);
}

TEST_F(ClipScene, SharedIdReadsAsOldBuildings) {
  Generate({MakeTag({{kOldOrChinese, 1.0f}})});
  EXPECT_EQ(SnippetCount("OldBuildings"), 1);
  EXPECT_EQ(SnippetCount("ChineseBuilding"), 0);
  EXPECT_EQ(state.mTagTheme.clipScene, 18);
  EXPECT_EQ(state.mTagTheme.themeScene, 18);
}

TEST_F(ClipScene, EmptyWindowKeepsZeroAndRefusedGyroIsLogged) {
  // With no tags the pass succeeds but decides nothing, so the zeros set by Generate remain.
  Generate({});
  EXPECT_EQ(state.mTagTheme.clipScene, 0);
  EXPECT_EQ(state.mTagTheme.themeScene, 0);
  FrameTag bad = MakeTag({{kFood, 1.0f}});
  bad.themeFrameTag.gyroZ = 500.0f;
  LogCapture log;
  Generate({bad});
  EXPECT_TRUE(HasLine(log.Lines(), 'E', "E", "ThemeProcess",
                      "VimoraTheme Enter,mDynamicRhythmDetection.Process() failed!"));
  // A refused gyro sample costs only the rhythm; the scenes of the same tag still count.
  EXPECT_EQ(state.mTagTheme.clipScene, kFood);
}

TEST_F(ClipScene, RhythmCountsAreLoggedUnderEachDecision) {
  vt_test::SetSwitch("vendor.qvVimoraTag.enableLog", "1");
  // A switch takes effect only once it is read again, so ReadSwitches follows the change here and
  // also the clearing below; without the second call later tests would run with the log on.
  QVVimoraTag::ReadSwitches();
  std::vector<FrameTag> tags(3, MakeTag({}));
  tags[1].themeFrameTag.gyroX = -0.5f;  // two reversals in three samples
  LogCapture log;
  Generate(tags);
  const auto lines = log.Lines();
  vt_test::ClearSwitches();
  QVVimoraTag::ReadSwitches();
  const std::string message =
      "function:, scene: DynamicRhythm, changeCnt: 2, detectionCnt: 3, proportion: 0.666667";
  // Both decisions log the same numbers because the snippet and the video window were fed the same
  // three samples.
  EXPECT_TRUE(HasLine(lines, 'D', "D", "SnippetSceneDetection", message));
  EXPECT_TRUE(HasLine(lines, 'D', "D", "VideoWholeSceneDetection", message));
}

// With the log off the pass feeds the rhythm detector counts only (no
// direction tracking): the results and the non-debug lines are the same.
TEST_F(ClipScene, RhythmTrackingOffWithTheLogGivesTheSameResult) {
  std::vector<FrameTag> tags(40, MakeTag({{kFood, 0.95f}}));
  for (std::size_t i = 0; i < tags.size(); ++i) {
    tags[i].themeFrameTag.gyroX = (i % 3 == 0) ? -0.7f : 0.6f;
    tags[i].themeFrameTag.gyroY = 0.1f * static_cast<float>(i % 5);
  }
  tags[7].themeFrameTag.gyroZ = 200.0f;  // refused
  tags[9].themeFrameTag.gyroX = 0.0f;    // still
  // Tag 9 had gyroY 0.4 from the loop, so both axes must be cleared to make it still.
  tags[9].themeFrameTag.gyroY = 0.0f;
  auto run = [&](bool logOn) {
    if (logOn) {
      vt_test::SetSwitch("vendor.qvVimoraTag.enableLog", "1");
      QVVimoraTag::ReadSwitches();
    }
    LogCapture log;
    Generate(tags);
    vt_test::ClearSwitches();
    QVVimoraTag::ReadSwitches();
    std::vector<std::string> kept;
    for (const auto& line : log.Lines()) {
      // Debug lines belong only to the run with the log on, so they are dropped before the two
      // runs are compared.
      if (line.rfind("D/", 0) != 0) kept.push_back(line);
    }
    // Returns copies, since the next run overwrites the state.
    return std::make_pair(state.mTagTheme, kept);
  };
  const auto quiet = run(false);
  const auto logged = run(true);
  EXPECT_EQ(quiet.first.clipScene, logged.first.clipScene);
  EXPECT_EQ(quiet.first.themeScene, logged.first.themeScene);
  EXPECT_EQ(quiet.second, logged.second);
  EXPECT_EQ(quiet.second.size(), 4u);  // the refused and the still sample, two lines each
  // The refused sample is not counted, but the still one is: 40 - 1 = 39.
  EXPECT_EQ(state.mDynamicRhythmDetection.GetSnippetCounts().detectionCnt, 39);
}

// With the log off only the last processed tag of the pass decides: for
// every window length, with a missing tag that shifts the decimation and
// names that change the decision from tag to tag, the results, counters and
// hue accumulators are those of the pass that decides at every processed tag.
TEST_F(ClipScene, OnlyTheLastProcessedTagDecidesWithTheLogOff) {
  frameBlock = 3;
  std::vector<FrameTag> tags;
  const int32_t scenes[] = {kFood, kNight, kSandBeach, kCat, kOldOrChinese};
  for (int i = 0; i < 14; ++i) {
    // Scenes repeat every 5 tags, the child flag every 4 and the animal every 2, so a cat is
    // counted at tag 3 but not at tag 8, and the decision depends on where the window ends.
    tags.push_back(MakeTag({{scenes[i % 5], 0.95f}}, {{1, static_cast<uint8_t>(i % 4 == 0)}}, i % 2));
    SetHue(tags.back(), (i * 37) % 255, 0.001f * static_cast<float>(i + 1));
  }
  for (std::size_t length = 0; length <= tags.size(); ++length) {
    auto run = [&](bool logOn) {
      if (logOn) {
        vt_test::SetSwitch("vendor.qvVimoraTag.enableLog", "1");
        QVVimoraTag::ReadSwitches();
      }
      LogCapture log;
      FrameTagWindow window;
      for (std::size_t i = 0; i < length; ++i) {
        // The empty slot is skipped and doesn't advance the decimation: for the full window the
        // processed slots are 0, 3, 7, 10 and 13.
        window.tags[i] = i == 4 ? nullptr : &tags[i];
      }
      window.count = length;
      state.mTagTheme = {};
      EXPECT_EQ(QVVimoraTag::GenerateVMTTheme(state, recall, ThemeConfig{frameBlock, categories}, window), 0);
      vt_test::ClearSwitches();
      QVVimoraTag::ReadSwitches();
      // Copies all 256 bins of both accumulators, because the second run works on the same state.
      std::vector<float> hues(state.mMainHueDetection.mClipHist, state.mMainHueDetection.mClipHist + 256);
      hues.insert(hues.end(), state.mMainHueDetection.mThemeHist, state.mMainHueDetection.mThemeHist + 256);
      return std::make_tuple(state.mTagTheme.clipScene, state.mTagTheme.themeScene, state.mSnippetTimeAddUp,
                             state.mVideoTimeAddUp, state.mSnippetTagTotal, SnippetCount("Food"),
                             VideoCount("Nature"), hues);
    };
    // The quiet run comes last, so the checks after the loop read the state it left for the full
    // window of 14 slots.
    const auto logged = run(true);
    const auto quiet = run(false);
    EXPECT_EQ(quiet, logged) << length;
  }
  EXPECT_EQ(state.mSnippetTimeAddUp, 5);  // tags 0, 3, 6, 9, 12 of the 13 present
  // Two runs that decided nothing would also be equal; this makes sure that a decision was
  // reached.
  EXPECT_NE(state.mTagTheme.clipScene, 0);
}

TEST_F(ClipScene, RecallEdgeCases) {
  const std::vector<std::string> list = {"Cat", "People"};
  // With no tags there is no share to compute, and the answer is "Others" whatever the pairs say.
  EXPECT_EQ(Recall({{"Cat", 3}}, 0, list), "Others");
  EXPECT_EQ(Recall({}, 3, list), "Others");
  // Equal shares go by the candidate list and not by the order of the pairs.
  EXPECT_EQ(Recall({{"People", 3}, {"Cat", 3}}, 3, list), "Cat");
  // Cat comes first on the list, but its share of 1 / 3 is not above 0.6, so the search moves on
  // to People.
  EXPECT_EQ(Recall({{"People", 3}, {"Cat", 1}}, 3, list), "People");
  EXPECT_EQ(Recall({{"People", 3}}, 3, {}), "Others");
  EXPECT_EQ(Recall({{"Dog", 3}, {"Cat", 3}}, 3, list), "Cat");
  // Dog's full share selects the list, Dog is not on it and Cat is too weak. There is no second
  // try by the lower limit, although Dog would pass it.
  EXPECT_EQ(Recall({{"Dog", 3}, {"Cat", 1}}, 3, list), "Others");
  EXPECT_EQ(Recall({{"Dog", 3}, {"Cat", 1}}, 7, list), "Dog");  // 3/7 > 0.3
}

}  // namespace
