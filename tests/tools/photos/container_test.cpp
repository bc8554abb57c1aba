// The moving photos' container code: the video's byte range from the XMP
// values and the file's bytes in each form, and every length and offset
// that points outside the file refused with the reason.
#include "tools/vimoratag/photos/container.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using vimoratag_tool::BoxesExtent;
using vimoratag_tool::FindTrailerVideo;
using vimoratag_tool::LocateVideo;
using vimoratag_tool::ParseXmpInteger;
using vimoratag_tool::PhotoForm;
using vimoratag_tool::PhotoFormName;
using vimoratag_tool::StartsWithFtyp;
using vimoratag_tool::VideoLocation;
using vimoratag_tool::XmpValues;

using Bytes = std::vector<uint8_t>;

void Append(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

void Box(Bytes& out, const char* type, uint32_t payload) {
  const uint32_t size = payload + 8;
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(size >> shift));
  Append(out, type);
  out.insert(out.end(), payload, 0x11);
}

// A video as its top-level boxes: ftyp, mdat, moov.
Bytes Video() {
  Bytes v;
  Box(v, "ftyp", 16);
  Box(v, "mdat", 100);
  Box(v, "moov", 40);
  return v;
}

Bytes Still(size_t bytes) {
  Bytes s = {0xff, 0xd8};
  s.resize(bytes, 0x22);
  return s;
}

Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

XmpValues Directory(const std::string& videoLength) {
  return {{"Camera:MotionPhoto", "1"},
          {"Container:Directory[1]/Container:Item/Item:Semantic", "Primary"},
          {"Container:Directory[1]/Container:Item/Item:Mime", "image/jpeg"},
          {"Container:Directory[2]/Container:Item/Item:Semantic", "MotionPhoto"},
          {"Container:Directory[2]/Container:Item/Item:Mime", "video/mp4"},
          {"Container:Directory[2]/Container:Item/Item:Length", videoLength}};
}

TEST(PhotoContainer, MotionPhotoVideoIsLocatedFromTheEnd) {
  const Bytes video = Video();
  const Bytes file = Cat(Still(500), video);
  XmpValues xmp = Directory(std::to_string(video.size()));
  xmp["Camera:MotionPhotoPresentationTimestampUs"] = "233000";
  const VideoLocation found = LocateVideo(xmp, file.data(), file.size());
  EXPECT_EQ(found.problem, "");
  EXPECT_EQ(found.form, PhotoForm::kMotionPhoto);
  EXPECT_EQ(found.offset, 500u);
  EXPECT_EQ(found.length, video.size());
  EXPECT_TRUE(found.shutterKnown);
  EXPECT_EQ(found.shutterUs, 233000);
  EXPECT_STREQ(PhotoFormName(found.form), "motion-photo");
}

TEST(PhotoContainer, TimestampMinusOneOrNoneMeansTheMiddle) {
  const Bytes file = Cat(Still(100), Video());
  XmpValues xmp = Directory(std::to_string(Video().size()));
  EXPECT_FALSE(LocateVideo(xmp, file.data(), file.size()).shutterKnown);
  xmp["Camera:MotionPhotoPresentationTimestampUs"] = "-1";
  const VideoLocation found = LocateVideo(xmp, file.data(), file.size());
  EXPECT_EQ(found.problem, "");
  EXPECT_FALSE(found.shutterKnown);
  xmp["Camera:MotionPhotoPresentationTimestampUs"] = "soon";
  EXPECT_EQ(LocateVideo(xmp, file.data(), file.size()).problem,
            "Camera:MotionPhotoPresentationTimestampUs \"soon\" is not an integer");
}

TEST(PhotoContainer, ItemsAfterTheVideoAndPaddingCountFromTheEnd) {
  const Bytes video = Video();
  Bytes gain(300, 0x33);
  const Bytes file = Cat(Cat(Cat(Still(200), video), Bytes(8, 0)), gain);
  XmpValues xmp = Directory(std::to_string(video.size()));
  xmp["Container:Directory[2]/Container:Item/Item:Padding"] = "8";
  xmp["Container:Directory[3]/Container:Item/Item:Semantic"] = "GainMap";
  xmp["Container:Directory[3]/Container:Item/Item:Length"] = "300";
  const VideoLocation found = LocateVideo(xmp, file.data(), file.size());
  EXPECT_EQ(found.problem, "");
  EXPECT_EQ(found.offset, 200u);
  EXPECT_EQ(found.length, video.size());
}

TEST(PhotoContainer, DirectoryFaults) {
  const Bytes file = Cat(Still(100), Video());
  struct Case {
    XmpValues xmp;
    std::string problem;
  };
  XmpValues twoVideos = Directory("50");
  twoVideos["Container:Directory[3]/Container:Item/Item:Semantic"] = "MotionPhoto";
  twoVideos["Container:Directory[3]/Container:Item/Item:Length"] = "50";
  XmpValues gap = Directory("50");
  gap["Container:Directory[4]/Container:Item/Item:Semantic"] = "GainMap";
  XmpValues noVideo = Directory("50");
  noVideo["Container:Directory[2]/Container:Item/Item:Semantic"] = "GainMap";
  const std::vector<Case> cases = {
      {Directory("1000000000"),
       "the Container:Directory's items from item 2 on need more than the 280 bytes of the file"},
      {Directory(std::to_string(file.size())),
       "the Container:Directory's items from item 2 on need more than the 280 bytes of the file"},
      {Directory("0"), "the Container:Directory's item 2 has no positive Item:Length (\"0\")"},
      {Directory("-5"), "the Container:Directory's item 2 has no positive Item:Length (\"-5\")"},
      {Directory("12x"), "the Container:Directory's item 2 has no positive Item:Length (\"12x\")"},
      {Directory("99999999999999999999"),
       "the Container:Directory's item 2 has no positive Item:Length (\"99999999999999999999\")"},
      {twoVideos, "the Container:Directory has 2 MotionPhoto items"},
      {gap, "the Container:Directory has no item 3 but an item 4"},
      {noVideo, "the Container:Directory has no MotionPhoto item after the still"},
      {{{"Camera:MotionPhoto", "1"}}, "Camera:MotionPhoto is set but the XMP has no Container:Directory"},
      // The length points into the still: no box there.
      {Directory("150"),
       "no video at byte 130 (the Container:Directory's MotionPhoto item): no ISO BMFF box there"},
  };
  for (const Case& c : cases) {
    const VideoLocation found = LocateVideo(c.xmp, file.data(), file.size());
    EXPECT_EQ(found.form, PhotoForm::kMotionPhoto);
    EXPECT_EQ(found.problem, c.problem);
  }
  // MotionPhoto 0: a still only.
  XmpValues still = Directory("50");
  still["Camera:MotionPhoto"] = "0";
  const VideoLocation found = LocateVideo(still, file.data(), file.size());
  EXPECT_EQ(found.form, PhotoForm::kNone);
  EXPECT_EQ(found.problem, "");
}

TEST(PhotoContainer, MicroVideoOffsetFromTheEnd) {
  const Bytes video = Video();
  const Bytes file = Cat(Still(300), video);
  XmpValues xmp = {{"Camera:MicroVideo", "1"},
                   {"Camera:MicroVideoOffset", std::to_string(video.size())},
                   {"Camera:MicroVideoPresentationTimestampUs", "1500000"}};
  VideoLocation found = LocateVideo(xmp, file.data(), file.size());
  EXPECT_EQ(found.problem, "");
  EXPECT_EQ(found.form, PhotoForm::kMicroVideo);
  EXPECT_EQ(found.offset, 300u);
  EXPECT_EQ(found.length, video.size());
  EXPECT_EQ(found.shutterUs, 1500000);
  xmp["Camera:MicroVideoOffset"] = std::to_string(file.size());
  EXPECT_EQ(LocateVideo(xmp, file.data(), file.size()).problem,
            "Camera:MicroVideoOffset 480 lies outside the file of 480 bytes");
  xmp["Camera:MicroVideoOffset"] = "0";
  EXPECT_EQ(LocateVideo(xmp, file.data(), file.size()).problem,
            "Camera:MicroVideoOffset 0 lies outside the file of 480 bytes");
  xmp.erase("Camera:MicroVideoOffset");
  EXPECT_EQ(LocateVideo(xmp, file.data(), file.size()).problem,
            "Camera:MicroVideo is set but Camera:MicroVideoOffset is missing");
}

TEST(PhotoContainer, TheOneZeroFormWinsOverTheOlderOne) {
  const Bytes video = Video();
  const Bytes file = Cat(Still(300), video);
  XmpValues xmp = Directory(std::to_string(video.size()));
  xmp["Camera:MicroVideo"] = "1";
  xmp["Camera:MicroVideoOffset"] = "5";
  const VideoLocation found = LocateVideo(xmp, file.data(), file.size());
  EXPECT_EQ(found.form, PhotoForm::kMotionPhoto);
  EXPECT_EQ(found.problem, "");
}

TEST(PhotoContainer, TrailerMarkerFollowedByAVideo) {
  const Bytes video = Video();
  Bytes file = Still(400);
  Append(file, "MotionPhoto_Data");
  file = Cat(file, video);
  Append(file, "SEFH\x6b___SEFT");
  XmpValues xmp = {{"Camera:MotionPhotoPresentationTimestampUs", "700000"}};
  const VideoLocation found = LocateVideo(xmp, file.data(), file.size());
  EXPECT_EQ(found.problem, "");
  EXPECT_EQ(found.form, PhotoForm::kTrailer);
  EXPECT_EQ(found.offset, 416u);
  EXPECT_EQ(found.length, video.size());  // the SEF trailer after it is no box
  EXPECT_TRUE(found.shutterKnown);
  EXPECT_EQ(found.shutterUs, 700000);
}

TEST(PhotoContainer, TrailerMarkerWithoutAVideo) {
  Bytes file = Still(50);
  Append(file, "MotionPhoto_Data");
  file.resize(file.size() + 30, 0);
  const VideoLocation found = LocateVideo({}, file.data(), file.size());
  EXPECT_EQ(found.form, PhotoForm::kTrailer);
  EXPECT_EQ(found.problem, "the MotionPhoto_Data marker at byte 50 is not followed by a video (no ftyp box)");
  // The marker at the very end.
  Bytes end = Still(50);
  Append(end, "MotionPhoto_Data");
  EXPECT_EQ(LocateVideo({}, end.data(), end.size()).problem,
            "the MotionPhoto_Data marker at byte 50 is not followed by a video (no ftyp box)");
}

TEST(PhotoContainer, APlainStillIsNoMovingPhoto) {
  const Bytes file = Still(1000);
  const VideoLocation found = LocateVideo({}, file.data(), file.size());
  EXPECT_EQ(found.form, PhotoForm::kNone);
  EXPECT_EQ(found.problem, "");
  const VideoLocation empty = LocateVideo({}, nullptr, 0);
  EXPECT_EQ(empty.form, PhotoForm::kNone);
}

TEST(PhotoContainer, BoxesExtent) {
  const Bytes video = Video();
  EXPECT_EQ(BoxesExtent(video.data(), video.size()), video.size());
  EXPECT_TRUE(StartsWithFtyp(video.data(), video.size()));
  EXPECT_FALSE(StartsWithFtyp(video.data(), 20));  // the box is longer than what is there
  // Cut inside the mdat: the complete boxes before it.
  EXPECT_EQ(BoxesExtent(video.data(), 60), 24u);
  // The first box cut short: the decoder judges it.
  EXPECT_EQ(BoxesExtent(video.data(), 20), 20u);
  // A box of size 0 runs to the end; sizes below 8 end the boxes.
  Bytes last = {0, 0, 0, 0, 'm', 'd', 'a', 't', 1, 2, 3};
  EXPECT_EQ(BoxesExtent(last.data(), last.size()), last.size());
  Bytes tiny = {0, 0, 0, 4, 'f', 'r', 'e', 'e'};
  EXPECT_EQ(BoxesExtent(tiny.data(), tiny.size()), 0u);
  // A 64-bit size.
  Bytes large = {0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0, 0, 0, 0, 0, 0, 20, 9, 9, 9, 9};
  EXPECT_EQ(BoxesExtent(large.data(), large.size()), 20u);
  large[15] = 15;  // below its own header
  EXPECT_EQ(BoxesExtent(large.data(), large.size()), 0u);
  Bytes notPrintable = {0, 0, 0, 8, 'f', 0, 'e', 'e'};
  EXPECT_EQ(BoxesExtent(notPrintable.data(), notPrintable.size()), 0u);
}

TEST(PhotoContainer, FindTrailerTakesTheLastMarkerWithAVideo) {
  Bytes file = Still(10);
  Append(file, "MotionPhoto_Data");
  file = Cat(file, Video());
  Append(file, "MotionPhoto_Data");  // a second marker without a video after it
  uint64_t offset = 0, length = 0;
  std::string problem;
  ASSERT_TRUE(FindTrailerVideo(file.data(), file.size(), offset, length, problem));
  EXPECT_EQ(problem, "");
  EXPECT_EQ(offset, 26u);
  EXPECT_EQ(length, Video().size());
}

TEST(PhotoContainer, XmpIntegers) {
  int64_t v = 0;
  EXPECT_TRUE(ParseXmpInteger(" 42 ", v));
  EXPECT_EQ(v, 42);
  EXPECT_TRUE(ParseXmpInteger("+7", v));
  EXPECT_EQ(v, 7);
  EXPECT_TRUE(ParseXmpInteger("-1", v));
  EXPECT_EQ(v, -1);
  for (const char* bad : {"", " ", "1.5", "0x10", "12 3", "9223372036854775808", "+"}) {
    EXPECT_FALSE(ParseXmpInteger(bad, v)) << bad;
  }
}

}  // namespace
