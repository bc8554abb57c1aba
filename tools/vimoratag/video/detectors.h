// The workstation's detectors: OpenCV's Haar cascades for frontal faces, eyes,
// smiles and cat faces, its default HOG people detector, and image measures
// standing in for the camera's quality scores and lux index. One instance per
// thread; Run() is deterministic, so the results do not depend on which
// thread ran them.
#ifndef VIMORATAG_TOOLS_DETECTORS_H
#define VIMORATAG_TOOLS_DETECTORS_H

#include <memory>
#include <string>

#include "tools/vimoratag/common/frame_size.h"
#include "tools/vimoratag/video/detections.h"

namespace vimoratag_tool {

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
  bool Load(std::string& error);
  // Detects in the NV12 frame at `nv12` (luma only: the detectors work on grey).
  void Run(const uint8_t* nv12, FrameSize size, FrameDetections& out);

 private:
  void Detect(const uint8_t* nv12, FrameSize size, FrameDetections& out);

  struct Models;
  std::unique_ptr<Models> mModels;
};

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_DETECTORS_H
