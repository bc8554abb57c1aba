// Gyro rhythm detector: direction changes, refused samples, classification
// and resets.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/test_support.h"
#include "theme/dynamic_rhythm_detection.h"

namespace {

using QVVimoraTag::DynamicRhythmDetection;
using QVVimoraTag::RhythmTracker;
using vt_test::HasLine;
using vt_test::LogCapture;

// The snippet window and the video window take the same samples from Process, so their counts must
// agree until one of them is reset on its own.
void ExpectBothCounts(const DynamicRhythmDetection& det, int32_t changes, int32_t samples) {
  EXPECT_EQ(det.GetSnippetCounts().changeCnt, changes);
  EXPECT_EQ(det.GetSnippetCounts().detectionCnt, samples);
  EXPECT_EQ(det.GetVideoCounts().changeCnt, changes);
  EXPECT_EQ(det.GetVideoCounts().detectionCnt, samples);
}

TEST(RhythmProcess, ReversalsCountAndMoveTheReference) {
  DynamicRhythmDetection det;
  EXPECT_EQ(det.Process(1, 0, 0), 0);  // first sample: reference only
  ExpectBothCounts(det, 0, 1);
  // Each reversal moves the reference to the sample that caused it. After -1 the reference is (-1,
  // 0, 0), so going back to 1 counts as a second change; against a reference fixed at the first
  // sample it would be no turn at all and the count would stop at 1.
  EXPECT_EQ(det.Process(-1, 0, 0), 0);
  EXPECT_EQ(det.Process(1, 0, 0), 0);
  ExpectBothCounts(det, 2, 3);
  EXPECT_EQ(det.snippet.refGyro[0], 1.0f);
  EXPECT_EQ(det.video.refGyro[0], 1.0f);
  // Three samples of length 1 add up to 3, so the first sample adds its magnitude although it
  // can't be a change.
  EXPECT_EQ(det.snippet.magnitudeSum, 3.0f);
}

// A change needs an angle of more than 90 degrees. At exactly 90 the dot product with the
// reference is 0, which neither counts nor moves the reference.
TEST(RhythmProcess, RightAngleIsNoChange) {
  DynamicRhythmDetection det;
  EXPECT_EQ(det.Process(1, 0, 0), 0);
  EXPECT_EQ(det.Process(0, 1, 0), 0);
  ExpectBothCounts(det, 0, 2);
  EXPECT_EQ(det.snippet.refGyro[1], 0.0f);  // reference stays at (1, 0, 0)
  // A slow drift: 60 degrees, then 120 degrees from the reference.
  EXPECT_EQ(det.Process(0.5f, 0.8660254f, 0), 0);
  // The step from the previous sample is only 60 degrees. The change is found because the angle is
  // taken from the kept reference (1, 0, 0), where the dot product is -0.5.
  EXPECT_EQ(det.Process(-0.5f, 0.8660254f, 0), 0);
  ExpectBothCounts(det, 1, 4);
  EXPECT_EQ(det.snippet.refGyro[0], -0.5f);
}

TEST(RhythmProcess, RefusedSamples) {
  DynamicRhythmDetection det;
  {
    LogCapture log;
    EXPECT_EQ(det.Process(0, 0, 0), -1);
    EXPECT_TRUE(
        HasLine(log.Lines(), 'E', "E", "Process", "vrx_cv_DynamicRhythmDetection: gyro infor is zero!"));
  }
  ExpectBothCounts(det, 0, 1);  // counted, but nothing else changed
  // The zero sample leaves the first-sample mark set, so the next accepted sample still only
  // provides the reference.
  EXPECT_EQ(det.snippet.firstSample, 1.0f);
  {
    LogCapture log;
    EXPECT_EQ(det.Process(0, 0, 150), -1);
    EXPECT_EQ(det.Process(-100.5f, 0, 0), -1);
    EXPECT_TRUE(HasLine(log.Lines(), 'E', "E", "Process",
                        "vrx_cv_DynamicRhythmDetection: gyro infor is not correct!"));
  }
  ExpectBothCounts(det, 0, 1);
  // The limit holds for each axis, not for the vector's length: this sample is about 173 long and
  // passes, while 150 on a single axis was refused.
  EXPECT_EQ(det.Process(100, -100, 100), 0);  // exactly 100 is accepted
  ExpectBothCounts(det, 0, 2);
}

// The mean is magnitudeSum / samples. Result 2 needs both the rate and the mean above 0.3, so the
// last two rows each hold one of them exactly at its limit and drop to 1.
TEST(RhythmClassify, ThresholdsAndMinimumSamples) {
  const struct {
    int32_t samples, changes;
    float magnitudeSum;
    int32_t result, decided;
  } cases[] = {
      {199, 199, 199.0f, 0, 0},  // not enough samples
      {200, 70, 80.0f, 2, 1},    // rate 0.35, mean 0.4
      {200, 10, 6.0f, 1, 1},     // rate 0.05 is not below 0.05
      {200, 9, 6.0f, 0, 1},      // rate 0.045, mean 0.03
      {200, 60, 80.0f, 1, 1},    // rate 0.3 is not above 0.3
      {200, 70, 60.0f, 1, 1},    // mean 0.3 is not above 0.3
  };
  for (const auto& c : cases) {
    DynamicRhythmDetection det;
    det.snippet.detectionCnt = c.samples;
    det.snippet.changeCnt = c.changes;
    det.snippet.magnitudeSum = c.magnitudeSum;
    det.video = det.snippet;
    EXPECT_EQ(det.ClassifySnippet().result, c.result)
        << c.samples << " " << c.changes << " " << c.magnitudeSum;
    // Result 0 has two meanings that only decided separates: 199 samples give 0 with decided 0,
    // while a rate of 0.045 over 200 samples gives 0 with decided 1.
    EXPECT_EQ(det.ClassifySnippet().decided, c.decided);
    EXPECT_EQ(det.ClassifyVideo().result, c.result);
    EXPECT_EQ(det.ClassifyVideo().decided, c.decided);
  }
}

TEST(RhythmClassify, FedSamplesReachDynamic) {
  DynamicRhythmDetection det;
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(det.Process(i % 2 == 0 ? 1.0f : -1.0f, 0, 0), 0);
  }
  // The first sample sets the reference and the other 199 each reverse it, so the rate is 199 /
  // 200 = 0.995 with a mean magnitude of 1. 200 samples are just enough for a decision.
  ExpectBothCounts(det, 199, 200);
  EXPECT_EQ(det.ClassifySnippet().result, 2);
}

TEST(RhythmReset, ResetsClearCountsButKeepThresholds) {
  DynamicRhythmDetection det;
  EXPECT_EQ(det.Process(1, 0, 0), 0);
  EXPECT_EQ(det.Process(-1, 0, 0), 0);
  det.minFrames = 150;
  det.ResetSnippet();
  EXPECT_EQ(det.GetSnippetCounts().detectionCnt, 0);
  EXPECT_EQ(det.snippet.magnitudeSum, 0.0f);
  EXPECT_EQ(det.snippet.firstSample, 1.0f);
  // Resetting the snippet must leave the video window alone, which still holds the one reversal.
  EXPECT_EQ(det.GetVideoCounts().changeCnt, 1);
  det.ResetVideo();
  EXPECT_EQ(det.GetVideoCounts().changeCnt, 0);
  // Puts a sample back into both windows, so that ResetAll has something to clear.
  EXPECT_EQ(det.Process(1, 0, 0), 0);
  det.ResetAll();
  ExpectBothCounts(det, 0, 0);
  EXPECT_EQ(det.video.firstSample, 1.0f);
  EXPECT_EQ(det.minFrames, 150);
  EXPECT_EQ(det.changeRateHigh, 0.3f);
  // The first sample after a reset is never a change.
  EXPECT_EQ(det.Process(-1, 0, 0), 0);
  ExpectBothCounts(det, 0, 1);
}

}  // namespace

// CountSample is Process without the tracking: the same results, lines and
// sample counts on accepted, still and refused samples.
TEST(RhythmCountSample, SameChecksLinesAndCountsAsProcess) {
  const float samples[][3] = {{1, 0, 0},   {-1, 0, 0},       {0, 0, 0},     {0, 0, 150},
                              {100, 0, 0}, {0.3f, -0.2f, 0}, {1e-7f, 0, 0}, {-100.5f, 1, 1}};
  DynamicRhythmDetection full;
  DynamicRhythmDetection counted;
  for (const auto& s : samples) {
    LogCapture fullLog;
    const int32_t a = full.Process(s[0], s[1], s[2]);
    // Read before countLog opens and CountSample runs, so that only the lines of Process are in
    // it.
    const auto fullLines = fullLog.Lines();
    LogCapture countLog;
    const int32_t b = counted.CountSample(s[0], s[1], s[2]);
    EXPECT_EQ(a, b) << s[0] << " " << s[1] << " " << s[2];
    EXPECT_EQ(fullLines, countLog.Lines());
    // Only the sample counts are compared. The change counts may differ, since CountSample does
    // not follow the direction.
    EXPECT_EQ(full.GetSnippetCounts().detectionCnt, counted.GetSnippetCounts().detectionCnt);
    EXPECT_EQ(full.GetVideoCounts().detectionCnt, counted.GetVideoCounts().detectionCnt);
    EXPECT_EQ(counted.ClassifySnippet().decided, 0);
  }
}
