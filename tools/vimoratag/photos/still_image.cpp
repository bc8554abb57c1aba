// The still decoders: JPEG through TurboJPEG (decoded at the smallest of its
// scales that is still at least the thumbnail's width, so a 50-megapixel
// still costs little), HEIC and AVIF through libheif (which applies the
// file's own rotation and mirroring). A JPEG's EXIF orientation is read from
// its APP1 segment and applied to the thumbnail.
#include "tools/vimoratag/photos/still_image.h"

#include <libheif/heif.h>
#include <turbojpeg.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <vector>

namespace vimoratag_tool {

namespace {

// Decoded pixels beyond this are refused before any allocation.
constexpr uint64_t kMaxDecodedBytes = uint64_t{192} << 20;

// A failed result carries its reason in `error` and leaves `picture` as default-constructed.
StillThumbnail Failure(std::string error) {
  StillThumbnail s;
  s.error = std::move(error);
  return s;
}

// The bytes are widened to unsigned before shifting, so Read32 can move a high half up by 16 bits
// without signed overflow. Neither reader checks bounds; callers do that first.
uint32_t Read16(const uint8_t* p, bool bigEndian) {
  return bigEndian ? (uint32_t{p[0]} << 8) | p[1] : (uint32_t{p[1]} << 8) | p[0];
}
uint32_t Read32(const uint8_t* p, bool bigEndian) {
  return bigEndian ? (Read16(p, true) << 16) | Read16(p + 2, true)
                   : (Read16(p + 2, false) << 16) | Read16(p, false);
}

// The orientation tag of an EXIF block ("Exif\0\0" and a TIFF structure);
// 1 (upright) when absent or out of range.
int ExifOrientation(const uint8_t* exif, size_t size) {
  // 14 bytes are the 6-byte "Exif" prefix plus the 8-byte TIFF header, so the byte-order mark and
  // the directory offset can be read without further checks.
  if (size < 14 || std::memcmp(exif, "Exif\0\0", 6) != 0) return 1;
  const uint8_t* tiff = exif + 6;
  const size_t tiffSize = size - 6;
  const bool big = tiff[0] == 'M' && tiff[1] == 'M';
  if (!big && !(tiff[0] == 'I' && tiff[1] == 'I')) return 1;
  const uint32_t ifd = Read32(tiff + 4, big);
  // The offset comes from the file, so it is compared by subtraction; adding 2 to a value near the
  // 32-bit limit would wrap and pass.
  if (ifd > tiffSize || tiffSize - ifd < 2) return 1;
  const uint32_t entries = Read16(tiff + ifd, big);
  for (uint32_t i = 0; i < entries; ++i) {
    // Directory entries are 12 bytes each, after a 2-byte count. With the directory at 8, entry 2
    // starts at 8 + 2 + 24 = 34. The 64-bit sum cannot wrap, and a count larger than the block
    // ends at the next check.
    const uint64_t at = uint64_t{ifd} + 2 + uint64_t{i} * 12;
    if (at + 12 > tiffSize) return 1;
    const uint8_t* entry = tiff + at;
    if (Read16(entry, big) != 0x0112) continue;
    const uint32_t value = Read16(entry + 8, big);  // a SHORT sits in the value field's first bytes
    return Read16(entry + 2, big) == 3 && value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  }
  return 1;
}

// Walks the JPEG's segments up to the image data for the EXIF block.
int JpegOrientation(const uint8_t* data, size_t bytes) {
  // Starts behind the two-byte start-of-image marker that DecodeStill has already matched.
  size_t at = 2;
  while (at + 4 <= bytes && data[at] == 0xFF) {
    const uint8_t marker = data[at + 1];
    if (marker == 0xDA || marker == 0xD9) break;  // image data or end: no EXIF after this
    const size_t length = Read16(data + at + 2, true);
    // A segment's length counts its own two bytes but not the marker. Anything below 2 is
    // malformed, and the loop condition keeps the subtraction from wrapping.
    if (length < 2 || length > bytes - at - 2) break;
    if (marker == 0xE1) {
      const int orientation = ExifOrientation(data + at + 4, length - 2);
      // APP1 also carries other data, such as XMP, for which ExifOrientation returns 1; the walk
      // goes on in case a later segment holds the EXIF block.
      if (orientation != 1) return orientation;
    }
    at += 2 + length;
  }
  return 1;
}

// The thumbnail turned as EXIF orientation `o` (1..8) says to show it.
Thumbnail Oriented(const Thumbnail& in, int o) {
  if (o <= 1 || o > 8 || in.Empty()) return in;
  // Orientations 5 to 8 exchange rows and columns, so the output takes the input's height as its
  // width.
  const bool swap = o >= 5;
  const int32_t w = in.width, h = in.height;
  Thumbnail out;
  out.width = swap ? h : w;
  out.height = swap ? w : h;
  out.rgb.resize(in.rgb.size());
  for (int32_t y = 0; y < out.height; ++y) {
    for (int32_t x = 0; x < out.width; ++x) {
      // (sx, sy) is the input pixel that lands on output pixel (x, y). For a 4x3 input with
      // orientation 6 the output is 3x4: its top left takes input (0, 2), the bottom left, and its
      // top right takes (0, 0), a quarter turn clockwise.
      int32_t sx = x, sy = y;
      switch (o) {
        case 2:
          sx = w - 1 - x;
          break;
        case 3:
          sx = w - 1 - x;
          sy = h - 1 - y;
          break;
        case 4:
          sy = h - 1 - y;
          break;
        case 5:
          sx = y;
          sy = x;
          break;
        case 6:
          sx = y;
          sy = h - 1 - x;
          break;
        case 7:
          sx = w - 1 - y;
          sy = h - 1 - x;
          break;
        case 8:
          sx = w - 1 - y;
          sy = x;
          break;
        default:
          break;
      }
      std::memcpy(
          &out.rgb[(static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)) * 3],
          &in.rgb[(static_cast<size_t>(sy) * static_cast<size_t>(w) + static_cast<size_t>(sx)) * 3], 3);
    }
  }
  return out;
}

// The smallest TurboJPEG scale that keeps the picture at least `width` wide.
tjscalingfactor JpegScale(int w, int width) {
  int count = 0;
  const tjscalingfactor* factors = tjGetScalingFactors(&count);
  // Starting from 1/1 and accepting only smaller results means a JPEG is never enlarged here. With
  // `width` 320, a 2000-pixel-wide still skips 1/8 (250) and takes 1/4 (500); a 200-pixel-wide one
  // stays at 200.
  tjscalingfactor best = {1, 1};
  for (int i = 0; factors != nullptr && i < count; ++i) {
    const int scaled = TJSCALED(w, factors[i]);
    if (scaled >= width && scaled < TJSCALED(w, best)) best = factors[i];
  }
  return best;
}

StillThumbnail DecodeJpeg(const uint8_t* data, size_t bytes, int32_t width) {
  // TurboJPEG takes the size as unsigned long, which is 32 bits wide on some platforms.
  if (bytes > ULONG_MAX) return Failure("JPEG still too large");
  tjhandle tj = tjInitDecompress();
  if (tj == nullptr) return Failure("cannot start the JPEG decoder");
  int w = 0, h = 0, subsampling = 0, colorspace = 0;
  std::vector<uint8_t> rgb;
  std::string error;
  if (tjDecompressHeader3(tj, data, static_cast<unsigned long>(bytes), &w, &h, &subsampling, &colorspace) !=
      0) {
    error = std::string("JPEG: ") + tjGetErrorStr2(tj);
  } else {
    const tjscalingfactor scale = JpegScale(w, width);
    w = TJSCALED(w, scale);
    h = TJSCALED(h, scale);
    // The limit applies to the scaled size: 8000x6000 at 1/8 needs only 1000x750x3 bytes.
    if (w < 1 || h < 1 || uint64_t(w) * uint64_t(h) * 3 > kMaxDecodedBytes) {
      error = "JPEG still too large to decode (" + std::to_string(w) + "x" + std::to_string(h) + ")";
    } else {
      rgb.resize(size_t(w) * size_t(h) * 3);
      // A warning (a truncated or damaged still) fails too, so that no
      // half-grey picture reaches the page.
      if (tjDecompress2(tj, data, static_cast<unsigned long>(bytes), rgb.data(), w, w * 3, h, TJPF_RGB,
                        TJFLAG_STOPONWARNING) != 0) {
        error = std::string("JPEG: ") + tjGetErrorStr2(tj);
      }
    }
  }
  // Every path after tjInitDecompress comes through here, so the handle is freed once; the error
  // text was copied into `error` beforehand.
  tjDestroy(tj);
  if (!error.empty()) return Failure(error);
  StillThumbnail s;
  // Scaling comes before turning, so `width` applies to the picture as stored, and Oriented has
  // only the small picture to move.
  s.picture = Oriented(ScaleRgb(rgb.data(), rgb.size(), uint32_t(w), uint32_t(h), uint32_t(w) * 3, width),
                       JpegOrientation(data, bytes));
  return s;
}

// libheif's own reference count of its plugins, held while decoding.
struct HeifLibrary {
  // Each heif_init needs its own heif_deinit, hence the deleted copies: a copy would deinit a
  // second time.
  HeifLibrary() { heif_init(nullptr); }
  ~HeifLibrary() { heif_deinit(); }
  HeifLibrary(const HeifLibrary&) = delete;
  HeifLibrary& operator=(const HeifLibrary&) = delete;
};

std::string HeifError(const heif_error& e) {
  return std::string("HEIF: ") + (e.message ? e.message : "error");
}

StillThumbnail DecodeHeif(const uint8_t* data, size_t bytes, int32_t width) {
  // Declared first, so it is destroyed last, after the context has been freed.
  HeifLibrary library;
  heif_context* context = heif_context_alloc();
  if (context == nullptr) return Failure("cannot start the HEIF decoder");
  heif_image_handle* handle = nullptr;
  heif_image* image = nullptr;
  StillThumbnail s;
  // The context reads straight from `data`, which must stay valid until heif_context_free. Each
  // later step runs only while `e` is still Ok, so the first error is the one reported.
  heif_error e = heif_context_read_from_memory_without_copy(context, data, bytes, nullptr);
  if (e.code == heif_error_Ok) e = heif_context_get_primary_image_handle(context, &handle);
  // Checked on the handle, before any pixels are decoded. There is no reduced-scale decode here,
  // so the full size counts: 8000x6000 passes, 9000x8000 does not.
  if (e.code == heif_error_Ok &&
      uint64_t(heif_image_handle_get_width(handle)) * uint64_t(heif_image_handle_get_height(handle)) * 3 >
          kMaxDecodedBytes) {
    s.error = "HEIF still too large to decode";
  } else if (e.code == heif_error_Ok) {
    e = heif_decode_image(handle, &image, heif_colorspace_RGB, heif_chroma_interleaved_RGB, nullptr);
  }
  if (e.code != heif_error_Ok) s.error = HeifError(e);
  if (image != nullptr) {
    int stride = 0;
    // Rows may be padded beyond w * 3 bytes, so the stride goes to ScaleRgb separately.
    const uint8_t* rgb = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    const int w = heif_image_get_width(image, heif_channel_interleaved);
    const int h = heif_image_get_height(image, heif_channel_interleaved);
    if (rgb != nullptr && w > 0 && h > 0 && stride > 0) {
      s.picture =
          ScaleRgb(rgb, uint64_t(stride) * uint64_t(h), uint32_t(w), uint32_t(h), uint32_t(stride), width);
    }
    if (s.picture.Empty()) s.error = "HEIF: no RGB picture";
    heif_image_release(image);
  }
  if (handle != nullptr) heif_image_handle_release(handle);
  heif_context_free(context);
  return s;
}

}  // namespace

bool StillDecodersBuiltIn() { return true; }

const char* StillsNotBuiltIn() {
  return "decoding the still needs libjpeg-turbo and libheif (not in this build)";
}

// The format is chosen by the leading bytes, not by a file name.
StillThumbnail DecodeStill(const uint8_t* data, size_t bytes, int32_t width) {
  if (width < 1) return Failure("thumbnail width below 1");
  if (data == nullptr || bytes == 0) return Failure("no still data");
  if (bytes >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
    return DecodeJpeg(data, bytes, width);
  // "ftyp" follows the first box's 4-byte size and opens other ISO media files too; libheif
  // reports those it cannot read.
  if (bytes >= 12 && std::memcmp(data + 4, "ftyp", 4) == 0) return DecodeHeif(data, bytes, width);
  return Failure("the still is neither a JPEG nor a HEIF/AVIF image");
}

// Reads at most the first `stillBytes` bytes, so whatever follows the still in the file is not
// loaded. The file is opened at its end so that tellg gives its size.
StillThumbnail ReadStill(const std::string& path, uint64_t stillBytes, int32_t width) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return Failure("cannot open the still's file");
  const std::streamoff size = in.tellg();
  if (size < 0) return Failure("cannot read the still's file");
  const uint64_t bytes = std::min(stillBytes, static_cast<uint64_t>(size));
  // Checked before the buffer is allocated. A length of 0 passes and ends as "no still data" in
  // DecodeStill.
  if (bytes > kMaxStillBytes)
    return Failure("the still is larger than " + std::to_string(kMaxStillBytes >> 20) + " MiB");
  std::vector<uint8_t> data(static_cast<size_t>(bytes));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(bytes))) {
    return Failure("cannot read the still's file");
  }
  return DecodeStill(data.data(), data.size(), width);
}

}  // namespace vimoratag_tool
