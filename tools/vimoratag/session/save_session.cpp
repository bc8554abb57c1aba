#include "tools/vimoratag/session/save_session.h"

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "tools/vimoratag/session/session_fields.h"

namespace vimoratag_tool {

namespace {

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::string SavedVideoPath(const std::string& sessionPath) {
  if (EndsWith(sessionPath, ".jsonl")) return sessionPath.substr(0, sessionPath.size() - 6) + ".nv12";
  return sessionPath + ".nv12";
}

SessionSaver::~SessionSaver() {
  if (mSession != nullptr) std::fclose(mSession);
  if (mVideo != nullptr) std::fclose(mVideo);
}

bool SessionSaver::Open(const std::string& sessionPath, std::string& error) {
  if (sessionPath == "-") {
    error = "--save-session needs a file name (its frames go to a video beside it)";
    return false;
  }
  mSessionPath = sessionPath;
  mVideoPath = SavedVideoPath(sessionPath);
  const auto slash = mVideoPath.rfind('/');
  mVideoName = slash == std::string::npos ? mVideoPath : mVideoPath.substr(slash + 1);
  mSession = std::fopen(sessionPath.c_str(), "wb");
  if (mSession == nullptr) {
    error = "cannot write session \"" + sessionPath + "\": " + std::strerror(errno);
    return false;
  }
  mVideo = std::fopen(mVideoPath.c_str(), "wb");
  if (mVideo == nullptr) {
    error = "cannot write video \"" + mVideoPath + "\": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool SessionSaver::Write(const SessionEvent& event, std::string& error) {
  nlohmann::json line;
  switch (event.kind) {
    case EventKind::kFrame: {
      const ImageInfo& image = event.frame.image;
      ImageGeometry geometry;
      geometry.w = image.w;
      geometry.h = image.h;
      geometry.stridew = image.stridew;
      const size_t bytes = static_cast<size_t>(geometry.FrameBytes());
      if (std::fwrite(image.data, 1, bytes, mVideo) != bytes) {
        error = "cannot write video \"" + mVideoPath + "\": " + std::strerror(errno);
        return false;
      }
      line["frame"] = WriteFrameRecord(event.frame);
      line["frame"]["image"]["data"] = {{"video", mVideoName}, {"frame", mFrames++}};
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
  const std::string text = line.dump() + "\n";
  if (std::fwrite(text.data(), 1, text.size(), mSession) != text.size()) {
    error = "cannot write session \"" + mSessionPath + "\": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool SessionSaver::Close(std::string& error) {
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
