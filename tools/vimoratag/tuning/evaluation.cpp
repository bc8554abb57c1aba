/*
 * Turns labels paired with answers into counts, rates and text. Summarise does all the counting
 * and derives each metric from integer counts; the formatting code only reads the finished
 * Summary. Metrics are then reached by name: FormatSummaryObject walks MetricNames and looks each
 * one up, so a new metric needs an entry there and in Metric, and the interval functions must
 * agree about it. A metric with nothing to count stays empty all the way through, shown as null in
 * JSON and "-" in the table.
 */
#include "tools/vimoratag/tuning/evaluation.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "tools/vimoratag/common/file_name.h"
#include "tools/vimoratag/common/message.h"
#include "tools/vimoratag/common/replay_output.h"

namespace vimoratag_tool {

namespace {

using Json = nlohmann::ordered_json;

// Keeps the key of a missing value in the output, as an explicit null.
Json OrNull(const std::optional<double>& value) { return value ? Json(*value) : Json(nullptr); }

// An empty result keeps "nothing to count" apart from a true share of 0.
std::optional<double> Share(int64_t part, int64_t whole) {
  if (whole == 0) return std::nullopt;
  return static_cast<double>(part) / static_cast<double>(whole);
}

// When this is false the other fields of the answer hold no result and must not be read as one.
bool Known(const Answer& answer) { return answer.ret == 0; }

// A share of 0.5 gives "50.0%".
std::string Percent(const std::optional<double>& share) {
  if (!share) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%", *share * 100.0);
  return text;
}

// "50.0%, 95% interval 9.5-90.5%"
std::string PercentWithin(const std::optional<double>& share, const std::optional<Interval>& ci) {
  if (!share || !ci) return Percent(share);
  char text[64];
  std::snprintf(text, sizeof text, ", 95%% interval %.1f-%.1f%%", ci->lo * 100.0, ci->hi * 100.0);
  return Percent(share) + text;
}

// The number followed by each of its names; an id without names gives the number alone.
std::string SceneName(int32_t id) {
  const std::vector<std::string> names = ClassNamesOf(id);
  std::string text = std::to_string(id);
  for (const std::string& name : names) text += " " + name;
  return text;
}

// A failed request has no scene; it is counted in a column of its own, last.
constexpr int64_t kFailedColumn = INT64_MAX;

// Rows are the scenes that occur in labels, columns the scenes that occur in answers, both in
// ascending order. Prints nothing when no label holds a scene.
void PrintConfusion(std::FILE* out, const std::vector<Judged>& judged) {
  std::map<std::pair<int32_t, int64_t>, int64_t> counts;  // (labelled, found) -> requests
  std::set<int32_t> labelled;
  // Wider than a scene id, so that kFailedColumn lies above every int32 scene and sorts behind
  // them.
  std::set<int64_t> found;
  for (const Judged& j : judged) {
    if (!j.label.hasScene) continue;
    const int64_t answer = Known(j.answer) ? j.answer.scene : kFailedColumn;
    ++counts[{j.label.scene, answer}];
    labelled.insert(j.label.scene);
    found.insert(answer);
  }
  if (labelled.empty()) return;
  std::fprintf(out, "scene confusion (rows: labelled scene, columns: the library's clip scene)\n");
  std::fprintf(out, "  %-24s", "labelled \\ found");
  for (int64_t f : found)
    std::fprintf(out, " %8s", f == kFailedColumn ? "failed" : std::to_string(f).c_str());
  std::fprintf(out, "\n");
  for (int32_t l : labelled) {
    std::fprintf(out, "  %-24s", SceneName(l).c_str());
    for (int64_t f : found) {
      // Looked up with find, since most pairs may be absent and count as 0 without being added to
      // the map.
      const auto it = counts.find({l, f});
      std::fprintf(out, " %8lld", static_cast<long long>(it == counts.end() ? 0 : it->second));
    }
    std::fprintf(out, "\n");
  }
}

}  // namespace

// Labelled 120 and found 117 gives 3; the direction of the miss is lost.
std::optional<int64_t> BestDistance(const Judged& judged) {
  if (!judged.label.hasBest || !Known(judged.answer) || !judged.answer.hasBest) return std::nullopt;
  // Widened before subtracting: the distance between two int32 frame numbers can be as large as
  // 4294967295.
  return std::llabs(static_cast<int64_t>(judged.answer.best) - judged.label.best);
}

// A failed request stays in the denominators, as a missed best frame and a wrong scene. Four best
// labels with tolerance 5 and distances 0, 3, 10 and none give bestHits 2, bestFound 3 and
// distanceSum 13: a hit rate of 0.5 and a mean distance of 4.33.
Summary Summarise(const std::vector<Judged>& judged) {
  Summary s;
  for (const Judged& j : judged) {
    ++s.requests;
    const bool known = Known(j.answer);
    if (j.label.hasBest) {
      ++s.bestLabels;
      const std::optional<int64_t> distance = BestDistance(j);
      if (distance) {
        ++s.bestFound;
        s.distanceSum += *distance;
        if (*distance <= j.label.tolerance) ++s.bestHits;
      }
    }
    if (j.label.hasScene) {
      ++s.sceneLabels;
      if (known && j.answer.scene == j.label.scene) ++s.sceneRight;
    }
    if (j.label.hasRepeats) {
      ++s.repeatLabels;
      // A failed request counts as no repeats found, so it lowers recall where the label says true
      // and leaves precision alone.
      const bool found = known && j.answer.repeats;
      if (j.label.repeats) ++s.repeatTrue;
      if (found) ++s.repeatFound;
      if (found && j.label.repeats) ++s.repeatBoth;
    }
  }
  s.bestHitRate = Share(s.bestHits, s.bestLabels);
  // Divided by the frames found, not by the labels, because a missing frame has no distance. Read
  // it beside the hit rate, which does count those.
  s.bestMeanDistance = Share(s.distanceSum, s.bestFound);
  s.sceneAccuracy = Share(s.sceneRight, s.sceneLabels);
  // Precision and recall share a numerator. With 3 in both, 4 found and 6 true they are 0.75 and
  // 0.5, and F1 below is 6 / 10 = 0.6.
  s.repeatPrecision = Share(s.repeatBoth, s.repeatFound);
  s.repeatRecall = Share(s.repeatBoth, s.repeatTrue);
  s.bestHitRateCI = WilsonInterval(s.bestHits, s.bestLabels);
  s.sceneAccuracyCI = WilsonInterval(s.sceneRight, s.sceneLabels);
  s.repeatPrecisionCI = WilsonInterval(s.repeatBoth, s.repeatFound);
  s.repeatRecallCI = WilsonInterval(s.repeatBoth, s.repeatTrue);
  // 2PR / (P + R) with P = both / found and R = both / true.
  s.repeatF1 = Share(2 * s.repeatBoth, s.repeatFound + s.repeatTrue);
  return s;
}

// The names serve both as JSON keys and as lookup keys for Metric. The list is static, so the
// returned reference stays valid.
const std::vector<std::string>& MetricNames() {
  static const std::vector<std::string> names = {"bestHitRate",     "bestMeanDistance", "sceneAccuracy",
                                                 "repeatPrecision", "repeatRecall",     "repeatF1"};
  return names;
}

// An unknown name also gives none, which a caller cannot tell from a metric that is null.
std::optional<double> Metric(const Summary& summary, const std::string& name) {
  if (name == "bestHitRate") return summary.bestHitRate;
  if (name == "bestMeanDistance") return summary.bestMeanDistance;
  if (name == "sceneAccuracy") return summary.sceneAccuracy;
  if (name == "repeatPrecision") return summary.repeatPrecision;
  if (name == "repeatRecall") return summary.repeatRecall;
  if (name == "repeatF1") return summary.repeatF1;
  return std::nullopt;
}

// Must cover the same names as HasInterval: a name missing here would be written as a null
// interval.
std::optional<Interval> MetricInterval(const Summary& summary, const std::string& name) {
  if (name == "bestHitRate") return summary.bestHitRateCI;
  if (name == "sceneAccuracy") return summary.sceneAccuracyCI;
  if (name == "repeatPrecision") return summary.repeatPrecisionCI;
  if (name == "repeatRecall") return summary.repeatRecallCI;
  return std::nullopt;
}

// Any other name gives true, also one that is no metric.
bool HigherIsBetter(const std::string& name) { return name != "bestMeanDistance"; }

bool HasInterval(const std::string& name) { return name != "bestMeanDistance" && name != "repeatF1"; }

// ordered_json writes keys in the order they are set, so the statements here fix the field order.
// What the label does not hold is left out; what the label holds but the library did not answer is
// null, so that defaults in Answer do not pass for results.
std::string FormatJudgedLine(const Judged& j) {
  Json line;
  line["event"] = "request";
  PutName(line, "session", j.session);  // a name that is not UTF-8 keeps its bytes
  line["line"] = j.line;
  line["id"] = j.id;
  line["ret"] = j.answer.ret;
  const bool known = Known(j.answer);
  if (j.label.hasBest) {
    const std::optional<int64_t> distance = BestDistance(j);
    line["best"] = j.label.best;
    line["tolerance"] = j.label.tolerance;
    // A successful call can still lack a best frame, hence the second condition.
    line["bestFound"] = known && j.answer.hasBest ? Json(j.answer.best) : Json(nullptr);
    line["bestDistance"] = distance ? Json(*distance) : Json(nullptr);
    // Stays a plain boolean: without a distance it is false, not null.
    line["bestHit"] = distance && *distance <= j.label.tolerance;
  }
  if (j.label.hasScene) {
    line["scene"] = j.label.scene;
    line["sceneFound"] = known ? Json(j.answer.scene) : Json(nullptr);
  }
  if (j.label.hasRepeats) {
    line["repeats"] = j.label.repeats;
    line["repeatsFound"] = known ? Json(j.answer.repeats) : Json(nullptr);
  }
  return line.dump();
}

std::string FormatSummaryObject(const Summary& s) {
  Json object;
  object["requests"] = s.requests;
  // Each metric, and right after a rate its interval.
  for (const std::string& name : MetricNames()) {
    // Null metrics and null intervals keep their keys, so every summary has the same set of
    // fields. Rates and interval ends are fractions from 0 to 1, not percentages.
    object[name] = OrNull(Metric(s, name));
    if (HasInterval(name)) {
      const std::optional<Interval> ci = MetricInterval(s, name);
      object[name + "CI"] = ci ? Json::array({ci->lo, ci->hi}) : Json(nullptr);
    }
  }
  return object.dump();
}

std::string FormatSummaryLine(const Summary& s) {
  // Dropping the opening brace splices the fields in behind "event". The comma is valid because
  // "requests" is written in every case, so the object is not empty.
  return "{\"event\":\"summary\"," + FormatSummaryObject(s).substr(1);
}

void PrintEvaluationTable(std::FILE* out, const std::vector<Judged>& judged, const Summary& s) {
  std::fprintf(out, "%s%lld labelled tag requests\n", MessagePrefix().c_str(),
               static_cast<long long>(s.requests));
  std::fprintf(out, "  best frame  %lld of %lld within tolerance (%s)", static_cast<long long>(s.bestHits),
               static_cast<long long>(s.bestLabels), PercentWithin(s.bestHitRate, s.bestHitRateCI).c_str());
  if (s.bestMeanDistance) {
    std::fprintf(out, ", mean distance %.2f frames over %lld found", *s.bestMeanDistance,
                 static_cast<long long>(s.bestFound));
  }
  // The leading newline ends the best frame line, which was left open for the optional mean
  // distance.
  std::fprintf(out, "\n  scene       %lld of %lld right (%s)\n", static_cast<long long>(s.sceneRight),
               static_cast<long long>(s.sceneLabels),
               PercentWithin(s.sceneAccuracy, s.sceneAccuracyCI).c_str());
  std::fprintf(out, "  repeats     precision %lld of %lld (%s), recall %lld of %lld (%s), F1 %s\n",
               static_cast<long long>(s.repeatBoth), static_cast<long long>(s.repeatFound),
               PercentWithin(s.repeatPrecision, s.repeatPrecisionCI).c_str(),
               static_cast<long long>(s.repeatBoth), static_cast<long long>(s.repeatTrue),
               PercentWithin(s.repeatRecall, s.repeatRecallCI).c_str(), Percent(s.repeatF1).c_str());
  PrintConfusion(out, judged);
}

}  // namespace vimoratag_tool
