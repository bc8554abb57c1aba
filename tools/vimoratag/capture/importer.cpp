/*
 * Converts a parsed device capture into session files that can be replayed. ImportCapture checks
 * the input and options, then lets one Importer write the chosen runs: WriteRun walks a run's
 * events in order and emits a JSON line for each one it can reproduce, asking ImageOf for the
 * picture of each frame. Whatever cannot be reproduced is counted along the way, over all written
 * runs, and PrintReport sums it up at the end. Pointers to frames serve as their identity, so the
 * Capture must neither move nor change while the Importer lives.
 */
#include "tools/vimoratag/capture/importer.h"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>

#include "tools/vimoratag/capture/capture_session.h"
#include "tools/vimoratag/common/exit_codes.h"
#include "tools/vimoratag/common/message.h"
#include "tools/vimoratag/session/session_image.h"

namespace vimoratag_tool {

namespace {

namespace fs = std::filesystem;

// What the capture could not give, counted over everything imported.
struct ImportCounts {
  int64_t frames = 0, tags = 0, resets = 0;
  // These count frames, not persons: a frame with three faces adds 1 to faceArea.
  int64_t openEye = 0, decorous = 0, faceArea = 0;
  // A frame falls under one of these reasons at most, since ImageOf returns at the first that
  // applies. NoImage can therefore add them up without counting a frame twice.
  int64_t tooLarge = 0, missingFile = 0, wrongSize = 0, usedTwice = 0, noDumps = 0;
  int64_t frontHeatUnknown = 0;
  int64_t framesWithoutInput = 0, tagsWithoutRequest = 0;
  int64_t NoImage() const { return tooLarge + missingFile + wrongSize + usedTwice + noDumps; }
};

// Where each frame number's image file was written last in the capture: an
// earlier frame of the same number finds the later one's image there.
using LastUse = std::map<uint32_t, const CaptureFrame*>;

LastUse LastUseOfNumbers(const Capture& capture) {
  LastUse last;
  for (const CaptureRun& run : capture.runs) {
    for (const CaptureFrame& frame : run.frames) {
      // Frames are visited in capture order, so a later frame replaces an earlier one of the same
      // number. All runs are included, even those not imported, because a later run's image would
      // have taken the same file name.
      if (frame.hasInput) last[static_cast<uint32_t>(frame.input.frameNumber)] = &frame;
    }
  }
  return last;
}

class Importer {
 public:
  // Keeps references to both arguments, so they must outlive the importer.
  Importer(const ImportOptions& options, const Capture& capture)
      : mOptions(options), mCapture(capture), mLastUse(LastUseOfNumbers(capture)) {}

  // The image of a frame as the session's image.data: the raw file of
  // offline_data/ when it is the frame's own, a grey image otherwise.
  std::string ImageOf(const CaptureFrame& frame, const std::string& sessionDir) {
    // Stands in for the picture on each path that finds no usable file, so the frame itself stays
    // in the session.
    static const std::string kGrey = "{\"pattern\":\"solid\",\"y\":128}";
    const ImageInfo& image = frame.input.image;
    ImageGeometry geometry;
    geometry.w = image.w;
    geometry.h = image.h;
    geometry.stridew = image.stridew;
    if (mOptions.dumps.empty()) {
      ++mCounts.noDumps;
      return kGrey;
    }
    // The product is taken in 64 bits so that large sizes cannot wrap. 640 x 480 gives 307200 and
    // passes; 1280 x 720 gives 921600 and does not.
    if (uint64_t{image.w} * image.h > kDumpBufferBytes || frame.notDumped) {
      ++mCounts.tooLarge;
      return kGrey;
    }
    const uint32_t number = static_cast<uint32_t>(frame.input.frameNumber);
    // Compares addresses, not contents: only the last frame of this number owns the file. If
    // number 12 occurs twice, the first gets the grey image and the second gets 12.raw.
    if (mLastUse[number] != &frame) {
      ++mCounts.usedTwice;
      return kGrey;
    }
    const fs::path raw = fs::path(mOptions.dumps) / "offline_data" / (std::to_string(number) + ".raw");
    std::error_code ec;
    const auto size = fs::file_size(raw, ec);
    if (ec) {
      ++mCounts.missingFile;
      return kGrey;
    }
    // Three sizes have to agree: the file's, the one the frame reports, and the one that follows
    // from its width, height and stride. Otherwise the bytes could not be laid out as this frame.
    if (size != image.ds || image.ds != geometry.FrameBytes()) {
      ++mCounts.wrongSize;
      return kGrey;
    }
    // The path is written relative to the session's folder, so session and dumps can be moved
    // together. With the session in /work/s and the dumps in /work/d, frame 7 gives
    // "../d/offline_data/7.raw". An empty folder means the current one.
    const fs::path base = fs::absolute(sessionDir.empty() ? fs::path(".") : fs::path(sessionDir));
    fs::path relative = fs::absolute(raw).lexically_normal().lexically_relative(base.lexically_normal());
    // No relative path exists between different roots, such as two drives; the absolute one is
    // used then.
    if (relative.empty()) relative = fs::absolute(raw);
    std::string path = relative.generic_string();
    std::string quoted;
    // Quotes and backslashes would end or alter the JSON string that FrameSessionLine parses.
    for (char c : path) quoted += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    return "{\"file\":\"" + quoted + "\"}";
  }

  bool WriteRun(const CaptureRun& run, const std::string& path, std::string& error) {
    const bool toStdout = path == "-";
    std::ofstream file;
    if (!toStdout) {
      file.open(path, std::ios::binary | std::ios::trunc);
      if (!file) {
        error = "cannot write \"" + path + "\": " + std::strerror(errno);
        return false;
      }
    }
    std::ostream& out = toStdout ? std::cout : file;
    // Empty for standard output as well as for a bare file name; ImageOf takes both as the current
    // folder.
    const std::string dir = toStdout ? "" : fs::path(path).parent_path().string();
    for (const CaptureEvent& event : run.events) {
      switch (event.kind) {
        case CaptureEventKind::kFrame: {
          const CaptureFrame& frame = run.frames[event.index];
          // A frame without its input record has nothing to replay. The break leaves only the
          // switch, so the next event follows.
          if (!frame.hasInput) {
            ++mCounts.framesWithoutInput;
            break;
          }
          CountHidden(frame);
          const bool front = frame.input.isFront != 0 || frame.frontCameraLine;
          if (front) ++mCounts.frontHeatUnknown;
          // A heat escape is known only from its log line; without one the value is 0 and
          // FrameSessionLine leaves the field out.
          out << FrameSessionLine(frame.input, ImageOf(frame, dir), frame.heatEscapeLine ? 1 : 0) << '\n';
          ++mCounts.frames;
          break;
        }
        case CaptureEventKind::kTag: {
          const CaptureTag& tag = run.tags[event.index];
          if (!tag.hasRequest) {
            ++mCounts.tagsWithoutRequest;
            break;
          }
          out << TagSessionLine(tag.request) << '\n';
          ++mCounts.tags;
          break;
        }
        case CaptureEventKind::kReset:
          // Resets keep their place among the frames and requests, so the replay starts its
          // streams at the same points.
          out << "{\"reset\":{}}\n";
          ++mCounts.resets;
          break;
      }
    }
    // Buffered data may reach the disk only now, so a full disk can show up here and not at the
    // single writes.
    out.flush();
    if (!out) {
      error = "cannot write \"" + path + "\"";
      return false;
    }
    return true;
  }

  void CountHidden(const CaptureFrame& frame) {
    const HiddenFieldUse use = HiddenFieldsOf(frame.input);
    mCounts.openEye += use.openEye ? 1 : 0;
    mCounts.decorous += use.decorous ? 1 : 0;
    mCounts.faceArea += use.faceArea ? 1 : 0;
  }

  void PrintReport() const {
    const ImportCounts& c = mCounts;
    std::fprintf(stderr, "vimoratag import: %lld frames, %lld tag requests, %lld resets\n",
                 static_cast<long long>(c.frames), static_cast<long long>(c.tags),
                 static_cast<long long>(c.resets));
    if (c.openEye + c.decorous + c.faceArea > 0) {
      std::fprintf(
          stderr,
          "vimoratag import: not in the capture, set to 0: openEyeScore on %lld frames, decorousScore "
          "on %lld frames, faceArea on %lld frames (the dump does not print them; these frames' face "
          "scores will differ)\n",
          static_cast<long long>(c.openEye), static_cast<long long>(c.decorous),
          static_cast<long long>(c.faceArea));
    }
    if (c.NoImage() > 0) {
      std::fprintf(
          stderr,
          "vimoratag import: %lld frames without an image, replayed with a grey one: %lld too large "
          "for the 640x480 dump buffer, %lld missing files, %lld wrong-sized files, %lld frame numbers "
          "used twice, %lld without --dumps\n",
          static_cast<long long>(c.NoImage()), static_cast<long long>(c.tooLarge),
          static_cast<long long>(c.missingFile), static_cast<long long>(c.wrongSize),
          static_cast<long long>(c.usedTwice), static_cast<long long>(c.noDumps));
    }
    if (c.frontHeatUnknown > 0) {
      std::fprintf(stderr,
                   "vimoratag import: heat escape unknown on %lld front-camera frames (they leave no "
                   "heat-escape line), set to 0\n",
                   static_cast<long long>(c.frontHeatUnknown));
    }
    if (c.framesWithoutInput + c.tagsWithoutRequest > 0) {
      std::fprintf(stderr,
                   "vimoratag import: left out: %lld frames and %lld tag requests without their input line "
                   "(refused by the library's checks, or logged without dump mode)\n",
                   static_cast<long long>(c.framesWithoutInput),
                   static_cast<long long>(c.tagsWithoutRequest));
    }
    if (mCapture.otherLines > 0) {
      std::fprintf(stderr, "vimoratag import: skipped %lld lines of other tags\n",
                   static_cast<long long>(mCapture.otherLines));
    }
  }

 private:
  const ImportOptions& mOptions;
  const Capture& mCapture;
  LastUse mLastUse;
  ImportCounts mCounts;
};

// SESSION.jsonl for one run; SESSION-N.jsonl for run N of several.
std::string RunPath(const std::string& output, size_t run, size_t runs) {
  // `runs` is the number of runs being written, not the number in the capture. For "out/s.jsonl",
  // run 2 of 3 goes to "out/s-2.jsonl", while run 2 written alone keeps the plain name. On
  // standard output the runs follow one another.
  if (runs == 1 || output == "-") return output;
  const fs::path path(output);
  return (path.parent_path() / (path.stem().string() + "-" + std::to_string(run) + path.extension().string()))
      .string();
}

bool HasFrameInput(const Capture& capture) {
  for (const CaptureRun& run : capture.runs) {
    for (const CaptureFrame& frame : run.frames) {
      if (frame.hasInput) return true;
    }
  }
  return false;
}

}  // namespace

// All checks of input and options come before the first file is opened, so a usage error leaves
// existing sessions untouched. A failed write ends the import at once with kExitFailed: runs
// already written stay on disk and no report is printed.
int ImportCapture(const ImportOptions& options) {
  Capture capture;
  std::string error;
  if (!ReadCaptureFile(options.capture, capture, error)) {
    Message(error);
    return kExitUsage;
  }
  const std::string name = options.capture == "-" ? "<stdin>" : options.capture;
  if (!HasFrameInput(capture)) {
    std::fprintf(stderr,
                 "vimoratag import: %s: holds no frame lines of dump mode (\"OfflineParams: Input Params\"); "
                 "capture with vendor.qvVimoraTag.enableLog=1 and vendor.qvVimoraTag.enableDump=1\n",
                 name.c_str());
    return kExitUsage;
  }
  if (!options.dumps.empty() && !IsDirectory(options.dumps)) {
    std::fprintf(stderr, "vimoratag import: --dumps \"%s\" is not a directory\n", options.dumps.c_str());
    return kExitUsage;
  }
  std::vector<const CaptureRun*> runs;
  for (const CaptureRun& run : capture.runs) {
    if (!run.events.empty()) runs.push_back(&run);
  }
  if (options.run > static_cast<int32_t>(runs.size())) {
    std::fprintf(stderr, "vimoratag import: --run %d: %s holds %zu runs\n", options.run, name.c_str(),
                 runs.size());
    return kExitUsage;
  }
  Importer importer(options, capture);
  const size_t written = options.run > 0 ? 1 : runs.size();
  for (size_t i = 0; i < runs.size(); ++i) {
    // The index still counts all runs with events, so the number in messages and file names is the
    // one given to --run.
    if (options.run > 0 && static_cast<int32_t>(i + 1) != options.run) continue;
    const std::string path = RunPath(options.output, i + 1, written);
    if (!importer.WriteRun(*runs[i], path, error)) {
      Message(error);
      return kExitFailed;
    }
    if (written > 1) {
      std::fprintf(stderr, "vimoratag import: run %zu (Init at %s:%lld) -> %s\n", i + 1, name.c_str(),
                   static_cast<long long>(runs[i]->line), path.c_str());
    }
  }
  importer.PrintReport();
  return kExitOk;
}

}  // namespace vimoratag_tool
