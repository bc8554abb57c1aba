// The still decoders on stills made here: a JPEG from TurboJPEG and a HEIC
// from libheif's encoder, each of four coloured quadrants, read back by
// colour; the EXIF orientations; and broken data, which must fail cleanly.
#include "tools/vimoratag/photos/still_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#ifdef VIMORATAG_HAVE_STILLS
#include <libheif/heif.h>
#include <turbojpeg.h>
#endif
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using vimoratag_tool::DecodeStill;
using vimoratag_tool::ReadStill;
using vimoratag_tool::StillDecodersBuiltIn;
using vimoratag_tool::StillsNotBuiltIn;
using vimoratag_tool::StillThumbnail;
using vimoratag_tool::Thumbnail;

// Without the decoders this test alone does the checking; the others here are compiled only under
// VIMORATAG_HAVE_STILLS. Those draw a four-colour picture with Quadrants, encode it in memory,
// pass the bytes to DecodeStill or ReadStill and sample the result with ExpectQuadrants, so a
// wrong turn or flip shows up as a wrong colour.
TEST(StillImageStandIn, SaysWhatIsMissing) {
  if (StillDecodersBuiltIn()) GTEST_SKIP() << "this build has the still decoders";
  const uint8_t jpegStart[3] = {0xFF, 0xD8, 0xFF};
  EXPECT_EQ(DecodeStill(jpegStart, 3, 320).error, StillsNotBuiltIn());
  // The path does not exist, yet the same error is expected: a build without decoders must report
  // that rather than a file it could not open.
  EXPECT_EQ(ReadStill("/nonexistent", 10, 320).error, StillsNotBuiltIn());
}

#ifdef VIMORATAG_HAVE_STILLS
struct Rgb {
  int r, g, b;
};
// Any two of these differ by at least 180 in some channel, so even the widest tolerance used
// below, 24, cannot take one quadrant for another.
const Rgb kRed{230, 20, 20}, kGreen{20, 200, 40}, kBlue{30, 40, 220}, kWhite{250, 250, 250};

// w x h pixels: red, green on top; blue, white below.
std::vector<uint8_t> Quadrants(int w, int h) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Rgb c = y < h / 2 ? (x < w / 2 ? kRed : kGreen) : (x < w / 2 ? kBlue : kWhite);
      // Rows are packed with no padding, so a row is exactly w * 3 bytes; both encoders below
      // count on that. The casts are needed because narrowing an int inside a braced list does not
      // compile.
      rgb.insert(rgb.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)});
    }
  }
  return rgb;
}

// The colours at the middle of the picture's four quadrants, within `tolerance` per channel.
void ExpectQuadrants(const Thumbnail& t, const Rgb (&want)[4], int tolerance, const std::string& what) {
  // A fatal assertion leaves only this helper, not the calling test. It must come first, since the
  // indexing below would read past an empty buffer.
  ASSERT_FALSE(t.Empty()) << what;
  // The quarter points lie far from the borders between colours, where scaling and compression mix
  // neighbours. A width of 320 gives columns 80 and 240.
  const int xs[2] = {t.width / 4, t.width * 3 / 4};
  const int ys[2] = {t.height / 4, t.height * 3 / 4};
  for (int q = 0; q < 4; ++q) {
    // q counts left to right, then down: q / 2 picks the row and q % 2 the column. For 320 x 240
    // and q = 3 the sample is at (240, 180), byte (180 * 320 + 240) * 3 = 173520.
    const uint8_t* px = &t.rgb[(size_t(ys[q / 2]) * size_t(t.width) + size_t(xs[q % 2])) * 3];
    EXPECT_NEAR(px[0], want[q].r, tolerance) << what << ", quadrant " << q;
    EXPECT_NEAR(px[1], want[q].g, tolerance) << what << ", quadrant " << q;
    EXPECT_NEAR(px[2], want[q].b, tolerance) << what << ", quadrant " << q;
  }
}

std::vector<uint8_t> EncodeJpeg(int w, int h) {
  const std::vector<uint8_t> rgb = Quadrants(w, h);
  tjhandle tj = tjInitCompress();
  // A null buffer with no flags makes TurboJPEG allocate the output itself, so the bytes are
  // copied into the vector before tjFree releases them.
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // Full chroma resolution (4:4:4) and quality 92 keep the colours close enough for the tolerance
  // of 12 used on JPEGs.
  const int rc = tjCompress2(tj, rgb.data(), w, w * 3, h, TJPF_RGB, &out, &size, TJSAMP_444, 92, 0);
  std::vector<uint8_t> jpeg;
  if (rc == 0) jpeg.assign(out, out + size);
  tjFree(out);
  tjDestroy(tj);
  return jpeg;
}

// The JPEG with an APP1 EXIF block holding only `orientation`, right after SOI.
std::vector<uint8_t> WithOrientation(std::vector<uint8_t> jpeg, uint8_t orientation, bool bigEndian) {
  // The segment length 34 counts its own 2 bytes, the 6 of the Exif signature and the 26 of the
  // TIFF part: an 8-byte header, a 2-byte entry count, one 12-byte entry and a 4-byte zero for no
  // further directory. Changing the TIFF bytes means changing this length too.
  std::vector<uint8_t> app1 = {0xFF, 0xE1, 0, 34, 'E', 'x', 'i', 'f', 0, 0};
  // Both variants hold the same entry, tag 0x0112 of type 3 (a 16-bit value) with count 1; only
  // the byte order differs.
  const std::vector<uint8_t> tiff =
      bigEndian ? std::vector<uint8_t>{'M', 'M', 0, 42, 0, 0, 0,           8, 0, 1, 0x01, 0x12, 0,
                                       3,   0,   0, 0,  1, 0, orientation, 0, 0, 0, 0,    0,    0}
                : std::vector<uint8_t>{'I', 'I', 42, 0, 8, 0,           0, 0, 1, 0, 0x12, 0x01, 3,
                                       0,   1,   0,  0, 0, orientation, 0, 0, 0, 0, 0,    0,    0};
  app1.insert(app1.end(), tiff.begin(), tiff.end());
  jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
  return jpeg;
}

// A HEIC of the quadrants, or empty when this libheif has no HEVC encoder.
std::vector<uint8_t> EncodeHeic(int w, int h) {
  std::vector<uint8_t> file;
  if (!heif_have_encoder_for_format(heif_compression_HEVC)) return file;
  heif_context* context = heif_context_alloc();
  heif_image* image = nullptr;
  heif_encoder* encoder = nullptr;
  heif_image_create(w, h, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
  heif_image_add_plane(image, heif_channel_interleaved, w, h, 8);
  int stride = 0;
  uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  const std::vector<uint8_t> rgb = Quadrants(w, h);
  // libheif may pad its rows, so each is copied on its own: the source advances by w * 3 bytes,
  // the plane by its stride.
  for (int y = 0; y < h; ++y) std::copy_n(&rgb[size_t(y) * size_t(w) * 3], w * 3, plane + y * stride);
  heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
  heif_encoder_set_lossy_quality(encoder, 90);
  // The writer is a C callback, so the lambda can capture nothing; the vector reaches it through
  // the user pointer given to heif_context_write. It appends, so the data may arrive in several
  // pieces.
  heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* out) {
                       auto* bytes = static_cast<std::vector<uint8_t>*>(out);
                       bytes->insert(bytes->end(), static_cast<const uint8_t*>(data),
                                     static_cast<const uint8_t*>(data) + size);
                       return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
                     }};
  // Declared outside the block so that the result outlives the leak disabler, which covers the
  // encode call alone; leaks elsewhere in the test are still reported.
  heif_error encoded;
  {
#ifdef __SANITIZE_ADDRESS__
    // x265 as Debian's libheif calls it keeps one allocation of each encoder
    // it opens; only this test encodes, so that leak is not the tool's.
    __lsan::ScopedDisabler x265Leaks;
#endif
    encoded = heif_context_encode_image(context, image, encoder, nullptr, nullptr);
  }
  if (encoded.code == heif_error_Ok) {
    heif_context_write(context, &writer, &file);
  }
  heif_encoder_release(encoder);
  heif_image_release(image);
  heif_context_free(context);
  return file;
}

// In the order ExpectQuadrants samples: top left, top right, bottom left, bottom right.
const Rgb kUpright[4] = {kRed, kGreen, kBlue, kWhite};

TEST(StillImage, JpegDecodesToAThumbnailOfItsColours) {
  const std::vector<uint8_t> jpeg = EncodeJpeg(640, 480);
  ASSERT_FALSE(jpeg.empty());
  const StillThumbnail small = DecodeStill(jpeg.data(), jpeg.size(), 320);
  ASSERT_EQ(small.error, "");
  EXPECT_EQ(small.picture.width, 320);
  EXPECT_EQ(small.picture.height, 240);
  ExpectQuadrants(small.picture, kUpright, 12, "320 wide");
  // Narrower than any of TurboJPEG's scales, and wider than the still (never enlarged).
  const StillThumbnail tiny = DecodeStill(jpeg.data(), jpeg.size(), 50);
  EXPECT_EQ(tiny.picture.width, 50);
  EXPECT_EQ(tiny.picture.height, 37);
  ExpectQuadrants(tiny.picture, kUpright, 12, "50 wide");
  const StillThumbnail whole = DecodeStill(jpeg.data(), jpeg.size(), 1000);
  EXPECT_EQ(whole.picture.width, 640);
  EXPECT_EQ(whole.picture.height, 480);
}

TEST(StillImage, JpegFollowsItsExifOrientation) {
  const std::vector<uint8_t> jpeg = EncodeJpeg(64, 32);
  ASSERT_FALSE(jpeg.empty());
  struct Case {
    uint8_t orientation;
    bool bigEndian;
    int width, height;
    // The colours expected after the turn. Orientation 6 turns the stored picture a quarter
    // clockwise, so the stored bottom left, blue, comes out at the top left. Values 5 to 8 swap
    // width and height, and 9, outside the defined 1 to 8, must leave the picture as stored.
    Rgb quadrants[4];
  } cases[] = {
      {1, true, 64, 32, {kRed, kGreen, kBlue, kWhite}},  {2, true, 64, 32, {kGreen, kRed, kWhite, kBlue}},
      {3, false, 64, 32, {kWhite, kBlue, kGreen, kRed}}, {4, true, 64, 32, {kBlue, kWhite, kRed, kGreen}},
      {5, true, 32, 64, {kRed, kBlue, kGreen, kWhite}},  {6, true, 32, 64, {kBlue, kRed, kWhite, kGreen}},
      {6, false, 32, 64, {kBlue, kRed, kWhite, kGreen}}, {7, true, 32, 64, {kWhite, kGreen, kBlue, kRed}},
      {8, false, 32, 64, {kGreen, kWhite, kRed, kBlue}}, {9, true, 64, 32, {kRed, kGreen, kBlue, kWhite}},
  };
  for (const Case& c : cases) {
    const std::string what = "orientation " + std::to_string(c.orientation) + (c.bigEndian ? " MM" : " II");
    const std::vector<uint8_t> tagged = WithOrientation(jpeg, c.orientation, c.bigEndian);
    const StillThumbnail s = DecodeStill(tagged.data(), tagged.size(), 320);
    ASSERT_EQ(s.error, "") << what;
    EXPECT_EQ(s.picture.width, c.width) << what;
    EXPECT_EQ(s.picture.height, c.height) << what;
    ExpectQuadrants(s.picture, c.quadrants, 12, what);
  }
}

TEST(StillImage, HeicDecodesToAThumbnailOfItsColours) {
  const std::vector<uint8_t> heic = EncodeHeic(128, 96);
  if (heic.empty()) GTEST_SKIP() << "this libheif has no HEVC encoder: the HEIC still is not tested";
  const StillThumbnail s = DecodeStill(heic.data(), heic.size(), 64);
  ASSERT_EQ(s.error, "");
  EXPECT_EQ(s.picture.width, 64);
  EXPECT_EQ(s.picture.height, 48);
  // HEVC's chroma is coarser than JPEG's 4:4:4 here.
  ExpectQuadrants(s.picture, kUpright, 24, "HEIC");
  // Half a file must give an error and no picture at all, not a partly filled one.
  const StillThumbnail cut = DecodeStill(heic.data(), heic.size() / 2, 64);
  EXPECT_NE(cut.error, "");
  EXPECT_TRUE(cut.picture.Empty());
}

TEST(StillImage, BrokenStillsGiveAnError) {
  const std::vector<uint8_t> jpeg = EncodeJpeg(64, 32);
  std::vector<uint8_t> endless = WithOrientation(jpeg, 6, true);
  // The EXIF block claims 65535 entries, the first not the orientation; one fits.
  endless[20] = 0xFF;
  // The TIFF part starts at byte 12, after SOI, the marker, the length and the signature. Its
  // entry count is therefore at bytes 20 and 21, and the low byte of the first tag at 23, which
  // turns 0x0112 into 0x0113.
  endless[21] = 0xFF;
  endless[23] = 0x13;
  const struct Case {
    const char* what;
    std::vector<uint8_t> data;
  } cases[] = {
      {"empty", {}},
      {"a JPEG's first bytes", {0xFF, 0xD8, 0xFF}},
      {"a JPEG cut in half", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2))},
      {"a JPEG header only", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 20)},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}},
      {"an ftyp box and nothing else", {0, 0, 0, 16, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c', 0, 0, 0, 0}},
      {"a PNG signature", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // For the first case the size is 0 and the pointer may be null, so DecodeStill has to cope
    // with both.
    const StillThumbnail s = DecodeStill(c.data.data(), c.data.size(), 320);
    EXPECT_NE(s.error, "") << c.what;
    EXPECT_TRUE(s.picture.Empty()) << c.what;
  }
  // A damaged EXIF block leaves the still upright rather than failing it.
  const StillThumbnail s = DecodeStill(endless.data(), endless.size(), 320);
  // The block still holds the value 6, so a decoder that used it despite the changed tag would
  // turn the picture and fail the colour check.
  EXPECT_EQ(s.error, "");
  ExpectQuadrants(s.picture, kUpright, 12, "damaged EXIF");
}

TEST(StillImage, ReadsOnlyTheStillOfAFile) {
  const std::vector<uint8_t> jpeg = EncodeJpeg(64, 32);
  const std::string path = ::testing::TempDir() + "still_image_test.jpg";
  {
    // The inner scope closes the stream, so all bytes are in the file before ReadStill opens it.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    // What a motion photo has after its still: here bytes no decoder reads.
    const std::string video(4000, '\x5a');
    out.write(video.data(), std::streamsize(video.size()));
  }
  const StillThumbnail exact = ReadStill(path, jpeg.size(), 320);
  EXPECT_EQ(exact.error, "");
  ExpectQuadrants(exact.picture, kUpright, 12, "the still's own bytes");
  // The bytes after the still are then passed on as well, and the JPEG must decode in spite of
  // them.
  EXPECT_EQ(ReadStill(path, 1u << 30, 320).error, "") << "a length past the file's end reads the whole file";
  EXPECT_EQ(ReadStill(path, 0, 320).error, "no still data");
  EXPECT_EQ(ReadStill(path + ".missing", 100, 320).error, "cannot open the still's file");
  // A directory instead of a file: some error is required, but its wording is left open.
  EXPECT_NE(ReadStill(::testing::TempDir(), 100, 320).error, "");
  // No fatal assertion stands in this body, so the file is removed even when a check fails.
  std::remove(path.c_str());
}
#endif

}  // namespace
