// Main hue detector: samples the hue of a cropped NV12 image into running
// histograms and classifies accumulated histograms as cool, neutral or warm.
#ifndef VIMORATAG_THEME_MAIN_HUE_DETECTION_H
#define VIMORATAG_THEME_MAIN_HUE_DETECTION_H

#include <cstddef>
#include <cstdint>

#include "theme/hue_kernels.h"

namespace QVVimoraTag {

constexpr int32_t kHsvPlaneSide = 800;
constexpr int32_t kHsvPlaneBytes = kHsvPlaneSide * kHsvPlaneSide;
constexpr int32_t kHsvBufferBytes = 3 * kHsvPlaneBytes;  // hue, saturation, value

enum HueClass : int32_t { SCool = 0, WCool = 1, Nurtal = 2, WWarm = 3, SWarm = 4, HueInvalid = 5 };

// Copies the width x height rectangle at (left, top) of an NV12 image with
// row stride src_stride and src_height luma rows into dst, packed (pitch
// width): height luma rows, then height/2 UV rows.
[[nodiscard]] int32_t CropNV12Rect(uint8_t* dst, const uint8_t* src, int32_t top, int32_t left,
                                   int32_t src_stride, int32_t src_height, int32_t width, int32_t height);

// Rows of an NV12 image in place: luma row y at luma + y * pitch, chroma
// (U, V pairs) row k at chroma + k * pitch.
struct Nv12Rows {
  const uint8_t* luma;
  const uint8_t* chroma;
  std::ptrdiff_t pitch;
};

// A packed image as CropNV12Rect writes it: height luma rows, then the chroma.
inline Nv12Rows PackedNv12(const uint8_t* frame, int32_t height, int32_t pitch) {
  return {frame, frame + static_cast<std::ptrdiff_t>(pitch) * height, pitch};
}

// The rectangle CropNV12Rect would copy, read where it lies in the source.
Nv12Rows CropRows(const uint8_t* src, int32_t top, int32_t left, int32_t src_stride, int32_t src_height);

// The checks of CropNV12Rect with the same lines and result, without the
// copy: the per-frame path reads the crop in place (CropRows).
[[nodiscard]] int32_t CheckNV12Crop(uint8_t* dst, const uint8_t* src, int32_t top, int32_t left,
                                    int32_t src_stride, int32_t src_height, int32_t width, int32_t height);

class MainHueDetection {
 public:
  MainHueDetection();
  virtual ~MainHueDetection();
  MainHueDetection(const MainHueDetection&) = delete;
  MainHueDetection& operator=(const MainHueDetection&) = delete;

  [[nodiscard]] int32_t MainHueDetectionInit();
  // Histograms are passed as raw bytes: they live in packed frame tags and
  // may be unaligned. Each holds 256 floats.
  [[nodiscard]] bool FillHueContinueProcess(const uint8_t* inFrame, int32_t width, int32_t height,
                                            int32_t pitch, uint8_t* histClip, uint8_t* histTheme);
  // FillHueContinueProcess on a crop read in place: the same checks and
  // lines, reportedFrame standing for the crop buffer in them (row pitch =
  // width), the same histogram bits.
  [[nodiscard]] bool FillHueFromRows(const uint8_t* reportedFrame, const Nv12Rows& rows, int32_t width,
                                     int32_t height, uint8_t* histClip, uint8_t* histTheme);
  [[nodiscard]] bool NV12toHSV(const uint8_t* inFrame, uint8_t* outhsvFrame, int32_t width, int32_t height,
                               int32_t pitch);
  void AccumulateHue(const uint8_t* histClip, const uint8_t* histTheme);
  int32_t ClassifyHue(int32_t which);
  void GetClipHueProportions(float* out, int32_t n) const;
  void ClearClipHue();
  void ClearThemeHue();

  float mClipHist[256] = {};
  float mThemeHist[256] = {};
  int32_t mSampleStep = 8;
  float mHueLimitWeak = 0.069057882f;
  float mHueLimitStrong = 0.017597515f;
  float mHuePower = 1.4f;
  float mClipProp[5] = {};
  float mThemeProp[5] = {};
  uint8_t* pHsvBuffer = nullptr;

  // Derived once at construction: the bin of each hue byte (the bin depends
  // on the hue byte alone).
  uint8_t mHueBin[256] = {};
  // The bins some hue byte falls into, in increasing order (hue bytes h and
  // 255 - h share a bin, so at most half of them): derived with mHueBin, the
  // only bins a frame's samples can reach.
  uint8_t mReachableBins[256] = {};
  int32_t mReachableBinCount = 0;
  // The reciprocals of the fast HSV conversion and the hue bytes by channel
  // differences and by chroma pair (FillHueByDifference, FillHueByChroma),
  // shared by every detector of the process (SharedHueTables); the per-frame
  // path takes its hues from here.
  const HsvDivisors& mDivisors;
  const HueCountTables mHueCountTables;
  // The per-binade steps of the histograms' additions (AddThousandths).
  ThousandthSteps mThousandthSteps;

 private:
  bool CheckHueInput(const uint8_t* inFrame, int32_t width, int32_t height, int32_t pitch);
  bool AddFrameHues(const Nv12Rows& rows, int32_t width, int32_t height, uint8_t* histClip,
                    uint8_t* histTheme);
};

}  // namespace QVVimoraTag

#endif  // VIMORATAG_THEME_MAIN_HUE_DETECTION_H
