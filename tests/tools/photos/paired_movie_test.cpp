// A pair's ties read from the bytes: the still's content identifier from its
// EXIF maker note, the movie's from its QuickTime metadata and its
// still-image time from the timed metadata track's empty edit; anything cut
// short or pointing outside gives nothing.
#include "tools/vimoratag/photos/paired_movie.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using vimoratag_tool::MovieFacts;
using vimoratag_tool::ReadMovieFacts;
using vimoratag_tool::StillContentIdentifier;

using Bytes = std::vector<uint8_t>;

void Put(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

void Be(Bytes& out, uint64_t v, int n) {
  for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void Le(Bytes& out, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

Bytes Box(const std::string& type, const Bytes& payload) {
  Bytes out;
  Be(out, 8 + payload.size(), 4);
  Put(out, type);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A JPEG's APP1 EXIF (little-endian TIFF): IFD0 -> Exif IFD -> maker note,
// whose big-endian IFD holds entry 0x0011.
Bytes Jpeg(const std::string& id) {
  Bytes note;
  Put(note, std::string("MakerNote\0", 10));
  Be(note, 1, 2);
  Put(note, "MM");
  Be(note, 1, 2);
  Be(note, 0x0011, 2);
  Be(note, 2, 2);
  Be(note, id.size() + 1, 4);
  Be(note, 32, 4);
  Be(note, 0, 4);
  Put(note, id);
  note.push_back(0);
  Bytes tiff;
  Put(tiff, "II*");
  tiff.push_back(0);
  Le(tiff, 8, 4);
  Le(tiff, 1, 2);  // IFD0: the Exif IFD's offset
  Le(tiff, 0x8769, 2);
  Le(tiff, 4, 2);
  Le(tiff, 1, 4);
  Le(tiff, 26, 4);
  Le(tiff, 0, 4);
  Le(tiff, 1, 2);  // the Exif IFD at 26: the maker note at 44
  Le(tiff, 0x927c, 2);
  Le(tiff, 7, 2);
  Le(tiff, note.size(), 4);
  Le(tiff, 44, 4);
  Le(tiff, 0, 4);
  tiff = Cat(tiff, note);
  Bytes app1 = {0xff, 0xe1};
  Be(app1, tiff.size() + 8, 2);
  Put(app1, std::string("Exif\0\0", 6));
  Bytes out = {0xff, 0xd8};
  out = Cat(Cat(out, app1), tiff);
  out.resize(out.size() + 100, 0x22);
  return out;
}

// A movie's moov: mvhd of timescale 600, meta with the identifier, and a
// timed metadata track with an empty edit of `ticks`.
Bytes Movie(const std::string& id, uint32_t ticks) {
  Bytes mvhd(12, 0);
  Be(mvhd, 600, 4);
  mvhd.resize(100, 0);
  const std::string key = "com.example.content.identifier";
  Bytes keys(4, 0);
  Be(keys, 1, 4);
  Be(keys, 8 + key.size(), 4);
  Put(keys, "mdta");
  Put(keys, key);
  Bytes data;
  Be(data, 1, 4);
  Be(data, 0, 4);
  Put(data, id);
  Bytes item;
  Be(item, 8 + 8 + data.size(), 4);
  Be(item, 1, 4);  // the type is the key's index
  item = Cat(item, Box("data", data));
  Bytes hdlr(8, 0);
  Put(hdlr, "mdta");
  hdlr.resize(25, 0);
  const Bytes meta = Box("meta", Cat(Cat(Box("hdlr", hdlr), Box("keys", keys)), Box("ilst", item)));
  Bytes keyd;
  Put(keyd, "mdta");
  Put(keyd, "com.example.still-image-time");
  Bytes local;
  Be(local, 8 + 8 + keyd.size(), 4);
  Be(local, 1, 4);
  local = Cat(local, Box("keyd", keyd));
  Bytes mebx(6, 0);
  Be(mebx, 1, 2);
  mebx = Cat(mebx, Box("keys", local));
  Bytes stsd(4, 0);
  Be(stsd, 1, 4);
  stsd = Cat(stsd, Box("mebx", mebx));
  const Bytes stbl = Box("stbl", Box("stsd", stsd));
  const Bytes mdia = Box("mdia", Box("minf", stbl));
  Bytes elst(4, 0);
  Be(elst, 2, 4);
  Be(elst, ticks, 4);
  Be(elst, 0xffffffffu, 4);
  Be(elst, 0x10000, 4);
  Be(elst, 600, 4);
  Be(elst, 0, 4);
  Be(elst, 0x10000, 4);
  const Bytes trak = Box("trak", Cat(Box("edts", Box("elst", elst)), mdia));
  Bytes ftyp;
  Put(ftyp, "qt  ");
  Be(ftyp, 0, 4);
  return Cat(Cat(Box("ftyp", ftyp), Box("mdat", Bytes(50, 1))),
             Box("moov", Cat(Cat(Box("mvhd", mvhd), meta), trak)));
}

TEST(PairedMovie, StillsContentIdentifierFromItsMakerNote) {
  const Bytes jpeg = Jpeg("8C1F-4E2A");
  EXPECT_EQ(StillContentIdentifier(jpeg.data(), jpeg.size()), "8C1F-4E2A");
  // Cut anywhere inside the EXIF: nothing, and no read past the end.
  const size_t exifEnd = jpeg.size() - 100;  // the padding after it
  for (size_t cut = 0; cut < exifEnd; ++cut) EXPECT_EQ(StillContentIdentifier(jpeg.data(), cut), "") << cut;
  EXPECT_EQ(StillContentIdentifier(jpeg.data(), exifEnd), "8C1F-4E2A");
  // The maker note's byte order spoilt: not read.
  Bytes spoilt = jpeg;
  spoilt[2 + 4 + 6 + 44 + 12] = 'X';
  EXPECT_EQ(StillContentIdentifier(spoilt.data(), spoilt.size()), "");
  const Bytes plain(200, 0x22);
  EXPECT_EQ(StillContentIdentifier(plain.data(), plain.size()), "");
}

TEST(PairedMovie, MoviesIdentifierAndStillImageTime) {
  const Bytes movie = Movie("8C1F-4E2A", 360);  // 0.6 s of 600 ticks a second
  MovieFacts facts = ReadMovieFacts(movie.data(), movie.size());
  EXPECT_EQ(facts.contentIdentifier, "8C1F-4E2A");
  EXPECT_TRUE(facts.stillTimeKnown);
  EXPECT_EQ(facts.stillTimeUs, 600000);
  for (size_t cut = 0; cut + 1 < movie.size(); cut += 7) {
    facts = ReadMovieFacts(movie.data(), cut);
    EXPECT_EQ(facts.contentIdentifier, "") << cut;
    EXPECT_FALSE(facts.stillTimeKnown) << cut;
  }
}

}  // namespace
