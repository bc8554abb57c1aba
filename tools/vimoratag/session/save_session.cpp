/*
 * Writes replay events as JSON lines, one line for each event, and the frames' pixels to a video
 * beside them. Open chooses the storage: mVideo is open for raw frames, mFfv1 is set for FFV1, and
 * WriteFrameImage branches on the latter. For a frame, Write stores the pixels first and then the
 * line that points to them by video name and frame index. Open must succeed before Write, and
 * Close reports failures that only show when the files are finished, which the destructor cannot.
 */
#include "tools/vimoratag/session/save_session.h"

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "tools/vimoratag/session/ffv1_video.h"
#include "tools/vimoratag/session/session_fields.h"

namespace vimoratag_tool {

namespace {

bool EndsWith(const std::string& text, const std::string& tail) {
  // The size test comes first because the subtraction would wrap around for a text shorter than
  // the tail.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::string SavedVideoPath(const std::string& sessionPath, SessionFrames frames) {
  const std::string extension = frames == SessionFrames::kFfv1 ? ".mkv" : ".nv12";
  if (EndsWith(sessionPath, ".jsonl")) return sessionPath.substr(0, sessionPath.size() - 6) + extension;
  return sessionPath + extension;
}

SessionSaver::SessionSaver() = default;

SessionSaver::~SessionSaver() {
  if (mSession != nullptr) std::fclose(mSession);
  if (mVideo != nullptr) std::fclose(mVideo);
}

bool SessionSaver::Open(const std::string& sessionPath, SessionFrames frames, std::string& error) {
  if (sessionPath == "-") {
    error = "--save-session needs a file name (its frames go to a video beside it)";
    return false;
  }
  mSessionPath = sessionPath;
  mVideoPath = SavedVideoPath(sessionPath, frames);
  const auto slash = mVideoPath.rfind('/');
  mVideoName = slash == std::string::npos ? mVideoPath : mVideoPath.substr(slash + 1);
  mSession = std::fopen(sessionPath.c_str(), "wb");
  if (mSession == nullptr) {
    error = "cannot write session \"" + sessionPath + "\": " + std::strerror(errno);
    return false;
  }
  if (frames == SessionFrames::kFfv1) {
    // The writer creates its file with the first frame, when the size is known.
    mFfv1.reset(new Ffv1Writer);
    return true;
  }
  mVideo = std::fopen(mVideoPath.c_str(), "wb");
  if (mVideo == nullptr) {
    // The session file is already open at this point; the destructor closes it if the caller gives
    // up here.
    error = "cannot write video \"" + mVideoPath + "\": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool SessionSaver::Write(const SessionEvent& event, std::string& error) {
  nlohmann::json line;
  switch (event.kind) {
    case EventKind::kFrame: {
      nlohmann::json data;
      // Pixels go first: if they cannot be stored, no session line is written that names the
      // frame.
      if (!WriteFrameImage(event.frame.image, data, error)) return false;
      line["frame"] = WriteFrameRecord(event.frame);
      // This must follow the assignment above, which replaces the whole "frame" object and would
      // drop an earlier "data".
      line["frame"]["image"]["data"] = data;
      if (event.heatEscape != 0) line["heatEscape"] = event.heatEscape;
      break;
    }
    case EventKind::kTag:
      line["tag"] = WriteTagRecord(event.tag);
      break;
    case EventKind::kReset:
      line["reset"] = nlohmann::json::object();
      break;
  }
  // dump() without an indent gives a single line, which the reader depends on because it parses
  // line by line.
  const std::string text = line.dump() + "\n";
  if (std::fwrite(text.data(), 1, text.size(), mSession) != text.size()) {
    error = "cannot write session \"" + mSessionPath + "\": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool SessionSaver::WriteFrameImage(const ImageInfo& image, nlohmann::json& data, std::string& error) {
  ImageGeometry geometry;
  geometry.w = image.w;
  geometry.h = image.h;
  geometry.stridew = image.stridew;
  if (mFfv1 != nullptr) {
    // One FFV1 stream holds frames of one size: a frame of another size (the
    // clips of moving photos differ) starts the next video beside the session.
    if (mFrames > 0 &&
        (geometry.w != mGeometry.w || geometry.h != mGeometry.h || geometry.stridew != mGeometry.stridew)) {
      if (!StartNextFfv1Video(error)) return false;
    }
    // Kept for the comparison with the next frame; mFrames > 0 guards that comparison until a
    // first frame has set it.
    mGeometry = geometry;
    // The checksum lets the reader refuse a frame that a damaged file decodes to.
    uint32_t checksum = 0;
    if (!mFfv1->Write(mVideoPath, geometry, image.data, checksum, error)) return false;
    // mFrames++ stores the index from 0 within the current video and then counts the frame, so
    // this runs only after a successful write.
    data = {{"video", mVideoName}, {"frame", mFrames++}, {"format", "ffv1"}, {"crc32", checksum}};
    return true;
  }
  data = {{"video", mVideoName}, {"frame", mFrames++}};
  const size_t bytes = static_cast<size_t>(geometry.FrameBytes());
  if (std::fwrite(image.data, 1, bytes, mVideo) != bytes) {
    error = "cannot write video \"" + mVideoPath + "\": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool SessionSaver::StartNextFfv1Video(std::string& error) {
  // The old writer is closed first so that its trailer is written and a failure there is still
  // reported.
  if (!mFfv1->Close(error)) return false;
  mFfv1.reset(new Ffv1Writer);
  ++mVideos;
  // "run.mkv", then "run-2.mkv", "run-3.mkv", ...
  const std::string first = SavedVideoPath(mSessionPath, SessionFrames::kFfv1);
  // Built from the first name, not the current one, so suffixes do not pile up: with mVideos at 2,
  // "run.mkv" loses its 4-character extension and becomes "run-2.mkv", never "run-2-3.mkv" later.
  mVideoPath = first.substr(0, first.size() - 4) + "-" + std::to_string(mVideos) + ".mkv";
  const auto slash = mVideoPath.rfind('/');
  mVideoName = slash == std::string::npos ? mVideoPath : mVideoPath.substr(slash + 1);
  // Frame indices count within one video, so the new one starts again at 0.
  mFrames = 0;
  return true;
}

bool SessionSaver::Close(std::string& error) {
  if (mFfv1 != nullptr && !mFfv1->Close(error)) {
    std::fclose(mSession);
    mSession = nullptr;
    return false;
  }
  // fclose flushes buffered bytes, so a full disk may only show here. Both files are closed even
  // if the first fails, and the pointers are cleared so that the destructor does not close them
  // again.
  const bool sessionOk = mSession == nullptr || std::fclose(mSession) == 0;
  const bool videoOk = mVideo == nullptr || std::fclose(mVideo) == 0;
  mSession = nullptr;
  mVideo = nullptr;
  if (!sessionOk || !videoOk) {
    error =
        "cannot finish writing \"" + (sessionOk ? mVideoPath : mSessionPath) + "\": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace vimoratag_tool
