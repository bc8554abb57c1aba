// The sweep's ranking: variants ordered by one metric and then others
// (--rank A,B,...), the ranked table, and which variants the leader is not
// shown to beat (their 95 % intervals of the first metric overlap).
#ifndef VIMORATAG_TOOLS_TUNING_RANKING_H
#define VIMORATAG_TOOLS_TUNING_RANKING_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/vimoratag/tuning/evaluation.h"
#include "tools/vimoratag/tuning/sweep_plan.h"

namespace vimoratag_tool {

// --rank A or A,B,...: the metrics in order. A single metric is followed by
// sceneAccuracy (unless it is sceneAccuracy). False with `error` for an
// unknown, empty or repeated name.
bool ParseRankKeys(const std::string& text, std::vector<std::string>& keys, std::string& error);

// "bestHitRate, then sceneAccuracy", for messages.
std::string JoinRankKeys(const std::vector<std::string>& keys);

// Variants best first by the first key, ties by the next and so on; a null
// metric ranks last, and variants tied on every key keep the variant order.
std::vector<size_t> RankVariants(const std::vector<Summary>& summaries, const std::vector<std::string>& keys);

// Per rank: "leader" for the first, "overlaps" where the variant's interval
// of the first key overlaps the leader's, "" where it lies apart, "-" where
// either has no interval (the key is not a rate, or is null).
std::vector<std::string> LeaderOverlap(const std::vector<Summary>& summaries,
                                       const std::vector<size_t>& ranked, const std::string& key);

// A metric as the tables show it: "0.316 [0.154, 0.540]" for a rate, "5" for
// the others, "null" for a null one.
std::string MetricCell(const Summary& summary, const std::string& name);

void PrintRankedTable(std::FILE* out, const SweepPlan& plan, const std::vector<Summary>& summaries,
                      const std::vector<size_t>& ranked, const std::vector<std::string>& keys);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_TUNING_RANKING_H
