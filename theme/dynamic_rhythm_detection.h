// Gyro rhythm detector: counts reversals of the rotation direction and the
// mean rotation strength, and classifies them as calm, normal or dynamic.
#ifndef VIMORATAG_THEME_DYNAMIC_RHYTHM_DETECTION_H
#define VIMORATAG_THEME_DYNAMIC_RHYTHM_DETECTION_H

#include <cstdint>

namespace QVVimoraTag {

struct RhythmTracker {
  int32_t detectionCnt = 0;
  int32_t changeCnt = 0;
  float refGyro[3] = {};
  float refMagnitude = 0.0f;  // |refGyro|, taken when the reference is set
  float magnitudeSum = 0.0f;
  float firstSample = 1.0f;
};

struct RhythmCounts {
  int32_t changeCnt;
  int32_t detectionCnt;
};

struct RhythmClass {
  int32_t result;   // 0 calm (or undecided), 1 normal, 2 dynamic
  int32_t decided;  // 0 while fewer than minFrames samples were counted
};

class DynamicRhythmDetection {
 public:
  [[nodiscard]] int32_t Process(float x, float y, float z);
  // Process without the direction and magnitude tracking: the same checks,
  // lines, result and sample counts. For a caller that reads neither the
  // change counts nor a classification that could be decided (fewer than
  // minFrames samples in all): the clip pass with the log switch off.
  [[nodiscard]] int32_t CountSample(float x, float y, float z);
  RhythmCounts GetSnippetCounts() const;
  RhythmCounts GetVideoCounts() const;
  RhythmClass ClassifySnippet() const;
  RhythmClass ClassifyVideo() const;
  void ResetAll();
  void ResetSnippet();
  void ResetVideo();

  float changeRateLow = 0.05f;
  float changeRateHigh = 0.3f;
  float magnitudeLow = 0.05f;
  float magnitudeHigh = 0.3f;
  int32_t minFrames = 200;
  RhythmTracker snippet;
  RhythmTracker video;

 private:
  template <bool kTrack>
  int32_t Sample(float x, float y, float z);
};

}  // namespace QVVimoraTag

#endif  // VIMORATAG_THEME_DYNAMIC_RHYTHM_DETECTION_H
