// --save-session: the events of a replay written as a session file, with the
// frames' pixels in one video beside it (raw NV12, or with --session-frames
// ffv1 lossless FFV1 in Matroska), so that replaying the file gives the same
// results without the detectors (and, for raw frames, without the decoder).
#ifndef VIMORATAG_TOOLS_SAVE_SESSION_H
#define VIMORATAG_TOOLS_SAVE_SESSION_H

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "tools/vimoratag/session/session.h"

namespace vimoratag_tool {

class Ffv1Writer;

// How a saved session stores its frames.
enum class SessionFrames { kRaw, kFfv1 };

// "run.jsonl" -> "run.nv12" (raw) or "run.mkv" (FFV1); any other name gets
// the extension appended.
std::string SavedVideoPath(const std::string& sessionPath, SessionFrames frames = SessionFrames::kRaw);

class SessionSaver {
 public:
  SessionSaver();
  SessionSaver(const SessionSaver&) = delete;
  SessionSaver& operator=(const SessionSaver&) = delete;
  ~SessionSaver();

  bool Open(const std::string& sessionPath, SessionFrames frames, std::string& error);
  // Appends the event: a frame's pixels to the video, its record (with
  // "image.data" naming that video frame) to the session.
  bool Write(const SessionEvent& event, std::string& error);
  bool Close(std::string& error);

 private:
  // Writes the frame's pixels and completes `data`, its "image.data".
  bool WriteFrameImage(const ImageInfo& image, nlohmann::json& data, std::string& error);
  bool StartNextFfv1Video(std::string& error);

  std::string mSessionPath;
  std::string mVideoPath;
  std::string mVideoName;  // as the session names it: relative to its folder
  std::FILE* mSession = nullptr;
  std::FILE* mVideo = nullptr;        // raw frames
  std::unique_ptr<Ffv1Writer> mFfv1;  // FFV1 frames
  int64_t mFrames = 0;                // frames in the current video
  ImageGeometry mGeometry;            // of the current FFV1 video's frames
  int mVideos = 1;                    // FFV1 videos started
};

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_SAVE_SESSION_H
