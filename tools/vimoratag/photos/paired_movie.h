// What ties a still to a movie beside it when their names do not: the
// content identifier that the still's EXIF maker note and the movie's
// QuickTime metadata both carry, and the movie's still-image time (when the
// still was taken, on the movie's clock). Small bounded readers of our own
// over the files' bytes: Exiv2 does not read the maker note's entry, and the
// time is a timed metadata track that ffmpeg does not expose.
#ifndef VIMORATAG_TOOLS_PHOTOS_PAIRED_MOVIE_H
#define VIMORATAG_TOOLS_PHOTOS_PAIRED_MOVIE_H

#include <cstdint>
#include <string>

namespace vimoratag_tool {

// The maker note's entry 0x0011 (ASCII) of the still's EXIF, found by its
// "Exif\0\0" + TIFF header in a JPEG's APP1 or a HEIC's EXIF item; the maker
// note is a 14-byte header (a name, a version, the byte order "MM" or "II")
// and an IFD whose offsets count from the maker note's start. "" when any
// of it is missing or points outside the bytes.
std::string StillContentIdentifier(const uint8_t* data, uint64_t size);

struct MovieFacts {
  // The value of moov/meta's item whose key (in its keys box) ends in
  // ".content.identifier"; "" when none.
  std::string contentIdentifier;
  // When the sample of the timed metadata track whose mebx keys end in
  // ".still-image-time" is shown: the empty edits before it, in the movie's
  // timescale.
  bool stillTimeKnown = false;
  int64_t stillTimeUs = 0;
};

MovieFacts ReadMovieFacts(const uint8_t* data, uint64_t size);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_PHOTOS_PAIRED_MOVIE_H
