/*
 * Replays one recorded session through several analyzers in step, one per configuration file, and
 * collects what each answers to the tag requests. ReplayThroughVariants sets up the analyzers
 * first, then hands each event it reads to Feed for every analyzer, with standard error switched
 * to that analyzer's log during the call. Scene and repeat flag come straight from the tag call's
 * output, while the best frame has to be recovered from the log by FindBestFrames after the
 * replay. Frames and requests are matched by position throughout, so facts, requests, windows and
 * answers must grow in the order of the events.
 */
#include "tools/vimoratag/tuning/variant_replay.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>

#include "tools/vimoratag/capture/capture_parser.h"
#include "tools/vimoratag/common/dump_dirs.h"
#include "tools/vimoratag/common/exit_codes.h"
#include "tools/vimoratag/common/library_log.h"
#include "tools/vimoratag/common/temp_file.h"
#include "tools/vimoratag/config_lint/config_lint.h"
#include "tools/vimoratag/report/report_model.h"
#include "tools/vimoratag/session/library_calls.h"
#include "tools/vimoratag/session/session.h"

namespace vimoratag_tool {

namespace {

// One configuration's state during the replay. A null handle means there is nothing to release;
// answers gets one entry per tag event, so its index is the request's index.
struct Analyzer {
  TempFile log;
  void* handle = nullptr;
  std::vector<Answer> answers;
};

// A tag event adds an answer whatever the call returns, the code being kept in ret, so a failed
// request does not shift those after it. Any kind other than frame and tag resets the analyzer.
void Feed(const LibraryApi& api, const StderrSwitch& logs, SessionEvent& event, Analyzer& a) {
  if (event.kind == EventKind::kFrame) {
    FrameOutputInfo output{};
    logs.Call(a.log.Fd(), [&] { return CallProcess(api, a.handle, event, output); });
  } else if (event.kind == EventKind::kTag) {
    TagOutputInfo output{};
    Answer answer;
    answer.ret = logs.Call(a.log.Fd(), [&] { return CallGetTag(api, a.handle, event, output); });
    answer.scene = output.clipScene;
    answer.repeats = output.simResult != 0;
    a.answers.push_back(answer);
  } else {
    logs.Call(a.log.Fd(), [&] { return api.Reset(a.handle); });
  }
}

// The best frame of each request as the report finds it, from the log.
bool FindBestFrames(Analyzer& a, const std::vector<FrameFacts>& facts,
                    const std::vector<TagInputInfo>& requests, std::string& error) {
  std::ifstream file(a.log.Path(), std::ios::binary);
  Capture capture;
  if (!ParseCapture(file, a.log.Path(), capture, error)) return false;
  // A log without a run gets an empty one, so that back() is valid and the counts below decide
  // whether that fits the session.
  if (capture.runs.empty()) capture.runs.emplace_back();
  CaptureRun& run = capture.runs.back();
  AddSessionRequests(run, requests);
  // The log's frames and tags are paired with the session's by index. With one frame line missing,
  // every later best frame would name its neighbour, so unequal counts fail the replay.
  if (run.frames.size() != facts.size() || run.tags.size() != a.answers.size()) {
    error = "the replay's log shows " + std::to_string(run.frames.size()) + " frames and " +
            std::to_string(run.tags.size()) + " tag requests, the session holds " +
            std::to_string(facts.size()) + " and " + std::to_string(a.answers.size());
    return false;
  }
  const Model model = BuildModel(run, facts);
  for (size_t i = 0; i < model.cards.size() && i < a.answers.size(); ++i) {
    const int best = model.cards[i].best;
    // A negative index means the report found no best frame. Otherwise it is a position in facts,
    // turned into the session's own frame number.
    if (best < 0) continue;
    a.answers[i].hasBest = true;
    a.answers[i].best = facts[static_cast<size_t>(best)].number;
  }
  return true;
}

// The analyzer's queue length: a request's window is among these frames.
constexpr size_t kQueuedFrames = 120;

// Both ends of the request count as inside, and frames without a known time are passed over.
// Frames 10, 11 and 12 at times 100, 133 and 166 give 11..12 for a request from 120 to 170; with
// no match, any stays false.
RequestWindow WindowOf(const std::deque<FrameFacts>& queued, const TagInputInfo& tag) {
  RequestWindow window;
  for (const FrameFacts& f : queued) {
    if (!f.timeKnown || f.time < tag.startTimestamp || f.time > tag.endTimestamp) continue;
    window.first = window.any ? std::min(window.first, f.number) : f.number;
    window.last = window.any ? std::max(window.last, f.number) : f.number;
    window.any = true;
  }
  return window;
}

}  // namespace

int ReplayThroughVariants(const LibraryApi& api, const std::string& session,
                          const std::vector<std::string>& configs, SessionAnswers& answers,
                          std::string& error, const std::string& scratchDir) {
  SessionReader reader;
  if (!reader.Open(session)) {
    error = reader.Error();
    return kExitUsage;
  }
  ::setenv("vendor.qvVimoraTag.enableLog", "1", 1);
  StderrSwitch logs;
  std::vector<std::unique_ptr<Analyzer>> analyzers;
  if (!logs.Ok() || !PrepareDumpDirs(error)) {
    // PrepareDumpDirs is not run when the switch failed, so an error still empty is put down to
    // the switch.
    if (error.empty()) error = "cannot duplicate standard error";
    return kExitFailed;
  }
  int status = kExitOk;
  for (const std::string& config : configs) {
    analyzers.push_back(std::make_unique<Analyzer>());
    Analyzer& a = *analyzers.back();
    if (!a.log.Create("vimoratag-sweep", error, scratchDir)) return kExitFailed;
    InitParam init{};
    init.configPath = config.c_str();
    if (logs.Call(a.log.Fd(), [&] { return api.Init(&a.handle, &init, sizeof init); }) != 0) {
      error = "VimoraTagInit failed with configuration \"" + config + "\": " + InitRefusalReason(config);
      // Cleared so that the release loop passes over this analyzer; leaving by break lets that
      // loop still release those set up before it.
      a.handle = nullptr;
      status = kExitFailed;
      break;
    }
  }
  std::vector<FrameFacts> facts;
  std::vector<TagInputInfo> requests;
  std::deque<FrameFacts> queued;  // the frames the library's queue holds
  SessionEvent event;
  while (status == kExitOk) {
    const ReadStatus read = reader.Next(event);
    if (read == ReadStatus::kEnd) break;
    if (read == ReadStatus::kError) {
      error = reader.Error();
      status = kExitUsage;
      break;
    }
    if (event.kind == EventKind::kFrame) {
      facts.push_back(FactsOf(event.frame));
      queued.push_back(facts.back());
      // The 121st frame pushes out the first. The window has to be taken when the tag event
      // arrives, as later frames would displace those the request could see.
      if (queued.size() > kQueuedFrames) queued.pop_front();
    } else if (event.kind == EventKind::kTag) {
      requests.push_back(event.tag);
      answers.requests.push_back({event.line, event.tag.id});
      answers.windows.push_back(WindowOf(queued, event.tag));
    }
    for (auto& a : analyzers) Feed(api, logs, event, *a);
  }
  for (auto& a : analyzers) {
    if (a->handle != nullptr) logs.Call(a->log.Fd(), [&] { return api.Deinit(&a->handle); });
  }
  if (status != kExitOk) return status;
  answers.byVariant.clear();
  for (auto& a : analyzers) {
    if (!FindBestFrames(*a, facts, requests, error)) {
      error = session + ": cannot read the replay's log: " + error;
      return kExitFailed;
    }
    answers.byVariant.push_back(std::move(a->answers));
  }
  return kExitOk;
}

}  // namespace vimoratag_tool
