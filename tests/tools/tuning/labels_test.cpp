// The labels file: what a bad line is told, and how a label finds its
// session and its tag request.
#include "tools/vimoratag/tuning/labels.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using vimoratag_tool::AssignSessions;
using vimoratag_tool::LabelsFile;
using vimoratag_tool::MatchRequests;
using vimoratag_tool::ReadLabels;
using vimoratag_tool::RequestKey;

// Reads `text` as a labels file called "l.jsonl"; the error, or "" on success.
std::string Read(const std::string& text, LabelsFile& file) {
  // The process id keeps test processes running side by side off the same file. The messages carry
  // the name "l.jsonl" given to ReadLabels, so the expected errors do not depend on where the
  // temporary directory is.
  const std::string path = ::testing::TempDir() + "/labels_" + std::to_string(::getpid()) + ".jsonl";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before ReadLabels opens it. Binary mode keeps the bytes as the test spells them.
  std::ofstream(path, std::ios::binary) << text;
  std::string error;
  const bool ok = ReadLabels(path, "l.jsonl", file, error);
  // Removed before the result is looked at, so a refused text leaves no file behind either.
  std::remove(path.c_str());
  // Success is told by ReadLabels' return value alone; text left in `error` after a success would
  // not show up here.
  return ok ? "" : error;
}

// The cases follow a good first line, so the expected "l.jsonl:2" also checks the line count. A
// whole value is not enough for an integer: 3.0 is refused as a float, and 2147483648 is refused
// as one more than the largest 32-bit value. 2^64 is past the 64-bit integers, so it is reported
// as the double 1.8446744073709552e+19.
TEST(Labels, BadLinesAreNamedWithTheirProblem) {
  const struct {
    // Without its newline, which the loop adds.
    const char* line;
    // The whole message, compared for equality, so a change of wording in the reader has to be
    // made here too.
    const char* error;
  } cases[] = {
      {R"({"session":"s","id":1,"best":3,)",
       "l.jsonl:2: invalid JSON at column 32: syntax error while parsing object key - unexpected end of "
       "input; expected string literal"},
      {R"([1])", "l.jsonl:2: expected a JSON object, got an array"},
      {R"({"session":"s","id":1,"bets":3})", "l.jsonl:2: bets: unknown key"},
      {R"({"id":1,"best":3})", "l.jsonl:2: session: missing"},
      {R"({"session":"","id":1,"best":3})",
       "l.jsonl:2: session: expected the session's path or base name, got \"\""},
      {R"({"session":"s","best":3})", "l.jsonl:2: names no request: give \"id\" or \"line\""},
      {R"({"session":"s","id":1})", "l.jsonl:2: labels nothing: give \"best\", \"scene\" or \"repeats\""},
      {R"({"session":"s","id":1,"scene":3,"tolerance":2})", "l.jsonl:2: tolerance: given without \"best\""},
      {R"({"session":"s","id":1,"best":3.0})", "l.jsonl:2: best: expected an integer, got 3.0"},
      {R"({"session":"s","id":1,"best":"3"})", "l.jsonl:2: best: expected an integer, got \"3\""},
      {R"({"session":"s","id":1,"best":3,"tolerance":-1})",
       "l.jsonl:2: tolerance: value -1 is out of range 0..2147483647"},
      {R"({"session":"s","id":-1,"best":3})", "l.jsonl:2: id: value -1 is out of range 0..2147483647"},
      {R"({"session":"s","line":0,"best":3})",
       "l.jsonl:2: line: value 0 is out of range 1..9223372036854775807"},
      {R"({"session":"s","id":1,"best":2147483648})",
       "l.jsonl:2: best: value 2147483648 is out of range -2147483648..2147483647"},
      {R"({"session":"s","id":1,"repeats":1})", "l.jsonl:2: repeats: expected true or false, got 1"},
      // Numbers no double holds, floats and integers past 2^64 where integers belong.
      {R"({"session":"s","id":1,"best":1e400})", "l.jsonl:2: invalid JSON: number overflow parsing '1e400'"},
      {R"({"session":"s","id":1,"best":3,"tolerance":2141e37483647})",
       "l.jsonl:2: invalid JSON: number overflow parsing '2141e37483647'"},
      {R"({"session":"s","id":1e30,"best":3})", "l.jsonl:2: id: expected an integer, got 1e+30"},
      {R"({"session":"s","line":-1.5,"best":3})", "l.jsonl:2: line: expected an integer, got -1.5"},
      {R"({"session":"s","id":1,"best":18446744073709551616})",
       "l.jsonl:2: best: expected an integer, got 1.8446744073709552e+19"},
      {R"({"session":"s","id":1,"scene":9999})", "l.jsonl:2: scene: 9999 names no scene"},
      {R"({"session":"s","id":1,"best":3,"sessionSha256":"AB"})",
       "l.jsonl:2: sessionSha256: expected 64 lowercase hex digits, got \"AB\""},
  };
  for (const auto& c : cases) {
    // Fresh for each case, so that nothing read for one line can bear on the next.
    LabelsFile file;
    // A good first line and a blank one: the bad line is line 2 of the file, 3 with the blank.
    EXPECT_EQ(Read(std::string("{\"session\":\"s\",\"id\":0,\"best\":1}\n") + c.line + "\n", file), c.error)
        << c.line;
  }
}

// A deeply nested value is never printed back (that would recurse once per
// level), and a long one is cut.
TEST(Labels, DeepOrLongValuesAreNotEchoed) {
  LabelsFile file;
  // The brackets are balanced, so the text is well-formed JSON and its depth is the sole ground
  // for refusing it.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_EQ(Read(deep + "\n", file), "l.jsonl:1: invalid JSON: nested deeper than 256 levels");
  // Here the nest is the value of a known key. The depth is reported rather than "expected an
  // integer", so it is checked before the value's type.
  EXPECT_EQ(Read("{\"session\":\"s\",\"id\":1,\"best\":" + deep + "}\n", file),
            "l.jsonl:1: invalid JSON: nested deeper than 256 levels");
  const std::string error =
      Read("{\"session\":\"s\",\"id\":1,\"best\":\"" + std::string(5000, 'x') + "\"}\n", file);
  // The echoed value is cut after 40 characters: the opening quote and 39 of the 5000 x's. The
  // dots take the place of the rest, the closing quote included.
  EXPECT_EQ(error, "l.jsonl:1: best: expected an integer, got \"" + std::string(39, 'x') + "...");
}

// A file without labels is an error, not an empty success. The message gives no line number, as
// there is no line to blame.
TEST(Labels, AnEmptyFileIsRefused) {
  LabelsFile file;
  EXPECT_EQ(Read("", file), "l.jsonl: no labels (the file holds no label line)");
  // A line of two spaces counts as blank, just like an empty one.
  EXPECT_EQ(Read("\n  \n", file), "l.jsonl: no labels (the file holds no label line)");
}

TEST(Labels, ReadsEveryFieldAndSkipsBlankLines) {
  LabelsFile file;
  ASSERT_EQ(Read("\n{\"session\":\"a/s.jsonl\",\"line\":61,\"best\":30,\"tolerance\":2,\"scene\":121,"
                 "\"repeats\":false}\n  \n{\"session\":\"s.jsonl\",\"id\":7,\"repeats\":true}\n",
                 file),
            "");
  // Asserted, since the references below index into the vector.
  ASSERT_EQ(file.labels.size(), 2u);
  const auto& a = file.labels[0];
  EXPECT_EQ(a.fileLine, 2);
  // The has-flags tell a member that was not given from one that holds zero; an id of 0 is a valid
  // label, as the good line of the bad-line cases shows.
  EXPECT_TRUE(a.hasLine && !a.hasId && a.line == 61);
  EXPECT_TRUE(a.hasBest && a.best == 30 && a.tolerance == 2);
  EXPECT_TRUE(a.hasScene && a.scene == 121);
  // "repeats":false is a label in its own right, so the flag is set while the value is false.
  EXPECT_TRUE(a.hasRepeats && !a.repeats);
  const auto& b = file.labels[1];
  // fileLine counts blank lines too, so it matches what an editor shows: this is the second label
  // but the fourth line.
  EXPECT_EQ(b.fileLine, 4);
  EXPECT_TRUE(b.hasId && b.id == 7 && !b.hasBest && !b.hasScene && b.repeats);
}

TEST(Labels, SessionByPathOrUniqueBaseName) {
  LabelsFile file;
  ASSERT_EQ(Read("{\"session\":\"x/s.jsonl\",\"id\":1,\"best\":1}\n"
                 "{\"session\":\"t.jsonl\",\"id\":1,\"best\":1}\n",
                 file),
            "");
  // Gets one entry per label: the index of its session in the list passed to AssignSessions.
  std::vector<size_t> of;
  std::string error;
  // "x/s.jsonl" equals the path at index 1, so the "y/s.jsonl" of the same base name does not
  // matter. "t.jsonl" is no path in the list but the base name of one session, index 0.
  ASSERT_TRUE(AssignSessions(file, {"y/t.jsonl", "x/s.jsonl", "y/s.jsonl"}, of, error)) << error;
  EXPECT_EQ(of, (std::vector<size_t>{1, 0}));

  // The same LabelsFile is read into again. The errors below name this label, so ReadLabels must
  // replace the earlier labels rather than add to them.
  ASSERT_EQ(Read("{\"session\":\"s.jsonl\",\"id\":1,\"best\":1}\n", file), "");
  // Two sessions share the base name, so the label is refused instead of going to the first match.
  EXPECT_FALSE(AssignSessions(file, {"x/s.jsonl", "y/s.jsonl"}, of, error));
  EXPECT_EQ(error,
            "l.jsonl:1: session \"s.jsonl\": the base name of more than one session given (\"x/s.jsonl\", "
            "\"y/s.jsonl\"); give its path");
  EXPECT_FALSE(AssignSessions(file, {"x/t.jsonl"}, of, error));
  EXPECT_EQ(error, "l.jsonl:1: session \"s.jsonl\": not among the sessions given");
}

TEST(Labels, ARequestByIdOrLineAndOnlyOne) {
  // Ids may repeat in a session: id 3 is asked for twice.
  const std::vector<RequestKey> requests = {{61, 1}, {183, 3}, {184, 3}, {245, 4}};
  const struct {
    // One or two label lines; the loop adds the last newline.
    const char* labels;
    std::vector<size_t> matched;
    // Empty where the match must succeed.
    const char* error;
  } cases[] = {
      {"{\"session\":\"s\",\"id\":4,\"best\":1}\n{\"session\":\"s\",\"line\":184,\"best\":1}", {3, 2}, ""},
      {"{\"session\":\"s\",\"id\":3,\"line\":183,\"best\":1}", {1}, ""},
      {"{\"session\":\"s\",\"id\":3,\"best\":1}",
       {},
       "l.jsonl:1: id 3 matches 2 tag requests of \"s\" (lines 183, 184); give \"line\""},
      {"{\"session\":\"s\",\"id\":9,\"best\":1}", {}, "l.jsonl:1: no tag request with id 9 in \"s\""},
      {"{\"session\":\"s\",\"id\":1,\"line\":62,\"best\":1}",
       {},
       "l.jsonl:1: no tag request with id 1 at line 62 in \"s\""},
      {"{\"session\":\"s\",\"id\":1,\"best\":1}\n{\"session\":\"s\",\"line\":61,\"scene\":1}",
       {},
       "l.jsonl:2: labels the same tag request as line 1"},
  };
  for (const auto& c : cases) {
    LabelsFile file;
    // Asserted so that a line the reader refuses is not mistaken for a failed match.
    ASSERT_EQ(Read(std::string(c.labels) + "\n", file), "");
    std::vector<size_t> all(file.labels.size()), matched;
    // All labels here are of session "s", so the list of label indexes to match is simply 0, 1 and
    // so on, without a call to AssignSessions.
    for (size_t i = 0; i < all.size(); ++i) all[i] = i;
    std::string error;
    const bool ok = MatchRequests(file, all, "s", requests, matched, error);
    EXPECT_EQ(error, c.error) << c.labels;
    // The return value and the message must agree: true exactly when no error is expected.
    EXPECT_EQ(ok, c.error[0] == '\0');
    // After a failure the content of `matched` is not checked, so a caller should not count on it.
    if (ok) {
      EXPECT_EQ(matched, c.matched) << c.labels;
    }
  }
}

}  // namespace
