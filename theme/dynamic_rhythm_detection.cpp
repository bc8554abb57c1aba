#include "theme/dynamic_rhythm_detection.h"

#include <cmath>

#include "log/vt_log.h"

namespace QVVimoraTag {

namespace {

constexpr float kGyroLimit = 100.0f;
constexpr double kZeroMagnitude = 1e-6;
constexpr double kPi = 3.14159265358979323846;

// A change is counted when the rotation axis has swung more than a right
// angle away from the reference direction set at the previous change.
void TrackSample(RhythmTracker& tracker, float x, float y, float z, float magnitude) {
  if (tracker.firstSample != 0.0f) {
    tracker.refGyro[0] = x;
    tracker.refGyro[1] = y;
    tracker.refGyro[2] = z;
    tracker.refMagnitude = magnitude;
    tracker.firstSample = 0.0f;
    return;
  }
  const float* r = tracker.refGyro;
  const float dot = r[0] * x + r[1] * y + r[2] * z;
  // |r| is the magnitude of the sample that became the reference: the same
  // single-precision expression on the same values.
  const float cosine = dot / (magnitude * tracker.refMagnitude);
  // Not clamped: a cosine pushed past +-1 by rounding gives NaN, which fails
  // the comparison below and counts no change.
  const float theta = static_cast<float>(static_cast<double>(acosf(cosine)) * 180.0 / kPi);
  if (fabsf(theta) > 90.0f) {
    ++tracker.changeCnt;
    tracker.refGyro[0] = x;
    tracker.refGyro[1] = y;
    tracker.refGyro[2] = z;
    tracker.refMagnitude = magnitude;
  }
}

RhythmClass Classify(const RhythmTracker& tracker, const DynamicRhythmDetection& det) {
  const int32_t n = tracker.detectionCnt;
  if (n < det.minFrames) {
    return {0, 0};
  }
  const float rate = static_cast<float>(tracker.changeCnt) / static_cast<float>(n);
  const float mean = tracker.magnitudeSum / static_cast<float>(n);
  if (rate < det.changeRateLow && mean < det.magnitudeLow) {
    return {0, 1};
  }
  if (rate > det.changeRateHigh && mean > det.magnitudeHigh) {
    return {2, 1};
  }
  return {1, 1};
}

void ResetTracker(RhythmTracker& tracker) {
  tracker.detectionCnt = 0;
  tracker.changeCnt = 0;
  tracker.magnitudeSum = 0.0f;
  tracker.firstSample = 1.0f;
}

}  // namespace

template <bool kTrack>
int32_t DynamicRhythmDetection::Sample(float x, float y, float z) {
  if (fabsf(x) > kGyroLimit || fabsf(y) > kGyroLimit || fabsf(z) > kGyroLimit) {
    VT_LOGE_AS("Process", "vrx_cv_DynamicRhythmDetection: gyro infor is not correct!");
    return -1;
  }
  // Counted before the zero test: a still sample lowers the change rate and
  // the mean magnitude.
  ++snippet.detectionCnt;
  ++video.detectionCnt;
  const float magnitude = sqrtf(x * x + y * y + z * z);
  if (static_cast<double>(magnitude) < kZeroMagnitude) {
    VT_LOGE_AS("Process", "vrx_cv_DynamicRhythmDetection: gyro infor is zero!");
    return -1;
  }
  if (kTrack) {
    snippet.magnitudeSum += magnitude;
    video.magnitudeSum += magnitude;
    TrackSample(snippet, x, y, z, magnitude);
    TrackSample(video, x, y, z, magnitude);
  }
  return 0;
}

int32_t DynamicRhythmDetection::Process(float x, float y, float z) { return Sample<true>(x, y, z); }

int32_t DynamicRhythmDetection::CountSample(float x, float y, float z) { return Sample<false>(x, y, z); }

RhythmCounts DynamicRhythmDetection::GetSnippetCounts() const {
  return {snippet.changeCnt, snippet.detectionCnt};
}

RhythmCounts DynamicRhythmDetection::GetVideoCounts() const { return {video.changeCnt, video.detectionCnt}; }

RhythmClass DynamicRhythmDetection::ClassifySnippet() const { return Classify(snippet, *this); }

RhythmClass DynamicRhythmDetection::ClassifyVideo() const { return Classify(video, *this); }

void DynamicRhythmDetection::ResetAll() {
  ResetSnippet();
  ResetVideo();
}

void DynamicRhythmDetection::ResetSnippet() { ResetTracker(snippet); }

void DynamicRhythmDetection::ResetVideo() { ResetTracker(video); }

}  // namespace QVVimoraTag
