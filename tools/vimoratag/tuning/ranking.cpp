/*
 * Orders a sweep's variants by the chosen metrics and prints them as a table. ParseRankKeys yields
 * the metric names, RankVariants turns them into a list of indices into `summaries`, and
 * LeaderOverlap and PrintRankedTable follow that list. The summaries and the plan's variants must
 * therefore be in the same order, as one index serves both. Printing needs at least one key, which
 * a successful parse guarantees.
 */
#include "tools/vimoratag/tuning/ranking.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <set>

namespace vimoratag_tool {

namespace {

// -1: a before b, 1: b before a, 0: tied.
int Compare(const std::optional<double>& a, const std::optional<double>& b, bool higher) {
  // Decided before the direction is looked at, so a missing value sorts last whether higher or
  // lower is better.
  if (a.has_value() != b.has_value()) return a.has_value() ? -1 : 1;
  if (!a || *a == *b) return 0;
  // With lower better, a = 2 and b = 5: (2 > 5) is false and equals `higher`, so a comes first.
  return (*a > *b) == higher ? -1 : 1;
}

bool KnownMetric(const std::string& name) {
  const std::vector<std::string>& names = MetricNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Each name brings its own leading space, so the message before it ends without one.
std::string ExpectedNames() {
  std::string text;
  for (const std::string& name : MetricNames()) text += " " + name;
  return text;
}

}  // namespace

bool ParseRankKeys(const std::string& text, std::vector<std::string>& keys, std::string& error) {
  keys.clear();
  std::set<std::string> seen;
  size_t start = 0;
  while (true) {
    // An empty text or a trailing comma yields an empty name, which goes through the same lookup
    // as the others. On failure `keys` still holds the names accepted so far, so callers should go
    // by the return value.
    const size_t comma = text.find(',', start);
    const std::string name =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!KnownMetric(name)) {
      error = "--rank " + text + ": \"" + name + "\" is not a metric; expected one of" + ExpectedNames();
      return false;
    }
    if (!seen.insert(name).second) {
      error = "--rank " + text + ": " + name + " is given twice";
      return false;
    }
    keys.push_back(name);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Only a lone key gets the tie-breaker: "bestHitRate" becomes bestHitRate, sceneAccuracy, while
  // a list of two or more is taken as given.
  if (keys.size() == 1 && keys[0] != "sceneAccuracy") keys.push_back("sceneAccuracy");
  return true;
}

std::string JoinRankKeys(const std::vector<std::string>& keys) {
  std::string text;
  for (size_t i = 0; i < keys.size(); ++i) text += (i == 0 ? "" : ", then ") + keys[i];
  return text;
}

std::vector<size_t> RankVariants(const std::vector<Summary>& summaries,
                                 const std::vector<std::string>& keys) {
  std::vector<size_t> order(summaries.size());
  std::iota(order.begin(), order.end(), 0);
  // The indices start in variant order and the sort is stable, so full ties keep that order. The
  // first key that tells two variants apart decides, and later keys are not read.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    for (const std::string& key : keys) {
      const int c = Compare(Metric(summaries[a], key), Metric(summaries[b], key), HigherIsBetter(key));
      if (c != 0) return c < 0;
    }
    return false;
  });
  return order;
}

std::vector<std::string> LeaderOverlap(const std::vector<Summary>& summaries,
                                       const std::vector<size_t>& ranked, const std::string& key) {
  // "-" is the starting mark, so variants without an interval need no case of their own. If the
  // leader has none, all the others keep it.
  std::vector<std::string> marks(ranked.size(), "-");
  if (ranked.empty()) return marks;
  marks[0] = "leader";
  const std::optional<Interval> leader = MetricInterval(summaries[ranked[0]], key);
  if (!leader) return marks;
  for (size_t r = 1; r < ranked.size(); ++r) {
    const std::optional<Interval> ci = MetricInterval(summaries[ranked[r]], key);
    // An interval lying apart gives an empty mark, which differs from "-": the comparison was made
    // and found no overlap.
    if (ci) marks[r] = Overlap(*ci, *leader) ? "overlaps" : "";
  }
  return marks;
}

std::string MetricCell(const Summary& summary, const std::string& name) {
  const std::optional<double> value = Metric(summary, name);
  if (!value) return "null";
  char text[64];
  const std::optional<Interval> ci = MetricInterval(summary, name);
  // Metrics with an interval show three fixed decimals; the others show up to four significant
  // digits, so 5 prints as "5".
  if (ci) {
    std::snprintf(text, sizeof text, "%.3f [%.3f, %.3f]", *value, ci->lo, ci->hi);
  } else {
    std::snprintf(text, sizeof text, "%.4g", *value);
  }
  return text;
}

void PrintRankedTable(std::FILE* out, const SweepPlan& plan, const std::vector<Summary>& summaries,
                      const std::vector<size_t>& ranked, const std::vector<std::string>& keys) {
  const std::vector<std::string> marks = LeaderOverlap(summaries, ranked, keys.front());
  // A cell such as "0.316 [0.154, 0.540]" takes 20 characters and fits in 22. Header and rows
  // share these widths, which keeps the columns in line.
  const auto width = [](const std::string& name) { return HasInterval(name) ? 22 : 16; };
  std::fprintf(out, "%4s %7s %-8s", "rank", "variant", "vsLeader");
  for (const std::string& name : MetricNames()) std::fprintf(out, " %*s", width(name), name.c_str());
  std::fprintf(out, "  values\n");
  for (size_t r = 0; r < ranked.size(); ++r) {
    const size_t v = ranked[r];
    // Ranks and variants are counted from 0 in the code and shown from 1, but marks[r] is by rank
    // while summaries[v] is by variant.
    std::fprintf(out, "%4zu %7zu %-8s", r + 1, v + 1, marks[r].c_str());
    for (const std::string& name : MetricNames())
      std::fprintf(out, " %*s", width(name), MetricCell(summaries[v], name).c_str());
    std::string values;
    for (size_t k = 0; k < plan.keys.size(); ++k) values += " " + plan.keys[k] + "=" + plan.variants[v][k];
    std::fprintf(out, " %s\n", values.c_str());
  }
  // Without intervals for the first metric no row can be marked "overlaps", so the note is left
  // out.
  if (HasInterval(keys.front())) {
    std::fprintf(out,
                 "overlaps: the variant's 95%% interval of %s overlaps the leader's; the two are not shown "
                 "to differ\n",
                 keys.front().c_str());
  }
}

}  // namespace vimoratag_tool
