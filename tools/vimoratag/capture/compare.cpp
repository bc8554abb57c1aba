/*
 * Compares what the library logged during a replay with what a device capture logged, and prints
 * the differences with a guess at each cause. ComparedReplay drives it: Prepare loads the capture,
 * selects a run and settles the log file, the replay then writes that log, and Finish parses it
 * and hands both runs to CompareRuns. CompareRuns pairs the frames first and the tag requests
 * second, because the cause given for a request depends on what the frames showed. The pairing
 * works with pointers into the two runs, so both must stay unchanged while it goes on.
 */
#include "tools/vimoratag/capture/compare.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "tools/vimoratag/capture/capture_session.h"
#include "tools/vimoratag/common/exit_codes.h"

namespace vimoratag_tool {

namespace {

// Shared by frames and requests; each caller appends how the missing fields touch its own case.
const char kHiddenCause[] =
    "openEyeScore, decorousScore and faceArea are not in the capture (the dump does not print them)";

// One line of the printed list. The instances are built with positional braces, and `replay` comes
// before `capture`: swapping these two strings would still compile but print the values under the
// wrong names.
struct Difference {
  std::string where;
  std::string field;
  std::string replay;
  std::string capture;
  std::string cause;
};

// Prefers the frame number the library printed; without an input record only the position is
// known, counted from 1, so index 0 gives "frame #1".
std::string FrameLabel(const CaptureFrame* capture, size_t index) {
  if (capture != nullptr && capture->hasInput) {
    return "frame " + std::to_string(capture->input.frameNumber) + " (capture line " +
           std::to_string(capture->line) + ")";
  }
  if (capture != nullptr) {
    return "frame #" + std::to_string(index + 1) + " (capture line " + std::to_string(capture->line) + ")";
  }
  return "frame #" + std::to_string(index + 1);
}

// Says why a side has no score line. The order matters: a refusal carries its own reason, so it is
// reported ahead of the heat escape and front camera lines.
std::string Absence(const CaptureFrame* frame) {
  if (frame == nullptr) return "no such frame";
  if (frame->refused) return "refused (" + frame->refusal + ")";
  if (frame->heatEscapeLine) return "none (heat escape)";
  if (frame->frontCameraLine) return "none (front camera)";
  return "none";
}

// The names must be spelled as in kScoreFieldNames, since CompareRuns passes entries of that table
// here.
bool IsConfigurationField(const std::string& name) {
  return name == "lightThresh1" || name == "lightThresh2" || name == "transThresh";
}

// Returns the first cause that applies, from the most certain to the vaguest. The null test has to
// come before the reads through `capture`, and the input test before HiddenFieldsOf, which needs
// the input record. A missing score line is asked for with an empty `field`, which matches no
// threshold name.
std::string FrameCause(const CaptureFrame* capture, const std::string& field) {
  if (IsConfigurationField(field))
    return "a different configuration (its thresholds are printed in the score line)";
  if (capture == nullptr) return "the capture and the replay hold different numbers of frames";
  if (capture->refused) return "the library refused the frame on the phone: " + capture->refusal;
  if (!capture->hasInput) return "the capture holds no input record of this frame (dump mode was off)";
  const HiddenFieldUse use = HiddenFieldsOf(capture->input);
  if (use.faces > 0) {
    return std::string(kHiddenCause) + "; the frame has " + std::to_string(use.faces) +
           " person(s) with a face";
  }
  return "an input the capture's lines do not show (its image, or a field the dump does not print)";
}

// Frames as the comparison pairs them: every frame when both logs show where
// each Process call ends (log switch on), else the frames with a score line.
std::vector<const CaptureFrame*> FramesOf(const CaptureRun& run, bool everyFrame) {
  std::vector<const CaptureFrame*> frames;
  for (const CaptureFrame& frame : run.frames) {
    if (everyFrame || frame.hasScore) frames.push_back(&frame);
  }
  return frames;
}

// Pairs every frame when both logs show where each Process call ends (log
// switch on) and hold as many; a session imported from the capture leaves
// out the frames refused before the dump, so those are passed over when that
// evens the counts. Otherwise the frames with a score line are paired.
void PairFrames(const CaptureRun& capture, const CaptureRun& replay,
                std::vector<const CaptureFrame*>& captured, std::vector<const CaptureFrame*>& replayed) {
  if (capture.debugLines && replay.debugLines) {
    captured = FramesOf(capture, true);
    replayed = FramesOf(replay, true);
    if (captured.size() == replayed.size()) return;
    // For example, 5 captured frames, one of them refused without an input record, against 4
    // replayed: the first test fails, this leaves 4, and the frames pair up in order. If the
    // counts still differ, both lists are built anew below, so the removal leaves no trace.
    captured.erase(std::remove_if(captured.begin(), captured.end(),
                                  [](const CaptureFrame* f) { return f->refused && !f->hasInput; }),
                   captured.end());
    if (captured.size() == replayed.size()) return;
  }
  captured = FramesOf(capture, false);
  replayed = FramesOf(replay, false);
}

// For each request of the capture: whether a frame of its window (or, without
// the request line, of its stream) would be scored with the hidden fields.
std::vector<bool> RequestsTouchedByHiddenFields(const CaptureRun& run) {
  std::vector<bool> touched(run.tags.size(), false);
  // Frames since the last reset. A request does not clear the list, so a frame can touch several
  // requests whose windows overlap.
  std::vector<const CaptureFrame*> stream;
  for (const CaptureEvent& event : run.events) {
    if (event.kind == CaptureEventKind::kReset) {
      stream.clear();
    } else if (event.kind == CaptureEventKind::kFrame) {
      stream.push_back(&run.frames[event.index]);
    } else {
      const CaptureTag& tag = run.tags[event.index];
      for (const CaptureFrame* frame : stream) {
        // Without an input record the frame's time and persons are unknown, so it cannot mark a
        // request.
        if (!frame->hasInput || HiddenFieldsOf(frame->input).faces == 0) continue;
        const int64_t t = frame->input.frameTime;
        // Both ends of the window count: for a request from 1000 to 2000, frames at 1000 and 2000
        // mark it and one at 2001 does not.
        if (!tag.hasRequest || (t >= tag.request.startTimestamp && t <= tag.request.endTimestamp)) {
          touched[event.index] = true;
        }
      }
    }
  }
  return touched;
}

// Gives the slices one comparable text: a slice from 100 to 200 of type 3 becomes "100..200:3",
// and further slices follow after a blank. An empty list gives "none".
std::string SliceText(const std::vector<TransSlice>& slices) {
  std::string text;
  for (const TransSlice& s : slices) {
    text += (text.empty() ? "" : " ") + std::to_string(s.transFrameStartTime) + ".." +
            std::to_string(s.transFrameEndTime) + ":" + std::to_string(s.transType);
  }
  return text.empty() ? "none" : text;
}

std::string TagAbsence(const CaptureTag* tag) {
  if (tag == nullptr) return "no such request";
  if (tag->failed) return "failed (" + tag->failure + ")";
  return "no summary line";
}

}  // namespace

// Runs without events are passed over before numbering: if the first of three is empty, run 1
// means the second. ImportCapture numbers runs the same way, so a number stands for the same run
// in both. `selected` points into `capture`, which must outlive it, and is set only on success.
bool SelectRun(const Capture& capture, int32_t run, const std::string& name, const CaptureRun*& selected,
               std::string& error) {
  std::vector<const CaptureRun*> runs;
  for (const CaptureRun& r : capture.runs) {
    if (!r.events.empty()) runs.push_back(&r);
  }
  if (run > 0) {
    if (run > static_cast<int32_t>(runs.size())) {
      error =
          "--run " + std::to_string(run) + ": " + name + " holds " + std::to_string(runs.size()) + " runs";
      return false;
    }
    selected = runs[static_cast<size_t>(run - 1)];
    return true;
  }
  if (runs.size() != 1) {
    error = name + " holds " + std::to_string(runs.size()) + " runs; choose one with --run N";
    return false;
  }
  selected = runs[0];
  return true;
}

CompareSummary CompareRuns(const CaptureRun& capture, const CaptureRun& replay, const std::string& name,
                           std::FILE* out, int shown) {
  CompareSummary summary;
  std::vector<Difference> differences;
  bool configurationDiffers = false;
  std::vector<const CaptureFrame*> captured;
  std::vector<const CaptureFrame*> replayed;
  PairFrames(capture, replay, captured, replayed);
  const size_t frames = std::max(captured.size(), replayed.size());
  for (size_t i = 0; i < frames; ++i) {
    const CaptureFrame* c = i < captured.size() ? captured[i] : nullptr;
    const CaptureFrame* r = i < replayed.size() ? replayed[i] : nullptr;
    ++summary.frames;
    const bool cScore = c != nullptr && c->hasScore;
    const bool rScore = r != nullptr && r->hasScore;
    if (!cScore || !rScore) {
      // Two paired frames that both lack a score line agree, whatever the reason for each. A frame
      // without a partner is always a difference.
      if (cScore == rScore && c != nullptr && r != nullptr) {
        ++summary.framesMatching;
      } else {
        differences.push_back({FrameLabel(c, i), "score line", rScore ? "present" : Absence(r),
                               cScore ? "present" : Absence(c), FrameCause(c, "")});
      }
      continue;
    }
    bool same = true;
    for (size_t f = 0; f < kScoreFieldNames.size() && f < c->score.text.size() && f < r->score.text.size();
         ++f) {
      // Values are compared as the printed text, with no tolerance: "0.500000" and "0.500001"
      // differ.
      if (c->score.text[f] == r->score.text[f]) continue;
      // Only the first differing field of a frame is listed, so a frame adds at most one entry.
      // The loop still goes on, because a threshold that differs further along must set
      // configurationDiffers for the requests.
      if (same) {
        differences.push_back({FrameLabel(c, i), kScoreFieldNames[f], r->score.text[f], c->score.text[f],
                               FrameCause(c, kScoreFieldNames[f])});
      }
      if (IsConfigurationField(kScoreFieldNames[f])) configurationDiffers = true;
      same = false;
    }
    if (same) ++summary.framesMatching;
  }
  const int64_t frameDifferences = summary.frames - summary.framesMatching;

  std::vector<Difference> tagDifferences;
  const std::vector<bool> touched = RequestsTouchedByHiddenFields(capture);
  const size_t tags = std::max(capture.tags.size(), replay.tags.size());
  for (size_t i = 0; i < tags; ++i) {
    const CaptureTag* c = i < capture.tags.size() ? &capture.tags[i] : nullptr;
    const CaptureTag* r = i < replay.tags.size() ? &replay.tags[i] : nullptr;
    ++summary.requests;
    std::string where = "request #" + std::to_string(i + 1);
    if (c != nullptr && c->hasSummary) where += " (id " + std::to_string(c->summary.id) + ")";
    if (c != nullptr) where += " (capture line " + std::to_string(c->line) + ")";
    std::string cause;
    // The broadest cause wins: different thresholds can change any result, so they hide the other
    // causes. `touched` has one entry per captured request, hence the null test before indexing
    // it. The cause is worked out up front and used only if the request turns out to differ.
    if (configurationDiffers) {
      cause = "a different configuration (the frames' thresholds differ)";
    } else if (c != nullptr && touched[i]) {
      cause = std::string(kHiddenCause) + "; frames of its window have persons with a face";
    } else if (frameDifferences > 0) {
      cause = "follows from the frame differences";
    } else {
      cause = "an input the capture's lines do not show (an image, or a field the dump does not print)";
    }
    const bool cSummary = c != nullptr && c->hasSummary;
    const bool rSummary = r != nullptr && r->hasSummary;
    if (!cSummary || !rSummary) {
      if (cSummary == rSummary && c != nullptr && r != nullptr) {
        ++summary.requestsMatching;
      } else {
        tagDifferences.push_back({where, "tag summary line", rSummary ? "present" : TagAbsence(r),
                                  cSummary ? "present" : TagAbsence(c), cause});
      }
      continue;
    }
    bool same = true;
    for (size_t f = 0;
         f < kSummaryFieldNames.size() && f < c->summary.text.size() && f < r->summary.text.size(); ++f) {
      if (c->summary.text[f] == r->summary.text[f]) continue;
      if (same)
        tagDifferences.push_back(
            {where, kSummaryFieldNames[f], r->summary.text[f], c->summary.text[f], cause});
      same = false;
    }
    // Slices are looked at only when all summary fields agree, which keeps the list at one entry
    // per request.
    if (same && SliceText(c->summary.slices) != SliceText(r->summary.slices)) {
      tagDifferences.push_back(
          {where, "slices", SliceText(r->summary.slices), SliceText(c->summary.slices), cause});
      same = false;
    }
    if (same) ++summary.requestsMatching;
  }

  std::fprintf(
      out,
      "vimoratag replay: compared with %s: frames %lld of %lld match (score lines), tag requests %lld of "
      "%lld match (tag summary lines)\n",
      name.c_str(), static_cast<long long>(summary.framesMatching), static_cast<long long>(summary.frames),
      static_cast<long long>(summary.requestsMatching), static_cast<long long>(summary.requests));
  for (const auto* list : {&differences, &tagDifferences}) {
    // The limit holds for each list by itself: with 14 frame differences and a limit of 10, ten
    // are printed and "4 more" follows, and the requests get ten of their own.
    const size_t show = std::min(list->size(), static_cast<size_t>(shown));
    for (size_t i = 0; i < show; ++i) {
      const Difference& d = (*list)[i];
      std::fprintf(out, "  %s: %s: replay %s, capture %s; likely cause: %s\n", d.where.c_str(),
                   d.field.c_str(), d.replay.c_str(), d.capture.c_str(), d.cause.c_str());
    }
    if (list->size() > show) {
      std::fprintf(out, "  ... and %zu more differences of %s\n", list->size() - show,
                   list == &differences ? "frames" : "tag requests");
    }
  }
  return summary;
}

bool ComparedReplay::Prepare(const std::string& capture, int32_t run, const std::string& log,
                             std::string& error) {
  if (capture.empty()) return true;
  mName = capture == "-" ? "<stdin>" : capture;
  if (!ReadCaptureFile(capture, mCapture, error)) return false;
  // mRun points into mCapture, which is why both live in this object and the object cannot be
  // copied.
  if (!SelectRun(mCapture, run, mName, mRun, error)) return false;
  if (log.empty() && !mTempLog.Create("vimoratag-replay", error)) return false;
  mLog = log.empty() ? mTempLog.Path() : log;
  // Both logs then show where each Process call ends.
  ::setenv("vendor.qvVimoraTag.enableLog", "1", 1);
  // Set last, so after any earlier failure Finish only passes the status through. LogPath also
  // depends on it and must be asked after this call.
  mActive = true;
  return true;
}

int ComparedReplay::Finish(int status) {
  if (!mActive) return status;
  Capture replayed;
  std::string error;
  std::ifstream file(mLog, std::ios::binary);
  if (!file || !ParseCapture(file, mLog, replayed, error)) {
    std::fprintf(stderr, "vimoratag replay: cannot read the replay's log: %s\n", error.c_str());
    return status != 0 ? status : kExitFailed;
  }
  // Static so that the reference below stays valid. With an empty run, every scored frame and
  // every request of the capture is reported as a difference.
  static const CaptureRun kEmpty;
  const CaptureRun& run = replayed.runs.empty() ? kEmpty : replayed.runs.back();
  const CompareSummary summary = CompareRuns(*mRun, run, mName, stderr);
  // A failed replay keeps its own status, but the comparison has been printed by then.
  if (status != 0) return status;
  return summary.AllMatch() ? kExitOk : kExitFailed;
}

}  // namespace vimoratag_tool
