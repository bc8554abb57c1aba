// Fuzzes the session reader of `vimoratag replay`: session files are written
// by hand and passed between people, so any bytes must give events or a
// located error, never a crash. The input is the session file; its folder
// also holds a raw NV12 frame and a three-frame video that "file" and "video"
// images may name. Every event up to the end or the first error is read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/scratch_dir.h"
#include "tools/vimoratag/session/session.h"

namespace {

using vimoratag_fuzz::ScratchDir;

// Enough for a long session; the reader keeps no state between events but the
// image cache and the open videos.
constexpr int kMaxEvents = 2000;

// 32 x 24 NV12 images: one frame for "file", three for "video".
constexpr std::size_t kFrameBytes = 32 * 24 * 3 / 2;

const ScratchDir& Scratch() {
  static const ScratchDir* dir = [] {
    auto* d = new ScratchDir("vimoratag_session_fuzz", {});
    std::vector<uint8_t> pixels(kFrameBytes * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      pixels[i] = static_cast<uint8_t>(i * 7 + i / 32);
    }
    d->Write("frame.nv12", pixels.data(), kFrameBytes);
    d->Write("clip.nv12", pixels.data(), pixels.size());
    return d;
  }();
  return *dir;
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
