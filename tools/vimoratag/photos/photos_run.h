// vimoratag photos: moving photos tagged through libQvVimoraTag.so as the
// camera stack would in one camera session, in capture order on one clock,
// one result line per photo.
#ifndef VIMORATAG_TOOLS_PHOTOS_PHOTOS_RUN_H
#define VIMORATAG_TOOLS_PHOTOS_PHOTOS_RUN_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/vimoratag/session/save_session.h"
#include "tools/vimoratag/video/detections.h"

namespace vimoratag_tool {

struct PhotosOptions {
  std::vector<std::string> paths;  // files and folders
  std::string config;
  std::string log;
  std::string library;
  std::string size;  // WxH, or empty for the size rule's size of each clip
  bool detect = false;
  DetectMode detectMode = DetectMode::kFull;
  bool detectModeGiven = false;
  bool separate = false;  // an analyzer per photo
  bool failOnError = false;
  bool progress = false;
  int32_t threads = 0;  // decoding and detection threads; 0: one per core
  std::string saveSession;
  std::string saveSessions;                           // with separate: a session per photo in this folder
  SessionFrames sessionFrames = SessionFrames::kRaw;  // how the saved sessions store their frames
  bool sessionFramesGiven = false;
  std::string report;      // the gallery page to write, or empty
  std::string exportBest;  // the folder for each photo's best frame as a JPEG, or empty
  bool verbose = false;    // name each skipped file with its reason on standard error
};

// Whether this build reads moving photos (the ffmpeg libraries and Exiv2).
bool PhotosSupported();

// Runs the whole command after its options were parsed; returns the exit code.
int RunPhotos(const PhotosOptions& options);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_PHOTOS_PHOTOS_RUN_H
