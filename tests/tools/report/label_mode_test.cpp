// The labelling mode's page data: the session's name and digest, each
// request's strip of window frames, one picture per frame within the budget,
// and names that are not UTF-8 or that would close the script.
#include "tools/vimoratag/report/label_mode.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using vimoratag_tool::Card;
using vimoratag_tool::FrameFacts;
using vimoratag_tool::LabelModeScripts;
using vimoratag_tool::LabelSource;
using vimoratag_tool::Model;
using vimoratag_tool::Row;

const std::string kDigest = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

// Three frames, numbered 7, 8 and 9, each a 4 x 3 picture of its own grey;
// request 1's window holds rows 0 and 1 (its best frame row 1), request 2's
// rows 1 and 2 (no best frame).
struct Fixture {
  std::vector<FrameFacts> facts;
  std::vector<vimoratag_tool::CaptureTag> tags{2};
  Model model;
  Fixture() {
    for (int i = 0; i < 3; ++i) {
      FrameFacts f;
      f.timeKnown = true;
      f.time = 33 * i;
      f.number = 7 + i;
      f.thumbnail.width = 4;
      f.thumbnail.height = 3;
      f.thumbnail.rgb.assign(4 * 3 * 3, static_cast<uint8_t>(60 * i));
      facts.push_back(f);
    }
    for (const FrameFacts& f : facts) {
      Row row;
      row.facts = &f;
      model.rows.push_back(row);
    }
    tags[0].request.id = 4;
    tags[0].request.startTimestamp = 0;
    tags[0].request.endTimestamp = 33;
    tags[1].request.id = 5;
    tags[1].request.startTimestamp = 33;
    tags[1].request.endTimestamp = 66;
    Card first;
    first.tag = &tags[0];
    first.best = 1;
    first.window = {0, 1};
    Card second;
    second.tag = &tags[1];
    second.window = {1, 2};
    model.cards = {first, second};
  }
};

// window.labelData as the page's script reads it.
nlohmann::json LabelData(const std::string& scripts) {
  const std::string start = "<script>window.labelData=";
  const auto from = scripts.find(start);
  const auto to = scripts.find(";</script>");
  EXPECT_EQ(from, 0u);
  EXPECT_NE(to, std::string::npos);
  std::string text = scripts.substr(start.size(), to - start.size());
  for (auto at = text.find("<\\/"); at != std::string::npos; at = text.find("<\\/", at))
    text.erase(at + 1, 1);
  return nlohmann::json::parse(text);
}

TEST(LabelModeScripts, NamesTheSessionAndEachRequestsStrip) {
  const Fixture f;
  const LabelSource source{"clips/a.jsonl", kDigest, {61, 122}};
  const nlohmann::json data = LabelData(LabelModeScripts(source, f.model));
  EXPECT_EQ(data["session"], "clips/a.jsonl");
  EXPECT_FALSE(data.contains("sessionBytes"));
  EXPECT_EQ(data["sessionSha256"], kDigest);
  EXPECT_EQ(data["frames"], nlohmann::json({7, 8, 9}));
  ASSERT_EQ(data["requests"].size(), 2u);
  EXPECT_EQ(data["requests"][0],
            nlohmann::json::parse(R"({"line":61,"id":4,"start":0,"end":33,"strip":[0,1],"found":1})"));
  EXPECT_EQ(data["requests"][1],
            nlohmann::json::parse(R"({"line":122,"id":5,"start":33,"end":66,"strip":[1,2],"found":null})"));
}

TEST(LabelModeScripts, OnePicturePerFrameUntilTheBudget) {
  const Fixture f;
  const LabelSource source{"a.jsonl", kDigest, {61, 122}};
  const nlohmann::json all = LabelData(LabelModeScripts(source, f.model))["pictures"];
  ASSERT_EQ(all.size(), 3u);
  if (all[0].is_null()) GTEST_SKIP() << "built without an image encoder";
  // Row 1 sits in both windows; each row has its own picture.
  for (const auto& uri : all) EXPECT_TRUE(uri.get<std::string>().rfind("data:image/", 0) == 0) << uri;
  EXPECT_NE(all[0], all[1]);
  EXPECT_NE(all[1], all[2]);
  // A budget that holds the first two pictures exactly leaves the third
  // out; one byte less stops at the first, whatever size the third has.
  const size_t two = all[0].get<std::string>().size() + all[1].get<std::string>().size();
  EXPECT_EQ(LabelData(LabelModeScripts(source, f.model, two))["pictures"],
            nlohmann::json({all[0], all[1], nullptr}));
  EXPECT_EQ(LabelData(LabelModeScripts(source, f.model, two - 1))["pictures"],
            nlohmann::json({all[0], nullptr, nullptr}));
}

TEST(LabelModeScripts, NamesThatAreNotUtf8OrWouldCloseTheScript) {
  const Fixture f;
  const LabelSource source{"odd\xff</script><b>.jsonl", kDigest, {61, 122}};
  const std::string scripts = LabelModeScripts(source, f.model);
  // Only the two scripts' own ends.
  size_t ends = 0;
  for (auto at = scripts.find("</script>"); at != std::string::npos; at = scripts.find("</script>", at + 1))
    ++ends;
  EXPECT_EQ(ends, 2u);
  const nlohmann::json data = LabelData(scripts);
  EXPECT_EQ(data["session"], "odd\xef\xbf\xbd</script><b>.jsonl");
  EXPECT_EQ(data["sessionBytes"], "6f6464ff3c2f7363726970743e3c623e2e6a736f6e6c");
  EXPECT_EQ(data["sessionSha256"], kDigest);
}

}  // namespace
