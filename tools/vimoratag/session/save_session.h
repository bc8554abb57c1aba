// --save-session: the events of a replay written as a session file, with the
// frames' pixels in one raw NV12 video beside it, so that replaying the file
// gives the same results without the decoder or the detectors.
#ifndef VIMORATAG_TOOLS_SAVE_SESSION_H
#define VIMORATAG_TOOLS_SAVE_SESSION_H

#include <cstdio>
#include <string>

#include "tools/vimoratag/session/session.h"

namespace vimoratag_tool {

// "run.jsonl" -> "run.nv12"; any other name gets ".nv12" appended.
std::string SavedVideoPath(const std::string& sessionPath);

class SessionSaver {
 public:
  SessionSaver() = default;
  SessionSaver(const SessionSaver&) = delete;
  SessionSaver& operator=(const SessionSaver&) = delete;
  ~SessionSaver();

  bool Open(const std::string& sessionPath, std::string& error);
  // Appends the event: a frame's pixels to the video, its record (with
  // "image.data" naming that video frame) to the session.
  bool Write(const SessionEvent& event, std::string& error);
  bool Close(std::string& error);

 private:
  std::string mSessionPath;
  std::string mVideoPath;
  std::string mVideoName;  // as the session names it: relative to its folder
  std::FILE* mSession = nullptr;
  std::FILE* mVideo = nullptr;
  int64_t mFrames = 0;
};

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_SAVE_SESSION_H
