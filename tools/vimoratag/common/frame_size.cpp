/*
 * Decides whether a frame's centre crop fits the library's limits and, if not, searches for the
 * largest scaled size that does. Acceptance, scaling and the refusal text share the same crop and
 * byte arithmetic, so a changed limit must be reflected in each.
 */
#include "tools/vimoratag/common/frame_size.h"

namespace vimoratag_tool {

namespace {

constexpr uint32_t kCropDivisor = 5;

std::string Text(FrameSize size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

// Widening first keeps the product out of 32-bit arithmetic. 640x480 gives 460800.
uint64_t Nv12Bytes(FrameSize size) { return uint64_t{size.width} * size.height * 3 / 2; }

// width x (source height / source width), rounded to the nearest even number.
uint32_t EvenHeightFor(FrameSize source, uint32_t width) {
  // Rounds half the height to nearest, then doubles it, so the result is even. For 1920x1080 at
  // width 1230: (1328400 + 1920) / 3840 = 346, height 692.
  const uint64_t numerator = uint64_t{width} * source.height;
  const uint64_t denominator = 2 * uint64_t{source.width};
  return static_cast<uint32_t>(2 * ((numerator + denominator / 2) / denominator));
}

// The sizes cameras, phones and encoders commonly write, landscape.
constexpr FrameSize kCommonSizes[] = {
    {160, 120},  {176, 144},   {320, 180},   {320, 240},   {352, 288},   {480, 270},   {640, 360},
    {640, 480},  {720, 480},   {720, 576},   {800, 600},   {960, 540},   {1024, 768},  {1280, 720},
    {1280, 960}, {1440, 1080}, {1920, 1080}, {2560, 1440}, {3840, 2160}, {4000, 3000},
};

}  // namespace

std::vector<FrameSize> Nv12SizesDividing(uint64_t bytes) {
  std::vector<FrameSize> sizes;
  // Zero is divisible by every frame size and would match the whole table.
  if (bytes == 0) return sizes;
  for (const FrameSize size : kCommonSizes) {
    if (bytes % Nv12Bytes(size) != 0) continue;
    sizes.push_back(size);
    sizes.push_back({size.height, size.width});
  }
  return sizes;
}

FrameSize CentreCrop(FrameSize frame) {
  // The division rounds down before doubling, so even sides give an even crop: 1280x720 becomes
  // 768x432.
  return {frame.width - 2 * (frame.width / kCropDivisor), frame.height - 2 * (frame.height / kCropDivisor)};
}

bool LibraryAcceptsSize(FrameSize frame) {
  if (frame.width % 2 != 0 || frame.height % 2 != 0) return false;
  if (frame.width < kHashSideMin || frame.height < kHashSideMin) return false;
  const FrameSize crop = CentreCrop(frame);
  // Both limits are needed: 768x432 is within 800 a side but takes 497664 bytes, so 1280x720 is
  // refused.
  return crop.width <= kCropSideMax && crop.height <= kCropSideMax && Nv12Bytes(crop) <= kCropBufferBytes;
}

FrameSize SizeForLibrary(FrameSize source) {
  if (LibraryAcceptsSize(source)) return source;
  if (source.width == 0 || source.height == 0) return {};
  // Starts at the source width rounded down to even; the first hit is the widest. 1920x1080 ends
  // at 1230x692, whose 738x416 crop takes 460512 bytes.
  for (uint32_t width = source.width & ~1u; width >= kHashSideMin; width -= 2) {
    const FrameSize candidate{width, EvenHeightFor(source, width)};
    if (LibraryAcceptsSize(candidate)) return candidate;
  }
  return {};
}

// Expects a refused size: whatever passes the first two checks is described by its crop.
std::string DescribeSizeLimit(FrameSize frame) {
  if (frame.width % 2 != 0 || frame.height % 2 != 0)
    return Text(frame) + " has an odd side; NV12 needs even sides";
  if (frame.width < kHashSideMin || frame.height < kHashSideMin) {
    return Text(frame) + " is smaller than the 12x12 pixels of the image hash";
  }
  const FrameSize crop = CentreCrop(frame);
  return "the centre crop of " + Text(frame) + " is " + Text(crop) + ", " + std::to_string(Nv12Bytes(crop)) +
         " bytes of NV12; the library's crop must fit 460800 bytes and 800x800";
}

}  // namespace vimoratag_tool
