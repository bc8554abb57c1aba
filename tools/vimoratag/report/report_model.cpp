/*
 * Replays a run's events in log order to rebuild the queue and clip history that the log's indices
 * refer to. Scored frames enter a bounded queue, and a tag turns the queue's current state into a
 * card. Queue entries are row indices, so a late jump update reaches the right row. The model
 * points into the run and the facts, so both must outlive it and keep their elements in place.
 */
#include "tools/vimoratag/report/report_model.h"

#include <algorithm>
#include <deque>

namespace vimoratag_tool {

namespace {

constexpr size_t kQueueMax = 120;   // frame tags the analyzer keeps
constexpr size_t kHistoryMax = 10;  // earlier clips a request is compared with

bool InSlice(int64_t t, const std::vector<TransSlice>& slices) {
  for (const TransSlice& s : slices) {
    if ((s.transType == 3 || s.transType == 4) && s.transFrameStartTime <= t && t <= s.transFrameEndTime)
      return true;
  }
  return false;
}

}  // namespace

FrameFacts FactsOf(const FrameInputInfo& frame) {
  FrameFacts facts;
  facts.timeKnown = true;
  facts.time = frame.frameTime;
  facts.number = frame.frameNumber;
  return facts;
}

Model BuildModel(const CaptureRun& run, const std::vector<FrameFacts>& facts) {
  Model m;
  m.rows.resize(run.frames.size());
  for (size_t i = 0; i < run.frames.size(); ++i) {
    m.rows[i].frame = &run.frames[i];
    m.rows[i].facts = i < facts.size() ? &facts[i] : nullptr;
    m.rows[i].total = run.frames[i].score.total;
  }
  std::deque<int> queue;
  std::deque<int32_t> history;
  for (const CaptureEvent& event : run.events) {
    if (event.kind == CaptureEventKind::kReset) {
      queue.clear();
      history.clear();
      continue;
    }
    if (event.kind == CaptureEventKind::kFrame) {
      const CaptureFrame& f = run.frames[event.index];
      // The index refers to the queue before this frame joins it, so the update must come before
      // the push below.
      if (f.jumpUpdate && f.jumpQueueIndex >= 0 && static_cast<size_t>(f.jumpQueueIndex) < queue.size()) {
        Row& jumped = m.rows[static_cast<size_t>(queue[static_cast<size_t>(f.jumpQueueIndex)])];
        jumped.total = f.jumpTotal;
        jumped.jump = true;
      }
      if (f.hasScore && !f.refused) {
        queue.push_back(static_cast<int>(event.index));
        if (queue.size() > kQueueMax) queue.pop_front();
      }
      continue;
    }
    const CaptureTag& tag = run.tags[event.index];
    Card card;
    card.tag = &tag;
    std::vector<int> window;
    if (tag.hasRequest) {
      for (int r : queue) {
        const FrameFacts* ff = m.rows[static_cast<size_t>(r)].facts;
        if (ff == nullptr || !ff->timeKnown) continue;
        if (ff->time >= tag.request.startTimestamp && ff->time <= tag.request.endTimestamp)
          window.push_back(r);
      }
    }
    card.windowFrames = static_cast<int>(window.size());
    card.window = window;
    std::vector<int> candidates;
    for (int r : window) {
      // The logged index counts window frames outside the slices: with window rows 4, 5, 6, 7 and
      // row 5 in a slice, index 1 names row 6.
      if (!InSlice(m.rows[static_cast<size_t>(r)].facts->time, tag.summary.slices)) candidates.push_back(r);
    }
    if (tag.hasBest && tag.best.index >= 0 && static_cast<size_t>(tag.best.index) < candidates.size()) {
      card.best = candidates[static_cast<size_t>(tag.best.index)];
    }
    std::vector<int> others;
    for (int r : window) {
      if (r != card.best) others.push_back(r);
    }
    // Totals are those known at this event; a later jump does not reorder this card. Equal totals
    // keep queue order.
    std::stable_sort(others.begin(), others.end(), [&](int a, int b) {
      return m.rows[static_cast<size_t>(a)].total > m.rows[static_cast<size_t>(b)].total;
    });
    others.resize(std::min<size_t>(others.size(), 2));
    card.alternatives = others;
    if (tag.hasSummary && tag.summary.simResult != 0) {
      card.repeat = true;
      const size_t compared = tag.similarity.size();
      // The last clip compared is the match: with history 10, 11, 12 and two similarity values,
      // clip 11 is repeated.
      if (compared >= 1 && compared <= history.size()) card.repeatOf = history[compared - 1];
    }
    if (tag.hasSummary && !tag.heatEscape && !tag.failed) {
      history.push_back(tag.summary.id);
      if (history.size() > kHistoryMax) history.pop_front();
    }
    m.cards.push_back(card);
  }
  return m;
}

void AddSessionRequests(CaptureRun& run, const std::vector<TagInputInfo>& requests) {
  // Pairs by position and stops at the shorter list; a request already parsed from the log is
  // kept.
  for (size_t i = 0; i < run.tags.size() && i < requests.size(); ++i) {
    if (run.tags[i].hasRequest) continue;
    run.tags[i].request = requests[i];
    run.tags[i].hasRequest = true;
  }
}

}  // namespace vimoratag_tool
