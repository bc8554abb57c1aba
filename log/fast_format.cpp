#include "log/fast_format.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "log/short_copy.h"

namespace QVVimoraTag {

namespace {

constexpr uint64_t kMillion = 1000000;

// Bounded output that counts every character, written or not.
class TextSink {
 public:
  TextSink(char* out, std::size_t size) : mOut(out), mCap(size == 0 ? 0 : size - 1) {}
  void Put(char c) {
    if (mLen < mCap) {
      mOut[mLen] = c;
    }
    ++mLen;
  }
  void Put(const char* s, std::size_t n) {
    if (mLen <= mCap && n <= mCap - mLen) {
      CopyShort(mOut + mLen, s, n);  // most pieces: a few bytes, no call
    } else if (mLen < mCap) {
      const std::size_t room = mCap - mLen;
      std::memcpy(mOut + mLen, s, n < room ? n : room);
    }
    mLen += n;
  }
  void Pad(std::size_t n) {
    if (n == 0) {
      return;  // most fields have no padding: no call
    }
    if (mLen < mCap) {
      const std::size_t room = mCap - mLen;
      std::memset(mOut + mLen, ' ', n < room ? n : room);
    }
    mLen += n;
  }
  // Where up to n more characters can be written in place, or null when the
  // room may be short (the caller then formats into a buffer and Puts it).
  char* Reserve(std::size_t n) { return mLen + n <= mCap ? mOut + mLen : nullptr; }
  void Advance(std::size_t n) { mLen += n; }
  // Writes the terminating NUL where vsnprintf would.
  int Finish(std::size_t size) {
    if (size > 0) {
      mOut[mLen < mCap ? mLen : mCap] = '\0';
    }
    return static_cast<int>(mLen);
  }

 private:
  char* mOut;
  std::size_t mCap;
  std::size_t mLen = 0;
};

// "00" "01" ... "99": two digits per division.
constexpr char kDigitPairs[] =
    "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
    "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";

inline void PutPair(char* p, uint32_t pair) {
  p[0] = kDigitPairs[2 * pair];
  p[1] = kDigitPairs[2 * pair + 1];
}

int DecimalLength(uint64_t v) {
  int n = 1;
  for (uint64_t limit = 10; n < 20 && v >= limit; limit *= 10) {
    ++n;
  }
  return n;
}

// The n digits of v (n its decimal length) into buf[0..n), from the last.
template <typename Word>
void FillDigits(Word v, char* buf, int n) {
  char* p = buf + n;
  while (v >= 100) {
    const Word pair = v % 100;
    v /= 100;
    p -= 2;
    PutPair(p, static_cast<uint32_t>(pair));
  }
  if (v >= 10) {
    PutPair(p - 2, static_cast<uint32_t>(v));
  } else {
    p[-1] = static_cast<char>('0' + v);
  }
}

// Decimal digits of v, most significant first, into buf (at most 20).
int UnsignedDigits(uint64_t v, char* buf) {
  if (v < 10) {
    buf[0] = static_cast<char>('0' + v);  // most fields of the lines: flags, counts, types
    return 1;
  }
  const int n = DecimalLength(v);
  if (v <= UINT32_MAX) {
    FillDigits(static_cast<uint32_t>(v), buf, n);  // cheaper divisions
  } else {
    FillDigits(v, buf, n);
  }
  return n;
}

int SignedDigits(int64_t v, char* buf) {
  if (v >= 0) {
    return UnsignedDigits(static_cast<uint64_t>(v), buf);
  }
  buf[0] = '-';
  // Negated in unsigned arithmetic: INT64_MIN has no positive counterpart.
  return 1 + UnsignedDigits(0 - static_cast<uint64_t>(v), buf + 1);
}

void PutField(TextSink& sink, const char* text, std::size_t n, bool leftJustify, std::size_t width) {
  const std::size_t pad = width > n ? width - n : 0;
  if (!leftJustify) {
    sink.Pad(pad);
  }
  sink.Put(text, n);
  if (leftJustify) {
    sink.Pad(pad);
  }
}

constexpr std::size_t kIntegerMax = 21;  // a sign and 20 digits

enum class Length { kInt, kLong, kLongLong };

struct Conversion {
  bool leftJustify = false;
  std::size_t width = 0;
  Length length = Length::kInt;
  char type = 0;
  const char* next = nullptr;  // the character after the conversion
};

// Reads the conversion after a '%'; false for anything outside the subset.
bool ParseConversion(const char* p, Conversion& c) {
  // Flags and widths are all below the letters: most conversions have none.
  if (*p <= '9') {
    while (*p == '-') {
      c.leftJustify = true;
      ++p;
    }
    if (*p == '0') {
      return false;  // zero padding
    }
    while (*p >= '0' && *p <= '9') {
      c.width = c.width * 10 + static_cast<std::size_t>(*p - '0');
      if (c.width > 4096) {
        return false;
      }
      ++p;
    }
  }
  if (*p == 'l') {
    c.length = Length::kLong;
    ++p;
    if (*p == 'l') {
      c.length = Length::kLongLong;
      ++p;
    }
  }
  c.type = *p;
  c.next = p + 1;
  switch (c.type) {
    case 'd':
    case 'i':
    case 'u':
      return true;
    case 's':
    case 'f':
      return c.length == Length::kInt;
    case '%':
      return c.length == Length::kInt && !c.leftJustify && c.width == 0;
    default:
      return false;
  }
}

int FormatInteger(const Conversion& c, va_list& args, char* buf) {
  if (c.type == 'u') {
    uint64_t v = 0;
    if (c.length == Length::kInt) {
      v = va_arg(args, unsigned int);
    } else if (c.length == Length::kLong) {
      v = va_arg(args, unsigned long);
    } else {
      v = va_arg(args, unsigned long long);
    }
    return UnsignedDigits(v, buf);
  }
  int64_t v = 0;
  if (c.length == Length::kInt) {
    v = va_arg(args, int);
  } else if (c.length == Length::kLong) {
    v = va_arg(args, long);
  } else {
    v = va_arg(args, long long);
  }
  return SignedDigits(v, buf);
}

// Formats fmt when every conversion is in the subset; returns false at the
// first one that is not (out then holds a partial text).
bool FormatWithSubset(char* out, std::size_t size, const char* fmt, va_list& args, int& length) {
  TextSink sink(out, size);
  const char* p = fmt;
  while (*p != '\0') {
    const char* percent = std::strchr(p, '%');
    if (percent == nullptr) {
      sink.Put(p, std::strlen(p));
      break;
    }
    sink.Put(p, static_cast<std::size_t>(percent - p));
    Conversion c;
    if (!ParseConversion(percent + 1, c)) {
      return false;
    }
    p = c.next;
    char buf[kFloatFixed6Max];
    switch (c.type) {
      case '%':
        sink.Put('%');
        break;
      case 's': {
        const char* s = va_arg(args, const char*);
        if (s == nullptr) {
          s = "(null)";
        }
        PutField(sink, s, std::strlen(s), c.leftJustify, c.width);
        break;
      }
      case 'f': {
        // Most fields have no width: written in place when they surely fit.
        char* const in = c.width == 0 ? sink.Reserve(kFloatFixed6Max) : nullptr;
        const int n = FormatFloatFixed6(in != nullptr ? in : buf, va_arg(args, double));
        if (in != nullptr) {
          sink.Advance(static_cast<std::size_t>(n));
        } else {
          PutField(sink, buf, static_cast<std::size_t>(n), c.leftJustify, c.width);
        }
        break;
      }
      default: {
        char* const in = c.width == 0 ? sink.Reserve(kIntegerMax) : nullptr;
        const int n = FormatInteger(c, args, in != nullptr ? in : buf);
        if (in != nullptr) {
          sink.Advance(static_cast<std::size_t>(n));
        } else {
          PutField(sink, buf, static_cast<std::size_t>(n), c.leftJustify, c.width);
        }
        break;
      }
    }
  }
  length = sink.Finish(size);
  return true;
}

}  // namespace

bool FloatFixed6IsFast(double value) {
  if (!(std::fabs(value) < 4294967296.0)) {
    return false;  // also NaN
  }
  return static_cast<double>(static_cast<float>(value)) == value;
}

int FormatFloatFixed6(char* out, double value) {
  if (!FloatFixed6IsFast(value)) {
    return std::snprintf(out, kFloatFixed6Max, "%f", value);
  }
  // value = m * 2^e exactly, m < 2^24; value * 10^6 rounded to the nearest
  // integer, ties to even, is what the C library prints.
  const float f = static_cast<float>(value);
  uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof(bits));
  const bool negative = (bits >> 31) != 0;
  const uint32_t exponentField = (bits >> 23) & 0xFFu;
  const uint64_t m = exponentField == 0 ? (bits & 0x7FFFFFu) : ((bits & 0x7FFFFFu) | 0x800000u);
  const int e = exponentField == 0 ? -149 : static_cast<int>(exponentField) - 150;
  const uint64_t scaled = m * kMillion;  // < 2^44
  uint64_t q = 0;
  if (e >= 0) {
    q = scaled << e;  // e <= 8 below 2^32: < 2^52
  } else if (-e < 64) {
    const int s = -e;
    q = scaled >> s;
    const uint64_t rest = scaled & ((uint64_t{1} << s) - 1);
    const uint64_t half = uint64_t{1} << (s - 1);
    if (rest > half || (rest == half && (q & 1u) != 0)) {
      ++q;
    }
  }  // else below 2^-20: rounds to 0
  char* p = out;
  if (negative) {
    *p++ = '-';
  }
  p += UnsignedDigits(q / kMillion, p);
  *p++ = '.';
  const uint32_t frac = static_cast<uint32_t>(q % kMillion);
  PutPair(p, frac / 10000);
  PutPair(p + 2, frac / 100 % 100);
  PutPair(p + 4, frac % 100);
  p += 6;
  *p = '\0';
  return static_cast<int>(p - out);
}

int FormatLogText(char* out, std::size_t size, const char* fmt, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int n = 0;
  const bool fast = FormatWithSubset(out, size, fmt, copy, n);
  va_end(copy);
  if (!fast) {
    // A conversion outside the subset: the C library writes the whole text
    // again from the first argument.
    va_copy(copy, args);
    n = std::vsnprintf(out, size, fmt, copy);
    va_end(copy);
  }
  return n;
}

}  // namespace QVVimoraTag
