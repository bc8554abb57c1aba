// File names as Linux has them: bytes, not always UTF-8. Every place the tool
// writes a name into JSON, HTML or a message goes through these, so that one
// odd name never ends a run (nlohmann throws on invalid UTF-8 when dumping).
#ifndef VIMORATAG_TOOLS_FILE_NAME_H
#define VIMORATAG_TOOLS_FILE_NAME_H

#include <cstddef>
#include <string>

namespace vimoratag_tool {

// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing past U+10FFFF).
bool IsUtf8(const std::string& bytes);

// `bytes` with each byte that is not part of a well-formed UTF-8 sequence
// replaced by U+FFFD; well-formed input comes back unchanged.
std::string Utf8Lossy(const std::string& bytes);

// Lowercase hex, two digits per byte.
std::string HexBytes(const std::string& bytes);

// The members that name a file inside a JSON object, without a leading comma:
// `"KEY":"NAME"`, NAME made valid UTF-8, followed by `,"KEYBytes":"HEX"` only
// when the name is not UTF-8 (so the exact bytes can still be recovered).
std::string JsonNameMembers(const std::string& key, const std::string& name);

// The same into a nlohmann object (json or ordered_json).
template <typename Json>
void PutName(Json& object, const std::string& key, const std::string& name) {
  if (IsUtf8(name)) {
    object[key] = name;
    return;
  }
  object[key] = Utf8Lossy(name);
  object[key + "Bytes"] = HexBytes(name);
}

// `bytes` fit for a one-line message: printable ASCII and well-formed UTF-8
// kept, every other byte (controls, DEL, invalid UTF-8) written as \xNN, a
// backslash as \\; cut after `max` input bytes with "..." so that a whole
// value is never echoed.
std::string ForMessage(const std::string& bytes, std::size_t max = 80);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_FILE_NAME_H
