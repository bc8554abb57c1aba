// The provenance record read back from a shared plan folder: only what a
// record holds, of its shape, goes into the results' record.
#include "tools/vimoratag/tuning/provenance_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vimoratag_tool;

// Checks how the provenance record stored with a plan is carried over into the record of the
// results, and how single base values are read from it. The input is JSON text that may have been
// changed by others, so the tests feed it whole, with wrong types, with deep nesting, cut short
// and empty. Members of the expected shape are kept and the others dropped one by one; text that
// is no JSON object gives a short record saying so. This good record is the common input of the
// first two tests.
const std::string kPlan =
    "{\"tool\":\"vimoratag\",\"toolVersion\":\"1.2.0\",\"engine\":\"slurm\",\"commandLine\":[\"vimoratag\","
    "\"sweep\"],\"baseValues\":{\"simThresh\":\"0.8\"},\"sessions\":[{\"file\":\"a.jsonl\",\"sha256\":\"ab\"}"
    "]}";

TEST(ProvenanceRecord, KeepsThePlansRecordAndAddsTheCollectingCommand) {
  // With no collecting command and the plan's own version, the output is the plan's record laid
  // out with an indent of two, and no "collectedBy" is added.
  EXPECT_EQ(ResultsRecordText(kPlan, "1.2.0", std::nullopt),
            "{\n  \"tool\": \"vimoratag\",\n  \"toolVersion\": \"1.2.0\",\n  \"engine\": \"slurm\",\n"
            "  \"commandLine\": [\n    \"vimoratag\",\n    \"sweep\"\n  ],\n  \"baseValues\": {\n"
            "    \"simThresh\": \"0.8\"\n  },\n  \"sessions\": [\n    {\n      \"file\": \"a.jsonl\",\n"
            "      \"sha256\": \"ab\"\n    }\n  ]\n}\n");
  // A member written otherwise (a number where a string belongs) is left out.
  EXPECT_EQ(ResultsRecordText("{\"toolVersion\":1,\"tool\":\"vimoratag\"}", "1.2.0", std::nullopt),
            "{\n  \"tool\": \"vimoratag\"\n}\n");
  // Now a command line is given, with a newer version and an argument holding the byte ff, which
  // is not valid UTF-8.
  const std::string collected =
      ResultsRecordText(kPlan, "1.3.0", std::vector<std::string>{"vimoratag", "x\xff"});
  // The readable form shows the replacement character EF BF BD for the bad byte, while
  // commandLineBytes keeps the exact bytes as hex: "x\xff" becomes "78ff". The version is that of
  // the collecting tool, not the plan's 1.2.0.
  EXPECT_NE(collected.find(
                "\"collectedBy\": {\n    \"commandLine\": [\n      \"vimoratag\",\n      \"x\xEF\xBF\xBD\"\n"
                "    ],\n    \"commandLineBytes\": [\n      \"76696d6f7261746167\",\n      \"78ff\"\n"
                "    ],\n    \"toolVersion\": \"1.3.0\"\n  }"),
            std::string::npos)
      << collected;
}

TEST(ProvenanceRecord, DropsWhatARecordDoesNotHoldHoweverDeep) {
  const std::string deep(100000, '[');
  // The last character of kPlan is its closing brace. It is cut off so that more members can
  // follow, and put back at the end.
  const std::string plan = kPlan.substr(0, kPlan.size() - 1) + ",\"deep\":" + deep +
                           std::string(100000, ']') +
                           ",\"engine\":[\"x\"],\"labels\":{\"file\":[1]},\"commandLineBytes\":" + deep +
                           std::string(100000, ']') + "}";
  const std::string text = ResultsRecordText(plan, "1.2.0", std::nullopt);
  // "deep" is no member of a record. The two checked next are dropped for their values: a file
  // that is an array, and bytes nested 100000 levels down.
  EXPECT_EQ(text.find("deep"), std::string::npos);
  EXPECT_EQ(text.find("labels"), std::string::npos);
  EXPECT_EQ(text.find("commandLineBytes"), std::string::npos);
  // JSON keeps the last of two members of one name: here a wrong-shaped one.
  EXPECT_EQ(text.find("\"engine\""), std::string::npos);
  // The bad members do not cost the record its good ones.
  EXPECT_NE(text.find("\"sessions\""), std::string::npos);
}

TEST(ProvenanceRecord, NoRecordIsSaidSo) {
  // No text at all, valid JSON that is no object, and an object that breaks off. The three are
  // treated alike.
  for (const std::string& plan : {std::string(), std::string("[1]"), std::string("{\"tool\":")}) {
    // The plan gives no usable version, so the one written is the version passed in by the caller.
    EXPECT_EQ(ResultsRecordText(plan, "1.2.0", std::nullopt),
              "{\n  \"tool\": \"vimoratag\",\n  \"toolVersion\": \"1.2.0\",\n  \"plan\": \"the plan holds no "
              "provenance record (written by an older vimoratag)\"\n}\n");
  }
}

TEST(ProvenanceRecord, BaseValuesAreStringsOnly) {
  // The answer has one entry per key asked for, in the order asked, and a key without a value
  // keeps its place as an empty optional.
  const std::vector<std::optional<std::string>> values =
      BaseValuesIn("{\"baseValues\":{\"simThresh\":\"0.8\",\"mTopK\":\"3\"}}", {"simThresh", "mTopK", "x"});
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0], std::optional<std::string>("0.8"));
  EXPECT_EQ(values[1], std::optional<std::string>("3"));
  EXPECT_FALSE(values[2].has_value());
  // A number where a string belongs makes the whole member unfit.
  EXPECT_FALSE(BaseValuesIn("{\"baseValues\":{\"mTopK\":3}}", {"mTopK"})[0].has_value());
  // Even for an empty record the entry is there, so reading index 0 is valid.
  EXPECT_FALSE(BaseValuesIn("", {"simThresh"})[0].has_value());
}

}  // namespace
