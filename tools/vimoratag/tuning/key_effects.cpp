/*
 * Finds out, for each varied key, how many labelled requests got another answer when that key
 * alone changed. MeasureKeyEffects groups the variants with GroupsWithout and compares answers
 * inside each group with WhatMoved, the same comparison JudgedAnswersDiffer offers to callers. It
 * does not check the shape of the grid itself: IsFullGrid is for the caller to ask first, since
 * the groups pair up variants fully only on a complete grid.
 */
#include "tools/vimoratag/tuning/key_effects.h"

#include <map>
#include <set>

namespace vimoratag_tool {

namespace {

// Two answers without a best frame are equal, whatever number they hold.
bool BestDiffers(const Answer& a, const Answer& b) {
  return a.hasBest != b.hasBest || (a.hasBest && a.best != b.best);
}

// A failed call answers nothing, so only the return code is compared then.
struct Moved {
  bool failed = false, best = false, scene = false, repeats = false;
  bool Any() const { return failed || best || scene || repeats; }
};

Moved WhatMoved(const Label& label, const Answer& a, const Answer& b) {
  Moved m;
  m.failed = a.ret != b.ret;
  // Two calls that failed with the same code count as unmoved; with different codes only `failed`
  // is set.
  if (m.failed || a.ret != 0) return m;
  m.best = label.hasBest && BestDiffers(a, b);
  m.scene = label.hasScene && a.scene != b.scene;
  m.repeats = label.hasRepeats && a.repeats != b.repeats;
  return m;
}

// The variants that share every value but key k's, each group in variant order.
std::vector<std::vector<size_t>> GroupsWithout(const std::vector<Variant>& variants, size_t k) {
  // Keyed by the variant with key k's value taken out. For (1,a), (1,b), (2,a), (2,b) and k = 0
  // the groups are variants 0 and 2, and variants 1 and 3.
  std::map<Variant, std::vector<size_t>> groups;
  for (size_t v = 0; v < variants.size(); ++v) {
    Variant others = variants[v];
    others.erase(others.begin() + static_cast<std::ptrdiff_t>(k));
    groups[others].push_back(v);
  }
  std::vector<std::vector<size_t>> out;
  for (auto& entry : groups) out.push_back(std::move(entry.second));
  return out;
}

}  // namespace

bool JudgedAnswersDiffer(const Label& label, const Answer& a, const Answer& b) {
  return WhatMoved(label, a, b).Any();
}

// Two keys with 2 and 3 distinct values need exactly 6 variants, all different.
bool IsFullGrid(const std::vector<Variant>& variants, size_t keys) {
  if (variants.empty() || keys == 0) return false;
  std::vector<std::set<std::string>> values(keys);
  for (const Variant& variant : variants) {
    if (variant.size() != keys) return false;
    for (size_t k = 0; k < keys; ++k) values[k].insert(variant[k]);
  }
  size_t product = 1;
  for (const std::set<std::string>& set : values) {
    // Each set holds at least one value here, so `product` stays between 1 and the number of
    // variants: the division is valid and the multiplication cannot overflow.
    if (set.size() > variants.size() / product) return false;  // more cells than variants
    product *= set.size();
  }
  // The count alone is not enough: one combination given twice can hide another that is absent.
  const std::set<Variant> distinct(variants.begin(), variants.end());
  return product == variants.size() && distinct.size() == variants.size();
}

std::vector<KeyEffect> MeasureKeyEffects(const std::vector<std::string>& keys,
                                         const std::vector<Variant>& variants,
                                         const std::vector<Judged>& requests,
                                         const std::vector<std::vector<Answer>>& answers) {
  std::vector<KeyEffect> effects;
  // Parts come from a shared folder: a variant that answered another number
  // of requests cannot be set beside the others.
  if (answers.size() != variants.size()) return effects;
  for (const std::vector<Answer>& a : answers) {
    if (a.size() != requests.size()) return effects;
  }
  for (size_t k = 0; k < keys.size(); ++k) {
    KeyEffect effect;
    effect.key = keys[k];
    const std::vector<std::vector<size_t>> groups = GroupsWithout(variants, k);
    for (size_t r = 0; r < requests.size(); ++r) {
      // Gathered over all groups, so a request counts at most once per key however many groups it
      // moved in.
      Moved any;
      for (const std::vector<size_t>& group : groups) {
        // Comparing with the first variant is enough for `changed`: if none differs from the
        // first, no two differ from each other. A group of one compares nothing.
        for (size_t i = 1; i < group.size(); ++i) {
          const Moved m = WhatMoved(requests[r].label, answers[group[0]][r], answers[group[i]][r]);
          any.failed |= m.failed;
          any.best |= m.best;
          any.scene |= m.scene;
          any.repeats |= m.repeats;
        }
      }
      effect.changed += any.Any() ? 1 : 0;
      // One request can move in several ways, so these four counts may add up to more than
      // `changed`.
      effect.failed += any.failed ? 1 : 0;
      effect.best += any.best ? 1 : 0;
      effect.scene += any.scene ? 1 : 0;
      effect.repeats += any.repeats ? 1 : 0;
    }
    effects.push_back(effect);
  }
  return effects;
}

std::string DescribeKeyEffect(const KeyEffect& e, size_t requests) {
  const std::string n = std::to_string(requests);
  if (e.changed == 0) return e.key + ": changed nothing (0 of " + n + " labelled answers)";
  return e.key + ": changed " + std::to_string(e.changed) + " of " + n + " labelled answers (best frame " +
         std::to_string(e.best) + ", scene " + std::to_string(e.scene) + ", repeats " +
         std::to_string(e.repeats) + ", failed " + std::to_string(e.failed) + ")";
}

}  // namespace vimoratag_tool
