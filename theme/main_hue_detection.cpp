#include "theme/main_hue_detection.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

#include "bounded/memcpy_s.h"
#include "core/constants.h"
#include "log/vt_log.h"
#include "theme/hue_count.h"

namespace QVVimoraTag {

namespace {

constexpr uint64_t kHistBytes = kHueBinCount * sizeof(float);
constexpr int32_t kBandWidth = 51;  // five bands of 51 bins; bin 255 is in none
constexpr int32_t kBandCount = 5;

bool CopyRow(uint8_t* dst, const uint8_t* src, int32_t width) {
  const int32_t err = memcpy_s(dst, static_cast<uint64_t>(width), src, static_cast<uint64_t>(width));
  if (err != 0) {
    VT_LOGE_AS("CropNV12Rect", "memcpy_s failed, err = %d.", err);
    return false;
  }
  return true;
}

// Blocks are converted a chunk at a time: the colour conversion runs over
// fixed-size arrays (so the compiler can use vector instructions), the hue
// and saturation of coloured pixels are then taken one by one.
constexpr int32_t kBlockChunk = 16;

// The sampled 2 x 2 blocks of one chunk, as read from the image: the four
// lumas and the centred chroma pair of each block. Lane is the arithmetic
// width of the pass that converts them.
template <typename Lane>
struct SampledBlocks {
  // Pixel i of each block: (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1).
  Lane luma[4][kBlockChunk];
  Lane u[kBlockChunk];
  Lane v[kBlockChunk];
};

// Reads the blocks at x0, x0 + step, ... of one sampled row pair; the lanes
// past the last block are zeroed. Returns the number of blocks read.
template <typename Lane>
int32_t GatherBlocks(SampledBlocks<Lane>& blocks, const uint8_t* luma0, const uint8_t* luma1,
                     const uint8_t* chroma, int32_t x0, int32_t width, int32_t step) {
  int32_t k = 0;
  for (int32_t x = x0; x < width && k < kBlockChunk; x += step, ++k) {
    blocks.luma[0][k] = static_cast<Lane>(luma0[x]);
    blocks.luma[1][k] = static_cast<Lane>(luma0[x + 1]);
    blocks.luma[2][k] = static_cast<Lane>(luma1[x]);
    blocks.luma[3][k] = static_cast<Lane>(luma1[x + 1]);
    blocks.u[k] = static_cast<Lane>(chroma[x] - 128);
    blocks.v[k] = static_cast<Lane>(chroma[x + 1] - 128);
  }
  for (int32_t rest = k; rest < kBlockChunk; ++rest) {
    blocks.luma[0][rest] = blocks.luma[1][rest] = blocks.luma[2][rest] = blocks.luma[3][rest] = 0;
    blocks.u[rest] = blocks.v[rest] = 0;
  }
  return k;
}

// The one walk over the sampled blocks that both the conversion into the HSV
// planes and the per-frame hue count take: rows y = 0, step, ... below
// height - 1, and within each row the blocks at x = 0, step, ..., a chunk at
// a time. visit(blocks, count, x0, y) sees each chunk once, in that order.
template <typename Lane, typename Visit>
void ForEachBlockChunk(const Nv12Rows& image, int32_t width, int32_t height, int32_t step, Visit&& visit) {
  for (int32_t y = 0; y < height - 1; y += step) {
    const uint8_t* const luma0 = image.luma + image.pitch * y;
    const uint8_t* const chroma = image.chroma + image.pitch * (y / 2);
    for (int32_t x0 = 0; x0 < width; x0 += kBlockChunk * step) {
      SampledBlocks<Lane> blocks;
      const int32_t count = GatherBlocks(blocks, luma0, luma0 + image.pitch, chroma, x0, width, step);
      visit(blocks, count, x0, y);
    }
  }
}

// The converted pixels of one chunk (pixel order of SampledBlocks).
struct ConvertedBlocks {
  int32_t r[4][kBlockChunk];
  int32_t g[4][kBlockChunk];
  int32_t b[4][kBlockChunk];
  int32_t mx[4][kBlockChunk];
  int32_t spread[4][kBlockChunk];
};

inline int32_t Clamp255(int32_t value) { return value < 0 ? 0 : (value > 255 ? 255 : value); }

// RgbFromYuv over the chunk, as luma plus the block's chroma offsets.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("tree-vectorize")))
#endif
void ConvertBlocks(const SampledBlocks<int32_t>& in, ConvertedBlocks& c) {
  int32_t offR[kBlockChunk];
  int32_t offG[kBlockChunk];
  int32_t offB[kBlockChunk];
  for (int32_t k = 0; k < kBlockChunk; ++k) {
    const ChromaOffsets off = ChromaOffsetsOf(in.u[k], in.v[k]);
    offR[k] = off.r;
    offG[k] = off.g;
    offB[k] = off.b;
  }
  for (int32_t i = 0; i < 4; ++i) {
    for (int32_t k = 0; k < kBlockChunk; ++k) {
      const int32_t luma = in.luma[i][k];
      const int32_t r = Clamp255(luma + offR[k]);
      const int32_t g = Clamp255(luma + offG[k]);
      const int32_t b = Clamp255(luma + offB[k]);
      const int32_t mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
      const int32_t mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
      c.r[i][k] = r;
      c.g[i][k] = g;
      c.b[i][k] = b;
      c.mx[i][k] = mx;
      c.spread[i][k] = mx - mn;
    }
  }
}

void StoreBlocks(const ConvertedBlocks& c, int32_t blocks, uint8_t* hue, int32_t step,
                 const HsvDivisors& div) {
  static constexpr int32_t kPixelOffset[4] = {0, 1, kHsvPlaneSide, kHsvPlaneSide + 1};
  for (int32_t k = 0; k < blocks; ++k) {
    for (int32_t i = 0; i < 4; ++i) {
      const HsvPixel hsv = HsvFromRgbSpread(c.r[i][k], c.g[i][k], c.b[i][k], c.mx[i][k], c.spread[i][k], div);
      uint8_t* const at = hue + k * step + kPixelOffset[i];
      at[0] = hsv.hue;
      at[kHsvPlaneBytes] = hsv.sat;
      at[2 * kHsvPlaneBytes] = hsv.val;
    }
  }
}

bool ValidHsvParams(const uint8_t* inFrame, const uint8_t* outhsvFrame, int32_t width, int32_t height,
                    int32_t pitch) {
  // Besides the even sizes the conversion needs, the planes are 800 x 800:
  // a larger image would write past them.
  if (inFrame == nullptr || outhsvFrame == nullptr || width % 2 != 0 || height % 2 != 0 || width < 0 ||
      height < 0 || width > kHsvPlaneSide || height > kHsvPlaneSide || pitch < width) {
    VT_LOGE_AS("NV12toHSV", "Invalid param: inFrame(%p), outhsvFrame(%p), height(%d) width(%d)",
               static_cast<const void*>(inFrame), static_cast<const void*>(outhsvFrame), height, width);
    return false;
  }
  return true;
}

// The per-frame hue path over a chunk of blocks: narrow lanes, so that the
// conversion runs over many pixels per instruction; only the table look-up
// and the count are done one pixel at a time.
struct HueIndices {
  int32_t index[4][kBlockChunk];  // HueByDifferenceIndex, pixel order of SampledBlocks
};

// ChromaOffsetsOf and RgbFromYuv as luma plus offsets (|offset| < 256, so
// 16-bit lanes hold every sum), then the difference-table index.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("tree-vectorize")))
#endif
void IndexHueBlocks(const SampledBlocks<int16_t>& in, HueIndices& c) {
  int16_t offR[kBlockChunk];
  int16_t offG[kBlockChunk];
  int16_t offB[kBlockChunk];
  for (int32_t k = 0; k < kBlockChunk; ++k) {
    offR[k] = RedOffset(in.v[k]);
    offB[k] = BlueOffset(in.u[k]);
    offG[k] = GreenOffset(in.u[k], in.v[k]);
  }
  for (int32_t i = 0; i < 4; ++i) {
    for (int32_t k = 0; k < kBlockChunk; ++k) {
      const int16_t luma = in.luma[i][k];
      const int16_t r = ClampByte(static_cast<int16_t>(luma + offR[k]));
      const int16_t g = ClampByte(static_cast<int16_t>(luma + offG[k]));
      const int16_t b = ClampByte(static_cast<int16_t>(luma + offB[k]));
      c.index[i][k] = HueByDifferenceIndex(r, g, b);
    }
  }
}

// The hue bytes NV12toHSV would write for the sampled blocks, counted per
// byte value. The blocks, their pixels and their chroma pairs are read from
// exactly the same bytes and converted alike; the hue comes from the
// difference table. The four pixels of a block share their chroma and mostly
// their hue: each pixel position counts into its own table, so that
// successive increments rarely wait for one another.
}  // namespace

void CountSampledHues_C(const Nv12Rows& image, int32_t width, int32_t height, int32_t step,
                        const HueCountTables& tables, uint32_t (&hueCounts)[256]) {
  const uint8_t* const hueByDifference = tables.byDifference;
  uint32_t counts[4][256] = {};
  ForEachBlockChunk<int16_t>(image, width, height, step,
                             [&](const SampledBlocks<int16_t>& blocks, int32_t count, int32_t, int32_t) {
                               HueIndices chunk;
                               IndexHueBlocks(blocks, chunk);
                               for (int32_t k = 0; k < count; ++k) {
                                 ++counts[0][hueByDifference[chunk.index[0][k]]];
                                 ++counts[1][hueByDifference[chunk.index[1][k]]];
                                 ++counts[2][hueByDifference[chunk.index[2][k]]];
                                 ++counts[3][hueByDifference[chunk.index[3][k]]];
                               }
                             });
  SumPositionCounts(counts, hueCounts);
}

void CountSampledHues(const Nv12Rows& image, int32_t width, int32_t height, int32_t step,
                      const HueCountTables& tables, uint32_t (&hueCounts)[256]) {
#if VT_HAS_AVX2
  if (CpuHasAvx2()) {
    CountSampledHues_AVX2(image, width, height, step, tables, hueCounts);
    return;
  }
#endif
#if VT_HAS_SSE2
  CountSampledHues_SSE2(image, width, height, step, tables, hueCounts);
#elif VT_HAS_NEON
  CountSampledHues_NEON(image, width, height, step, tables, hueCounts);
#else
  CountSampledHues_C(image, width, height, step, tables, hueCounts);
#endif
}

namespace {

// The rectangle must lie inside the source rows; the chroma rows then lie
// inside the src_height / 2 chroma rows too (top/2 + height/2 <= src_height/2).
bool CropRectInside(int32_t top, int32_t left, int32_t src_stride, int32_t src_height, int32_t width,
                    int32_t height) {
  if (top < 0 || left < 0 || width < 0 || static_cast<int64_t>(left) + width > src_stride ||
      static_cast<int64_t>(top) + height > src_height) {
    VT_LOGE_AS("CropNV12Rect",
               "Invalid crop: top(%d) left(%d) width(%d) height(%d) src_stride(%d) src_height(%d)", top, left,
               width, height, src_stride, src_height);
    return false;
  }
  return true;
}

}  // namespace

int32_t CropNV12Rect(uint8_t* dst, const uint8_t* src, int32_t top, int32_t left, int32_t src_stride,
                     int32_t src_height, int32_t width, int32_t height) {
  if (height <= 0) {
    return 0;
  }
  if (!CropRectInside(top, left, src_stride, src_height, width, height)) {
    return -1;
  }
  const std::ptrdiff_t stride = src_stride;
  for (int32_t r = 0; r < height; ++r) {
    if (!CopyRow(dst + static_cast<std::ptrdiff_t>(r) * width, src + (top + r) * stride + left, width)) {
      return -1;
    }
  }
  if (height < 2) {
    return 0;
  }
  // Chroma starts at byte `left` of the UV row, the luma column offset.
  for (int32_t k = 0; k < height / 2; ++k) {
    const std::ptrdiff_t srcRow = static_cast<std::ptrdiff_t>(src_height) + top / 2 + k;
    if (!CopyRow(dst + static_cast<std::ptrdiff_t>(height + k) * width, src + srcRow * stride + left,
                 width)) {
      return -1;
    }
  }
  return 0;
}

int32_t CheckNV12Crop(uint8_t* dst, const uint8_t* src, int32_t top, int32_t left, int32_t src_stride,
                      int32_t src_height, int32_t width, int32_t height) {
  if (height <= 0) {
    return 0;
  }
  if (!CropRectInside(top, left, src_stride, src_height, width, height)) {
    return -1;
  }
  // Every row copy of the crop has the same destination size, the same two
  // buffers and lies inside the same image, so the copy either fails at its
  // first row or not at all: copying that row alone gives the same verdict.
  return CopyRow(dst, src + static_cast<std::ptrdiff_t>(top) * src_stride + left, width) ? 0 : -1;
}

Nv12Rows CropRows(const uint8_t* src, int32_t top, int32_t left, int32_t src_stride, int32_t src_height) {
  const std::ptrdiff_t stride = src_stride;
  return {src + top * stride + left,
          src + (static_cast<std::ptrdiff_t>(src_height) + top / 2) * stride + left, stride};
}

MainHueDetection::MainHueDetection()
    : mDivisors(SharedHueTables().divisors), mHueCountTables(SharedHueTables().CountLookups()) {
  for (int32_t h = 0; h < kHueBinCount; ++h) {
    const float distance = fabsf(127.5f - static_cast<float>(h)) / 127.5f;
    mHueBin[h] = static_cast<uint8_t>(static_cast<int32_t>(powf(distance, mHuePower) * 255.0f));
  }
  bool reached[kHueBinCount] = {};
  for (int32_t h = 0; h < kHueBinCount; ++h) {
    reached[mHueBin[h]] = true;
  }
  for (int32_t bin = 0; bin < kHueBinCount; ++bin) {
    if (reached[bin]) {
      mReachableBins[mReachableBinCount++] = static_cast<uint8_t>(bin);
    }
  }
}

MainHueDetection::~MainHueDetection() {
  delete[] pHsvBuffer;
  pHsvBuffer = nullptr;
}

int32_t MainHueDetection::MainHueDetectionInit() {
  if (pHsvBuffer == nullptr) {
    pHsvBuffer = new (std::nothrow) uint8_t[kHsvBufferBytes];
  }
  if (pHsvBuffer == nullptr) {
    VT_LOGE("MainHueDetection HSVBuffer  failured.");
    return -1;
  }
  VT_LOGD("MainHueDetection class create.");
  return 0;
}

bool MainHueDetection::NV12toHSV(const uint8_t* inFrame, uint8_t* outhsvFrame, int32_t width, int32_t height,
                                 int32_t pitch) {
  if (!ValidHsvParams(inFrame, outhsvFrame, width, height, pitch)) {
    return false;
  }
  ForEachBlockChunk<int32_t>(PackedNv12(inFrame, height, pitch), width, height, mSampleStep,
                             [&](const SampledBlocks<int32_t>& blocks, int32_t count, int32_t x0, int32_t y) {
                               ConvertedBlocks chunk;
                               ConvertBlocks(blocks, chunk);
                               StoreBlocks(chunk, count, outhsvFrame + x0 + kHsvPlaneSide * y, mSampleStep,
                                           mDivisors);
                             });
  return true;
}

bool MainHueDetection::FillHueContinueProcess(const uint8_t* inFrame, int32_t width, int32_t height,
                                              int32_t pitch, uint8_t* histClip, uint8_t* histTheme) {
  if (!CheckHueInput(inFrame, width, height, pitch)) {
    return false;
  }
  return AddFrameHues(PackedNv12(inFrame, height, pitch), width, height, histClip, histTheme);
}

bool MainHueDetection::FillHueFromRows(const uint8_t* reportedFrame, const Nv12Rows& rows, int32_t width,
                                       int32_t height, uint8_t* histClip, uint8_t* histTheme) {
  if (!CheckHueInput(reportedFrame, width, height, width)) {
    return false;
  }
  return AddFrameHues(rows, width, height, histClip, histTheme);
}

bool MainHueDetection::CheckHueInput(const uint8_t* inFrame, int32_t width, int32_t height, int32_t pitch) {
  if (pHsvBuffer == nullptr) {
    VT_LOGE_AS("FillHueContinueProcess", "pHsvBuffer null pointer.");
    return false;
  }
  // The per-frame path does not fill the HSV planes: nothing reads them. It
  // counts the hue bytes NV12toHSV would write (same checks, same messages)
  // and bins the counts; every sample adds the same 0.001 to its bin, so only
  // the number of samples per bin matters, not the order in which they come.
  if (!ValidHsvParams(inFrame, pHsvBuffer, width, height, pitch)) {
    VT_LOGE_AS("FillHueContinueProcess", "NV12toHSV failed.");
    return false;
  }
  return true;
}

bool MainHueDetection::AddFrameHues(const Nv12Rows& rows, int32_t width, int32_t height, uint8_t* histClip,
                                    uint8_t* histTheme) {
  uint32_t hueCounts[kHueBinCount];
  CountSampledHues(rows, width, height, mSampleStep, mHueCountTables, hueCounts);
  uint32_t samples[kHueBinCount] = {};
  // Hue bytes h and 255 - h lie at the same distance from the middle and so
  // share a bin.
  for (int32_t hue = 0; hue < kHueBinCount / 2; ++hue) {
    samples[mHueBin[hue]] += hueCounts[hue] + hueCounts[kHueBinCount - 1 - hue];
  }
  // The histograms live in packed frame tags and may be unaligned. Two apart
  // (as in the frame tag) are updated in place, a bin at a time; null or
  // overlapping ones take the copies in and out, with their error lines.
  const uintptr_t clipAt = reinterpret_cast<uintptr_t>(histClip);
  const uintptr_t themeAt = reinterpret_cast<uintptr_t>(histTheme);
  const bool apart = histClip != nullptr && histTheme != nullptr &&
                     (clipAt + kHistBytes <= themeAt || themeAt + kHistBytes <= clipAt);
  if (apart) {
    // The other bins get no samples.
    for (int32_t r = 0; r < mReachableBinCount; ++r) {
      const int32_t bin = mReachableBins[r];
      if (samples[bin] != 0) {
        uint8_t* clipBin = histClip + static_cast<std::ptrdiff_t>(bin) * sizeof(float);
        uint8_t* themeBin = histTheme + static_cast<std::ptrdiff_t>(bin) * sizeof(float);
        float clip;
        float theme;
        std::memcpy(&clip, clipBin, sizeof(float));
        std::memcpy(&theme, themeBin, sizeof(float));
        // The two histograms grow alike, so their bins are usually equal.
        const bool same = std::memcmp(clipBin, themeBin, sizeof(float)) == 0;
        clip = AddThousandths(clip, samples[bin], mThousandthSteps);
        theme = same ? clip : AddThousandths(theme, samples[bin], mThousandthSteps);
        std::memcpy(clipBin, &clip, sizeof(float));
        std::memcpy(themeBin, &theme, sizeof(float));
      }
    }
    return true;
  }
  float clip[kHueBinCount];
  float theme[kHueBinCount];
  int32_t err = memcpy_s(clip, sizeof(clip), histClip, kHistBytes);
  if (err == 0) {
    err = memcpy_s(theme, sizeof(theme), histTheme, kHistBytes);
  }
  if (err != 0) {
    VT_LOGE_AS("FillHueContinueProcess", "memcpy_s failed, err = %d.", err);
    return false;
  }
  for (int32_t bin = 0; bin < kHueBinCount; ++bin) {
    if (samples[bin] != 0) {
      const bool same = std::memcmp(&clip[bin], &theme[bin], sizeof(float)) == 0;
      clip[bin] = AddThousandths(clip[bin], samples[bin], mThousandthSteps);
      theme[bin] = same ? clip[bin] : AddThousandths(theme[bin], samples[bin], mThousandthSteps);
    }
  }
  err = memcpy_s(histClip, kHistBytes, clip, sizeof(clip));
  if (err == 0) {
    err = memcpy_s(histTheme, kHistBytes, theme, sizeof(theme));
  }
  if (err != 0) {
    VT_LOGE_AS("FillHueContinueProcess", "memcpy_s failed, err = %d.", err);
    return false;
  }
  return true;
}

void MainHueDetection::AccumulateHue(const uint8_t* histClip, const uint8_t* histTheme) {
  float clip[kHueBinCount];
  float theme[kHueBinCount];
  const int32_t errClip = memcpy_s(clip, sizeof(clip), histClip, kHistBytes);
  const int32_t errTheme = memcpy_s(theme, sizeof(theme), histTheme, kHistBytes);
  if (errClip != 0 || errTheme != 0) {
    VT_LOGE("memcpy_s failed, err = %d.", errClip != 0 ? errClip : errTheme);
    return;
  }
  for (int32_t i = 0; i < kHueBinCount; ++i) {
    mClipHist[i] += clip[i];
    mThemeHist[i] += theme[i];
  }
}

int32_t MainHueDetection::ClassifyHue(int32_t which) {
  float* hist = nullptr;
  float* prop = nullptr;
  if (which == 0) {
    hist = mClipHist;
    prop = mClipProp;
  } else if (which == 1) {
    hist = mThemeHist;
    prop = mThemeProp;
  } else {
    return HueInvalid;
  }
  float s[kBandCount] = {};
  for (int32_t band = 0; band < kBandCount; ++band) {
    for (int32_t bin = band * kBandWidth; bin < (band + 1) * kBandWidth; ++bin) {
      s[band] += hist[bin];
    }
  }
  const float total = s[0] + s[1] + s[2] + s[3] + s[4];
  if (static_cast<double>(total) > 0.001) {
    for (float& band : s) {
      band /= total;
    }
  }
  for (int32_t band = 0; band < kBandCount; ++band) {
    prop[band] = s[band];
  }
  const float cool = s[0] + s[1];
  const float warm = s[3] + s[4];
  const float neutral2 = s[2] + s[2];
  // Strict comparisons: an equal split goes to the weak class or to Nurtal.
  if (cool > neutral2 && cool > warm) {
    if (s[3] < mHueLimitWeak && s[4] < mHueLimitStrong) {
      return s[0] > s[1] ? SCool : WCool;
    }
    return Nurtal;
  }
  if (warm > neutral2 && warm > cool) {
    if (s[1] < mHueLimitWeak && s[0] < mHueLimitStrong) {
      return s[4] > s[3] ? SWarm : WWarm;
    }
    return Nurtal;
  }
  return Nurtal;
}

void MainHueDetection::GetClipHueProportions(float* out, int32_t n) const {
  if (out == nullptr || n <= 0) {
    return;
  }
  const int32_t count = n < kBandCount ? n : kBandCount;
  for (int32_t i = 0; i < count; ++i) {
    out[i] = mClipProp[i];
  }
}

void MainHueDetection::ClearClipHue() {
  for (float& bin : mClipHist) {
    bin = 0.0f;
  }
}

void MainHueDetection::ClearThemeHue() {
  for (float& bin : mThemeHist) {
    bin = 0.0f;
  }
}

}  // namespace QVVimoraTag
