// The fuzz input read front to back as a little program: small integers,
// selectors into tables of values that matter, and raw numbers. Past the end
// every read gives 0, so any prefix of an input is an input too, and a
// mutation changes the values after it, not the meaning of bytes far away.
#ifndef VIMORATAG_FUZZ_FUZZ_INPUT_H
#define VIMORATAG_FUZZ_FUZZ_INPUT_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace vimoratag_fuzz {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, std::size_t size) : mData(data), mSize(size) {}

  bool empty() const { return mPos >= mSize; }
  std::size_t remaining() const { return empty() ? 0 : mSize - mPos; }

  uint8_t U8() { return empty() ? 0 : mData[mPos++]; }

  template <typename T>
  T Raw() {
    T value{};
    uint8_t bytes[sizeof(T)] = {};
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      bytes[i] = U8();
    }
    std::memcpy(&value, bytes, sizeof(T));
    return value;
  }

  uint16_t U16() { return Raw<uint16_t>(); }

  // An integer in [lo, hi] from one byte (two when the range needs them).
  int64_t Range(int64_t lo, int64_t hi) {
    const uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
    const uint64_t v = span <= 256 ? U8() : U16();
    return lo + static_cast<int64_t>(v % span);
  }

  bool Bit() { return (U8() & 1) != 0; }

  // A float on [0, scale] most of the time; the top selectors give the values
  // that break arithmetic, and the very top reads four raw bytes.
  float Float(float scale) {
    const uint8_t sel = U8();
    if (sel < 224) {
      return scale * static_cast<float>(sel) / 223.0f;
    }
    static const float kSpecial[] = {
        std::numeric_limits<float>::quiet_NaN(),
        std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(),
        -0.0f,
        std::numeric_limits<float>::max(),
        -std::numeric_limits<float>::max(),
        std::numeric_limits<float>::denorm_min(),
        std::numeric_limits<float>::epsilon(),
        1.1920929e-07f * 0.5f,
        0.49f,
        0.5f,
        -1.0f,
        2147483648.0f,
        -2147483904.0f,
        9.3e18f,
        1e30f,
        0.8f,
        0.9f,
        1.0f,
        1.5f,
        3.0f,
        420.0f,
        380.0f,
        -420.0f,
        1e-3f,
        100.0f,
        40.0f,
        0.2f,
        0.15f,
        0.1f,
    };
    constexpr std::size_t kCount = sizeof(kSpecial) / sizeof(kSpecial[0]);
    if (sel < 224 + kCount) {
      return kSpecial[sel - 224];
    }
    return Raw<float>();
  }

  // An int32 from a table of limits and small values; the top reads raw bytes.
  int32_t Int32(int32_t smallMax) {
    const uint8_t sel = U8();
    if (sel < 200) {
      return smallMax <= 0 ? 0 : static_cast<int32_t>(sel % (static_cast<uint32_t>(smallMax) + 1));
    }
    static const int32_t kSpecial[] = {
        std::numeric_limits<int32_t>::min(),
        std::numeric_limits<int32_t>::max(),
        std::numeric_limits<int32_t>::min() + 1,
        std::numeric_limits<int32_t>::max() - 1,
        -1,
        -2,
        0,
        1,
        10,
        11,
        45,
        46,
        120,
        65535,
        65536,
        1 << 30,
        -(1 << 30),
    };
    constexpr std::size_t kCount = sizeof(kSpecial) / sizeof(kSpecial[0]);
    if (sel < 200 + kCount) {
      return kSpecial[sel - 200];
    }
    return Raw<int32_t>();
  }

  // A time step: frame intervals of a camera mostly, and the int64 edges.
  int64_t Step() {
    const uint8_t sel = U8();
    static const int64_t kSpecial[] = {
        33,
        1,
        0,
        -1,
        -33,
        499,
        500,
        501,
        1000,
        100000,
        std::numeric_limits<int64_t>::max(),
        std::numeric_limits<int64_t>::min(),
        std::numeric_limits<int64_t>::max() / 2,
        std::numeric_limits<int64_t>::min() / 2,
    };
    constexpr std::size_t kCount = sizeof(kSpecial) / sizeof(kSpecial[0]);
    if (sel < 160) {
      return 1 + sel % 64;
    }
    if (sel < 160 + kCount) {
      return kSpecial[sel - 160];
    }
    return Raw<int64_t>();
  }

 private:
  const uint8_t* mData;
  std::size_t mSize;
  std::size_t mPos = 0;
};

// Wrapping arithmetic: the harness itself must not overflow on extreme times.
inline int64_t WrapAdd(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

}  // namespace vimoratag_fuzz

#endif  // VIMORATAG_FUZZ_FUZZ_INPUT_H
