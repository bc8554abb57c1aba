// The workstation's detectors: OpenCV's Haar cascades for frontal faces, eyes,
// smiles and cat faces, its default HOG people detector, and image measures
// standing in for the camera's quality scores and lux index. One instance per
// thread; Run() is deterministic, so the results do not depend on which
// thread ran them.
#ifndef VIMORATAG_TOOLS_DETECTORS_H
#define VIMORATAG_TOOLS_DETECTORS_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/vimoratag/common/frame_size.h"
#include "tools/vimoratag/video/detections.h"

namespace vimoratag_tool {

// Thread CPU time spent in each detector, for the benchmark
// (bench/video/detect_bench.cpp); nanoseconds.
struct DetectorTimes {
  int64_t equalise = 0;
  int64_t faces = 0;
  int64_t eyes = 0;
  int64_t smiles = 0;
  int64_t cats = 0;
  int64_t people = 0;
  int64_t measures = 0;
};

// The parts of a frame's detection that need no result of one another, so
// that one frame's parts may run on different threads.
enum class DetectorPart { kFaces, kCats, kPeople };

// Where the cascades are read from: $VIMORATAG_CASCADE_DIR, else the folder
// of Debian's opencv-data found at build time.
std::string CascadeDirectory();

class Detectors {
 public:
  Detectors();
  Detectors(const Detectors&) = delete;
  Detectors& operator=(const Detectors&) = delete;
  ~Detectors();

  // Loads the cascades; false with `error` naming the file that is missing.
  // Also turns OpenCV's own threads off for the process, unless told not to
  // (the loads that run side by side after a first one: that setting is
  // not for several threads at once).
  bool Load(std::string& error, bool threadsOff = true);
  // Detects in the NV12 frame at `nv12` (luma only: the detectors work on grey).
  void Run(const uint8_t* nv12, FrameSize size, FrameDetections& out);
  // Writes the part's subjects of the frame into `out` (faces with their eyes
  // and smiles, cat faces, or bodies), leaving the rest of it alone; a frame
  // the detectors cannot take leaves that part empty. Run() is the three
  // parts, DropCatsOnFaces() and Measure().
  void RunPart(DetectorPart part, const uint8_t* nv12, FrameSize size, FrameDetections& out);
  // The faces of a frame in kFaceBands parts that may run on different
  // threads: FaceHits() gives the face cascade's raw hits at the window
  // sizes of one band, FacesFromHits() groups the hits of all bands (band 0
  // first) into faces with their eyes and smiles. The faces are those of
  // RunPart(kFaces): the cascade looks at each window size alone and groups
  // the hits of all sizes together.
  static constexpr int kFaceBands = 7;
  void FaceHits(int band, const uint8_t* nv12, FrameSize size, std::vector<PixelBox>& hits);
  void FacesFromHits(const std::vector<PixelBox>& hits, const uint8_t* nv12, FrameSize size,
                     FrameDetections& out);
  // Adds the thread CPU time of each detector to `times` from now on (null:
  // no longer).
  void SetTimes(DetectorTimes* times) { mTimes = times; }

 private:
  void Detect(const uint8_t* nv12, FrameSize size, FrameDetections& out);

  friend struct DetectorSteps;
  struct Models;
  std::unique_ptr<Models> mModels;
  DetectorTimes* mTimes = nullptr;
};

// Drops the cat faces that lie on a person's face (the cat cascade also
// fires on some human faces).
void DropCatsOnFaces(FrameDetections& found);

// The image measures of the frame: clarity, layout and lux index. Needs no
// model; `times`, when given, gets the thread CPU time it took.
void MeasureFrame(const uint8_t* nv12, FrameSize size, FrameDetections& out, DetectorTimes* times = nullptr);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_DETECTORS_H
