#include "similarity/ahash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "core/constants.h"
#include "similarity/ahash_blocks.h"
#include "tests/test_support.h"

using QVVimoraTag::AHash12x12;
using QVVimoraTag::AHash12x12_C;
using QVVimoraTag::kHashCellCount;

namespace {

using HashFn = int32_t (*)(const uint8_t*, int32_t, int32_t, int32_t*);

// Every form this build has, each against the plain one; the entry point is
// checked too, since it is what the frame pipeline calls.
struct HashForm {
  const char* name;
  HashFn hash;
  HashFn blockValues;
  bool needsAvx2 = false;
};

const HashForm kAllFastForms[] = {
    {"AHash12x12", &AHash12x12, &QVVimoraTag::AHash12x12BlockValues},
#if VT_HAS_SSE2
    {"AHash12x12_SSE2", &QVVimoraTag::AHash12x12_SSE2, &QVVimoraTag::AHash12x12BlockValues_SSE2},
#endif
#if VT_HAS_AVX2
    {"AHash12x12_AVX2", &QVVimoraTag::AHash12x12_AVX2, &QVVimoraTag::AHash12x12BlockValues_AVX2, true},
#endif
#if VT_HAS_NEON
    {"AHash12x12_NEON", &QVVimoraTag::AHash12x12_NEON, &QVVimoraTag::AHash12x12BlockValues_NEON},
#endif
};

// The forms this processor can run.
std::vector<HashForm> FastForms() { return vt_test::FormsThisProcessorRuns(kAllFastForms); }

struct Plane {
  int32_t width;
  int32_t height;
  std::vector<uint8_t> px;

  Plane(int32_t w, int32_t h, uint8_t fill = 0)
      : width(w), height(h), px(static_cast<size_t>(w) * static_cast<size_t>(h), fill) {}
  uint8_t& at(int32_t x, int32_t y) { return px[static_cast<size_t>(y) * width + x]; }
  void FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t v) {  // inclusive
    for (int32_t y = y0; y <= y1; ++y) {
      for (int32_t x = x0; x <= x1; ++x) at(x, y) = v;
    }
  }
};

// Runs every form, insists they agree bit for bit, and returns the cells.
std::vector<int32_t> HashOf(const Plane& p) {
  std::vector<int32_t> plain(kHashCellCount, -7);
  EXPECT_EQ(AHash12x12_C(p.px.data(), p.width, p.height, plain.data()), 0);
  for (const HashForm& form : FastForms()) {
    std::vector<int32_t> fast(kHashCellCount, -7);
    EXPECT_EQ(form.hash(p.px.data(), p.width, p.height, fast.data()), 0) << form.name;
    EXPECT_EQ(plain, fast) << form.name << " " << p.width << "x" << p.height;
  }
  return plain;
}

std::vector<int32_t> CellsWhere(bool (*isOne)(int32_t row, int32_t col)) {
  std::vector<int32_t> cells(kHashCellCount);
  for (int32_t i = 0; i < kHashCellCount; ++i) cells[i] = isOne(i / 12, i % 12) ? 1 : 0;
  return cells;
}

const std::vector<int32_t> kZeros(kHashCellCount, 0);

TEST(AHash, UniformImageGivesAllZeros) {
  for (uint8_t v : {0, 77, 255}) {
    EXPECT_EQ(HashOf(Plane(640, 480, v)), kZeros) << int(v);
  }
}

TEST(AHash, BlackUpperHalfWhiteLowerHalf) {
  Plane p(640, 480, 0);
  p.FillRect(0, 240, 639, 479, 255);
  EXPECT_EQ(HashOf(p), CellsWhere([](int32_t row, int32_t) { return row >= 6; }));
}

// The grid of a 640 x 480 image spans columns 128..511 and rows 96..383; a line
// of 255 just inside an edge lights the blocks along it, just outside nothing.
TEST(AHash, GridEdgesOf640x480) {
  struct Case {
    bool column;
    int32_t pos;
    int32_t litIndex;  // block column / row that lights, or -1
  };
  for (const Case& c :
       {Case{true, 127, -1}, Case{true, 128, 0}, Case{true, 511, 11}, Case{true, 512, -1},
        Case{false, 95, -1}, Case{false, 96, 0}, Case{false, 383, 11}, Case{false, 384, -1}}) {
    Plane p(640, 480, 0);
    if (c.column) {
      p.FillRect(c.pos, 0, c.pos, 479, 255);
    } else {
      p.FillRect(0, c.pos, 639, c.pos, 255);
    }
    std::vector<int32_t> expected(kHashCellCount, 0);
    for (int32_t k = 0; c.litIndex >= 0 && k < 12; ++k) {
      expected[c.column ? k * 12 + c.litIndex : c.litIndex * 12 + k] = 1;
    }
    EXPECT_EQ(HashOf(p), expected) << (c.column ? "column " : "row ") << c.pos;
  }
}

TEST(AHash, PixelsOutsideTheCentreDoNotMatter) {
  std::mt19937 rng(7);
  Plane p(640, 480);
  for (auto& v : p.px) v = static_cast<uint8_t>(rng());
  const std::vector<int32_t> before = HashOf(p);
  ASSERT_NE(before, kZeros);
  for (int32_t y = 0; y < 480; ++y) {
    for (int32_t x = 0; x < 640; ++x) {
      if (x < 128 || x > 511 || y < 96 || y > 383) p.at(x, y) = static_cast<uint8_t>(rng());
    }
  }
  EXPECT_EQ(HashOf(p), before);
}

// Block values truncate: 767 ones and a zero average 0.9987, which counts as 0
// against a neighbour of all ones.
TEST(AHash, BlockValuesTruncate) {
  Plane p(640, 480, 0);
  p.FillRect(128, 96, 159, 119, 1);  // block (0, 0)
  p.at(128, 96) = 0;
  p.FillRect(160, 96, 191, 119, 1);  // block (0, 1)
  std::vector<int32_t> expected(kHashCellCount, 0);
  expected[1] = 1;
  EXPECT_EQ(HashOf(p), expected);
}

// From 12 to 19 pixels a block has no width (or height): every value is 0.
TEST(AHash, EmptyBlocksGiveZeros) {
  for (auto wh : {std::pair<int32_t, int32_t>{19, 480}, {640, 19}, {12, 12}}) {
    Plane p(wh.first, wh.second, 0);
    p.FillRect(0, p.height / 2, p.width - 1, p.height - 1, 255);
    EXPECT_EQ(HashOf(p), kZeros) << wh.first << "x" << wh.second;
  }
  Plane p(20, 480, 0);  // first width with one-pixel blocks
  p.FillRect(0, 240, 19, 479, 255);
  EXPECT_EQ(HashOf(p), CellsWhere([](int32_t row, int32_t) { return row >= 6; }));
}

std::string PointerText(const void* p) {
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%p", p);
  return buf;
}

TEST(AHash, RefusesTinyOrMissingPlanes) {
  Plane p(640, 480, 9);
  struct Case {
    const uint8_t* src;
    int32_t w;
    int32_t h;
  };
  for (const Case& c : {Case{p.px.data(), 11, 480}, Case{p.px.data(), 640, 11}, Case{nullptr, 640, 480},
                        Case{p.px.data(), -5, 480}}) {
    std::vector<HashFn> forms = {&AHash12x12_C, &QVVimoraTag::AHash12x12BlockValues_C};
    for (const HashForm& form : FastForms()) {
      forms.push_back(form.hash);
      forms.push_back(form.blockValues);
    }
    for (HashFn fn : forms) {
      std::vector<int32_t> out(kHashCellCount, 42);
      vt_test::LogCapture log;
      EXPECT_EQ(fn(c.src, c.w, c.h, out.data()), -1);
      const auto lines = log.Lines();
      EXPECT_EQ(lines.size(), 1u);
      EXPECT_TRUE(vt_test::HasLine(lines, 'E', "E", "AHash12x12",
                                   "error: param src " + PointerText(c.src) + ", width " +
                                       std::to_string(c.w) + ", height " + std::to_string(c.h) + "."));
      EXPECT_EQ(out, std::vector<int32_t>(kHashCellCount, 42));
    }
  }
}

// Every fast form must reproduce the plain form on any content and size: the
// block values themselves, not only the cells. The sizes reach each way of
// summing: blocks narrower than 16 (chunk sums and single bytes), blocks of
// one to four 16-byte chunks with and without a masked tail (320: 16 wide,
// 340: 17, 640: 32, 660: 33, 960: 48, 1024: 51, 1280: 64, 1300: 65), the AVX2
// form's 16 to 95 (the same widths), blocks it hands to the SSE2 form (2000:
// 100, 2560: 128, 2600: 130, 2660: 133) and wider ones (1920, 3360, 4000), even and odd block heights, empty
// blocks and very long or very tall blocks (3276 x 1, 1 x 3276).
TEST(AHash, FastFormMatchesPlainForm) {
  std::mt19937 rng(1234);
  const std::pair<int32_t, int32_t> sizes[] = {
      {12, 12},    {20, 20},    {37, 53},    {100, 77},    {160, 60},  {239, 181}, {640, 480},
      {640, 500},  {641, 479},  {480, 640},  {1920, 1080}, {3360, 60}, {3380, 24}, {3520, 60},
      {4000, 30},  {65536, 20}, {20, 65536}, {320, 240},   {340, 250}, {660, 500}, {960, 540},
      {1024, 768}, {1280, 720}, {1300, 100}, {2000, 50},   {2560, 40}, {2600, 40}, {2660, 30}};
  for (const auto& s : sizes) {
    Plane p(s.first, s.second);
    for (int pattern = 0; pattern < 3; ++pattern) {
      for (auto& v : p.px) {
        const uint32_t r = rng();
        v = pattern == 0   ? static_cast<uint8_t>(r)
            : pattern == 1 ? static_cast<uint8_t>(r % 3 + 126)
                           : static_cast<uint8_t>((r & 1) * 255);
      }
      std::vector<int32_t> plain(144, -1);
      ASSERT_EQ(QVVimoraTag::AHash12x12BlockValues_C(p.px.data(), p.width, p.height, plain.data()), 0);
      for (const HashForm& form : FastForms()) {
        std::vector<int32_t> fast(144, -2);
        ASSERT_EQ(form.blockValues(p.px.data(), p.width, p.height, fast.data()), 0) << form.name;
        EXPECT_EQ(fast, plain) << form.name << " " << s.first << " x " << s.second << " pattern " << pattern;
      }
      HashOf(p);
    }
  }
}

// The brightest blocks at the tallest heights a form sums in 16-bit lanes
// (blocks 16 to 51 wide, 128 rows: 640 x 2560 and the like) and one row
// beyond (2580: 129 rows), where a lane that gained 2 x 255 per row would
// wrap: every block value must still be the plain form's.
TEST(AHash, FastFormsSumTallBrightBlocksExactly) {
  std::mt19937 rng(99);
  for (int32_t width : {320, 640, 660, 1024}) {
    for (int32_t height : {2560, 2580}) {
      Plane p(width, height);
      for (int pattern = 0; pattern < 2; ++pattern) {
        for (auto& v : p.px) {
          v = pattern == 0 ? 255 : static_cast<uint8_t>(254 + rng() % 2);
        }
        std::vector<int32_t> plain(144, -1);
        ASSERT_EQ(QVVimoraTag::AHash12x12BlockValues_C(p.px.data(), p.width, p.height, plain.data()), 0);
        for (const HashForm& form : FastForms()) {
          std::vector<int32_t> fast(144, -2);
          ASSERT_EQ(form.blockValues(p.px.data(), p.width, p.height, fast.data()), 0) << form.name;
          EXPECT_EQ(fast, plain) << form.name << " " << width << " x " << height << " pattern " << pattern;
        }
      }
    }
  }
}

// A bright column at the first and at the last pixel of every block column:
// a run summed across block boundaries must credit each byte to its block.
void ExpectBlockEdges(HashFn blockValues, int32_t width, int32_t height) {
  Plane p(width, height, 10);
  std::vector<int32_t> values(144);
  ASSERT_EQ(blockValues(p.px.data(), p.width, p.height, values.data()), 0);
  const int32_t bw = static_cast<int32_t>(static_cast<float>(p.width) * 0.6f / 12.0f);
  const int32_t left = static_cast<int32_t>(static_cast<float>(p.width) * 0.2f);
  for (int32_t c = 0; c < 12; c += 2) {
    p.FillRect(left + c * bw, 0, left + c * bw, p.height - 1, 255);  // first column of even blocks
  }
  for (int32_t c = 1; c < 12; c += 2) {
    p.FillRect(left + c * bw + bw - 1, 0, left + c * bw + bw - 1, p.height - 1, 255);  // last of odd ones
  }
  std::vector<int32_t> lit(144);
  ASSERT_EQ(blockValues(p.px.data(), p.width, p.height, lit.data()), 0);
  for (int32_t i = 0; i < 144; ++i) {
    EXPECT_EQ(values[i], 10) << i;
    EXPECT_EQ(lit[i], (10 * (bw - 1) + 255) / bw) << width << " block " << i;  // one column of 255
  }
}

TEST(AHash, BlockEdgesOfRowSums) {
  for (auto wh :
       {std::pair<int32_t, int32_t>{640, 480}, {160, 40}, {3360, 60}, {1024, 768}, {340, 40}, {2600, 40}}) {
    SCOPED_TRACE("AHash12x12_C");
    ExpectBlockEdges(&QVVimoraTag::AHash12x12BlockValues_C, wh.first, wh.second);
    for (const HashForm& form : FastForms()) {
      SCOPED_TRACE(form.name);
      ExpectBlockEdges(form.blockValues, wh.first, wh.second);
    }
  }
}

// The mean is a float sum of the block values in index order. Block values
// of real planes (0..255) sum exactly in integers; values too large for that,
// where the float sum rounds, must take the float loop itself: around a
// million, the rounding moves the mean across some of the values.
TEST(AHash, BinarizeSumsInIndexOrder) {
  std::mt19937 rng(99);
  const std::pair<int32_t, int32_t> ranges[] = {
      {0, 255}, {0, 116508}, {1000000, 1000040}, {-300, 300}, {0, 1 << 30}};
  int roundingDecides = 0;
  for (const auto& range : ranges) {
    std::uniform_int_distribution<int32_t> value(range.first, range.second);
    for (int round = 0; round < 50; ++round) {
      int32_t values[144];
      for (int32_t& v : values) v = value(rng);
      float total = 0.0f;
      int64_t exact = 0;
      for (int32_t v : values) {
        total += static_cast<float>(v);
        exact += v;
      }
      const float mean = total / 144.0f;
      const float exactMean = static_cast<float>(exact) / 144.0f;
      int32_t cells[144];
      QVVimoraTag::ahash_blocks::Binarize(values, cells);
      for (int i = 0; i < 144; ++i) {
        const int32_t expected = static_cast<float>(values[i]) > mean ? 1 : 0;
        ASSERT_EQ(cells[i], expected) << range.first << ".." << range.second << " cell " << i;
        roundingDecides += expected != (static_cast<float>(values[i]) > exactMean ? 1 : 0);
      }
    }
  }
  EXPECT_GT(roundingDecides, 0);
}

}  // namespace
