// A build without the ffmpeg libraries: --video explains what is missing.
#include "tools/vimoratag/video/video_source.h"

namespace vimoratag_tool {

bool VideoSupported() { return false; }
bool DetectorsSupported() { return false; }

std::unique_ptr<EventSource> OpenVideoSource(const VideoOptions&, std::string& error) {
  error =
      "--video: this vimoratag was built without the ffmpeg libraries (libavformat, libavcodec, libswscale)";
  return nullptr;
}

}  // namespace vimoratag_tool
