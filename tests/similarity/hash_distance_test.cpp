#include "similarity/hash_distance.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "tests/frame_tag_builders.h"
#include "tests/test_support.h"

using QVVimoraTag::ShiftedHashDistance;
using QVVimoraTag::ShiftedHashDistance_C;
using vt_tag_test::Hash;

namespace {

struct DistanceForm {
  const char* name;
  int32_t (*distance)(const int32_t*, const int32_t*);
  bool needsAvx2 = false;
};

// Every form besides the plain one this build has, the entry point first.
const DistanceForm kAllFastForms[] = {
    {"ShiftedHashDistance", ShiftedHashDistance},
    {"ShiftedHashDistanceBits", QVVimoraTag::ShiftedHashDistanceBits},
#if VT_HAS_SSE2
    {"ShiftedHashDistance_SSE2", QVVimoraTag::ShiftedHashDistance_SSE2},
#endif
#if VT_HAS_AVX2
    {"ShiftedHashDistance_AVX2", QVVimoraTag::ShiftedHashDistance_AVX2, true},
#endif
#if VT_HAS_NEON
    {"ShiftedHashDistance_NEON", QVVimoraTag::ShiftedHashDistance_NEON},
#endif
};

// The forms this processor can run.
const std::vector<DistanceForm>& FastForms() {
  static const std::vector<DistanceForm> forms = vt_test::FormsThisProcessorRuns(kAllFastForms);
  return forms;
}

void ExpectSameDistance(const Hash& a, const Hash& b) {
  const int32_t ref = ShiftedHashDistance_C(a.data(), b.data());
  const int32_t back = ShiftedHashDistance_C(b.data(), a.data());
  for (const DistanceForm& form : FastForms()) {
    EXPECT_EQ(form.distance(a.data(), b.data()), ref) << form.name;
    EXPECT_EQ(form.distance(b.data(), a.data()), back) << form.name;
  }
}

Hash RandomHash(std::mt19937& rng, double density) {
  std::bernoulli_distribution bit(density);
  Hash h(144);
  for (auto& c : h) c = bit(rng) ? 1 : 0;
  return h;
}

// b is a moved down by k cells (cells shifted in are fill).
Hash ShiftedCopy(const Hash& a, int k, int32_t fill) {
  Hash b(144, fill);
  for (int j = 0; j + k < 144; ++j) b[j] = a[j + k];
  return b;
}

TEST(ShiftedHashDistance, HandComputedCases) {
  // Alternating patterns differ everywhere at shift 0 and match at shift 1.
  EXPECT_EQ(
      ShiftedHashDistance_C(vt_tag_test::AlternatingHash(0).data(), vt_tag_test::AlternatingHash(1).data()),
      0);
  EXPECT_EQ(
      ShiftedHashDistance(vt_tag_test::AlternatingHash(0).data(), vt_tag_test::AlternatingHash(1).data()), 0);
  // Upper half against lower half: at shift k both directions mismatch in
  // 144 - 2k of 144 - k cells; the best is k = 71: (int)(144 / 73 * 2) = 3.
  const Hash upper = vt_tag_test::HalfHash(true);
  const Hash lower = vt_tag_test::HalfHash(false);
  EXPECT_EQ(ShiftedHashDistance_C(upper.data(), lower.data()), 3);
  EXPECT_EQ(ShiftedHashDistance(upper.data(), lower.data()), 3);
  // Identical hashes.
  EXPECT_EQ(ShiftedHashDistance(upper.data(), upper.data()), 0);
}

TEST(ShiftedHashDistance, FastFormMatchesReferenceOnRandomHashes) {
  std::mt19937 rng(20240611);
  for (double density : {0.05, 0.3, 0.5, 0.7, 0.95}) {
    for (int i = 0; i < 80; ++i) {
      ExpectSameDistance(RandomHash(rng, density), RandomHash(rng, density));
    }
  }
}

TEST(ShiftedHashDistance, FastFormMatchesReferenceOnAdversarialHashes) {
  std::mt19937 rng(7);
  const Hash zeros(144, 0);
  const Hash ones(144, 1);
  std::vector<Hash> hashes = {zeros,
                              ones,
                              vt_tag_test::AlternatingHash(0),
                              vt_tag_test::AlternatingHash(1),
                              vt_tag_test::HalfHash(true),
                              vt_tag_test::HalfHash(false)};
  // Single cells at the word edges of the packed form.
  for (int pos : {0, 1, 62, 63, 64, 65, 71, 72, 127, 128, 129, 142, 143}) {
    Hash h = zeros;
    h[pos] = 1;
    hashes.push_back(h);
    Hash g = ones;
    g[pos] = 0;
    hashes.push_back(g);
  }
  for (const auto& a : hashes) {
    for (const auto& b : hashes) ExpectSameDistance(a, b);
  }
  // Shifted copies, including shifts beyond the last one compared (71).
  const Hash base = RandomHash(rng, 0.5);
  for (int k = 0; k <= 80; ++k) {
    ExpectSameDistance(base, ShiftedCopy(base, k, 0));
    ExpectSameDistance(base, ShiftedCopy(base, k, 1));
  }
}

TEST(ShiftedHashDistance, CellsOtherThanZeroAndOneUseThePlainForm) {
  std::mt19937 rng(3);
  Hash a = RandomHash(rng, 0.5);
  Hash b = RandomHash(rng, 0.5);
  a[17] = 2;
  ExpectSameDistance(a, b);
  EXPECT_NE(ShiftedHashDistance_C(a.data(), b.data()), -1);
  // Extreme cells must neither overflow nor lose the fallback.
  Hash big(144, INT32_MAX);
  Hash small(144, INT32_MIN);
  ExpectSameDistance(big, small);
  EXPECT_EQ(ShiftedHashDistance(big.data(), small.data()), 144);
  // A cell of 3 or -2 keeps bit 0 like 1 or 0 but is not a valid cell.
  Hash c = RandomHash(rng, 0.5);
  for (int32_t odd : {3, -2, 1 << 30, -1}) {
    Hash d = c;
    d[100] = odd;
    ExpectSameDistance(c, d);
  }
  b[0] = -1;
  ExpectSameDistance(a, b);
}

}  // namespace
