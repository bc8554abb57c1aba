// What each varied key changed: over a grid of variants, the labelled
// requests whose answer differs between variants that differ in that key
// alone. A sweep whose summaries all agree says nothing about why; this
// tells a key the library never reads on this footage from one that moved
// answers which happened to cancel out in the rates.
#ifndef VIMORATAG_TOOLS_TUNING_KEY_EFFECTS_H
#define VIMORATAG_TOOLS_TUNING_KEY_EFFECTS_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/vimoratag/tuning/evaluation.h"
#include "tools/vimoratag/tuning/variant_plan.h"

namespace vimoratag_tool {

struct KeyEffect {
  std::string key;
  int64_t changed = 0;                                   // labelled requests with an answer that moved
  int64_t best = 0, scene = 0, repeats = 0, failed = 0;  // of those, by what moved
};

// Whether the two answers differ in what the label judges: the return code,
// and each of best frame, scene and repeats that the label holds.
bool JudgedAnswersDiffer(const Label& label, const Answer& a, const Answer& b);

// True when the variants are every combination of their keys' values, each
// once: only then does "the other keys fixed" pair variants up (random draws
// rarely hold two that differ in one key alone).
bool IsFullGrid(const std::vector<Variant>& variants, size_t keys);

// One entry per key, for a full grid; `answers` by variant, each in the
// order of `requests`. None when a variant has no answer for each request.
std::vector<KeyEffect> MeasureKeyEffects(const std::vector<std::string>& keys,
                                         const std::vector<Variant>& variants,
                                         const std::vector<Judged>& requests,
                                         const std::vector<std::vector<Answer>>& answers);

// "KEY: changed nothing (0 of N labelled answers)" or
// "KEY: changed 3 of N labelled answers (best frame 2, scene 1, repeats 0, failed 0)".
std::string DescribeKeyEffect(const KeyEffect& effect, size_t requests);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_TUNING_KEY_EFFECTS_H
