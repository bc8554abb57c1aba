/*
 * Turns raw NV12 or RGB pixels into small pictures and encodes pictures as PNG or JPEG.
 * MakeThumbnail samples one NV12 pixel for each output pixel, while ScaleRgb averages whole blocks
 * and FitThumbnail only works out the width to give it. The resulting Thumbnail holds packed RGB
 * rows with no padding, which the encoders rely on. Both data URI functions share one Base64 step,
 * and both JPEG encoders share the same buffer handling. Failure is reported by an empty result,
 * so callers test for emptiness.
 */
#include "tools/vimoratag/report/report_image.h"

#include <algorithm>
#include <climits>

#ifdef VIMORATAG_HAVE_PNG
#include <png.h>
#endif
#ifdef VIMORATAG_HAVE_STILLS
#include <turbojpeg.h>
#endif

namespace vimoratag_tool {

namespace {

// The bounds come before the cast because converting a float outside 0..255 to uint8_t is
// undefined. The fraction is dropped, not rounded.
uint8_t Clamp(float v) { return static_cast<uint8_t>(std::min(255.0f, std::max(0.0f, v))); }

}  // namespace

Thumbnail MakeThumbnail(const uint8_t* nv12, uint64_t bytes, uint32_t w, uint32_t h, uint32_t stride,
                        int32_t width) {
  Thumbnail t;
  if (nv12 == nullptr || w < 2 || h < 2 || stride < w || width < 1) return t;
  if (uint64_t{stride} * h + uint64_t{stride} * (h / 2) > bytes) return t;
  t.width = std::min<int32_t>(width, static_cast<int32_t>(w));
  // Keeps the aspect, rounding down: 1920x1080 at width 80 gives 1080 * 80 / 1920 = 45 rows. A
  // very wide, flat image would come to 0, hence the minimum of 1.
  t.height = std::max<int32_t>(1, static_cast<int32_t>(uint64_t{h} * static_cast<uint64_t>(t.width) / w));
  t.rgb.resize(static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 3);
  const uint8_t* chroma = nv12 + uint64_t{stride} * h;
  for (int32_t y = 0; y < t.height; ++y) {
    // Nearest-sample scaling: with 1080 rows going to 45, output row 2 reads source row 48 and the
    // rows between are skipped.
    const uint32_t sy =
        static_cast<uint32_t>(uint64_t{static_cast<uint32_t>(y)} * h / static_cast<uint32_t>(t.height));
    for (int32_t x = 0; x < t.width; ++x) {
      const uint32_t sx =
          static_cast<uint32_t>(uint64_t{static_cast<uint32_t>(x)} * w / static_cast<uint32_t>(t.width));
      const float luma = nv12[uint64_t{sy} * stride + sx];
      // One U,V byte pair serves a 2x2 block of luma. For sx = 5 and sy = 3 this is chroma row 1,
      // byte offset 4: clearing the low bit of sx lands on the U byte, with V next to it.
      const uint8_t* uv = chroma + uint64_t{sy / 2} * stride + (sx & ~1u);
      const float u = static_cast<float>(uv[0]) - 128.0f;
      const float v = static_cast<float>(uv[1]) - 128.0f;
      uint8_t* px =
          &t.rgb[(static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) * 3];
      // Full-range BT.601 weights, with U and V centred on 0. Strong colours leave the byte range:
      // luma 200 with v = 50 gives 270.1, which Clamp holds at 255.
      px[0] = Clamp(luma + 1.402f * v);
      px[1] = Clamp(luma - 0.344f * u - 0.714f * v);
      px[2] = Clamp(luma + 1.772f * u);
    }
  }
  return t;
}

namespace {

// The source range [first, last) that output position `i` of `n` covers in `size`.
void Span(uint32_t i, uint32_t n, uint32_t size, uint32_t* first, uint32_t* last) {
  *first = static_cast<uint32_t>(uint64_t{i} * size / n);
  *last = std::max(*first + 1, static_cast<uint32_t>(uint64_t{i + 1} * size / n));
}

}  // namespace

Thumbnail ScaleRgb(const uint8_t* rgb, uint64_t bytes, uint32_t w, uint32_t h, uint32_t stride,
                   int32_t width) {
  Thumbnail t;
  // Dividing stride, rather than multiplying w by 3, keeps the test free of 32-bit overflow.
  if (rgb == nullptr || w < 1 || h < 1 || stride / 3 < w || width < 1) return t;
  // The last row needs only its w * 3 pixel bytes, so a buffer that ends without the final row's
  // padding is accepted.
  if (uint64_t{stride} * (h - 1) + uint64_t{w} * 3 > bytes) return t;
  t.width = std::min<int32_t>(width, static_cast<int32_t>(std::min<uint32_t>(w, INT32_MAX)));
  t.height = std::max<int32_t>(1, static_cast<int32_t>(uint64_t{h} * static_cast<uint64_t>(t.width) / w));
  const auto tw = static_cast<uint32_t>(t.width);
  const auto th = static_cast<uint32_t>(t.height);
  t.rgb.resize(size_t{tw} * th * 3);
  // The output is never larger than the source, so the ranges from Span meet without gaps or
  // overlap and each source pixel counts once. Five rows going to two are split as [0, 2) and [2,
  // 5).
  for (uint32_t y = 0; y < th; ++y) {
    uint32_t y0, y1;
    Span(y, th, h, &y0, &y1);
    for (uint32_t x = 0; x < tw; ++x) {
      uint32_t x0, x1;
      Span(x, tw, w, &x0, &x1);
      uint64_t sum[3] = {0, 0, 0};
      for (uint32_t sy = y0; sy < y1; ++sy) {
        const uint8_t* row = rgb + uint64_t{sy} * stride;
        for (uint32_t sx = x0; sx < x1; ++sx) {
          for (int c = 0; c < 3; ++c) sum[c] += row[size_t{sx} * 3 + static_cast<size_t>(c)];
        }
      }
      const uint64_t count = uint64_t{y1 - y0} * (x1 - x0);
      uint8_t* px = &t.rgb[(size_t{y} * tw + x) * 3];
      // Adding half the count rounds to nearest: a sum of 10 over 4 pixels gives (10 + 2) / 4 = 3.
      // A mean of bytes cannot exceed 255, so no clamp is needed.
      for (int c = 0; c < 3; ++c) px[c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
    }
  }
  return t;
}

Thumbnail FitThumbnail(const Thumbnail& picture, int32_t maxWidth, int32_t maxHeight) {
  // A bound below 1 means no scaling here, not an empty result.
  if (picture.Empty() || maxWidth < 1 || maxHeight < 1) return picture;
  if (picture.width <= maxWidth && picture.height <= maxHeight) return picture;
  // The width that brings the height within bounds too, computed in 64 bits
  // so that a tall strip cannot overflow.
  int64_t width = std::min<int64_t>(maxWidth, picture.width);
  const int64_t heightAt = int64_t{picture.height} * width / picture.width;
  // Height is the tighter bound here. An 80x4000 strip held to 100x1000 starts at width 80, finds
  // height 4000, and drops to 80 * 1000 / 4000 = 20.
  if (heightAt > maxHeight) width = std::max<int64_t>(1, int64_t{picture.width} * maxHeight / picture.height);
  const auto w = static_cast<uint32_t>(picture.width);
  return ScaleRgb(picture.rgb.data(), picture.rgb.size(), w, static_cast<uint32_t>(picture.height), w * 3,
                  static_cast<int32_t>(width));
}

#if defined(VIMORATAG_HAVE_PNG) || defined(VIMORATAG_HAVE_STILLS)
namespace {

std::string Base64(const std::vector<uint8_t>& data) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  for (size_t i = 0; i < data.size(); i += 3) {
    const uint32_t a = data[i];
    // Bytes past the end count as zero bits, and '=' replaces the characters that would hold
    // nothing else. The single byte 0xFF becomes "/w==".
    const uint32_t b = i + 1 < data.size() ? data[i + 1] : 0;
    const uint32_t c = i + 2 < data.size() ? data[i + 2] : 0;
    const uint32_t n = (a << 16) | (b << 8) | c;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += i + 1 < data.size() ? kAlphabet[(n >> 6) & 63] : '=';
    out += i + 2 < data.size() ? kAlphabet[n & 63] : '=';
  }
  return out;
}

}  // namespace
#endif

#ifdef VIMORATAG_HAVE_PNG
namespace {
// libpng calls this for each piece of output; the pointer is the vector given to png_set_write_fn.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}
// A vector has nothing to flush, but a null callback would make libpng use its stdio default on a
// pointer that is no FILE.
void Flush(png_structp) {}
}  // namespace

std::string PngDataUri(const Thumbnail& picture) {
  if (picture.Empty()) return "";
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return "";
  png_infop info = png_create_info_struct(png);
  std::vector<uint8_t> out;
  // With no error handler given, libpng reports a fatal error by jumping back here, so this branch
  // also cleans up after a failure in the write calls below.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return "";
  }
  png_set_write_fn(png, &out, AppendBytes, Flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
               8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int32_t y = 0; y < picture.height; ++y) {
    png_write_row(png, const_cast<png_bytep>(
                           &picture.rgb[static_cast<size_t>(y) * static_cast<size_t>(picture.width) * 3]));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return "data:image/png;base64," + Base64(out);
}
#else
std::string PngDataUri(const Thumbnail&) { return ""; }
#endif

#ifdef VIMORATAG_HAVE_STILLS
namespace {

// TurboJPEG's output buffer, handed back as a vector.
std::vector<uint8_t> TakeJpeg(unsigned char* data, unsigned long size, bool ok) {
  std::vector<uint8_t> out;
  if (ok && data != nullptr) out.assign(data, data + size);
  tjFree(data);
  return out;
}

int Quality(int quality) { return std::min(100, std::max(1, quality)); }

}  // namespace

bool JpegBuiltIn() { return true; }

std::vector<uint8_t> EncodeJpeg(const Thumbnail& picture, int quality) {
  // TurboJPEG gets a bare pointer and no length, so the pixel count must match the dimensions
  // before the call.
  if (picture.Empty() || picture.rgb.size() != size_t(picture.width) * size_t(picture.height) * 3) return {};
  tjhandle tj = tjInitCompress();
  if (tj == nullptr) return {};
  // A null buffer with no flags lets TurboJPEG allocate and grow the output itself. It belongs to
  // the caller, not the handle, so it outlives tjDestroy and TakeJpeg frees it, even on failure.
  unsigned char* data = nullptr;
  unsigned long size = 0;
  const bool ok = tjCompress2(tj, picture.rgb.data(), picture.width, picture.width * 3, picture.height,
                              TJPF_RGB, &data, &size, TJSAMP_420, Quality(quality), 0) == 0;
  tjDestroy(tj);
  return TakeJpeg(data, size, ok);
}

std::vector<uint8_t> EncodeJpegNv12(const uint8_t* nv12, uint64_t bytes, uint32_t w, uint32_t h,
                                    uint32_t stride, int quality) {
  // Odd sizes round up, as 4:2:0 needs: a width of 5 has 3 chroma pairs and so needs a stride of
  // at least 6. The addition can wrap only for sizes the next line rejects.
  const uint32_t cw = (w + 1) / 2, ch = (h + 1) / 2;
  if (nv12 == nullptr || w < 1 || h < 1 || w > INT32_MAX || h > INT32_MAX || stride < cw * 2) return {};
  if (uint64_t{stride} * h + uint64_t{stride} * ch > bytes) return {};
  // TurboJPEG takes planar chroma: NV12's interleaved pairs are split first.
  std::vector<uint8_t> u(size_t{cw} * ch), v(size_t{cw} * ch);
  const uint8_t* chroma = nv12 + uint64_t{stride} * h;
  for (uint32_t y = 0; y < ch; ++y) {
    const uint8_t* row = chroma + uint64_t{y} * stride;
    for (uint32_t x = 0; x < cw; ++x) {
      u[size_t{y} * cw + x] = row[size_t{x} * 2];
      v[size_t{y} * cw + x] = row[size_t{x} * 2 + 1];
    }
  }
  // Luma is read in place with the source stride, so its row padding is skipped; only the split
  // chroma planes are copies, packed at cw bytes a row.
  const unsigned char* planes[3] = {nv12, u.data(), v.data()};
  const int strides[3] = {static_cast<int>(stride), static_cast<int>(cw), static_cast<int>(cw)};
  tjhandle tj = tjInitCompress();
  if (tj == nullptr) return {};
  unsigned char* data = nullptr;
  unsigned long size = 0;
  const bool ok = tjCompressFromYUVPlanes(tj, planes, static_cast<int>(w), strides, static_cast<int>(h),
                                          TJSAMP_420, &data, &size, Quality(quality), 0) == 0;
  tjDestroy(tj);
  return TakeJpeg(data, size, ok);
}

std::string JpegDataUri(const Thumbnail& picture, int quality) {
  const std::vector<uint8_t> jpeg = EncodeJpeg(picture, quality);
  return jpeg.empty() ? "" : "data:image/jpeg;base64," + Base64(jpeg);
}
#else
bool JpegBuiltIn() { return false; }
std::vector<uint8_t> EncodeJpeg(const Thumbnail&, int) { return {}; }
std::vector<uint8_t> EncodeJpegNv12(const uint8_t*, uint64_t, uint32_t, uint32_t, uint32_t, int) {
  return {};
}
std::string JpegDataUri(const Thumbnail&, int) { return ""; }
#endif

}  // namespace vimoratag_tool
