// Replay sessions: the stream of frames, tag requests and resets that the
// replay feeds through the library, read from a JSON Lines session file or
// synthesised from a raw NV12 video. docs/session-format.md describes the file.
#ifndef VIMORATAG_TOOLS_SESSION_H
#define VIMORATAG_TOOLS_SESSION_H

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "QvVimoraTag.h"
#include "tools/vimoratag/session/session_image.h"

namespace vimoratag_tool {

enum class EventKind { kFrame, kTag, kReset };

// One call the camera stack would make. For a frame, `frame.image.data`
// points into a buffer owned by the event source; it stays valid until the
// source reads its next event.
struct SessionEvent {
  EventKind kind = EventKind::kReset;
  int64_t line = 0;        // line of the session file (frame index + 1 for a video)
  uint8_t heatEscape = 0;  // ProcessParam.heatEscape
  FrameInputInfo frame{};
  TagInputInfo tag{};
};

enum class ReadStatus { kEvent, kEnd, kError };

class EventSource {
 public:
  virtual ~EventSource() = default;
  // The next event; on kError, Error() says what is wrong and where.
  virtual ReadStatus Next(SessionEvent& event) = 0;
  const std::string& Error() const { return mError; }
  // Frames a video source could not decode; -1 for sources without such a count.
  virtual int64_t DroppedFrames() const { return -1; }
  // Frames read so far and the frames expected in all (0 when unknown); false
  // when the source cannot tell.
  virtual bool Position(int64_t& done, int64_t& total) const {
    done = total = 0;
    return false;
  }
  // After the last event: prints the source's warnings, completes what it
  // writes; false with Error() when that fails.
  virtual bool Finish() { return true; }

 protected:
  std::string mError;
};

// Reads a JSON Lines session file, or standard input for "-". Image paths
// are relative to the file's folder (to the current folder for "-").
class SessionReader : public EventSource {
 public:
  // Fails (with Error()) when the file cannot be opened or is a directory.
  bool Open(const std::string& path);
  ReadStatus Next(SessionEvent& event) override;

 private:
  ReadStatus ParseLine(const std::string& text, SessionEvent& event);

  std::string mPath;
  std::string mDir;
  std::ifstream mFile;
  std::istream* mIn = &mFile;
  int64_t mLine = 0;
  ImageStore mImages;
};

// Frames of a raw NV12 video (what ffmpeg -pix_fmt nv12 -f rawvideo writes),
// or of standard input for "-", read until it ends: frame times from the frame rate in milliseconds, empty
// detector results, the gyro at rest, and a tag request after each clip of clipFrames frames (and after a
// shorter last clip).
struct Nv12Options {
  std::string path;
  uint32_t width = 0;
  uint32_t height = 0;
  double fps = 30.0;
  int32_t clipFrames = 90;
};

class Nv12VideoSource : public EventSource {
 public:
  ~Nv12VideoSource() override;
  bool Open(const Nv12Options& options);
  ReadStatus Next(SessionEvent& event) override;

 private:
  int64_t FrameTime(int64_t index) const;
  void MakeTag(SessionEvent& event);

  bool OpenFile();

  Nv12Options mOptions;
  std::string mName;  // the path, or "standard input"
  std::FILE* mFile = nullptr;
  std::unique_ptr<uint8_t[]> mBuffer;
  uint64_t mFrameSize = 0;
  bool mEnded = false;
  int64_t mNext = 0;       // next frame to read
  int64_t mClipStart = 0;  // first frame of the open clip
  int32_t mTagId = 0;
  bool mTagDue = false;
};

// Parses "WxH" into two positive even sizes; false when it is not that.
bool ParseSize(const std::string& text, uint32_t& width, uint32_t& height);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_SESSION_H
