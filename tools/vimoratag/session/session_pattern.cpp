// Procedural NV12 images. Each pattern is drawn with row fills (memset and
// memcpy of whole spans), so a session of hundreds of frames renders in
// milliseconds and a repeated pattern is not drawn again at all.
#include <algorithm>
#include <cstring>

#include "tools/vimoratag/session/session_image.h"

namespace vimoratag_tool {

namespace {

// 128 is the neutral chroma value, so a pattern without u and v is grey. The fields are int64_t
// because ReadIntParam writes into them; its 0..255 range makes the later cast to a byte lossless.
struct Chroma {
  int64_t u = 128;
  int64_t v = 128;
};

// Rounds toward minus infinity, where C++ division rounds toward zero: FloorDiv(-1, 40) is -1, but
// -1 / 40 is 0. With plain division the checker cells on both sides of the origin would merge into
// one. b must not be zero.
int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

uint8_t* LumaRow(const ImageGeometry& g, uint8_t* buffer, uint32_t row) {
  return buffer + uint64_t{g.stridew} * row;
}

// Interleaved U, V over the chroma rows; the pattern's colour is uniform.
void FillChroma(const ImageGeometry& g, uint8_t* buffer, const Chroma& c) {
  const uint64_t lumaBytes = uint64_t{g.stridew} * g.h;
  for (uint32_t row = 0; row < g.h / 2; ++row) {
    uint8_t* line = buffer + lumaBytes + uint64_t{g.stridew} * row;
    // Writes whole U, V pairs that fit both width and stride. With w 5 and stride 8 the pairs
    // start at x 0 and 2, and byte 4 keeps the zero that Load put there.
    for (uint32_t x = 0; x + 1 < g.w && x + 1 < g.stridew; x += 2) {
      line[x] = static_cast<uint8_t>(c.u);
      line[x + 1] = static_cast<uint8_t>(c.v);
    }
  }
}

// The source row must already be drawn. The span never exceeds the stride, so two different rows
// do not overlap, as memcpy requires.
void CopyRowDown(const ImageGeometry& g, uint8_t* buffer, uint32_t from, uint32_t to) {
  std::memcpy(LumaRow(g, buffer, to), LumaRow(g, buffer, from), std::min(g.w, g.stridew));
}

bool ReadChroma(const nlohmann::json& desc, Chroma& c, ImageError& error) {
  return ReadIntParam(desc, "u", 0, 255, 128, c.u, error) && ReadIntParam(desc, "v", 0, 255, 128, c.v, error);
}

bool RenderSolid(const nlohmann::json& desc, const ImageGeometry& g, uint8_t* buffer, ImageError& error) {
  int64_t y = 0;
  Chroma c;
  // Here and in the other patterns all parameters are read before the first write, so a bad
  // description leaves the buffer untouched.
  if (!RejectUnknownKeys(desc, {"pattern", "y", "u", "v"}, error) ||
      !ReadIntParam(desc, "y", 0, 255, 128, y, error) || !ReadChroma(desc, c, error)) {
    return false;
  }
  for (uint32_t row = 0; row < g.h; ++row) {
    std::memset(LumaRow(g, buffer, row), static_cast<int>(y), std::min(g.w, g.stridew));
  }
  FillChroma(g, buffer, c);
  return true;
}

// Squares of `cell` pixels alternating between y0 and y1, moved by (dx, dy)
// pixels: a pan is a run of frames whose dx grows.
bool RenderChecker(const nlohmann::json& desc, const ImageGeometry& g, uint8_t* buffer, ImageError& error) {
  int64_t cell = 0, y0 = 0, y1 = 0, dx = 0, dy = 0;
  Chroma c;
  if (!RejectUnknownKeys(desc, {"pattern", "cell", "y0", "y1", "dx", "dy", "u", "v"}, error) ||
      !ReadIntParam(desc, "cell", 1, 65535, 40, cell, error) ||
      !ReadIntParam(desc, "y0", 0, 255, 40, y0, error) || !ReadIntParam(desc, "y1", 0, 255, 200, y1, error) ||
      !ReadIntParam(desc, "dx", -1000000, 1000000, 0, dx, error) ||
      !ReadIntParam(desc, "dy", -1000000, 1000000, 0, dy, error) || !ReadChroma(desc, c, error)) {
    return false;
  }
  const uint32_t width = std::min(g.w, g.stridew);
  for (uint32_t row = 0; row < g.h; ++row) {
    // A row in the same cell row as the one above is identical to it. The row > 0 test also keeps
    // the unsigned row - 1 from wrapping.
    if (row > 0 && FloorDiv(row + dy, cell) == FloorDiv(row - 1 + dy, cell)) {
      CopyRowDown(g, buffer, row - 1, row);
      continue;
    }
    const int64_t rowCell = FloorDiv(row + dy, cell);
    uint8_t* line = LumaRow(g, buffer, row);
    for (int64_t x = 0; x < width;) {
      // Each pass fills up to the next cell edge or the row's end. With cell 40, dx 10 and width
      // 100 the spans are 0..29, 30..69 and 70..99, in cell columns 0, 1 and 2. The edge lies past
      // x, so the loop advances.
      const int64_t colCell = FloorDiv(x + dx, cell);
      const int64_t end = std::min<int64_t>(width, (colCell + 1) * cell - dx);
      const bool odd = ((rowCell + colCell) & 1) != 0;
      std::memset(line + x, static_cast<int>(odd ? y1 : y0), static_cast<size_t>(end - x));
      x = end;
    }
  }
  FillChroma(g, buffer, c);
  return true;
}

// A luma ramp from y0 to y1 along the x or the y axis.
bool RenderGradient(const nlohmann::json& desc, const ImageGeometry& g, uint8_t* buffer, ImageError& error) {
  int64_t y0 = 0, y1 = 0;
  Chroma c;
  if (!RejectUnknownKeys(desc, {"pattern", "axis", "y0", "y1", "u", "v"}, error) ||
      !ReadIntParam(desc, "y0", 0, 255, 0, y0, error) || !ReadIntParam(desc, "y1", 0, 255, 255, y1, error) ||
      !ReadChroma(desc, c, error)) {
    return false;
  }
  std::string axis = "x";
  const auto it = desc.find("axis");
  if (it != desc.end()) {
    if (!it->is_string()) {
      error = {"axis", std::string("expected a string, got ") + it->type_name()};
      return false;
    }
    axis = it->get<std::string>();
    if (axis != "x" && axis != "y") {
      error = {"axis", "expected \"x\" or \"y\", got \"" + axis + "\""};
      return false;
    }
  }
  const uint32_t width = std::min(g.w, g.stridew);
  // A length of one or less gives y0 and avoids a division by zero. The signed product lets the
  // ramp fall too: from 200 to 100 over 101 positions, position 50 gives 150.
  const auto ramp = [&](uint32_t i, uint32_t n) {
    return static_cast<int>(n <= 1 ? y0 : y0 + (y1 - y0) * int64_t{i} / int64_t{n - 1});
  };
  for (uint32_t row = 0; row < g.h; ++row) {
    uint8_t* line = LumaRow(g, buffer, row);
    if (axis == "y") {
      std::memset(line, ramp(row, g.h), width);
    } else if (row == 0) {
      // Scales by w, not by the written width, so a stride below w cuts the ramp short: with w
      // 640, stride 320 and a 0 to 255 ramp, the last byte written is 255 * 319 / 639 = 127.
      for (uint32_t x = 0; x < width; ++x) line[x] = static_cast<uint8_t>(ramp(x, g.w));
    } else {
      CopyRowDown(g, buffer, 0, row);
    }
  }
  FillChroma(g, buffer, c);
  return true;
}

// Blocks of `cell` pixels with pseudo-random luma around y; each seed gives a
// different image, so clips drawn with different seeds do not look alike.
bool RenderNoise(const nlohmann::json& desc, const ImageGeometry& g, uint8_t* buffer, ImageError& error) {
  int64_t seed = 0, y = 0, amplitude = 0, cell = 0;
  Chroma c;
  if (!RejectUnknownKeys(desc, {"pattern", "seed", "y", "amplitude", "cell", "u", "v"}, error) ||
      !ReadIntParam(desc, "seed", 0, UINT32_MAX, 0, seed, error) ||
      !ReadIntParam(desc, "y", 0, 255, 128, y, error) ||
      !ReadIntParam(desc, "amplitude", 0, 255, 100, amplitude, error) ||
      !ReadIntParam(desc, "cell", 1, 65535, 32, cell, error) || !ReadChroma(desc, c, error)) {
    return false;
  }
  const uint32_t width = std::min(g.w, g.stridew);
  for (uint32_t row = 0; row < g.h; ++row) {
    // Row 0 is a multiple of any cell size, so it is always drawn and row - 1 below cannot wrap.
    if (row % cell != 0) {
      CopyRowDown(g, buffer, row - 1, row);
      continue;
    }
    uint8_t* line = LumaRow(g, buffer, row);
    for (uint32_t x = 0; x < width; x += static_cast<uint32_t>(cell)) {
      // A small integer hash of (seed, block row, block column).
      const uint32_t blockRow = static_cast<uint32_t>(row / cell);
      const uint32_t blockCol = static_cast<uint32_t>(x / cell);
      uint32_t h =
          (static_cast<uint32_t>(seed) * 2654435761u) ^ (blockRow * 40503u) ^ (blockCol * 2246822519u);
      h ^= h >> 15;
      h *= 2246822519u;
      h ^= h >> 13;
      // Maps the hash to -amplitude..amplitude; for 100 that is h % 201 - 100. With all defaults
      // the first block hashes to 0, so its offset is -100 and its luma 28. An amplitude of 0
      // gives a flat image.
      const int64_t offset = static_cast<int64_t>(h % (2 * amplitude + 1)) - amplitude;
      const int value = static_cast<int>(std::clamp<int64_t>(y + offset, 0, 255));
      // The last block is cut at the row's end: width 100 with cell 32 leaves 4 bytes at x 96.
      std::memset(line + x, value, std::min<uint64_t>(static_cast<uint64_t>(cell), width - x));
    }
  }
  FillChroma(g, buffer, c);
  return true;
}

}  // namespace

// Load calls this only when the "pattern" key exists, so at() does not throw. The renderers do not
// write row padding, which keeps whatever the buffer held on entry.
bool RenderPattern(const nlohmann::json& desc, const ImageGeometry& geometry, uint8_t* buffer,
                   ImageError& error) {
  const nlohmann::json& name = desc.at("pattern");
  if (!name.is_string()) {
    error = {"pattern", std::string("expected a string, got ") + name.type_name()};
    return false;
  }
  const std::string pattern = name.get<std::string>();
  if (pattern == "solid") return RenderSolid(desc, geometry, buffer, error);
  if (pattern == "checker") return RenderChecker(desc, geometry, buffer, error);
  if (pattern == "gradient") return RenderGradient(desc, geometry, buffer, error);
  if (pattern == "noise") return RenderNoise(desc, geometry, buffer, error);
  error = {"pattern", "unknown pattern \"" + pattern + "\"; expected solid, checker, gradient or noise"};
  return false;
}

}  // namespace vimoratag_tool
