// Where a moving photo keeps its video: from the still's XMP values and the
// file's bytes to the video's byte range. Pure functions over bytes and
// parsed values (no file access, no Exiv2), so that the fuzzer reaches all
// of it; every length and offset is checked against the file's size.
#ifndef VIMORATAG_TOOLS_PHOTOS_CONTAINER_H
#define VIMORATAG_TOOLS_PHOTOS_CONTAINER_H

#include <cstdint>
#include <map>
#include <string>

namespace vimoratag_tool {

// The still's XMP properties of the camera and container namespaces, keyed
// by their path with fixed prefixes, whatever prefix the file used:
// "Camera:MotionPhoto", "Camera:MicroVideoOffset",
// "Container:Directory[2]/Container:Item/Item:Length", ...
using XmpValues = std::map<std::string, std::string>;

// The namespaces and the fixed prefixes the keys use.
constexpr const char* kCameraNs = "http://ns.google.com/photos/1.0/camera/";
constexpr const char* kContainerNs = "http://ns.google.com/photos/1.0/container/";
constexpr const char* kItemNs = "http://ns.google.com/photos/1.0/container/item/";

enum class PhotoForm { kNone, kMotionPhoto, kMicroVideo, kTrailer, kAppended, kPair };

// "motion-photo", "microvideo", "trailer", "appended", "pair" ("" for kNone).
const char* PhotoFormName(PhotoForm form);

// How the video was found: by the XMP's values, by the SEF trailer (its
// directory or its MotionPhoto_Data marker), by scanning the bytes after
// the still for a video's ftyp box, or as a file of its own beside the still.
enum class VideoFound { kXmp, kSef, kScan, kPair };

// "xmp", "sef", "scan", "pair".
const char* VideoFoundName(VideoFound found);

// The warning of a photo whose metadata is damaged but whose video the
// bytes hold.
constexpr const char* kMalformedXmpWarning = "the XMP is not well-formed; video found by scan";

// The video inside a still, and the shutter's time in it when the file says.
struct VideoLocation {
  PhotoForm form = PhotoForm::kNone;  // kNone with no problem: not a moving photo
  uint64_t offset = 0;
  uint64_t length = 0;
  bool shutterKnown = false;
  int64_t shutterUs = 0;  // the still's presentation time in the video
  std::string problem;    // non-empty: the file claims a video that cannot be had
  VideoFound found = VideoFound::kXmp;
  std::string warning;  // non-empty: the video was had, but the file is damaged
};

// The Motion Photo 1.0 directory first, then the older MicroVideo
// properties, then the SEF trailer, then a video appended after the still;
// the first form the XMP claims decides, and its faults are not papered
// over by another, except by a readable SEF trailer (its writers leave the
// XMP's item lengths at 0). `xmpMalformed`: the still has an XMP packet that
// does not parse, so only the bytes can tell (kMalformedXmpWarning when
// they do, a problem when `claimsMotion` and they do not).
VideoLocation LocateVideo(const XmpValues& xmp, const uint8_t* data, uint64_t size, bool xmpMalformed = false,
                          bool claimsMotion = false);

// The SEF trailer read from the end of the file: "SEFT", before it the u32
// length of the "SEFH" directory (little-endian, as every number of it),
// whose 12-byte entries point back at blocks [u16 0][u16 type][u32 name
// length][name][data]. True with the exact data of the "MotionPhoto_Data"
// block when it begins with an ftyp box; false when there is no such
// directory or block.
bool ReadSefTrailer(const uint8_t* data, uint64_t size, uint64_t& offset, uint64_t& length);

// A video appended after the still: each ftyp box of a video brand (not an
// image brand such as heic or avif) after the first bytes, as far as its
// top-level boxes run, one of them a moov; the longest, the first of equals,
// among the first 64 such boxes. `from` skips the still's own ftyp.
bool ScanAppendedVideo(const uint8_t* data, uint64_t size, uint64_t from, uint64_t& offset, uint64_t& length);

// A HEIC's top-level "mpvd" box holding a video: its payload, as far as the
// video's boxes run.
bool FindMpvdVideo(const uint8_t* data, uint64_t size, uint64_t& offset, uint64_t& length);

// Whether the bytes hold an XMP packet (its APP1 signature or an x:xmpmeta
// element), and whether its text names the camera namespace.
bool HasXmpText(const uint8_t* data, uint64_t size);
bool MentionsCameraNamespace(const uint8_t* data, uint64_t size);

// The trailer form: the video after the last "MotionPhoto_Data" marker
// followed by an ISO BMFF "ftyp" box, as long as its top-level boxes run.
// False with `problem` empty when no marker is there at all.
bool FindTrailerVideo(const uint8_t* data, uint64_t size, uint64_t& offset, uint64_t& length,
                      std::string& problem);

// The bytes of consecutive ISO BMFF top-level boxes from `data`, each box's
// size checked against what is left (a box of size 0 runs to the end; a
// first box cut short is taken to the end); 0 when the first is no box.
uint64_t BoxesExtent(const uint8_t* data, uint64_t size);

// Whether `data` begins with an ISO BMFF "ftyp" box.
bool StartsWithFtyp(const uint8_t* data, uint64_t size);

// A decimal integer of the XMP (optional sign, surrounding blanks); false
// for anything else or a value outside int64.
bool ParseXmpInteger(const std::string& text, int64_t& value);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_PHOTOS_CONTAINER_H
