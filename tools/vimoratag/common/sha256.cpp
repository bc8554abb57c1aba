/*
 * Computes SHA-256 digests of memory and of files. Update() gathers input in a 64-byte buffer and
 * hands each full one to Block(), which folds it into mState. FinishHex() adds the padding through
 * the same Update() and then turns the state into hex. The pieces may be cut anywhere: only the
 * order of the bytes affects the digest. Sha256Hex() and Sha256OfFile() wrap this sequence for a
 * string and for a file read in chunks.
 */
#include "tools/vimoratag/common/sha256.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "tools/vimoratag/common/file_name.h"

namespace vimoratag_tool {
namespace {

// One constant for each round, fixed by the standard; Block() reads them by the same index as w.
constexpr std::uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must lie in 1..31, as a shift by 32 would be undefined; the callers use 2 to 25.
std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

}  // namespace

Sha256::Sha256()
    : mState{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {
}

void Sha256::Block(const std::uint8_t* block) {
  std::uint32_t w[64];
  for (int i = 0; i < 16; ++i) {
    // Words are read big-endian whatever the machine's byte order: bytes 61 62 63 80 give
    // 0x61626380. Widening before the shift keeps a high byte out of the sign bit of an int.
    w[i] = (std::uint32_t{block[4 * i]} << 24) | (std::uint32_t{block[4 * i + 1]} << 16) |
           (std::uint32_t{block[4 * i + 2]} << 8) | std::uint32_t{block[4 * i + 3]};
  }
  for (int i = 16; i < 64; ++i) {
    const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    // The additions here and in the rounds wrap modulo 2^32, as the algorithm requires, so the
    // types must stay unsigned and 32 bits wide.
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  std::uint32_t a = mState[0], b = mState[1], c = mState[2], d = mState[3];
  std::uint32_t e = mState[4], f = mState[5], g = mState[6], h = mState[7];
  for (int i = 0; i < 64; ++i) {
    const std::uint32_t t1 =
        h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
    const std::uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    // The order matters: each variable takes its neighbour's old value, so the moves run from h
    // down to a, and t1 and t2 are computed before any of them.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // The result is added to the previous state, not stored over it, which chains each block to
  // those before it.
  mState[0] += a;
  mState[1] += b;
  mState[2] += c;
  mState[3] += d;
  mState[4] += e;
  mState[5] += f;
  mState[6] += g;
  mState[7] += h;
}

void Sha256::Update(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  mTotalBytes += size;
  while (size > 0) {
    // Takes what fits in the buffer. With 10 bytes held and 100 given, 54 complete a block and the
    // other 46 wait, so mBuffered is below 64 whenever Update() returns.
    const std::size_t take = std::min(size, mBuffer.size() - mBuffered);
    std::memcpy(mBuffer.data() + mBuffered, bytes, take);
    mBuffered += take;
    bytes += take;
    size -= take;
    if (mBuffered == mBuffer.size()) {
      Block(mBuffer.data());
      mBuffered = 0;
    }
  }
}

std::string Sha256::FinishHex() {
  // Taken before the padding, because Update() counts the padding bytes in mTotalBytes too.
  const std::uint64_t bits = mTotalBytes * 8;
  const std::uint8_t one = 0x80;
  Update(&one, 1);
  // Zeros fill up to byte 56, leaving 8 for the length. A 3-byte message takes 52 of them; a
  // 60-byte one has passed 56 after the 0x80, so it fills that block and runs on into a second.
  const std::uint8_t zero = 0;
  while (mBuffered != 56) Update(&zero, 1);
  std::uint8_t length[8];
  for (int i = 0; i < 8; ++i) length[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
  // The length, big-endian, completes the buffer to 64 bytes, so this call runs the last Block().
  Update(length, sizeof length);
  std::string digest;
  for (const std::uint32_t word : mState) {
    for (int shift = 24; shift >= 0; shift -= 8) digest += static_cast<char>((word >> shift) & 0xFF);
  }
  return HexBytes(digest);
}

std::string Sha256Hex(const std::string& bytes) {
  Sha256 sha;
  sha.Update(bytes.data(), bytes.size());
  return sha.FinishHex();
}

bool Sha256OfFile(const std::string& path, std::string& hex, std::string& error) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) {
    error = "cannot read " + ForMessage(path, 200) + ": " + std::strerror(errno);
    return false;
  }
  Sha256 sha;
  char chunk[1 << 16];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) sha.Update(chunk, got);
  // fread() returns 0 at the end of the file and on an error alike. Without this check a partly
  // read file would yield a digest; hex is set only after the check.
  if (std::ferror(file.get())) {
    error = "cannot read " + ForMessage(path, 200) + ": " + std::strerror(errno);
    return false;
  }
  hex = sha.FinishHex();
  return true;
}

}  // namespace vimoratag_tool
