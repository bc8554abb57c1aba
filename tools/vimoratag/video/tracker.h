// Turns a frame's detections into the person, animal and quality fields of
// its frame record, with track ids kept across frames by box overlap. Runs in
// frame order on one thread; docs/session-format.md lists the mapping.
#ifndef VIMORATAG_TOOLS_TRACKER_H
#define VIMORATAG_TOOLS_TRACKER_H

#include <cstdint>
#include <vector>

#include "QvVimoraTag.h"
#include "tools/vimoratag/common/frame_size.h"
#include "tools/vimoratag/video/detections.h"

namespace vimoratag_tool {

// One detected person or animal: a face and/or a body.
struct TrackedBoxes {
  bool hasFace = false;
  PixelBox face;
  PixelBox body;
};

// Ids for the subjects of consecutive frames: a subject takes the id of the
// previous subject it overlaps most (intersection over union of the faces
// or of the bodies, at least kMinOverlap), else a new one. A track unseen
// for kForgetFrames frames is dropped.
class Tracker {
 public:
  static constexpr double kMinOverlap = 0.3;
  static constexpr int64_t kForgetFrames = 30;

  std::vector<int32_t> Assign(const std::vector<TrackedBoxes>& subjects);

 private:
  struct Track {
    int32_t id;
    TrackedBoxes boxes;
    int64_t lastSeen;
  };
  std::vector<Track> mTracks;
  int32_t mNextId = 1;
  int64_t mFrame = 0;
};

// The body box guessed for a face without a matched body: three face widths
// wide around the face, from half a face height above it to seven face
// heights below its top, clipped to the frame.
PixelBox BodyFromFace(const PixelBox& face, FrameSize frame);

class RecordFiller {
 public:
  // Writes iqa.clarity, iqa.layout, luxIndex and object (persons, animals) of
  // `record` from `found` in a frame of `size`.
  void Fill(const FrameDetections& found, FrameSize size, FrameInputInfo& record);

 private:
  Tracker mPeople;
  Tracker mAnimals;
};

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_TRACKER_H
