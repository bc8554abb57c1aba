// The moving photos' container code: the video's byte range from the XMP
// values and the file's bytes in each form, and every length and offset
// that points outside the file refused with the reason.
#include "tools/vimoratag/photos/container.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using vimoratag_tool::BoxesExtent;
using vimoratag_tool::FindMpvdVideo;
using vimoratag_tool::FindTrailerVideo;
using vimoratag_tool::kMalformedXmpWarning;
using vimoratag_tool::LocateVideo;
using vimoratag_tool::ParseXmpInteger;
using vimoratag_tool::PhotoForm;
using vimoratag_tool::PhotoFormName;
using vimoratag_tool::ReadSefTrailer;
using vimoratag_tool::ScanAppendedVideo;
using vimoratag_tool::StartsWithFtyp;
using vimoratag_tool::VideoFound;
using vimoratag_tool::VideoFoundName;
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

void Le(Bytes& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void Be32(Bytes& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// A movie as a phone writes it: an ftyp of `brand` (with isom compatible
// unless the brand is an image's), an mdat of `mdat` bytes, a moov.
Bytes Movie(const char* brand = "isom", uint32_t mdat = 100) {
  Bytes v;
  Be32(v, 24);
  Append(v, "ftyp");
  Append(v, brand);
  Be32(v, 0);
  Append(v, brand);
  Append(v, std::string(brand) == "heic" ? "mif1" : "isom");
  Box(v, "mdat", mdat);
  Box(v, "moov", 40);
  return v;
}

// A SEF trailer by its layout: blocks [u16 0][u16 type][u32 name length]
// [name][data], then SEFH, version, count, entries (u16 0, u16 type, u32
// offset back from SEFH, u32 size), the directory's length and SEFT.
Bytes Sef(const std::vector<std::pair<std::string, Bytes>>& blocks) {
  Bytes data, entries;
  uint32_t count = 0;
  std::vector<std::pair<uint64_t, uint64_t>> places;
  for (const auto& block : blocks) {
    const uint64_t at = data.size();
    Le(data, 0, 2);
    Le(data, 0x0a30, 2);
    Le(data, block.first.size(), 4);
    Append(data, block.first);
    data.insert(data.end(), block.second.begin(), block.second.end());
    places.push_back({at, data.size() - at});
    ++count;
  }
  for (const auto& place : places) {
    Le(entries, 0, 2);
    Le(entries, 0x0a30, 2);
    Le(entries, data.size() - place.first, 4);
    Le(entries, place.second, 4);
  }
  Bytes dir;
  Append(dir, "SEFH");
  Le(dir, 106, 4);
  Le(dir, count, 4);
  dir.insert(dir.end(), entries.begin(), entries.end());
  data.insert(data.end(), dir.begin(), dir.end());
  Le(data, dir.size(), 4);
  Append(data, "SEFT");
  return data;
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

TEST(PhotoContainer, SefTrailerReadFromTheEndGivesTheBlocksExactBytes) {
  const Bytes video = Movie();
  Bytes after(30, 0x44);
  const Bytes trailer =
      Sef({{"Image_UTC_Data", Bytes(13, '1')}, {"MotionPhoto_Data", video}, {"MCC_Data", after}});
  // After a JPEG still, and after a HEIC still (an ftyp of an image brand first).
  for (const Bytes& still : {Still(300), Cat(Movie("heic", 50), Bytes(20, 0x55))}) {
    const Bytes file = Cat(still, trailer);
    uint64_t offset = 0, length = 0;
    ASSERT_TRUE(ReadSefTrailer(file.data(), file.size(), offset, length));
    EXPECT_EQ(offset, still.size() + (8 + 14 + 13) + (8 + 16));  // after the first block and its header
    EXPECT_EQ(length, video.size());
    // The XMP's directory of a video of length 0 does not make it faulty.
    XmpValues xmp = Directory("0");
    xmp["Container:Directory[2]/Container:Item/Item:Padding"] = "0";
    const VideoLocation found = LocateVideo(xmp, file.data(), file.size());
    EXPECT_EQ(found.problem, "");
    EXPECT_EQ(found.form, PhotoForm::kTrailer);
    EXPECT_STREQ(VideoFoundName(found.found), "sef");
    EXPECT_EQ(found.offset, offset);
    EXPECT_EQ(found.length, video.size());
    EXPECT_EQ(found.warning, "");
  }
  // A directory whose entries point outside it, or at no video, is no trailer.
  Bytes broken = Cat(Still(40), trailer);
  broken[broken.size() - 8] = 0xff;  // the directory's length
  uint64_t offset = 0, length = 0;
  EXPECT_FALSE(ReadSefTrailer(broken.data(), broken.size(), offset, length));
  const Bytes noVideo = Cat(Still(40), Sef({{"MotionPhoto_Data", Bytes(64, 0)}}));
  EXPECT_FALSE(ReadSefTrailer(noVideo.data(), noVideo.size(), offset, length));
  Bytes tooMany = Cat(Still(40), Sef({{"MotionPhoto_Data", video}}));
  tooMany[tooMany.size() - 8 - 12 - 4] = 0xff;  // the count
  EXPECT_FALSE(ReadSefTrailer(tooMany.data(), tooMany.size(), offset, length));
}

TEST(PhotoContainer, AppendedVideoFoundByScanTheLongestOfTwo) {
  const Bytes preview = Movie("mp42", 40);
  const Bytes whole = Movie("isom", 400);
  const Bytes file = Cat(Cat(Still(500), preview), whole);
  const VideoLocation found = LocateVideo({}, file.data(), file.size());
  EXPECT_EQ(found.problem, "");
  EXPECT_EQ(found.form, PhotoForm::kAppended);
  EXPECT_STREQ(PhotoFormName(found.form), "appended");
  EXPECT_EQ(found.found, VideoFound::kScan);
  EXPECT_EQ(found.offset, 500 + preview.size());
  EXPECT_EQ(found.length, whole.size());
  EXPECT_EQ(found.warning, "");
  // Only the preview: taken as far as its boxes run, not into a trailer.
  Bytes one = Cat(Cat(Still(500), preview), Bytes(50, 0));
  EXPECT_EQ(LocateVideo({}, one.data(), one.size()).length, preview.size());
  // An image's ftyp (a HEIC's own, a second picture), a movie without a moov,
  // and one cut short are no video.
  Bytes noMoov = Still(100);
  Be32(noMoov, 16);
  Append(noMoov, "ftypisom");
  Be32(noMoov, 0);
  Box(noMoov, "mdat", 50);
  Bytes cut = Cat(Still(100), Movie());
  cut.resize(cut.size() - 1);
  for (const Bytes& bytes : {Cat(Still(100), Movie("heic")), Cat(Still(100), Movie("avif")), noMoov, cut}) {
    uint64_t offset = 0, length = 0;
    EXPECT_FALSE(ScanAppendedVideo(bytes.data(), bytes.size(), 8, offset, length));
    EXPECT_EQ(LocateVideo({}, bytes.data(), bytes.size()).form, PhotoForm::kNone);
  }
  // The scan starts after the given bytes.
  const Bytes movie = Movie();
  uint64_t offset = 0, length = 0;
  EXPECT_FALSE(ScanAppendedVideo(movie.data(), movie.size(), 8, offset, length));
  EXPECT_TRUE(ScanAppendedVideo(movie.data(), movie.size(), 0, offset, length));
}

TEST(PhotoContainer, TrailerAfterTheVideoInEveryForm) {
  const Bytes video = Movie();
  Bytes tail;
  Append(tail, "SEFH");
  tail.resize(60, 0);
  const Bytes file = Cat(Cat(Still(200), video), tail);
  // The directory counts from the end: its video is found by the scan, by its length.
  VideoLocation found = LocateVideo(Directory(std::to_string(video.size())), file.data(), file.size());
  EXPECT_EQ(found.problem, "");
  EXPECT_EQ(found.form, PhotoForm::kMotionPhoto);
  EXPECT_EQ(found.found, VideoFound::kScan);
  EXPECT_EQ(found.offset, 200u);
  EXPECT_EQ(found.length, video.size());
  // A scanned video of another length is not the directory's.
  found = LocateVideo(Directory(std::to_string(video.size() - 8)), file.data(), file.size());
  EXPECT_NE(found.problem, "");
  // MicroVideoOffset that counts the trailer too: the video by its boxes.
  const XmpValues micro = {{"Camera:MicroVideo", "1"},
                           {"Camera:MicroVideoOffset", std::to_string(video.size() + tail.size())}};
  found = LocateVideo(micro, file.data(), file.size());
  EXPECT_EQ(found.problem, "");
  EXPECT_EQ(found.found, VideoFound::kXmp);
  EXPECT_EQ(found.offset, 200u);
  EXPECT_EQ(found.length, video.size());
}

TEST(PhotoContainer, DamagedMetadataReadByTheBytes) {
  const Bytes video = Movie();
  const Bytes file = Cat(Still(200), video);
  // An XMP that does not parse: the scan's video, with the warning.
  VideoLocation found = LocateVideo({}, file.data(), file.size(), true, true);
  EXPECT_EQ(found.problem, "");
  EXPECT_EQ(found.form, PhotoForm::kAppended);
  EXPECT_EQ(found.warning, kMalformedXmpWarning);
  EXPECT_STREQ(kMalformedXmpWarning, "the XMP is not well-formed; video found by scan");
  // Nothing found: faulty when the XMP claims a moving photo, else a still.
  const Bytes still = Still(200);
  found = LocateVideo({}, still.data(), still.size(), true, true);
  EXPECT_EQ(found.form, PhotoForm::kMotionPhoto);
  EXPECT_EQ(found.problem, "the XMP is not well-formed and no video was found by scan");
  found = LocateVideo({}, still.data(), still.size(), true, false);
  EXPECT_EQ(found.form, PhotoForm::kNone);
  EXPECT_EQ(found.problem, "");
  // The MotionPhoto flag without a directory beside a video counts as malformed.
  found = LocateVideo({{"Camera:MotionPhoto", "1"}}, file.data(), file.size());
  EXPECT_EQ(found.problem, "");
  EXPECT_EQ(found.offset, 200u);
  EXPECT_EQ(found.warning, kMalformedXmpWarning);
  // A well-formed directory that names no video stays faulty though the bytes hold one.
  XmpValues noVideo = Directory("50");
  noVideo["Container:Directory[2]/Container:Item/Item:Semantic"] = "GainMap";
  EXPECT_EQ(LocateVideo(noVideo, file.data(), file.size()).problem,
            "the Container:Directory has no MotionPhoto item after the still");
}

TEST(PhotoContainer, HeicMpvdBoxWithoutXmp) {
  const Bytes video = Movie();
  Bytes file = Movie("heic", 80);
  const uint64_t box = file.size();
  Be32(file, static_cast<uint32_t>(8 + video.size()));
  Append(file, "mpvd");
  file = Cat(file, video);
  uint64_t offset = 0, length = 0;
  ASSERT_TRUE(FindMpvdVideo(file.data(), file.size(), offset, length));
  EXPECT_EQ(offset, box + 8);
  EXPECT_EQ(length, video.size());
  const VideoLocation found = LocateVideo({}, file.data(), file.size());
  EXPECT_EQ(found.problem, "");
  EXPECT_EQ(found.form, PhotoForm::kMotionPhoto);
  EXPECT_EQ(found.offset, box + 8);
  EXPECT_EQ(found.warning, kMalformedXmpWarning);
  // The box's size past the end: no box.
  file[box + 2] = 0x7f;
  EXPECT_FALSE(FindMpvdVideo(file.data(), file.size(), offset, length));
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
