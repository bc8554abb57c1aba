// SHA-256 (FIPS 180-4), for the digests that tie a result or a label to the
// exact files behind it. Incremental, so that a large session is hashed in
// pieces without being held in memory.
#ifndef VIMORATAG_TOOLS_SHA256_H
#define VIMORATAG_TOOLS_SHA256_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vimoratag_tool {

class Sha256 {
 public:
  Sha256();
  void Update(const void* data, std::size_t size);
  // The digest as 64 lowercase hex digits; the object is spent afterwards.
  std::string FinishHex();

 private:
  void Block(const std::uint8_t* block);

  std::array<std::uint32_t, 8> mState;
  std::array<std::uint8_t, 64> mBuffer{};
  std::size_t mBuffered = 0;
  std::uint64_t mTotalBytes = 0;
};

std::string Sha256Hex(const std::string& bytes);

// The digest of a file's contents; false with `error` ("cannot read PATH: reason").
bool Sha256OfFile(const std::string& path, std::string& hex, std::string& error);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_SHA256_H
