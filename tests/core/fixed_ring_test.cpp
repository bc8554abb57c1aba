// The analyzer's fixed-capacity queue: first in, first out, the oldest
// element dropped when full, copies that keep the order, and storage that
// construction leaves alone (the frame-tag queue is 678 KB).
#include "core/fixed_ring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace {

using Ring = QVVimoraTag::FixedRing<int32_t, 4>;

std::vector<int32_t> Contents(const Ring& ring) {
  std::vector<int32_t> out;
  for (std::size_t i = 0; i < ring.size(); ++i) {
    out.push_back(ring[i]);
  }
  return out;
}

// A script of operations on one ring: n > 0 pushes n, 0 pops the front,
// -1 clears. After it the ring holds `expected`, oldest first.
struct RingCase {
  const char* name;
  std::vector<int32_t> script;
  std::vector<int32_t> expected;
};

TEST(FixedRing, KeepsTheNewestElementsInOrder) {
  const RingCase kCases[] = {
      {"empty", {}, {}},
      {"below capacity", {1, 2, 3}, {1, 2, 3}},
      {"full", {1, 2, 3, 4}, {1, 2, 3, 4}},
      {"one past full drops the oldest", {1, 2, 3, 4, 5}, {2, 3, 4, 5}},
      {"twice around", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {7, 8, 9, 10}},
      {"pop then push across the end", {1, 2, 3, 4, 0, 0, 5, 6, 7}, {4, 5, 6, 7}},
      {"pop on empty does nothing", {0, 0, 1}, {1}},
      {"pop to empty", {1, 2, 0, 0}, {}},
      {"clear after a wrap starts again", {1, 2, 3, 4, 5, 6, -1, 7, 8}, {7, 8}},
  };
  for (const RingCase& c : kCases) {
    Ring ring;
    for (const int32_t op : c.script) {
      if (op > 0) {
        ring.push_back(op);
      } else if (op == 0) {
        ring.pop_front();
      } else {
        ring.clear();
      }
    }
    EXPECT_EQ(Contents(ring), c.expected) << c.name;
    std::vector<int32_t> walked;
    ring.ForEach([&walked](int32_t v) { walked.push_back(v); });
    EXPECT_EQ(walked, c.expected) << c.name;
    EXPECT_EQ(ring.size(), c.expected.size()) << c.name;
    EXPECT_EQ(ring.empty(), c.expected.empty()) << c.name;
    if (!c.expected.empty()) {
      EXPECT_EQ(ring.front(), c.expected.front()) << c.name;
      EXPECT_EQ(ring.back(), c.expected.back()) << c.name;
    }
  }
}

// A copy of a ring that has wrapped holds the same elements in the same
// order and then goes its own way; assignment replaces what was there.
TEST(FixedRing, CopiesAreIndependentAndKeepTheOrder) {
  Ring ring;
  for (int32_t v = 1; v <= 6; ++v) {
    ring.push_back(v);
  }
  ring.pop_front();
  Ring copy(ring);
  EXPECT_EQ(Contents(copy), (std::vector<int32_t>{4, 5, 6}));
  copy.push_back(7);
  copy.push_back(8);
  EXPECT_EQ(Contents(copy), (std::vector<int32_t>{5, 6, 7, 8}));
  EXPECT_EQ(Contents(ring), (std::vector<int32_t>{4, 5, 6}));

  Ring assigned;
  assigned.push_back(99);
  assigned = copy;
  EXPECT_EQ(Contents(assigned), (std::vector<int32_t>{5, 6, 7, 8}));
  const Ring& same = assigned;
  assigned = same;  // self-assignment keeps the contents
  EXPECT_EQ(Contents(assigned), (std::vector<int32_t>{5, 6, 7, 8}));
}

// Construction writes the head and the size only: the storage bytes keep
// whatever the memory held, also when the ring is value-initialised.
TEST(FixedRing, ConstructionLeavesTheStorageUntouched) {
  using Big = QVVimoraTag::FixedRing<uint8_t, 4096>;
  alignas(Big) unsigned char memory[sizeof(Big)];
  for (const bool valueInit : {false, true}) {
    std::memset(memory, 0xA5, sizeof(memory));
    // The pattern must reach memory: the compiler may otherwise drop stores
    // to storage that an object is about to be constructed in.
    asm volatile("" : : "r"(memory) : "memory");
    Big* ring = valueInit ? new (memory) Big() : new (memory) Big;
    EXPECT_TRUE(ring->empty());
    asm volatile("" : : "r"(memory) : "memory");
    std::size_t untouched = 0;
    for (std::size_t i = 0; i < sizeof(memory); ++i) {
      untouched += memory[i] == 0xA5 ? 1 : 0;
    }
    // Everything but the two counters, which are zero.
    EXPECT_EQ(untouched, sizeof(memory) - 2 * sizeof(std::size_t)) << "value-initialised " << valueInit;
    ring->push_back(7);
    EXPECT_EQ(ring->front(), 7);
    ring->~Big();
  }
}

}  // namespace
