// The detectors of --detect alone on a real clip, decoded into memory first:
// the thread CPU time of each detector over every frame (--detect-mode full,
// on the calling thread), then both modes through the detection queue on
// one worker thread (process CPU time, so pin the process: taskset -c N), and
// how far the fast mode's subjects agree with the full mode's (the boxes and
// person counts of bench/video/detect_bench.sh's figures, here without the
// library).
//   vimoratag_detect_bench CLIP [--frames N] [--only full|fast|detectors|none] [--cadence K]...
//   vimoratag_detect_bench CLIP [--frames N] --compare-cascade FILE...
// Prints "key value" lines for bench/video/detect_bench.sh; each --cadence
// adds a fast run at that key frame cadence (default: the mode's own);
// --compare-cascade times another face cascade of opencv-data against ours.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#include <string>
#include <vector>

#include "tools/vimoratag/common/frame_size.h"
#include "tools/vimoratag/video/detection_queue.h"
#include "tools/vimoratag/video/detectors.h"
#include "tools/vimoratag/video/tracker.h"
#include "tools/vimoratag/video/video_decoder.h"

namespace {

using namespace vimoratag_tool;

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Clip {
  FrameSize size;
  uint64_t frameBytes = 0;
  std::vector<uint8_t> pixels;
  size_t frames = 0;
  const uint8_t* Frame(size_t i) const { return pixels.data() + i * frameBytes; }
};

bool Decode(const std::string& path, size_t limit, Clip& clip) {
  VideoDecoder decoder;
  if (!decoder.Open(path)) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), decoder.Error().c_str());
    return false;
  }
  clip.size = SizeForLibrary(decoder.SourceSize());
  decoder.SetOutputSize(clip.size);
  clip.frameBytes = uint64_t{clip.size.width} * clip.size.height * 3 / 2;
  DecodedFrame frame;
  while (clip.frames < limit) {
    clip.pixels.resize((clip.frames + 1) * clip.frameBytes);
    if (!decoder.Next(clip.pixels.data() + clip.frames * clip.frameBytes, frame)) break;
    ++clip.frames;
  }
  clip.pixels.resize(clip.frames * clip.frameBytes);
  return clip.frames > 0;
}

std::vector<FrameDetections> RunQueue(const Clip& clip, DetectMode mode, int64_t cadence, double& cpu) {
  DetectionPool pool;
  std::string error;
  if (!pool.Start(1, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(2);
  }
  std::vector<FrameDetections> found(clip.frames);
  const double start = ProcessCpuSeconds();
  {
    DetectionQueue queue(pool, mode, clip.size, cadence);
    size_t taken = 0;
    for (size_t i = 0; i < clip.frames; ++i) {
      queue.Push(clip.Frame(i));
      while (queue.CanTake()) queue.Take(found[taken++]);
    }
    queue.Close();
    while (queue.CanTake()) queue.Take(found[taken++]);
  }
  cpu = ProcessCpuSeconds() - start;
  return found;
}

// Boxes of `from` with a box of `in` at an overlap of at least one half.
struct Matched {
  int64_t boxes = 0;
  int64_t matched = 0;
  void Add(const std::vector<PixelBox>& from, const std::vector<PixelBox>& in) {
    for (const PixelBox& a : from) {
      ++boxes;
      for (const PixelBox& b : in) {
        if (Overlap(a, b) >= 0.5) {
          ++matched;
          break;
        }
      }
    }
  }
  double Share() const { return boxes > 0 ? static_cast<double>(matched) / static_cast<double>(boxes) : 1.0; }
};

std::vector<PixelBox> SubjectBoxes(const FrameDetections& found) {
  std::vector<PixelBox> boxes = found.bodies;
  for (const FaceDetection& face : found.faces) boxes.push_back(face.box);
  return boxes;
}

void PrintDetectors(const Clip& clip) {
  Detectors detectors;
  std::string error;
  if (!detectors.Load(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(2);
  }
  DetectorTimes times;
  detectors.SetTimes(&times);
  FrameDetections found;
  const double start = ProcessCpuSeconds();
  for (size_t i = 0; i < clip.frames; ++i) detectors.Run(clip.Frame(i), clip.size, found);
  std::printf("detectors_cpu %.4f\n", ProcessCpuSeconds() - start);
  const std::pair<const char*, int64_t> parts[] = {{"faces", times.faces},      {"eyes", times.eyes},
                                                   {"smiles", times.smiles},    {"cats", times.cats},
                                                   {"people", times.people},    {"measures", times.measures},
                                                   {"equalise", times.equalise}};
  for (const auto& part : parts)
    std::printf("detector_%s %.4f\n", part.first, static_cast<double>(part.second) / 1e9);
}

// Another face cascade of opencv-data against the one --detect uses, on the
// same equalised luma with the same settings: its thread CPU time and how
// many of the default's faces it finds and of its faces the default finds.
void CompareCascade(const Clip& clip, const std::string& name) {
  cv::CascadeClassifier ours;
  cv::CascadeClassifier other;
  if (!ours.load(CascadeDirectory() + "/haarcascade_frontalface_default.xml") ||
      !other.load(CascadeDirectory() + "/" + name)) {
    std::fprintf(stderr, "cannot load %s\n", name.c_str());
    std::exit(2);
  }
  const auto faces = [](cv::CascadeClassifier& cascade, const cv::Mat& grey, double& cpu) {
    const double start = ProcessCpuSeconds();
    std::vector<cv::Rect> rects;
    cascade.detectMultiScale(grey, rects, 1.1, 5, 0, cv::Size(24, 24));
    cpu += ProcessCpuSeconds() - start;
    std::vector<PixelBox> boxes;
    for (const cv::Rect& r : rects) boxes.push_back(PixelBox{r.x, r.y, r.x + r.width, r.y + r.height, 0.0f});
    return boxes;
  };
  double oursCpu = 0;
  double otherCpu = 0;
  Matched oursInOther;
  Matched otherInOurs;
  for (size_t i = 0; i < clip.frames; ++i) {
    const cv::Mat grey(static_cast<int>(clip.size.height), static_cast<int>(clip.size.width), CV_8UC1,
                       const_cast<uint8_t*>(clip.Frame(i)));
    cv::Mat equalised;
    cv::equalizeHist(grey, equalised);
    const std::vector<PixelBox> a = faces(ours, equalised, oursCpu);
    const std::vector<PixelBox> b = faces(other, equalised, otherCpu);
    oursInOther.Add(a, b);
    otherInOurs.Add(b, a);
  }
  std::printf(
      "cascade %s: %.3f s against %.3f s (%.1fx); default faces found %lld of %lld, its faces found %lld of "
      "%lld\n",
      name.c_str(), otherCpu, oursCpu, oursCpu / otherCpu, static_cast<long long>(oursInOther.matched),
      static_cast<long long>(oursInOther.boxes), static_cast<long long>(otherInOurs.matched),
      static_cast<long long>(otherInOurs.boxes));
}

void PrintAgreement(const char* name, const Clip& clip, const std::vector<FrameDetections>& full,
                    const std::vector<FrameDetections>& fast) {
  Matched fullInFast;
  Matched fastInFull;
  int64_t countsEqual = 0;
  RecordFiller fullFiller;
  RecordFiller fastFiller;
  for (size_t i = 0; i < clip.frames; ++i) {
    fullInFast.Add(SubjectBoxes(full[i]), SubjectBoxes(fast[i]));
    fastInFull.Add(SubjectBoxes(fast[i]), SubjectBoxes(full[i]));
    FrameInputInfo a{};
    FrameInputInfo b{};
    fullFiller.Fill(full[i], clip.size, a);
    fastFiller.Fill(fast[i], clip.size, b);
    if (a.object.personCnt == b.object.personCnt) ++countsEqual;
  }
  std::printf("%s_agreement %lld %lld %lld %lld %lld\n", name, static_cast<long long>(fullInFast.matched),
              static_cast<long long>(fullInFast.boxes), static_cast<long long>(fastInFull.matched),
              static_cast<long long>(fastInFull.boxes), static_cast<long long>(countsEqual));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: vimoratag_detect_bench CLIP [--frames N] [--only full|fast|detectors|none] "
                 "[--cadence K]...\n");
    return 1;
  }
  size_t limit = size_t{1} << 30;
  std::string only;
  std::vector<int64_t> cadences;
  std::vector<std::string> compared;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--frames") limit = std::strtoul(argv[i + 1], nullptr, 10);
    if (option == "--only") only = argv[i + 1];
    if (option == "--cadence") cadences.push_back(std::strtol(argv[i + 1], nullptr, 10));
    if (option == "--compare-cascade") compared.push_back(argv[i + 1]);
  }
  Clip clip;
  const double decodeStart = ProcessCpuSeconds();
  if (!Decode(argv[1], limit, clip)) return 2;
  std::printf("size %ux%u\nframes %zu\ndecode_cpu %.4f\n", clip.size.width, clip.size.height, clip.frames,
              ProcessCpuSeconds() - decodeStart);
  for (const std::string& name : compared) CompareCascade(clip, name);
  if (!compared.empty()) return 0;
  // "none": the decoding alone, which a callgrind count of the modes subtracts.
  if (only == "none") return 0;
  if (only.empty() || only == "detectors") PrintDetectors(clip);
  if (only == "detectors") return 0;
  double cpu = 0;
  std::vector<FrameDetections> full;
  if (only.empty() || only == "full") {
    full = RunQueue(clip, DetectMode::kFull, KeyFramePlan::kCadence, cpu);
    std::printf("full_cpu %.4f\n", cpu);
  }
  if (only.empty() || only == "fast") {
    const std::vector<FrameDetections> fast = RunQueue(clip, DetectMode::kFast, KeyFramePlan::kCadence, cpu);
    std::printf("fast_cpu %.4f\n", cpu);
    if (!full.empty()) PrintAgreement("fast", clip, full, fast);
  }
  for (const int64_t cadence : cadences) {
    const std::vector<FrameDetections> fast = RunQueue(clip, DetectMode::kFast, cadence, cpu);
    const std::string name = "cadence" + std::to_string(cadence);
    std::printf("%s_cpu %.4f\n", name.c_str(), cpu);
    if (!full.empty()) PrintAgreement(name.c_str(), clip, full, fast);
  }
  return 0;
}
