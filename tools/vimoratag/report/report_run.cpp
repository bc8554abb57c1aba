/*
 * Makes the report page from either a capture file or a session replayed through the library. The
 * replay redirects the library's log into a temporary file and reads it with the capture parser,
 * so both ways end in a CaptureRun plus one FrameFacts per frame, matched by position. From there
 * the page is built and written the same way. Failures are reported on stderr and returned as exit
 * codes.
 */
#include "tools/vimoratag/report/report_run.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "tools/vimoratag/capture/capture_session.h"
#include "tools/vimoratag/capture/compare.h"
#include "tools/vimoratag/common/dump_dirs.h"
#include "tools/vimoratag/common/exit_codes.h"
#include "tools/vimoratag/common/file_name.h"
#include "tools/vimoratag/common/install_paths.h"
#include "tools/vimoratag/common/library_log.h"
#include "tools/vimoratag/common/message.h"
#include "tools/vimoratag/common/replay_library.h"
#include "tools/vimoratag/common/sha256.h"
#include "tools/vimoratag/common/temp_file.h"
#include "tools/vimoratag/config_lint/config_lint.h"
#include "tools/vimoratag/report/chart_library.h"
#include "tools/vimoratag/report/report_page.h"
#include "tools/vimoratag/session/library_calls.h"
#include "tools/vimoratag/session/session.h"

namespace vimoratag_tool {

namespace {

constexpr int32_t kThumbnailWidth = 160;
// Thumbnails are kept for this many frames of a replayed session at most.
constexpr size_t kThumbnailFrames = 20000;

double Ms(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Replays the session with the log switch on into a temporary log, keeping
// each frame's time, number and thumbnail, then reads the log with the
// capture parser.
int ReplayForReport(const ReportOptions& options, Capture& capture, std::vector<FrameFacts>& facts,
                    std::vector<TagInputInfo>& requests, std::vector<int64_t>& requestLines,
                    CallTimes& times) {
  std::string error;
  SessionReader reader;
  // The session file is read a second time for its digest in MakeReport, so it has to be a file
  // that can be opened again.
  if (options.session == "-") {
    std::fprintf(stderr, "vimoratag report: give the session as a file\n");
    return kExitUsage;
  }
  if (!reader.Open(options.session)) {
    Message(reader.Error());
    return kExitUsage;
  }
  LibraryApi api;
  if (!api.Load(options.library.empty() ? DefaultLibraryPath() : options.library)) {
    Message(api.Error());
    return kExitFailed;
  }
  TempFile log;
  if (!PrepareDumpDirs(error) || !log.Create("vimoratag-report", error)) {
    Message(error);
    return kExitFailed;
  }
  ::setenv("vendor.qvVimoraTag.enableLog", "1", 1);
  const StderrSwitch logs;
  // From here until Back(), stderr belongs to the log. The tool's own messages must wait until
  // then, or they would land among the lines to be parsed.
  logs.To(log.Fd());
  int status = kExitOk;
  void* handle = nullptr;
  InitParam init{};
  init.configPath = options.config.c_str();
  if (api.Init(&handle, &init, sizeof init) != 0) {
    logs.Back();
    std::fprintf(stderr, "vimoratag report: VimoraTagInit failed with configuration \"%s\": %s\n",
                 options.config.c_str(), InitRefusalReason(options.config).c_str());
    return kExitFailed;
  }
  SessionEvent event;
  for (;;) {
    const ReadStatus read = reader.Next(event);
    if (read == ReadStatus::kEnd) break;
    if (read == ReadStatus::kError) {
      // Kept, not printed, because stderr still goes to the log; it is reported after Back().
      error = reader.Error();
      status = kExitUsage;
      break;
    }
    // Taken after the event was read, so reading the session does not count as call time.
    const auto start = std::chrono::steady_clock::now();
    if (event.kind == EventKind::kFrame) {
      FrameOutputInfo output{};
      CallProcess(api, handle, event, output);
      // The time is added up before the thumbnail is made, which keeps that work out of the
      // average.
      times.processMs += Ms(std::chrono::steady_clock::now() - start);
      ++times.process;
      FrameFacts f = FactsOf(event.frame);
      // Frames past the limit lose only their picture. Their facts are still added, because facts
      // and logged frames are matched by index.
      if (facts.size() < kThumbnailFrames) {
        const ImageInfo& im = event.frame.image;
        f.thumbnail = MakeThumbnail(im.data, im.ds, im.w, im.h, im.stridew, kThumbnailWidth);
      }
      facts.push_back(std::move(f));
    } else if (event.kind == EventKind::kTag) {
      TagOutputInfo output{};
      CallGetTag(api, handle, event, output);
      requests.push_back(event.tag);
      // Grows in step with `requests`, so that entry i of both belongs to the same tag.
      requestLines.push_back(event.line);
      times.getTagMs += Ms(std::chrono::steady_clock::now() - start);
      ++times.getTag;
    } else {
      api.Reset(handle);
      times.resetMs += Ms(std::chrono::steady_clock::now() - start);
      ++times.reset;
    }
  }
  // The library is shut down and stderr restored before the log is read, so that the parser sees
  // the finished log.
  api.Deinit(&handle);
  logs.Back();
  times.measured = true;
  if (status != kExitOk) {
    Message(error);
    return status;
  }
  std::ifstream file(log.Path(), std::ios::binary);
  if (!ParseCapture(file, log.Path(), capture, error)) {
    std::fprintf(stderr, "vimoratag report: cannot read the replay's log: %s\n", error.c_str());
    return kExitFailed;
  }
  return kExitOk;
}

// A capture's frames: times and numbers from its frame lines, thumbnails
// from the dump folder's raw files.
std::vector<FrameFacts> CaptureFacts(const CaptureRun& run, const std::string& dumps) {
  // One entry per frame, whatever is missing: a frame without an input line keeps the defaults,
  // and a picture that cannot be read leaves only the thumbnail empty.
  std::vector<FrameFacts> facts(run.frames.size());
  for (size_t i = 0; i < run.frames.size(); ++i) {
    const CaptureFrame& frame = run.frames[i];
    if (!frame.hasInput) continue;
    facts[i].timeKnown = true;
    facts[i].time = frame.input.frameTime;
    facts[i].number = frame.input.frameNumber;
    if (dumps.empty()) continue;
    const ImageInfo& im = frame.input.image;
    // Size of an NV12 buffer, a full luma plane and half as many chroma rows: stride 640 and
    // height 480 give 307200 + 153600 = 460800 bytes. The 64-bit arithmetic keeps large sizes from
    // wrapping.
    const uint64_t bytes = uint64_t{im.stridew} * im.h + uint64_t{im.stridew} * (im.h / 2);
    // The sizes come from log text, so they are bounded to 64 MiB and checked against the logged
    // data size before memory is allocated.
    if (bytes == 0 || bytes > (64ull << 20) || im.ds != bytes) continue;
    // The number is written as unsigned: frame -1 is looked up as 4294967295.raw.
    const std::string path =
        dumps + "/offline_data/" + std::to_string(static_cast<uint32_t>(frame.input.frameNumber)) + ".raw";
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    // Opened at its end, the file tells its length at once; one of another length is not this
    // frame's buffer.
    if (!file || static_cast<uint64_t>(file.tellg()) != bytes) continue;
    std::vector<uint8_t> data(bytes);
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(bytes))) continue;
    facts[i].thumbnail = MakeThumbnail(data.data(), bytes, im.w, im.h, im.stridew, kThumbnailWidth);
  }
  return facts;
}

}  // namespace

int MakeReport(const ReportOptions& options) {
  std::string script, style, error;
  if (!ChartLibrary(script, style, error)) {
    Message(error);
    return kExitFailed;
  }
  Capture capture;
  std::vector<FrameFacts> facts;
  CallTimes times;
  LabelSource labels;  // a replayed session's, for the labelling mode
  labels.session = options.session;
  // Points into `capture`, which therefore has to stay alive and unchanged until the page is
  // written.
  const CaptureRun* run = nullptr;
  std::string title;
  if (!options.capture.empty()) {
    if (!ReadCaptureFile(options.capture, capture, error) ||
        !SelectRun(capture, options.run, options.capture, run, error)) {
      Message(error);
      return kExitUsage;
    }
    facts = CaptureFacts(*run, options.dumps);
    title = "vimoratag report: capture " + options.capture;
  } else {
    std::vector<TagInputInfo> requests;
    const int status = ReplayForReport(options, capture, facts, requests, labels.lines, times);
    if (status != kExitOk) return status;
    // The labels the page writes carry the file's digest, so they find this
    // session again wherever it is given from.
    if (!Sha256OfFile(options.session, labels.sha256, error)) {
      std::fprintf(stderr, "vimoratag report: %s\n", ForMessage(error, 300).c_str());
      return kExitFailed;
    }
    // A replay that logged nothing yields no run; an empty one still allows a page for a session
    // without frames.
    if (capture.runs.empty()) capture.runs.emplace_back();
    CaptureRun& replayed = capture.runs.back();
    AddSessionRequests(replayed, requests);
    run = &replayed;
    // Facts are matched to frames by index, so one frame missing from the log would give the later
    // ones wrong times and pictures.
    if (run->frames.size() != facts.size()) {
      std::fprintf(stderr, "vimoratag report: the replay's log shows %zu frames, the session holds %zu\n",
                   run->frames.size(), facts.size());
      return kExitFailed;
    }
    title = "vimoratag report: session " + options.session;
  }
  const std::string page =
      BuildReport(title, *run, facts, times, script, style, options.session.empty() ? nullptr : &labels);
  std::ofstream out(options.output, std::ios::binary | std::ios::trunc);
  out << page;
  // Closing flushes the rest, so the one test below covers failures to open, to write and to
  // flush.
  out.close();
  if (!out) {
    std::fprintf(stderr, "vimoratag report: cannot write \"%s\"\n", options.output.c_str());
    return kExitFailed;
  }
  std::fprintf(stderr, "vimoratag report: %zu frames, %zu tag requests -> %s\n", run->frames.size(),
               run->tags.size(), options.output.c_str());
  return kExitOk;
}

}  // namespace vimoratag_tool
