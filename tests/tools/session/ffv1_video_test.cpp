// FFV1 session frames: the NV12 bytes written come back exactly (stride
// padding included, in any order of reading), what does not fit is refused,
// and a build without the ffmpeg libraries refuses an FFV1 session by name.
#include "tools/vimoratag/session/ffv1_video.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tools/vimoratag/session/session.h"

namespace {

using vimoratag_tool::Ffv1Reader;
using vimoratag_tool::Ffv1Supported;
using vimoratag_tool::Ffv1Writer;
using vimoratag_tool::ImageError;
using vimoratag_tool::ImageGeometry;
using vimoratag_tool::ReadStatus;
using vimoratag_tool::SessionEvent;
using vimoratag_tool::SessionReader;

// Each test works in a temporary directory of its own, where WriteVideo encodes frames made by
// Image from their index. Image is repeatable, so a test compares what Ffv1Reader or SessionReader
// returns with a freshly made copy and stores none. The writer must be closed before its file is
// read.
class Ffv1Files : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so the pattern has to be a writable array.
    char pattern[] = "/tmp/vimoratag_ffv1_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mDir = pattern;
  }
  void TearDown() override {
    // rmdir removes only an empty directory, so a test that creates a file under another name must
    // add it to this list.
    for (const char* name : {"v.mkv", "s.jsonl"}) std::remove((mDir + "/" + name).c_str());
    rmdir(mDir.c_str());
  }
  // A different NV12 image for each seed: every byte, padding included, varies.
  static std::vector<uint8_t> Image(const ImageGeometry& g, uint32_t seed) {
    std::vector<uint8_t> bytes(g.FrameBytes());
    // Unsigned arithmetic wraps, so the sequence is the same on every platform. The top byte is
    // taken because the low bits of such a generator repeat after short periods.
    uint32_t state = seed * 2654435761u + 1;
    for (uint8_t& b : bytes) {
      state = state * 1664525u + 1013904223u;
      b = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
  }
  std::string WriteVideo(const ImageGeometry& g, int frames) {
    const std::string path = mDir + "/v.mkv";
    // One writer takes all the frames, so its state carries over from call to call.
    Ffv1Writer writer;
    std::string error;
    for (int i = 0; i < frames; ++i) {
      uint32_t checksum = 0;
      EXPECT_TRUE(writer.Write(path, g, Image(g, i).data(), checksum, error)) << error;
      // The checksum Write hands back must equal the one computed directly from the same bytes,
      // because the tests below use the direct one as the expected value.
      EXPECT_EQ(checksum, vimoratag_tool::Ffv1FrameChecksum(g, Image(g, i).data()));
    }
    // Non-fatal checks are used because this function returns a value, and gtest's fatal ones need
    // a void function.
    EXPECT_TRUE(writer.Close(error)) << error;
    return path;
  }
  std::string mDir;
};

TEST_F(Ffv1Files, FramesComeBackByteForByteInAnyOrder) {
  if (!Ffv1Supported()) GTEST_SKIP() << "built without the ffmpeg libraries";
  ImageGeometry g;
  g.w = 30;
  g.h = 10;
  g.stridew = 36;  // the bytes past w are kept too
  const std::string path = WriteVideo(g, 4);
  Ffv1Reader reader;
  std::vector<uint8_t> out(g.FrameBytes());
  // One reader serves the whole list: 0 and 1 in sequence, 3 past a frame, 2 backwards, 2 again,
  // then 0 from the start. Each kind of move has to work from the position the read before it
  // left.
  for (int index : {0, 1, 3, 2, 2, 0}) {
    ImageError error;
    // Held as int64_t because Read takes a pointer to that type, which fits every 32-bit checksum;
    // passing null, as the refusal cases below do, gives it none to compare.
    const int64_t checksum = vimoratag_tool::Ffv1FrameChecksum(g, Image(g, index).data());
    ASSERT_TRUE(reader.Read(path, index, g, &checksum, out.data(), error))
        << error.key << ": " << error.message;
    EXPECT_EQ(out, Image(g, index)) << "frame " << index;
  }
}

TEST_F(Ffv1Files, RefusesWhatItCannotHoldOrFind) {
  if (!Ffv1Supported()) GTEST_SKIP() << "built without the ffmpeg libraries";
  ImageGeometry odd;
  odd.w = odd.stridew = 16;
  odd.h = 9;
  Ffv1Writer writer;
  std::string error;
  uint32_t checksum = 0;
  // Refused again, not written through a half-made encoder, on a second try.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_FALSE(writer.Write(mDir + "/v.mkv", odd, Image(odd, 0).data(), checksum, error));
    EXPECT_EQ(error, "cannot write FFV1 video \"" + mDir +
                         "/v.mkv\": its frames need an even stride and height, not 16x9");
  }

  ImageGeometry g;
  g.w = g.stridew = 16;
  g.h = 8;
  // Two frames make 0 and 1 the valid indexes, so index 2 below is the first one past the end.
  const std::string path = WriteVideo(g, 2);
  ImageGeometry wider = g;
  // The width in the error is the stride, so w and stridew are raised together, to 18 against the
  // 16 in the file.
  wider.w = wider.stridew = 18;
  struct Case {
    int64_t index;
    ImageGeometry geometry;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {2, g, "frame: frame 2 lies beyond the 2 frames of \"" + path + "\""},
      {0, wider,
       "video: \"" + path +
           "\" holds 16x8 yuv420p frames; the record's image is 18 bytes wide (stridew) "
           "and 8 rows "
           "high, yuv420p"},
  };
  for (const Case& c : cases) {
    // A new reader for each case, so that no video opened by an earlier one affects the result.
    Ffv1Reader reader;
    std::vector<uint8_t> out(c.geometry.FrameBytes());
    ImageError e;
    EXPECT_FALSE(reader.Read(path, c.index, c.geometry, nullptr, out.data(), e));
    EXPECT_EQ(e.key + ": " + e.message, c.expected);
  }
  // Replaces the good video under the same name. The temporary stream closes at the end of the
  // statement, before the reader opens the path; the last part of the expected message is ffmpeg's
  // own text for invalid data.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "not a video";
  Ffv1Reader reader;
  std::vector<uint8_t> out(g.FrameBytes());
  ImageError e;
  EXPECT_FALSE(reader.Read(path, 0, g, nullptr, out.data(), e));
  EXPECT_EQ(e.key + ": " + e.message,
            "video: cannot open \"" + path + "\": Invalid data found when processing input");
}

// Through the session reader: a frame line naming an FFV1 video with its
// checksum, a checksum that does not match (what a damaged file decodes
// to), and the refusal in a build that cannot decode FFV1.
TEST_F(Ffv1Files, SessionReaderReadsChecksOrRefusesFfv1Frames) {
  ImageGeometry g;
  g.w = g.stridew = 16;
  g.h = 8;
  // Without FFV1 support no video is written, yet the session names one. The refusal expected
  // below concerns the format, not a file that cannot be opened.
  if (Ffv1Supported()) WriteVideo(g, 2);
  const std::vector<uint8_t> expected = Image(g, 1);
  const uint32_t checksum = vimoratag_tool::Ffv1FrameChecksum(g, expected.data());
  const auto line = [](const std::string& data) {
    // The three closing braces end image, frame and the record; the caller's text supplies the
    // whole data object.
    return R"({"frame":{"image":{"w":16,"h":8,"stridew":16,"data":)" + data + "}}}\n";
  };
  // Three records: a correct checksum, one with its lowest bit flipped so that it is sure to
  // differ, and a checksum without the ffv1 format. The video is named relative to the session
  // file, and the errors below show it joined to that directory.
  std::ofstream(mDir + "/s.jsonl") << line(R"({"video":"v.mkv","frame":1,"format":"ffv1","crc32":)" +
                                           std::to_string(checksum) + "}")
                                   << line(R"({"video":"v.mkv","frame":1,"format":"ffv1","crc32":)" +
                                           std::to_string(checksum ^ 1) + "}")
                                   << line(R"({"video":"v.mkv","frame":1,"crc32":7})");
  SessionReader reader;
  ASSERT_TRUE(reader.Open(mDir + "/s.jsonl"));
  SessionEvent event;
  if (!Ffv1Supported()) {
    EXPECT_EQ(reader.Next(event), ReadStatus::kError);
    EXPECT_EQ(reader.Error(), mDir +
                                  "/s.jsonl:1: frame.image.data.format: this vimoratag was built without the "
                                  "ffmpeg libraries (libavformat, libavcodec) that FFV1 frames need");
    // The remaining checks need decoded frames, so a build without FFV1 ends here.
    return;
  }
  ASSERT_EQ(reader.Next(event), ReadStatus::kEvent) << reader.Error();
  const uint8_t* data = event.frame.image.data;
  // Compared before the next call to Next, which is given the same event again.
  EXPECT_EQ(std::vector<uint8_t>(data, data + expected.size()), expected);
  EXPECT_EQ(reader.Next(event), ReadStatus::kError);
  EXPECT_EQ(reader.Error(), mDir + "/s.jsonl:2: frame.image.data.crc32: frame 1 of \"" + mDir +
                                "/v.mkv\" decodes to other bytes than were saved (CRC-32 " +
                                std::to_string(checksum) + ", not " + std::to_string(checksum ^ 1) +
                                "): the video is damaged");
  SessionReader raw;
  ASSERT_TRUE(raw.Open(mDir + "/s.jsonl"));
  for (int i = 0; i < 2; ++i) raw.Next(event);
  EXPECT_EQ(raw.Next(event), ReadStatus::kError);
  EXPECT_EQ(
      raw.Error(),
      mDir + "/s.jsonl:3: frame.image.data.crc32: only FFV1 frames (\"format\": \"ffv1\") carry a checksum");
}

}  // namespace
