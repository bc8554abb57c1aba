// Fuzzes the session reader of `vimoratag replay`: session files are written
// by hand and passed between people, so any bytes must give events or a
// located error, never a crash. The input is the session file; its folder
// also holds a raw NV12 frame, a three-frame raw video and the same three
// frames as FFV1 ("clip.mkv", decoded by the real FFV1 reader) that "file"
// and "video" images may name. Every event up to the end or the first error
// is read. The folder is removed when the fuzzer exits.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/scratch_dir.h"
#include "tools/vimoratag/session/ffv1_video.h"
#include "tools/vimoratag/session/session.h"

namespace {

using vimoratag_fuzz::ScratchDir;

// Enough for a long session; the reader keeps no state between events but the
// image cache and the open videos.
constexpr int kMaxEvents = 2000;

// 32 x 24 NV12 images: one frame for "file", three for "video".
constexpr std::size_t kFrameBytes = 32 * 24 * 3 / 2;

// The FFV1 clip of the three frames; its checksums are in the seeds.
void WriteFfv1Clip(const ScratchDir& dir, const std::vector<uint8_t>& pixels) {
  vimoratag_tool::ImageGeometry geometry;
  geometry.w = 32;
  geometry.h = 24;
  geometry.stridew = 32;
  vimoratag_tool::Ffv1Writer writer;
  std::string error;
  for (std::size_t f = 0; f < 3; ++f) {
    uint32_t checksum = 0;
    if (!writer.Write(dir.Path("clip.mkv"), geometry, pixels.data() + f * kFrameBytes, checksum, error)) {
      std::fprintf(stderr, "FFV1 clip: %s\n", error.c_str());
      std::abort();
    }
  }
  if (!writer.Close(error)) std::abort();
}

const ScratchDir& Scratch() {
  // A static object, not a leaked one, so that the folder goes at exit.
  static const ScratchDir dir("vimoratag_session_fuzz", {});
  static const bool written = [] {
    std::vector<uint8_t> pixels(kFrameBytes * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      pixels[i] = static_cast<uint8_t>(i * 7 + i / 32);
    }
    dir.Write("frame.nv12", pixels.data(), kFrameBytes);
    dir.Write("clip.nv12", pixels.data(), pixels.size());
    WriteFfv1Clip(dir, pixels);
    return true;
  }();
  (void)written;
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = Scratch().Write("session.jsonl", data, size);
  vimoratag_tool::SessionReader reader;
  if (!reader.Open(path)) {
    std::abort();  // the file was just written
  }
  vimoratag_tool::SessionEvent event;
  for (int i = 0; i < kMaxEvents; ++i) {
    const vimoratag_tool::ReadStatus status = reader.Next(event);
    if (status == vimoratag_tool::ReadStatus::kError && reader.Error().empty()) {
      std::abort();  // an error must say what and where
    }
    if (status != vimoratag_tool::ReadStatus::kEvent) {
      break;
    }
  }
  return 0;
}
