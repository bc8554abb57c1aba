// The fast detection mode's plan: the luma grid and its distance, which
// frames become key frames, and the subjects carried between two key frames.
#include "tools/vimoratag/video/key_frames.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vimoratag_tool::CarryDetections;
using vimoratag_tool::FaceDetection;
using vimoratag_tool::FrameDetections;
using vimoratag_tool::FrameSize;
using vimoratag_tool::KeyFramePlan;
using vimoratag_tool::LumaGrid;
using vimoratag_tool::LumaGridDistance;
using vimoratag_tool::LumaGridOf;
using vimoratag_tool::PixelBox;

PixelBox Box(int32_t x0, int32_t y0, int32_t x1, int32_t y1, float conf = 0.0f) {
  PixelBox box;
  box.x0 = x0;
  box.y0 = y0;
  box.x1 = x1;
  box.y1 = y1;
  box.conf = conf;
  return box;
}

void ExpectBox(const PixelBox& box, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  EXPECT_EQ(box.x0, x0);
  EXPECT_EQ(box.y0, y0);
  EXPECT_EQ(box.x1, x1);
  EXPECT_EQ(box.y1, y1);
}

LumaGrid Flat(uint8_t value) {
  LumaGrid grid;
  grid.cells.fill(value);
  return grid;
}

TEST(LumaGrid, BlockMeansOfTheLumaAlone) {
  // 32 x 18: blocks of 2 columns and one or two rows (18 rows over 16 cells:
  // cell rows 7 and 15 take two). Luma x + 10 y; the chroma plane after it
  // is 0xff and must not count.
  const FrameSize size{32, 18};
  std::vector<uint8_t> nv12(32 * 18 * 3 / 2, 0xff);
  for (uint32_t y = 0; y < 18; ++y)
    for (uint32_t x = 0; x < 32; ++x) nv12[y * 32 + x] = static_cast<uint8_t>(x + 10 * y);
  const LumaGrid grid = LumaGridOf(nv12.data(), size);
  EXPECT_EQ(grid.cells[0], 0);        // x 0..1, row 0: (0 + 1) / 2
  EXPECT_EQ(grid.cells[15], 30);      // x 30..31, row 0: (30 + 31) / 2
  EXPECT_EQ(grid.cells[16], 10);      // row 1: (10 + 11) / 2
  EXPECT_EQ(grid.cells[7 * 16], 75);  // rows 7..8: (70 + 71 + 80 + 81) / 4
  EXPECT_EQ(grid.cells[255], 195);    // x 30..31, rows 16..17: (190 + 191 + 200 + 201) / 4
}

TEST(LumaGrid, DistanceIsTheMeanAbsoluteDifference) {
  LumaGrid a = Flat(100);
  LumaGrid b = Flat(100);
  EXPECT_EQ(LumaGridDistance(a, b), 0);
  for (size_t i = 0; i < 128; ++i) b.cells[i] = 0;  // half the cells 100 darker
  EXPECT_EQ(LumaGridDistance(a, b), 50);
  EXPECT_EQ(LumaGridDistance(b, a), 50);
  // Too small a frame for the grid: every cell 0, and no read past the frame.
  const uint8_t tiny[8 * 8 * 3 / 2] = {200};
  EXPECT_EQ(LumaGridDistance(LumaGridOf(tiny, FrameSize{8, 8}), Flat(0)), 0);
}

TEST(KeyFramePlan, EveryCadenceAndAtAChangeWithTheFrameBefore) {
  KeyFramePlan plan;
  std::vector<int> keys;
  std::vector<int> before;
  // Frames 0..29 at 100; frame 30 changes (distance 11 > 10) and stays;
  // frame 31 drifts 10 from frame 30's grid: not a change.
  for (int i = 0; i < 40; ++i) {
    const uint8_t value = i < 30 ? 100 : (i == 31 ? 121 : 111);
    const KeyFramePlan::Decision d = plan.Add(Flat(value));
    if (d.key) keys.push_back(i);
    if (d.previousKey) before.push_back(i);
  }
  EXPECT_EQ(keys, (std::vector<int>{0, 12, 24, 30}));
  EXPECT_EQ(before, (std::vector<int>{30}));  // frame 29 too
  // A change right after a key frame: the frame before is that key frame.
  KeyFramePlan next;
  EXPECT_TRUE(next.Add(Flat(0)).key);
  const KeyFramePlan::Decision d = next.Add(Flat(200));
  EXPECT_TRUE(d.key);
  EXPECT_FALSE(d.previousKey);
  // A change measured against the last key frame, not the frame before:
  // a slow drift of 1 a frame is a key frame once it is 11 away.
  KeyFramePlan drift;
  for (int i = 0; i < 11; ++i) EXPECT_EQ(drift.Add(Flat(static_cast<uint8_t>(i))).key, i == 0) << i;
  EXPECT_TRUE(drift.Add(Flat(11)).key);
}

TEST(CarryDetections, PairsMoveInAStraightLineAndTheRestStayNearTheirKeyFrame) {
  FrameDetections before;
  FrameDetections after;
  FaceDetection face;
  face.box = Box(100, 100, 140, 140, 0.6f);
  face.eyes = 2;
  face.openEyeScore = 1.0f;
  before.faces.push_back(face);
  face.box = Box(112, 96, 152, 136, 0.8f);  // overlap with the first: 0.53
  face.eyes = 0;
  face.openEyeScore = 0.0f;
  face.smile = true;
  face.smileScore = 0.7f;
  after.faces.push_back(face);
  before.bodies = {Box(0, 0, 50, 100, 0.9f), Box(300, 0, 340, 80)};  // the second has no partner
  after.bodies = {Box(0, 0, 53, 100, 0.7f), Box(500, 0, 540, 80)};   // nor this one
  before.catFaces = {Box(10, 10, 60, 60)};

  // Frame 4 of key frames 0 and 12: a third of the way, nearer the first.
  FrameDetections carried = CarryDetections(before, 0, &after, 12, 4);
  ASSERT_EQ(carried.faces.size(), 1u);
  ExpectBox(carried.faces[0].box, 104, 99, 144, 139);  // 100 + 12 / 3, 100 - 4 / 3 rounded
  EXPECT_EQ(carried.faces[0].box.conf, 0.6f);
  EXPECT_EQ(carried.faces[0].eyes, 2);
  EXPECT_FALSE(carried.faces[0].smile);
  ASSERT_EQ(carried.bodies.size(), 2u);
  ExpectBox(carried.bodies[0], 0, 0, 51, 100);  // 50 + 3 / 3
  ExpectBox(carried.bodies[1], 300, 0, 340, 80);
  ASSERT_EQ(carried.catFaces.size(), 1u);  // only the first key frame has it

  // Frame 7: past the middle, nearer the second.
  carried = CarryDetections(before, 0, &after, 12, 7);
  ASSERT_EQ(carried.faces.size(), 1u);
  ExpectBox(carried.faces[0].box, 107, 98, 147, 138);  // 100 + 7, 100 - 2.33
  EXPECT_EQ(carried.faces[0].box.conf, 0.8f);
  EXPECT_TRUE(carried.faces[0].smile);
  EXPECT_EQ(carried.faces[0].smileScore, 0.7f);
  ASSERT_EQ(carried.bodies.size(), 2u);
  ExpectBox(carried.bodies[0], 0, 0, 52, 100);  // 50 + 1.75 rounded
  ExpectBox(carried.bodies[1], 500, 0, 540, 80);
  EXPECT_TRUE(carried.catFaces.empty());

  // The exact middle counts as nearer the first; without a next key frame
  // the first's subjects stay as they are.
  EXPECT_EQ(CarryDetections(before, 0, &after, 12, 6).catFaces.size(), 1u);
  carried = CarryDetections(before, 0, nullptr, 0, 5);
  ASSERT_EQ(carried.bodies.size(), 2u);
  ExpectBox(carried.bodies[1], 300, 0, 340, 80);
  EXPECT_EQ(carried.faces[0].eyes, 2);
  EXPECT_EQ(carried.clarity, 0.0f);
}

TEST(CarryDetections, EachBoxPairsOnceByFallingOverlap) {
  FrameDetections before;
  FrameDetections after;
  // Two boxes of the first key frame both overlap one of the second; the
  // larger overlap wins, the other stays unpaired.
  before.bodies = {Box(0, 0, 100, 100), Box(20, 0, 120, 100)};
  after.bodies = {Box(22, 0, 122, 100)};
  FrameDetections carried = CarryDetections(before, 10, &after, 20, 12);
  ASSERT_EQ(carried.bodies.size(), 2u);
  ExpectBox(carried.bodies[0], 0, 0, 100, 100);   // unpaired, nearer the first
  ExpectBox(carried.bodies[1], 20, 0, 120, 100);  // 20 + 2 * 0.2 rounded
}

}  // namespace
