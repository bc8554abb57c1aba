// The positional configuration reader on small files.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "config/settings.h"
#include "config/xml_config.h"
#include "tests/config_test_support.h"
#include "tests/test_support.h"

namespace {

using QVVimoraTag::GetXMLConfig;
using QVVimoraTag::Settings;
using vt_test::ConfigElements;
using vt_test::HasLine;
using vt_test::TempFile;

// Writes small configuration files and checks what GetXMLConfig returns, stores and logs. Settings
// are identified by position, so a test takes the 49 shipped elements from ConfigElements, swaps a
// few and passes them to Load, which writes a temp file and hands its path to LoadPath. LoadPath
// starts from fresh Settings and keeps the log in mLines, so the error helpers speak of the latest
// load only. Tests that need earlier settings to survive, or a null path, call GetXMLConfig
// themselves.
class XmlConfigTest : public testing::Test {
 protected:
  // Loads `content` into fresh settings; the log lines go to mLines.
  int32_t Load(const std::string& content) {
    // Deleted when Load returns; by then the results are in mSettings and mLines.
    TempFile file(content);
    return LoadPath(file.path());
  }
  int32_t Load(const ConfigElements& elements) { return Load(elements.Document()); }
  int32_t LoadPath(const std::string& path) {
    // Without this, a second load in the same test would see old values, and map entries already
    // present are not overwritten by the reader.
    mSettings = Settings{};
    vt_test::LogCapture capture;
    const int32_t ret = GetXMLConfig(&mSettings, path.c_str());
    mLines = capture.Lines();
    return ret;
  }
  bool HasError(const std::string& func, const std::string& message) const {
    return HasLine(mLines, 'E', "E", func, message);
  }
  bool HasConfigError(const std::string& message) const { return HasError("GetXMLConfig", message); }
  int CountErrors() const {
    int n = 0;
    // Finding the prefix at position 0 is a starts-with test. It counts errors from any function,
    // so the parsers' lines are included.
    for (const auto& line : mLines) n += line.rfind("E/VimoraTag: [E] ", 0) == 0 ? 1 : 0;
    return n;
  }

  Settings mSettings;
  std::vector<std::string> mLines;
};

TEST_F(XmlConfigTest, ShippedConfigurationLoadsEveryValue) {
  ASSERT_EQ(LoadPath(vt_test::DefaultConfigPath()), 0);
  EXPECT_TRUE(mLines.empty());
  // Four pairs, one after the other; in each pair the first value must not be below the second.
  const int32_t light[8] = {420, 380, 440, 400, 420, 380, 400, 360};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(mSettings.mLightThresh[i], light[i]) << i;
  EXPECT_EQ(mSettings.darkDisable, 1);
  EXPECT_EQ(mSettings.motionThresh1, 1.0f);
  EXPECT_EQ(mSettings.motionThresh2, 1.5f);
  EXPECT_EQ(mSettings.motionThresh3, 2.0f);
  EXPECT_EQ(mSettings.motionThresh4, 3.0f);
  EXPECT_EQ(mSettings.motionDelayFrame, 10);
  EXPECT_EQ(mSettings.simThresh, 0.8f);
  EXPECT_EQ(mSettings.scoreDiff, 3.0f);
  EXPECT_EQ(mSettings.SIM_TIME_MIN, 500);
  EXPECT_EQ(mSettings.mTopK, 3);
  EXPECT_EQ(mSettings.mFrameBlock, 15);
  const QVVimoraTag::ConfigMap params = {{"mConfigParameters", 0.9f},
                                         {"mAIClassRecallH", 0.2f},
                                         {"mAIClassRecallL", 0.1f},
                                         {"mSceneThdDec", 0.15f},
                                         {"mOtherClassRecall", 0.5f}};
  // Compares the whole map, so an extra key fails as well as a wrong value.
  EXPECT_EQ(mSettings.mConfigParamMap, params);
  ASSERT_EQ(mSettings.mCategoryConfig.size(), 25u);
  // Positions 25 to 49 hold the 25 categories. Positions count from 1, hence the -1 in the index.
  for (size_t pos = 25; pos <= 49; ++pos) {
    const auto& s = vt_test::ShippedSettings()[pos - 1];
    ASSERT_EQ(mSettings.mCategoryConfig.count(s.first), 1u) << s.first;
    EXPECT_EQ(mSettings.mCategoryConfig.at(s.first), std::stof(s.second)) << s.first;
  }
}

TEST_F(XmlConfigTest, AttributelessSettingsFailAtTheFirstMotionThreshold) {
  ConfigElements elements;
  for (int pos = 1; pos <= 49; ++pos) elements.Element(pos, "<Debug/>");
  EXPECT_EQ(Load(elements), -1);
  // A "Debug" element without its light attribute logs an error, takes 350 and lets loading go on.
  // Each pair is then 350 and 350, which passes the pair check.
  for (int i = 0; i < 8; ++i) {
    const std::string key = vt_test::ShippedSettings()[i].first;
    EXPECT_TRUE(HasConfigError("NO camera config param " + key + ".")) << key;
    EXPECT_EQ(mSettings.mLightThresh[i], 350) << i;
  }
  EXPECT_TRUE(HasError("str2Int", "input or value is NULL"));
  EXPECT_EQ(mSettings.darkDisable, 1);
  EXPECT_TRUE(HasConfigError("no param motionThresh1."));
  // Eight light thresholds, one parser error for darkDisable and one for motionThresh1. That last
  // one is fatal, so positions 11 to 49 add nothing.
  EXPECT_EQ(CountErrors(), 10);
}

TEST_F(XmlConfigTest, EqualPairsAreAccepted) {
  ConfigElements elements;
  // Light pairs need first >= second and motion pairs first <= second, so equal values sit exactly
  // on both limits.
  elements.Value(1, "400").Value(2, "400").Value(12, "2.5").Value(13, "2.5");
  EXPECT_EQ(Load(elements), 0);
  EXPECT_EQ(mSettings.mLightThresh[1], 400);
  EXPECT_EQ(mSettings.motionThresh4, 2.5f);
}

// Two positions, counted from 1, and the texts to put there. The other settings keep their shipped
// values, so the pair is the only fault in the file.
struct PairCase {
  const char* name;
  int pos1;
  const char* value1;
  int pos2;
  const char* value2;
  const char* message;
};

// googletest finds this overload by name and prints the case name on a failure, not the raw bytes
// of the struct.
void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class XmlPairTest : public XmlConfigTest, public testing::WithParamInterface<PairCase> {};

TEST_P(XmlPairTest, InvertedPairFailsTheLoad) {
  const PairCase& c = GetParam();
  ConfigElements elements;
  elements.Value(c.pos1, c.value1).Value(c.pos2, c.value2);
  EXPECT_EQ(Load(elements), -1);
  EXPECT_TRUE(HasConfigError(c.message));
  // The load ends at the failing pair, so nothing after it adds an error.
  EXPECT_EQ(CountErrors(), 1);
}

// The two kinds fail in opposite directions: light when the first value is lower (359 < 360),
// motion when it is higher (3.5 > 3.25). The lambda turns the case name into the test name, so
// names have to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Pairs, XmlPairTest,
    testing::Values(
        PairCase{"Main", 1, "300", 2, "400", "Wrong Camera Lux Thresh. thresh1 300 < thresh2 400."},
        PairCase{"Front", 7, "359", 8, "360", "Wrong Camera Lux Thresh. thresh1 359 < thresh2 360."},
        PairCase{"Motion12", 10, "2.0", 11, "1.0",
                 "Wrong Motion Thresh. thresh1 2.000000 > thresh2 1.000000."},
        PairCase{"Motion34", 12, "3.5", 13, "3.25",
                 "Wrong Motion Thresh. thresh1 3.500000 > thresh2 3.250000."}),
    [](const testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

TEST_F(XmlConfigTest, UnreadFirstLightThresholdStaysZeroForThePairCheck) {
  ConfigElements elements;
  // The attribute is right but the element is not named "Debug", so the 500 is not read. The slot
  // holds 0, not the 350 of a missing attribute, and 0 < 380 fails the pair.
  elements.Element(1, "<Other mLightThresh_Camera_MAIN_1=\"500\"/>");
  EXPECT_EQ(Load(elements), -1);
  EXPECT_TRUE(HasConfigError("Wrong Camera Lux Thresh. thresh1 0 < thresh2 380."));

  // With the second value at 0 as well, the pair is equal and the load succeeds.
  elements.Value(2, "0");
  EXPECT_EQ(Load(elements), 0);
  EXPECT_EQ(mSettings.mLightThresh[0], 0);
}

TEST_F(XmlConfigTest, MissingLightThresholdTakes350AndLoadingGoesOn) {
  ConfigElements elements;
  // Position 4 is the second half of a pair: 440 against the substituted 350 still passes.
  elements.Element(4, "<Debug/>");
  EXPECT_EQ(Load(elements), 0);
  EXPECT_TRUE(HasConfigError("NO camera config param mLightThresh_Camera_WIDE_2."));
  EXPECT_EQ(CountErrors(), 1);
  EXPECT_EQ(mSettings.mLightThresh[2], 440);
  EXPECT_EQ(mSettings.mLightThresh[3], 350);

  // 350 also takes part in the pair check.
  elements.Element(3, "<Debug/>").Value(4, "351");
  EXPECT_EQ(Load(elements), -1);
  EXPECT_TRUE(HasConfigError("Wrong Camera Lux Thresh. thresh1 350 < thresh2 351."));
}

TEST_F(XmlConfigTest, NonDebugElementsKeepDefaultsAndInsertNothing) {
  ConfigElements elements;
  // An element with another name is skipped without a log line but still uses up its position, so
  // the settings after it do not shift.
  elements
      .Element(10, "<Skip/>")  // motion thresholds: a missing one is only fatal on a "Debug" element
      .Element(15, "<debug simThresh=\"0.3\"/>")  // name comparison is case-sensitive
      .Element(19, "<Skip mAIClassRecallH=\"0.7\"/>")
      .Element(24, "<Skip/>")
      .Element(41, "<Skip Cat=\"0.1\"/>");
  EXPECT_EQ(Load(elements), 0);
  EXPECT_TRUE(mLines.empty());
  // Stays at 0.0, not the shipped 1.0, and still passes against motionThresh2 at 1.5.
  EXPECT_EQ(mSettings.motionThresh1, 0.0f);
  EXPECT_EQ(mSettings.simThresh, 0.8f);
  EXPECT_EQ(mSettings.mConfigParamMap.count("mAIClassRecallH"), 0u);
  // One of the five keys is absent. A "Debug" element lacking the attribute would have inserted a
  // fallback entry.
  EXPECT_EQ(mSettings.mConfigParamMap.size(), 4u);
  EXPECT_EQ(mSettings.mFrameBlock, 15);
  EXPECT_EQ(mSettings.mCategoryConfig.count("Cat"), 0u);
  EXPECT_EQ(mSettings.mCategoryConfig.size(), 24u);
}

TEST_F(XmlConfigTest, MissingMapAttributesInsertTheirFallback) {
  ConfigElements elements;
  // The key at position 49 is "other"; attribute names are case-sensitive, so "Other" counts as
  // missing.
  elements.Element(21, "<Debug/>").Element(49, "<Debug Other=\"0.1\"/>");
  EXPECT_EQ(Load(elements), 0);
  EXPECT_TRUE(HasConfigError("no param mSceneThdDec."));
  EXPECT_TRUE(HasConfigError("no param other."));
  EXPECT_EQ(mSettings.mConfigParamMap.at("mSceneThdDec"), 0.0f);
  // Categories fall back to 0.9, the parameters of the other map to 0.0.
  EXPECT_EQ(mSettings.mCategoryConfig.at("other"), 0.9f);
  EXPECT_EQ(mSettings.mCategoryConfig.size(), 25u);
}

TEST_F(XmlConfigTest, MissingDirectAttributesKeepDefaultsWithTheParsersError) {
  ConfigElements elements;
  // One position for each parser: int, float and 64-bit int. The parser receives a null text, logs
  // its own error and leaves the field alone, and loading goes on.
  elements.Element(14, "<Debug/>").Element(15, "<Debug/>").Element(17, "<Debug/>");
  EXPECT_EQ(Load(elements), 0);
  EXPECT_TRUE(HasError("str2Int", "input or value is NULL"));
  EXPECT_TRUE(HasError("str2float", "input or value is NULL"));
  EXPECT_TRUE(HasError("str2Longlong", "input or value is NULL"));
  EXPECT_EQ(CountErrors(), 3);
  EXPECT_EQ(mSettings.motionDelayFrame, 10);
  EXPECT_EQ(mSettings.simThresh, 0.8f);
  EXPECT_EQ(mSettings.SIM_TIME_MIN, 500);
}

TEST_F(XmlConfigTest, ValuesParseWithBaseZeroAndIgnoreTrailingText) {
  ConfigElements elements;
  // Worked values: 0x1F4 is 500, 010 is octal 8, 12abc stops after 12, 0x1.8p1 is 1.5 * 2 = 3, and
  // the entity &#x37; is the character 7.
  elements.Value(17, "0x1F4")
      .Value(23, "010")
      .Value(24, "12abc")
      .Value(9, " -3")
      .Value(16, "0x1.8p1")
      .Value(14, "&#x37;");  // entities are resolved before parsing
  EXPECT_EQ(Load(elements), 0);
  EXPECT_TRUE(mLines.empty());
  EXPECT_EQ(mSettings.SIM_TIME_MIN, 500);
  EXPECT_EQ(mSettings.mTopK, 8);
  EXPECT_EQ(mSettings.mFrameBlock, 12);
  EXPECT_EQ(mSettings.darkDisable, -3);
  EXPECT_EQ(mSettings.scoreDiff, 3.0f);
  EXPECT_EQ(mSettings.motionDelayFrame, 7);
}

TEST_F(XmlConfigTest, TextWithoutANumberStoresTheSettingsDefault) {
  ConfigElements elements;
  elements.Value(1, "high")
      .Value(2, "x")      // light pair: both 0, accepted
      .Value(10, "fast")  // motion threshold: 0.0
      .Value(18, "n/a")   // map value: 0.0
      .Value(23, "many")  // direct field: keeps 3
      .Value(26, "?");    // category: 0.9
  // Unreadable text is not fatal, and the fallback depends on the setting. A light threshold
  // becomes 0 here, whereas a missing attribute would give 350.
  EXPECT_EQ(Load(elements), 0);
  EXPECT_TRUE(HasError("str2Int", "fail to get value from high"));
  EXPECT_TRUE(HasError("str2Int", "fail to get value from x"));
  EXPECT_TRUE(HasError("str2float", "fail to get value from fast"));
  EXPECT_TRUE(HasError("str2float", "fail to get value from n/a"));
  EXPECT_TRUE(HasError("str2Int", "fail to get value from many"));
  EXPECT_TRUE(HasError("str2float", "fail to get value from ?"));
  EXPECT_EQ(CountErrors(), 6);
  EXPECT_EQ(mSettings.mLightThresh[0], 0);
  EXPECT_EQ(mSettings.mLightThresh[1], 0);
  EXPECT_EQ(mSettings.motionThresh1, 0.0f);
  EXPECT_EQ(mSettings.mConfigParamMap.at("mConfigParameters"), 0.0f);
  EXPECT_EQ(mSettings.mTopK, 3);
  EXPECT_EQ(mSettings.mCategoryConfig.at("Flower"), 0.9f);
}

TEST_F(XmlConfigTest, OnlyTheKeyAttributeIsRead) {
  ConfigElements elements;
  // The 99 has no effect at position 23, which reads mTopK alone; mFrameBlock comes from position
  // 24.
  elements.Element(23, "<Debug mFrameBlock=\"99\" mTopK=\"7\" extra=\"1\"/>");
  EXPECT_EQ(Load(elements), 0);
  EXPECT_EQ(mSettings.mTopK, 7);
  EXPECT_EQ(mSettings.mFrameBlock, 15);
}

TEST_F(XmlConfigTest, ElementsAfterPosition49AreIgnored) {
  ConfigElements elements;
  // If position 50 were read, mTopK would change from 3 to 1.
  elements.Append("<Debug mTopK=\"1\"/>").Append("<Unknown/>");
  EXPECT_EQ(Load(elements), 0);
  EXPECT_TRUE(mLines.empty());
  EXPECT_EQ(mSettings.mTopK, 3);
}

TEST_F(XmlConfigTest, TooFewSettingsFail) {
  // The counts end the file before, inside and after different groups of settings, up to 48, one
  // short of complete. Running out of elements is fatal at each of them.
  for (size_t count : {0u, 1u, 8u, 9u, 13u, 17u, 22u, 24u, 48u}) {
    ConfigElements elements;
    elements.Truncate(count);
    EXPECT_EQ(Load(elements), -1) << count;
    EXPECT_TRUE(HasConfigError("get lvl2Element error!")) << count;
    EXPECT_EQ(CountErrors(), 1) << count;
  }
}

TEST_F(XmlConfigTest, CommentsAndTextDoNotTakePositions) {
  std::string doc = ConfigElements().Document();
  // Placed before the second element: if the comment or the text took a position, mLightThresh[1]
  // would not get its 380.
  doc.insert(doc.find("<Debug mLightThresh_Camera_MAIN_2"), "<!-- note --> some text ");
  EXPECT_EQ(Load(doc), 0);
  EXPECT_EQ(mSettings.mLightThresh[1], 380);
  EXPECT_EQ(mSettings.mCategoryConfig.size(), 25u);
}

TEST_F(XmlConfigTest, OnlyTheFirstLevel1ElementIsRead) {
  std::string doc = ConfigElements().Document();
  doc.replace(doc.find("<Settings>"), 10, "<Anything>");
  // The added second block holds a bare "Debug" element, which would log errors and fail if it
  // were read. The first block now has another name and still loads, so that name is not checked.
  doc.replace(doc.find("</Settings>"), 11, "</Anything><Settings><Debug/></Settings>");
  EXPECT_EQ(Load(doc), 0);
  EXPECT_TRUE(mLines.empty());
  EXPECT_EQ(mSettings.mLightThresh[0], 420);
}

TEST_F(XmlConfigTest, DocumentStructureErrors) {
  struct Case {
    std::string content;
    std::string message;
  };
  // These contents parse as XML but lack the expected structure. The root name is compared with
  // case, text inside an element does not count as a child element, and the last row has no root
  // at all.
  const std::vector<Case> cases = {
      {ConfigElements().Document("vimora_tag"),
       "rootElem->Value() should be \"VIMORA_TAG\", but get \"vimora_tag\""},
      {ConfigElements().Document("ROOT"), "rootElem->Value() should be \"VIMORA_TAG\", but get \"ROOT\""},
      {"<?xml version=\"1.0\"?>\n<VIMORA_TAG/>\n", "get lvl1Element error!"},
      {"<VIMORA_TAG> text only </VIMORA_TAG>", "get lvl1Element error!"},
      {"<VIMORA_TAG><Settings/></VIMORA_TAG>", "get lvl2Element error!"},
      {"<?xml version=\"1.0\"?>\n<!-- no element at all -->\n", "get rootElement error!"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Load(c.content), -1) << c.content;
    EXPECT_TRUE(HasConfigError(c.message)) << c.content;
    EXPECT_EQ(CountErrors(), 1) << c.content;
  }
}

TEST_F(XmlConfigTest, FilesThatDoNotLoad) {
  const std::string missing = testing::TempDir() + "vt_no_such_config.xml";
  EXPECT_EQ(LoadPath(missing), -1);
  EXPECT_TRUE(HasConfigError("load config xml failed, config_path:" + missing));

  // An empty file, plain text and a mismatched closing tag fail in the XML load itself, so the
  // error names the path and no structure error follows.
  for (const std::string content : {"", "not xml at all <<", "<VIMORA_TAG><Settings></VIMORA_TAG>"}) {
    TempFile file(content);
    EXPECT_EQ(LoadPath(file.path()), -1) << content;
    EXPECT_TRUE(HasConfigError("load config xml failed, config_path:" + file.path())) << content;
    EXPECT_EQ(CountErrors(), 1);
  }
}

TEST_F(XmlConfigTest, NullPathIsALoadFailure) {
  // LoadPath takes a std::string, which cannot be built from a null pointer, so the reader is
  // called directly.
  mSettings = Settings{};
  vt_test::LogCapture capture;
  EXPECT_EQ(GetXMLConfig(&mSettings, nullptr), -1);
  mLines = capture.Lines();
  EXPECT_TRUE(HasConfigError("load config xml failed, config_path:(null)"));
}

TEST_F(XmlConfigTest, ASecondLoadKeepsTheFirstMapEntries) {
  TempFile first(ConfigElements().Document());
  ASSERT_EQ(LoadPath(first.path()), 0);
  ConfigElements changed;
  changed.Value(18, "0.33").Value(27, "0.11").Value(23, "5");
  // TempFile derives its name from the running test and the process id, so a second file in one
  // test needs its own suffix to avoid overwriting the first.
  TempFile second(changed.Document(), ".second.xml");
  vt_test::LogCapture capture;
  // Called directly, since LoadPath would replace mSettings and lose the first load.
  ASSERT_EQ(GetXMLConfig(&mSettings, second.path().c_str()), 0);
  capture.Lines();
  // Map entries from the first load win: 0.9 stays over 0.33, and BlueSky keeps 0.75 over 0.11.
  // Plain fields are overwritten, so mTopK becomes 5. For the maps to follow a new file, the load
  // has to start from fresh Settings.
  EXPECT_EQ(mSettings.mConfigParamMap.at("mConfigParameters"), 0.9f);
  EXPECT_EQ(mSettings.mCategoryConfig.at("BlueSky"), 0.75f);
  EXPECT_EQ(mSettings.mTopK, 5);
}

TEST_F(XmlConfigTest, FailureKeepsValuesStoredBeforeIt) {
  ConfigElements elements;
  // The light pair 500 and 450 is valid; the motion pair 5 and 4 is inverted and stops the load at
  // position 13.
  elements.Value(1, "500").Value(2, "450").Value(12, "5").Value(13, "4");
  EXPECT_EQ(Load(elements), -1);
  EXPECT_EQ(mSettings.mLightThresh[0], 500);
  EXPECT_EQ(mSettings.mLightThresh[7], 360);
  EXPECT_EQ(mSettings.motionThresh2, 1.5f);
  // Stored before its pair is checked, so the rejected value remains. There is no rollback: after
  // a -1 the settings are a mix of file values and defaults.
  EXPECT_EQ(mSettings.motionThresh4, 4.0f);
  EXPECT_EQ(mSettings.motionDelayFrame, 10);
  // The maps are filled from position 18 on, which this load does not reach.
  EXPECT_TRUE(mSettings.mConfigParamMap.empty());
}

}  // namespace
