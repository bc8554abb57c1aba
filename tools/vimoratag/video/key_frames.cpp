#include "tools/vimoratag/video/key_frames.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace vimoratag_tool {

namespace {

// Where a coordinate stands `step` of `steps` of the way from `a` to `b`,
// rounded half away from zero in exact integer arithmetic.
int32_t Between(int32_t a, int32_t b, int64_t step, int64_t steps) {
  const int64_t moved = int64_t{b - a} * step;
  const int64_t rounded =
      moved >= 0 ? (2 * moved + steps) / (2 * steps) : -((-2 * moved + steps) / (2 * steps));
  return static_cast<int32_t>(a + rounded);
}

PixelBox BoxBetween(const PixelBox& a, const PixelBox& b, int64_t step, int64_t steps, bool nearerA) {
  PixelBox box;
  box.x0 = Between(a.x0, b.x0, step, steps);
  box.y0 = Between(a.y0, b.y0, step, steps);
  box.x1 = Between(a.x1, b.x1, step, steps);
  box.y1 = Between(a.y1, b.y1, step, steps);
  box.conf = nearerA ? a.conf : b.conf;
  // Inside the frame and of positive area, as both ends are: each side is
  // off its exact place by at most one half, so a side of exact length
  // l >= 1 comes out above l - 1, and only a side that ends off by one half
  // each way, the left moving right and the right moving left, would reach
  // l - 1; such a box was longer than l at `a` and shorter than l at `b`,
  // which a side of at least 1 at `b` rules out.
  return box;
}

bool BoxBefore(const PixelBox& a, const PixelBox& b) {
  if (a.y0 != b.y0) return a.y0 < b.y0;
  if (a.x0 != b.x0) return a.x0 < b.x0;
  if (a.x1 != b.x1) return a.x1 < b.x1;
  return a.y1 < b.y1;
}

// For each item of `a`, the index of its partner in `b` or -1: pairs by
// falling overlap, each item in at most one pair.
template <typename T, typename BoxOf>
std::vector<int> Pairs(const std::vector<T>& a, const std::vector<T>& b, BoxOf boxOf) {
  struct Candidate {
    double overlap;
    size_t i;
    size_t j;
  };
  std::vector<Candidate> candidates;
  for (size_t i = 0; i < a.size(); ++i) {
    for (size_t j = 0; j < b.size(); ++j) {
      const double overlap = Overlap(boxOf(a[i]), boxOf(b[j]));
      if (overlap >= kPairOverlap) candidates.push_back({overlap, i, j});
    }
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& x, const Candidate& y) { return x.overlap > y.overlap; });
  std::vector<int> partner(a.size(), -1);
  std::vector<bool> taken(b.size(), false);
  for (const Candidate& c : candidates) {
    if (partner[c.i] >= 0 || taken[c.j]) continue;
    partner[c.i] = static_cast<int>(c.j);
    taken[c.j] = true;
  }
  return partner;
}

// `make(x, y)` builds the carried item of a pair (y null: x alone).
template <typename T, typename BoxOf, typename Make>
std::vector<T> Carry(const std::vector<T>& a, const std::vector<T>* b, bool nearerA, BoxOf boxOf, Make make) {
  std::vector<T> carried;
  if (b == nullptr) return a;
  const std::vector<int> partner = Pairs(a, *b, boxOf);
  std::vector<bool> paired(b->size(), false);
  for (size_t i = 0; i < a.size(); ++i) {
    if (partner[i] >= 0) {
      paired[static_cast<size_t>(partner[i])] = true;
      carried.push_back(make(a[i], (*b)[static_cast<size_t>(partner[i])]));
    } else if (nearerA) {
      carried.push_back(a[i]);
    }
  }
  for (size_t j = 0; j < b->size(); ++j) {
    if (!paired[j] && !nearerA) carried.push_back((*b)[j]);
  }
  std::stable_sort(carried.begin(), carried.end(),
                   [&boxOf](const T& x, const T& y) { return BoxBefore(boxOf(x), boxOf(y)); });
  return carried;
}

}  // namespace

LumaGrid LumaGridOf(const uint8_t* nv12, FrameSize size) {
  LumaGrid grid;
  const uint32_t side = LumaGrid::kSide;
  if (size.width < side || size.height < side) return grid;
  for (uint32_t by = 0; by < side; ++by) {
    const uint32_t y0 = by * size.height / side;
    const uint32_t y1 = (by + 1) * size.height / side;
    for (uint32_t bx = 0; bx < side; ++bx) {
      const uint32_t x0 = bx * size.width / side;
      const uint32_t x1 = (bx + 1) * size.width / side;
      uint64_t sum = 0;
      for (uint32_t y = y0; y < y1; ++y) {
        const uint8_t* row = nv12 + uint64_t{y} * size.width;
        for (uint32_t x = x0; x < x1; ++x) sum += row[x];
      }
      const uint64_t count = uint64_t{y1 - y0} * (x1 - x0);
      grid.cells[by * side + bx] = static_cast<uint8_t>(sum / count);
    }
  }
  return grid;
}

int32_t LumaGridDistance(const LumaGrid& a, const LumaGrid& b) {
  int64_t sum = 0;
  for (size_t i = 0; i < a.cells.size(); ++i) sum += std::abs(int32_t{a.cells[i]} - int32_t{b.cells[i]});
  return static_cast<int32_t>(sum / static_cast<int64_t>(a.cells.size()));
}

KeyFramePlan::Decision KeyFramePlan::Add(const LumaGrid& frame) {
  Decision decision;
  if (!mStarted) {
    mStarted = true;
    decision.key = true;
  } else if (LumaGridDistance(frame, mKeyGrid) > kChangeThreshold) {
    decision.key = true;
    decision.previousKey = mSinceKey > 1;
  } else {
    decision.key = mSinceKey + 1 >= mCadence;
  }
  if (decision.key) {
    mKeyGrid = frame;
    mSinceKey = 0;
  } else {
    ++mSinceKey;
  }
  return decision;
}

FrameDetections CarryDetections(const FrameDetections& before, int64_t beforeIndex,
                                const FrameDetections* after, int64_t afterIndex, int64_t index) {
  const int64_t steps = after != nullptr ? afterIndex - beforeIndex : 1;
  const int64_t step = after != nullptr ? index - beforeIndex : 0;
  const bool nearerBefore = 2 * step <= steps;
  FrameDetections carried;
  const auto plainBox = [](const PixelBox& box) { return box; };
  const auto moveBox = [&](const PixelBox& a, const PixelBox& b) {
    return BoxBetween(a, b, step, steps, nearerBefore);
  };
  carried.faces = Carry(
      before.faces, after != nullptr ? &after->faces : nullptr, nearerBefore,
      [](const FaceDetection& face) { return face.box; },
      [&](const FaceDetection& a, const FaceDetection& b) {
        FaceDetection face = nearerBefore ? a : b;
        face.box = BoxBetween(a.box, b.box, step, steps, nearerBefore);
        return face;
      });
  carried.bodies =
      Carry(before.bodies, after != nullptr ? &after->bodies : nullptr, nearerBefore, plainBox, moveBox);
  carried.catFaces =
      Carry(before.catFaces, after != nullptr ? &after->catFaces : nullptr, nearerBefore, plainBox, moveBox);
  return carried;
}

}  // namespace vimoratag_tool
