// What the workstation's detectors find in one frame, in the frame's pixels,
// before it is written into the frame record (tracker.h). Kept free of the
// detector library so the record side builds without it.
#ifndef VIMORATAG_TOOLS_DETECTIONS_H
#define VIMORATAG_TOOLS_DETECTIONS_H

#include <cstdint>
#include <vector>

namespace vimoratag_tool {

struct PixelBox {
  int32_t x0 = 0;  // left, inclusive
  int32_t y0 = 0;  // top, inclusive
  int32_t x1 = 0;  // right, exclusive
  int32_t y1 = 0;  // bottom, exclusive
  float conf = 0.0f;
  int64_t Area() const { return int64_t{x1 - x0} * (y1 - y0); }
};

// Intersection over union of two boxes, 0 when they do not overlap.
double Overlap(const PixelBox& a, const PixelBox& b);
// Share of `inner` that lies inside `outer`.
double Coverage(const PixelBox& inner, const PixelBox& outer);

struct FaceDetection {
  PixelBox box;
  int32_t eyes = 0;           // eyes found in the face's upper part, at most 2
  bool smile = false;         // a smile found in the face's lower part
  float smileScore = 0.0f;    // 0..1, from the smile's neighbour count
  float openEyeScore = 0.0f;  // 0, 0.5 (one eye) or 1 (two)
};

// How the detectors go through a clip: kFull runs every detector on every
// frame; kFast runs them on key frames (key_frames.h) and carries their
// subjects to the frames between, with each frame's own image measures.
enum class DetectMode { kFull, kFast };

struct FrameDetections {
  std::vector<FaceDetection> faces;
  std::vector<PixelBox> bodies;
  std::vector<PixelBox> catFaces;
  float clarity = 0.0f;   // 0..100, sharpness of the luma
  float layout = 0.0f;    // 0..100, left-right symmetry of the luma
  float luxIndex = 0.0f;  // from the mean luma; larger is darker
};

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_DETECTIONS_H
