// The detectors of --detect alone on a real clip, decoded into memory first:
// the thread CPU time of each detector over every frame (--detect-mode full,
// on the calling thread), then both modes through the detection queue on
// one worker thread (process CPU time, so pin the process: taskset -c N), and
// how far the fast mode's subjects agree with the full mode's.
//   vimoratag_detect_bench CLIP [WxH] [FRAMES]
// Prints "key value" lines for bench/video/detect_bench.sh.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/vimoratag/common/frame_size.h"
#include "tools/vimoratag/session/session.h"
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

bool Decode(const std::string& path, const std::string& sizeText, size_t limit, Clip& clip) {
  VideoDecoder decoder;
  if (!decoder.Open(path)) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), decoder.Error().c_str());
    return false;
  }
  clip.size = SizeForLibrary(decoder.SourceSize());
  if (!sizeText.empty() && !ParseSize(sizeText, clip.size.width, clip.size.height)) return false;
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

std::vector<FrameDetections> RunQueue(const Clip& clip, DetectMode mode, double& cpu) {
  DetectionPool pool;
  std::string error;
  if (!pool.Start(1, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(2);
  }
  std::vector<FrameDetections> found(clip.frames);
  const double start = ProcessCpuSeconds();
  {
    DetectionQueue queue(pool, mode, clip.size);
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vimoratag_detect_bench CLIP [WxH] [FRAMES]\n");
    return 1;
  }
  Clip clip;
  const double decodeStart = ProcessCpuSeconds();
  if (!Decode(argv[1], argc > 2 ? argv[2] : "", argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1u << 30,
              clip))
    return 2;
  const double decodeCpu = ProcessCpuSeconds() - decodeStart;
  std::printf("size %ux%u\nframes %zu\ndecode_cpu %.4f\n", clip.size.width, clip.size.height, clip.frames,
              decodeCpu);

  // Each detector's own thread CPU time, in full mode on this thread.
  Detectors detectors;
  std::string error;
  if (!detectors.Load(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  DetectorTimes times;
  detectors.SetTimes(&times);
  FrameDetections found;
  for (size_t i = 0; i < clip.frames; ++i) detectors.Run(clip.Frame(i), clip.size, found);
  const std::pair<const char*, int64_t> parts[] = {{"equalise", times.equalise}, {"faces", times.faces},
                                                   {"eyes", times.eyes},         {"smiles", times.smiles},
                                                   {"cats", times.cats},         {"people", times.people},
                                                   {"measures", times.measures}};
  for (const auto& part : parts)
    std::printf("detector_%s %.4f\n", part.first, static_cast<double>(part.second) / 1e9);

  double fullCpu = 0;
  double fastCpu = 0;
  const std::vector<FrameDetections> full = RunQueue(clip, DetectMode::kFull, fullCpu);
  const std::vector<FrameDetections> fast = RunQueue(clip, DetectMode::kFast, fastCpu);
  std::printf("full_cpu %.4f\nfast_cpu %.4f\n", fullCpu, fastCpu);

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
  std::printf("full_boxes %lld\nfull_matched %lld\nfast_boxes %lld\nfast_matched %lld\ncounts_equal %lld\n",
              static_cast<long long>(fullInFast.boxes), static_cast<long long>(fullInFast.matched),
              static_cast<long long>(fastInFull.boxes), static_cast<long long>(fastInFull.matched),
              static_cast<long long>(countsEqual));
  return 0;
}
