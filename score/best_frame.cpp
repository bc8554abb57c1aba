// Best ("wonder") frame of a clip window and the clip score.
//
// Frames inside a transition slice are never chosen. Among the rest a jump
// frame beats everything, a person frame beats frames without persons, the
// capture-time frame beats the remaining ordinary frames, and otherwise the
// highest total wins. The clip score is the chosen frame's total, smoothed
// with a Gaussian over its neighbours unless a jump frame was chosen.
#include "score/best_frame.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "bounded/memcpy_s.h"
#include "core/constants.h"
#include "log/vt_log.h"

namespace QVVimoraTag {

namespace {

constexpr int32_t kMaxHalfWindow = 7;

bool NearlyEqual(float x, float y) { return std::fabs(x - y) < kFloatEqualEpsilon; }

struct Candidates {
  const FrameTag* tags[kFrameTagQueueMax];
  int32_t count;
};

struct BestFrame {
  int32_t index = 0;
  float bestTotal = 0.0f;
  float actionMax = 0.0f;
  float personMax = 0.0f;
  bool actionFound = false;
  bool personFound = false;
  bool captureFound = false;
  bool otherFound = false;
  bool firstAction = true;
  bool firstPerson = true;
  bool firstOther = true;
};

// Visits one candidate; the order of the tests is the priority of the kinds.
void VisitCandidate(BestFrame& best, int32_t i, const FrameTag& tag, int64_t captureTime) {
  const float total = tag.score.totalScore;
  if (tag.score.isJump != 0) {
    const float jump = tag.score.jumpScore;
    if (best.firstAction || jump > best.actionMax ||
        (NearlyEqual(jump, best.actionMax) && total > best.bestTotal)) {
      best.index = i;
      best.actionMax = jump;
      best.bestTotal = total;
    }
    best.firstAction = false;
    best.actionFound = true;
  } else if (tag.score.scoreType == 0 && !best.actionFound) {
    const float face = tag.score.faceScore;
    if (best.firstPerson || face > best.personMax ||
        (NearlyEqual(face, best.personMax) && total > best.bestTotal)) {
      best.index = i;
      best.personMax = face;
      best.bestTotal = total;
    }
    best.firstPerson = false;
    best.personFound = true;
  } else if (best.actionFound || best.personFound) {
    return;
  } else if (tag.frameTime == captureTime) {
    best.index = i;
    best.captureFound = true;
  } else if (best.captureFound) {
    return;
  } else {
    // Among equal totals the later frame wins.
    if (best.firstOther || total > best.bestTotal || NearlyEqual(total, best.bestTotal)) {
      best.index = i;
      best.bestTotal = total;
    }
    best.firstOther = false;
    best.otherFound = true;
  }
}

// Half-width of the largest window of at most 15 candidates centred on the
// best frame, and the variance of the offsets inside it.
float DynamicWeightCal(int32_t halfWidth) {
  if (halfWidth == 0) {
    VT_LOGD("only one frame in observeInt.");
    return 1.0f;
  }
  float sumSquares = 0.0f;
  for (int32_t k = -halfWidth; k <= halfWidth; ++k) {
    sumSquares = static_cast<float>(static_cast<double>(sumSquares) + static_cast<double>(k * k));
  }
  return sumSquares / static_cast<float>(2 * halfWidth + 1);
}

}  // namespace

bool InTransition(int64_t frameTime, const TransSlice* slices, int32_t count) {
  for (int32_t s = 0; s < count; ++s) {
    const int32_t type = slices[s].transType;
    if ((type == kSliceTransitionType3 || type == kSliceTransitionType4) &&
        slices[s].transFrameStartTime <= frameTime && frameTime <= slices[s].transFrameEndTime) {
      return true;
    }
  }
  return false;
}

bool MergeTransitionSpans(const TransSlice* slices, int32_t count, TransitionSpans& spans) {
  spans.count = 0;
  if (count > TransitionSpans::kCapacity) {
    return false;
  }
  // The slices that can hold a time, sorted by start (insertion: few slices).
  for (int32_t s = 0; s < count; ++s) {
    const int32_t type = slices[s].transType;
    const int64_t start = slices[s].transFrameStartTime;
    const int64_t end = slices[s].transFrameEndTime;
    if ((type != kSliceTransitionType3 && type != kSliceTransitionType4) || start > end) {
      continue;
    }
    int32_t at = spans.count++;
    while (at > 0 && spans.start[at - 1] > start) {
      spans.start[at] = spans.start[at - 1];
      spans.end[at] = spans.end[at - 1];
      --at;
    }
    spans.start[at] = start;
    spans.end[at] = end;
  }
  // Overlapping slices become one span.
  int32_t merged = 0;
  for (int32_t s = 0; s < spans.count; ++s) {
    if (merged > 0 && spans.start[s] <= spans.end[merged - 1]) {
      spans.end[merged - 1] = std::max(spans.end[merged - 1], spans.end[s]);
    } else {
      spans.start[merged] = spans.start[s];
      spans.end[merged] = spans.end[s];
      ++merged;
    }
  }
  spans.count = merged;
  return true;
}

bool TransitionSpanCursor::Contains(int64_t frameTime) {
  if (frameTime < mLast) {
    mAfter = 0;
  }
  while (mAfter < mSpans.count && mSpans.start[mAfter] <= frameTime) {
    ++mAfter;
  }
  mLast = frameTime;
  return mAfter > 0 && frameTime <= mSpans.end[mAfter - 1];
}

int32_t GenerateVMTScore(const FrameTagWindow& window, const BestFrameInputs& in, BestFrameOutputs& out) {
  Candidates cand;
  cand.count = 0;
  TransitionSpans spans;
  const bool useSpans = MergeTransitionSpans(in.slices, in.sliceCount, spans);
  TransitionSpanCursor cursor(spans);
  for (std::size_t i = 0; i < window.count; ++i) {
    const int64_t frameTime = window.tags[i]->frameTime;
    const bool inside =
        useSpans ? cursor.Contains(frameTime) : InTransition(frameTime, in.slices, in.sliceCount);
    if (!inside) {
      cand.tags[cand.count++] = window.tags[i];
    }
  }
  const int32_t n = cand.count;
  VT_LOGD("no trans frameTagQueue size = %lu.", static_cast<unsigned long>(n));
  if (n == 0) {
    // No frame to name: the similarity feature keeps the earlier clip's.
    out.allInTransition = true;
    VT_LOGD("wonderFrame is captureTime frame.");
    out.scoreResult = 0.0f;
    VT_LOGD("curFrameTag score totalScore %f, tempTotalScore %f.", 0.0, 0.0);
    return 0;
  }
  out.allInTransition = false;

  BestFrame best;
  for (int32_t i = 0; i < n; ++i) {
    VisitCandidate(best, i, *cand.tags[i], in.captureTime);
  }
  const int32_t a = best.index;
  VT_LOGI(
      "actionFrame: %d, personFrame: %d, otherFrame: %d, captuerFrame: %d ,                    "
      "vmFrameIndex: %d, actionMax: %f, personMax: %f, otherMax: %f, captuerMax: %f.",
      best.actionFound, best.personFound, best.otherFound, best.captureFound, a, best.actionMax,
      best.personMax, best.bestTotal, cand.tags[a]->score.totalScore);

  int32_t halfWidth = a < kMaxHalfWindow ? a : kMaxHalfWindow;
  halfWidth = (n - 1 - a) < halfWidth ? (n - 1 - a) : halfWidth;
  const float sigmaVar = DynamicWeightCal(halfWidth);
  VT_LOGD("observeIntervalLen: %d, sigmaVar: %f.", halfWidth, sigmaVar);

  float score = cand.tags[a]->score.totalScore;
  float weightSum = 0.0f;
  // A jump frame's total already carries the jump update; smoothing it with
  // its neighbours would dilute it.
  const bool smooth =
      halfWidth != 0 && !(sigmaVar < 0.0f || NearlyEqual(sigmaVar, 0.0f)) && !best.actionFound;
  if (smooth) {
    if (a - halfWidth < 0 || a + halfWidth >= n) {
      VT_LOGE("Boundary value is out of bounds, start %d, end %d.", a - halfWidth, a + halfWidth);
      return -1;
    }
    const float twoSigmaVar = 2.0f * sigmaVar;
    float weighted = 0.0f;
    for (int32_t k = -halfWidth; k <= halfWidth; ++k) {
      const float total = cand.tags[a + k]->score.totalScore;
      const float w =
          static_cast<float>(std::exp(-static_cast<double>(k * k) / static_cast<double>(twoSigmaVar)));
      VT_LOGD("index: %d, tempIndex: %d, weightIndex: %f, scoreAll: %f", a + k, k, w, total);
      weighted += total * w;
      weightSum += w * 100.0f;
    }
    score = weighted / weightSum * 100.0f;
  }

  const FrameTag& wonder = *cand.tags[a];
  SimFeature& feature = out.feature;
  feature.frameTime = wonder.frameTime;
  feature.frameNumber = wonder.frameNumber;
  feature.isJump = wonder.score.isJump != 0;
  feature.personCnt = wonder.themeFrameTag.personCnt;
  feature.hasObj = feature.personCnt > 0;
  feature.objId = wonder.themeFrameTag.person[0].person_id;
  feature.score = score;
  // The tag is packed: its hash is reached through the record's bytes, never
  // through a pointer to the (possibly unaligned) member.
  const uint8_t* hashBytes = reinterpret_cast<const uint8_t*>(&wonder) + offsetof(FrameTag, aHash);
  const int32_t err = memcpy_s(feature.aHash, sizeof(feature.aHash), hashBytes, sizeof(feature.aHash));
  if (err != 0) {
    VT_LOGE("memcpy_s failed, err = %d.", err);
    return -1;
  }
  out.scoreResult = score;
  VT_LOGD("curFrameTag score totalScore %f, tempTotalScore %f.", score, weightSum);
  return 0;
}

}  // namespace QVVimoraTag
