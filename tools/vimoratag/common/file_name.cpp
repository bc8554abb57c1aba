/*
 * Makes arbitrary bytes fit for JSON and messages by walking them one UTF-8 sequence at a time. A
 * single classifier decides what is well formed, and the check, the lossy copy and the message
 * escape all step by its answer, so they agree on which bytes are bad.
 */
#include "tools/vimoratag/common/file_name.h"

#include <nlohmann/json.hpp>

namespace vimoratag_tool {
namespace {

// The length of the well-formed UTF-8 sequence at `at`, or 0 when the byte
// there starts none (the ranges of RFC 3629's table).
std::size_t SequenceLength(const std::string& s, std::size_t at) {
  // char may be signed, so bytes are made unsigned before the range comparisons.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  // Callers pass `at` below the size, so the subtraction cannot wrap. A sequence cut off by the
  // end of the string counts as malformed.
  if (s.size() - at < length) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

bool IsUtf8(const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = SequenceLength(bytes, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string Utf8Lossy(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = SequenceLength(bytes, at);
    if (length == 0) {
      // Skipping one byte, not the whole failed sequence, lets the scan pick up again at the next
      // good lead. ED A0 80, a surrogate, becomes three replacement characters.
      out += "\xEF\xBF\xBD";
      ++at;
    } else {
      out.append(bytes, at, length);
      at += length;
    }
  }
  return out;
}

std::string HexBytes(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += kDigits[b >> 4];
    out += kDigits[b & 0xF];
  }
  return out;
}

std::string JsonNameMembers(const std::string& key, const std::string& name) {
  std::string out = nlohmann::json(key).dump() + ":" + nlohmann::json(Utf8Lossy(name)).dump();
  // Hex digits need no JSON escaping, so they are quoted by hand. For key "file" and the single
  // byte FF this adds ,"fileBytes":"ff".
  if (!IsUtf8(name)) out += "," + nlohmann::json(key + "Bytes").dump() + ":\"" + HexBytes(name) + "\"";
  return out;
}

std::string ForMessage(const std::string& bytes, std::size_t max) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  const std::size_t end = bytes.size() < max ? bytes.size() : max;
  for (std::size_t at = 0; at < end;) {
    const auto b = static_cast<unsigned char>(bytes[at]);
    const std::size_t length = SequenceLength(bytes, at);
    if (b == '\\') {
      out += "\\\\";
      ++at;
    } else if (length > 1 && at + length <= end) {
      // A sequence that would cross the cut is not copied; its bytes before the cut are escaped
      // instead. With `max` 1, C3 A9 gives \xc3 and then "...".
      out.append(bytes, at, length);
      at += length;
    } else if (length == 1 && b >= 0x20 && b < 0x7F) {
      out += static_cast<char>(b);
      ++at;
    } else {
      out += "\\x";
      out += kDigits[b >> 4];
      out += kDigits[b & 0xF];
      ++at;
    }
  }
  if (end < bytes.size()) out += "...";
  return out;
}

}  // namespace vimoratag_tool
