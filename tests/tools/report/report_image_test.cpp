// ScaleRgb: each thumbnail pixel the rounded mean of the source pixels it
// covers, never wider than the source, and nothing read past the buffer.
#include "tools/vimoratag/report/report_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#ifdef VIMORATAG_HAVE_STILLS
#include <turbojpeg.h>
#endif

namespace {

using vimoratag_tool::ScaleRgb;
using vimoratag_tool::Thumbnail;

TEST(ScaleRgb, AveragesTheCoveredPixels) {
  // 4x2, with 2 bytes of padding a row: grey levels 0,10,20,30 / 40,50,60,71.
  const uint8_t g[8] = {0, 10, 20, 30, 40, 50, 60, 71};
  std::vector<uint8_t> rgb;
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) rgb.insert(rgb.end(), 3, g[y * 4 + x]);
    rgb.insert(rgb.end(), 2, 255);
  }
  const Thumbnail half = ScaleRgb(rgb.data(), rgb.size(), 4, 2, 14, 2);
  ASSERT_EQ(half.width, 2);
  ASSERT_EQ(half.height, 1);
  // (0+10+40+50)/4 = 25 and (20+30+60+71)/4 = 45.25.
  EXPECT_EQ(half.rgb, (std::vector<uint8_t>{25, 25, 25, 45, 45, 45}));

  const Thumbnail same = ScaleRgb(rgb.data(), rgb.size(), 4, 2, 14, 100);
  ASSERT_EQ(same.width, 4);
  ASSERT_EQ(same.height, 2);
  EXPECT_EQ(same.rgb[7 * 3], 71);
}

TEST(ScaleRgb, RefusesSizesThatDoNotFit) {
  const std::vector<uint8_t> rgb(4 * 2 * 3, 9);
  struct Case {
    const char* what;
    uint64_t bytes;
    uint32_t w, h, stride;
    int32_t width;
  } cases[] = {
      {"one byte short", rgb.size() - 1, 4, 2, 12, 2}, {"stride below a row", rgb.size(), 4, 2, 11, 2},
      {"no columns", rgb.size(), 0, 2, 12, 2},         {"no rows", rgb.size(), 4, 0, 12, 2},
      {"no width asked", rgb.size(), 4, 2, 12, 0},     {"rows beyond the buffer", rgb.size(), 4, 3, 12, 2},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(ScaleRgb(rgb.data(), c.bytes, c.w, c.h, c.stride, c.width).Empty()) << c.what;
  }
  EXPECT_TRUE(ScaleRgb(nullptr, 24, 4, 2, 12, 2).Empty());
  // The last row needs only its pixels, not a whole stride.
  const std::vector<uint8_t> padded(14 + 12, 9);
  EXPECT_FALSE(ScaleRgb(padded.data(), padded.size(), 4, 2, 14, 2).Empty());
  EXPECT_TRUE(ScaleRgb(padded.data(), padded.size() - 1, 4, 2, 14, 2).Empty());
}

#ifdef VIMORATAG_HAVE_STILLS
// A whole NV12 frame as a JPEG of its size: a red left half and a blue right
// half come back as such (within JPEG's loss), and short buffers are refused.
TEST(EncodeJpegNv12, KeepsTheFramesSizeAndColours) {
  const uint32_t w = 32, h = 16;
  std::vector<uint8_t> nv12(w * h, 0);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) nv12[y * w + x] = x < w / 2 ? 76 : 29;  // BT.601 luma of red, blue
  for (uint32_t y = 0; y < h / 2; ++y) {
    for (uint32_t x = 0; x < w / 2; ++x) {
      nv12.push_back(x < w / 4 ? 85 : 255);   // U
      nv12.push_back(x < w / 4 ? 255 : 107);  // V
    }
  }
  const std::vector<uint8_t> jpeg = vimoratag_tool::EncodeJpegNv12(nv12.data(), nv12.size(), w, h, w, 92);
  ASSERT_FALSE(jpeg.empty());
  tjhandle tj = tjInitDecompress();
  int jw = 0, jh = 0, sub = 0, space = 0;
  ASSERT_EQ(tjDecompressHeader3(tj, jpeg.data(), jpeg.size(), &jw, &jh, &sub, &space), 0);
  EXPECT_EQ(jw, 32);
  EXPECT_EQ(jh, 16);
  std::vector<uint8_t> rgb(w * h * 3);
  ASSERT_EQ(tjDecompress2(tj, jpeg.data(), jpeg.size(), rgb.data(), jw, jw * 3, jh, TJPF_RGB, 0), 0);
  tjDestroy(tj);
  const uint8_t* left = &rgb[(8 * w + 4) * 3];
  const uint8_t* right = &rgb[(8 * w + 28) * 3];
  EXPECT_GT(left[0], 220);
  EXPECT_LT(left[2], 40);
  EXPECT_LT(right[0], 40);
  EXPECT_GT(right[2], 220);

  EXPECT_TRUE(vimoratag_tool::EncodeJpegNv12(nv12.data(), nv12.size() - 1, w, h, w, 92).empty());
  EXPECT_TRUE(vimoratag_tool::EncodeJpegNv12(nv12.data(), nv12.size(), w, h, w - 1, 92).empty());
  EXPECT_TRUE(vimoratag_tool::EncodeJpegNv12(nullptr, 0, w, h, w, 92).empty());
}
#endif

}  // namespace
