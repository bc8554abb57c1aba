// Thumbnails of NV12 frames and RGB pictures for the report pages, as PNG
// or JPEG data URIs, and whole NV12 frames as JPEG files. The JPEG forms
// need libjpeg-turbo's TurboJPEG API (VIMORATAG_HAVE_STILLS); without it
// they return nothing and JpegBuiltIn() is false.
#ifndef VIMORATAG_TOOLS_REPORT_IMAGE_H
#define VIMORATAG_TOOLS_REPORT_IMAGE_H

#include <cstdint>
#include <string>
#include <vector>

namespace vimoratag_tool {

// A small RGB picture.
struct Thumbnail {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgb;
  bool Empty() const { return rgb.empty(); }
};

// Scales an NV12 image (h luma rows and h/2 chroma rows of `stride` bytes,
// `bytes` long) down to `width` pixels wide; empty when the sizes do not fit.
Thumbnail MakeThumbnail(const uint8_t* nv12, uint64_t bytes, uint32_t w, uint32_t h, uint32_t stride,
                        int32_t width);

// Scales an RGB image (h rows of `stride` bytes, 3 bytes a pixel, `bytes`
// long) down to at most `width` pixels wide, each pixel the mean of the
// source pixels it covers; empty when the sizes do not fit.
Thumbnail ScaleRgb(const uint8_t* rgb, uint64_t bytes, uint32_t w, uint32_t h, uint32_t stride,
                   int32_t width);

// The picture scaled down (ScaleRgb) to fit `maxWidth` x `maxHeight`, the
// aspect kept; unchanged when it fits already.
Thumbnail FitThumbnail(const Thumbnail& picture, int32_t maxWidth, int32_t maxHeight);

// "data:image/png;base64,..." or "" when no PNG encoder was built in.
std::string PngDataUri(const Thumbnail& picture);

// True when this build encodes JPEG.
bool JpegBuiltIn();

// Baseline JPEG with 4:2:0 chroma at `quality` (1..100); empty when no JPEG
// encoder was built in or it failed.
std::vector<uint8_t> EncodeJpeg(const Thumbnail& picture, int quality);

// An NV12 image (h luma rows and (h + 1) / 2 chroma rows of `stride`
// bytes, `bytes` long) as a JPEG of its full size; empty as above, or when
// the sizes do not fit.
std::vector<uint8_t> EncodeJpegNv12(const uint8_t* nv12, uint64_t bytes, uint32_t w, uint32_t h,
                                    uint32_t stride, int quality);

// "data:image/jpeg;base64,..." or "" when no JPEG encoder was built in.
std::string JpegDataUri(const Thumbnail& picture, int quality);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_REPORT_IMAGE_H
