/*
 * Compares two configurations by replaying each session through both and judging their answers
 * against the same labels. EvaluateAgainst gathers the judgements in two lists with matching
 * indexes, then reports the pairs that differ and a summary for each side. Standard output gets
 * one JSON object per line, standard error a readable version. The helpers take the fields for
 * both from the formatted request line, so names and values agree with it.
 */
#include "tools/vimoratag/tuning/against.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "tools/vimoratag/common/exit_codes.h"
#include "tools/vimoratag/common/file_name.h"
#include "tools/vimoratag/tuning/key_effects.h"
#include "tools/vimoratag/tuning/sweep_task.h"
#include "tools/vimoratag/tuning/variant_replay.h"

namespace vimoratag_tool {

namespace {

using Json = nlohmann::ordered_json;

int Fail(int status, const std::string& error) {
  std::fprintf(stderr, "vimoratag evaluate: %s\n", error.c_str());
  return status;
}

// The request line's members split into the label's and the answer's.
void SplitRequestLine(const Judged& j, Json& label, Json& answer) {
  // Parsing the formatted line keeps a single definition of its fields. Members absent from the
  // line stay absent here, and ordered_json keeps the rest in the order of these lists.
  const Json line = Json::parse(FormatJudgedLine(j));
  label = Json::object();
  answer = Json::object();
  for (const char* key : {"best", "tolerance", "scene", "repeats"}) {
    if (line.contains(key)) label[key] = line[key];
  }
  for (const char* key : {"ret", "bestFound", "bestDistance", "bestHit", "sceneFound", "repeatsFound"}) {
    if (line.contains(key)) answer[key] = line[key];
  }
}

std::string Found(const Json& answer, const char* key) {
  // A non-zero ret hides any found value, and a missing ret counts as 0. So ret -3 reads "failed
  // (ret -3)", and a field the answer lacks reads "-".
  if (answer.value("ret", 0) != 0) return "failed (ret " + answer["ret"].dump() + ")";
  return answer.contains(key) ? answer[key].dump() : "-";
}

// "  a.jsonl line 245 id 4: best 200 (tolerance 0): 210 | 200; scene 12: 18 | 18"
std::string DescribeDifference(const Judged& a, const Judged& b) {
  Json label, answerA, answerB;
  SplitRequestLine(a, label, answerA);
  SplitRequestLine(b, label, answerB);
  std::string text =
      "  " + ForMessage(a.session) + " line " + std::to_string(a.line) + " id " + std::to_string(a.id) + ":";
  // Becomes "; " after the first part written, since any of the three label parts may be absent.
  std::string sep = " ";
  if (a.label.hasBest) {
    text += sep + "best " + std::to_string(a.label.best) + " (tolerance " +
            std::to_string(a.label.tolerance) + "): " + Found(answerA, "bestFound") + " | " +
            Found(answerB, "bestFound");
    sep = "; ";
  }
  if (a.label.hasScene) {
    text += sep + "scene " + std::to_string(a.label.scene) + ": " + Found(answerA, "sceneFound") + " | " +
            Found(answerB, "sceneFound");
    sep = "; ";
  }
  if (a.label.hasRepeats) {
    text += sep + "repeats " + std::string(a.label.repeats ? "true" : "false") + ": " +
            Found(answerA, "repeatsFound") + " | " + Found(answerB, "repeatsFound");
  }
  return text;
}

std::string ConfigSummaryLine(const std::string& config, const Summary& summary) {
  Json head = Json::object();
  head["event"] = "summary";
  PutName(head, "config", config);
  const std::string start = head.dump();
  // Joins two JSON objects as text by dropping the brace between them: {"event":"summary"} and
  // {"n":5} become {"event":"summary","n":5}. The summary needs at least one member, or the comma
  // would be left dangling.
  return start.substr(0, start.size() - 1) + "," + FormatSummaryObject(summary).substr(1);
}

}  // namespace

std::string FormatDiffersLine(const Judged& a, const Judged& b) {
  Json line = Json::object();
  line["event"] = "differs";
  PutName(line, "session", a.session);
  line["line"] = a.line;
  line["id"] = a.id;
  Json label, answerA, answerB;
  SplitRequestLine(a, label, answerA);
  // Replaces the label read from a, so both arguments must be judgements of the same labelled
  // request.
  SplitRequestLine(b, label, answerB);
  line["label"] = label;
  line["a"] = answerA;
  line["b"] = answerB;
  return line.dump();
}

int EvaluateAgainst(const EvaluateOptions& options) {
  std::string error;
  LabelsFile labels;
  std::vector<size_t> sessionOf;
  if (!CheckSessionFiles(options.sessions, error) ||
      !ReadLabelsFor(options.labels, options.sessions, labels, sessionOf, error)) {
    return Fail(kExitUsage, error);
  }
  LibraryApi api;
  if (!api.Load(options.library)) return Fail(kExitFailed, api.Error());
  std::vector<Judged> allA, allB;
  for (size_t s = 0; s < options.sessions.size(); ++s) {
    // Both configurations in one pass over the session.
    SessionAnswers answers;
    // The loop over c below takes byVariant[0] as A and byVariant[1] as B, so config must stay
    // first in this list.
    const int status =
        ReplayThroughVariants(api, options.sessions[s], {options.config, options.against}, answers, error);
    if (status != kExitOk) return Fail(status, error);
    const std::vector<size_t> mine = LabelsOfSession(sessionOf, s);
    std::vector<size_t> matched;
    // Matched once per session, as both sides share the requests of the single replay.
    if (!MatchRequests(labels, mine, options.sessions[s], answers.requests, matched, error))
      return Fail(kExitUsage, error);
    for (size_t c = 0; c < 2; ++c) {
      std::vector<Judged>& all = c == 0 ? allA : allB;
      for (const Judged& j :
           JudgeSession(labels, mine, matched, options.sessions[s], answers.requests, answers.byVariant[c]))
        all.push_back(j);
    }
  }
  std::vector<std::string> listing;
  for (size_t r = 0; r < allA.size(); ++r) {
    // allA[r] and allB[r] must belong to the same request; both lists grow from the same labels
    // and matches, in the same session order.
    if (!JudgedAnswersDiffer(allA[r].label, allA[r].answer, allB[r].answer)) continue;
    std::printf("%s\n", FormatDiffersLine(allA[r], allB[r]).c_str());
    // Kept for later so that the count can come before the listing on standard error.
    listing.push_back(DescribeDifference(allA[r], allB[r]));
  }
  const Summary a = Summarise(allA), b = Summarise(allB);
  std::printf("%s\n%s\n", ConfigSummaryLine(options.config, a).c_str(),
              ConfigSummaryLine(options.against, b).c_str());
  // Pushes out the buffered JSON lines first, so they stay ahead of the listing when both streams
  // share a terminal.
  std::fflush(stdout);
  std::fprintf(
      stderr, "vimoratag evaluate: %zu of %zu labelled requests answered differently (A: %s | B: %s)\n",
      listing.size(), allA.size(), ForMessage(options.config).c_str(), ForMessage(options.against).c_str());
  for (const std::string& line : listing) std::fprintf(stderr, "%s\n", line.c_str());
  std::fprintf(stderr, "vimoratag evaluate: A: %s\n", ForMessage(options.config).c_str());
  PrintEvaluationTable(stderr, allA, a);
  std::fprintf(stderr, "vimoratag evaluate: B: %s\n", ForMessage(options.against).c_str());
  PrintEvaluationTable(stderr, allB, b);
  return kExitOk;
}

}  // namespace vimoratag_tool
