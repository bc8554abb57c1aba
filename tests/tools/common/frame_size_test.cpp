// The frame size rule of the replay: which sizes the library takes, and the
// size to scale a source to.
#include "tools/vimoratag/common/frame_size.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "QvVimoraTag.h"

namespace {

using vimoratag_tool::DescribeSizeLimit;
using vimoratag_tool::FrameSize;
using vimoratag_tool::LibraryAcceptsSize;
using vimoratag_tool::SizeForLibrary;

struct SizeCase {
  FrameSize source;
  FrameSize expected;
};

// Crops computed by hand: w - 2 * (w / 5) by h - 2 * (h / 5), 1.5 bytes a pixel.
TEST(FrameSizeRule, SizeForLibrary) {
  const SizeCase cases[] = {
      {{640, 480}, {640, 480}},     // crop 384x288, 165888 bytes: taken as it is
      {{1066, 800}, {1066, 800}},   // crop 640x480, exactly 460800 bytes
      {{1068, 800}, {1066, 798}},   // crop 642x480 is 462240 bytes; 1066 x 800 / 1068 = 798.5 -> 798
      {{1280, 720}, {1230, 692}},   // 16:9; 1230 x 0.5625 = 691.9 -> 692, crop 738x416, 460512 bytes
      {{1920, 1080}, {1230, 692}},  // the same aspect
      {{3840, 2160}, {1230, 692}}, {{1440, 1080}, {1066, 800}},  // 4:3; 1066 x 0.75 = 799.5 -> 800
      {{1600, 1200}, {1066, 800}}, {{641, 481}, {640, 480}},     // odd sides: 640 x 481 / 641 = 480.3 -> 480
      {{1080, 1920}, {692, 1230}},                               // portrait 9:16
      {{12, 12}, {12, 12}},                                      // the smallest the image hash takes
      {{10, 10}, {0, 0}},                                        // nothing: below 12x12 at every width
      {{12, 4000}, {0, 0}},  // nothing: every height crops taller than 800
  };
  for (const SizeCase& c : cases) {
    const FrameSize got = SizeForLibrary(c.source);
    EXPECT_EQ(got.width, c.expected.width) << c.source.width << "x" << c.source.height;
    EXPECT_EQ(got.height, c.expected.height) << c.source.width << "x" << c.source.height;
  }
}

TEST(FrameSizeRule, LimitsAtTheirEdges) {
  EXPECT_TRUE(LibraryAcceptsSize({1066, 800}));
  EXPECT_FALSE(LibraryAcceptsSize({1066, 802}));  // crop 640x482
  EXPECT_TRUE(LibraryAcceptsSize({1332, 400}));   // crop 800x240
  EXPECT_FALSE(LibraryAcceptsSize({1336, 400}));  // crop 802x240, within the bytes
  EXPECT_FALSE(LibraryAcceptsSize({640, 481}));
  EXPECT_FALSE(LibraryAcceptsSize({10, 480}));
}

TEST(FrameSizeRule, DescribesTheLimit) {
  EXPECT_EQ(DescribeSizeLimit({1280, 720}),
            "the centre crop of 1280x720 is 768x432, 497664 bytes of NV12; the library's crop must fit "
            "460800 bytes and 800x800");
  EXPECT_EQ(DescribeSizeLimit({641, 480}), "641x480 has an odd side; NV12 needs even sides");
  EXPECT_EQ(DescribeSizeLimit({10, 480}), "10x480 is smaller than the 12x12 pixels of the image hash");
}

// The rule against the library itself: a frame of each size on both sides of
// the limits goes through VimoraTagProcess, which answers 0 or -1.
TEST(FrameSizeRule, AgreesWithTheLibrary) {
  void* handle = nullptr;
  InitParam init{};
  const std::string config = std::string(VIMORATAG_SOURCE_DIR) + "/data/vimoratag_config.xml";
  init.configPath = config.c_str();
  testing::internal::CaptureStderr();  // the library's lines, errors for the refused sizes
  ASSERT_EQ(VimoraTagInit(&handle, &init, sizeof init), 0);
  const FrameSize sizes[] = {{1230, 692}, {1232, 694}, {1066, 800}, {1068, 800}, {1066, 802}, {1332, 400},
                             {1336, 400}, {640, 480},  {12, 12},    {10, 12},    {12, 10},    {642, 481}};
  std::vector<uint8_t> pixels;
  for (const FrameSize& size : sizes) {
    pixels.assign(uint64_t{size.width} * size.height * 3 / 2 + size.width, 128);
    FrameInputInfo frame{};
    frame.image.data = pixels.data();
    frame.image.w = size.width;
    frame.image.h = size.height;
    frame.image.stridew = size.width;
    frame.image.ds = pixels.size();
    FrameOutputInfo output{};
    ProcessParam param{};
    param.inputInfo = &frame;
    param.outputInfo = &output;
    const int32_t ret = VimoraTagProcess(handle, &param, sizeof param);
    EXPECT_EQ(ret == 0, LibraryAcceptsSize(size)) << size.width << "x" << size.height;
  }
  EXPECT_EQ(VimoraTagDeinit(&handle), 0);
  testing::internal::GetCapturedStderr();
}

}  // namespace

namespace {

using vimoratag_tool::Nv12SizesDividing;

std::string SizesText(const std::vector<FrameSize>& sizes) {
  std::string text;
  for (const FrameSize size : sizes) {
    text += (text.empty() ? "" : " ") + std::to_string(size.width) + "x" + std::to_string(size.height);
  }
  return text;
}

// A raw file's possible sizes: 921600 bytes are two 640x480 frames (460800
// each), four 320x240 (115200), eight 160x120 (28800) and, portrait, the same.
TEST(FrameSizeRule, SizesThatDivideARawFile) {
  EXPECT_EQ(SizesText(Nv12SizesDividing(921600)), "160x120 120x160 320x240 240x320 640x480 480x640");
  // One 1080p frame: 36 frames of 320x180 (86400 bytes), 5 of 720x576 (622080), ...
  EXPECT_EQ(SizesText(Nv12SizesDividing(3110400)),
            "160x120 120x160 320x180 180x320 320x240 240x320 480x270 270x480 640x360 360x640 720x480 480x720 "
            "720x576 576x720 960x540 540x960 1920x1080 1080x1920");
  EXPECT_EQ(SizesText(Nv12SizesDividing(1000)), "");
  EXPECT_EQ(SizesText(Nv12SizesDividing(0)), "");
}

}  // namespace
