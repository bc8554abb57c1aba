#include "tools/vimoratag/common/message.h"

#include <cstdio>
#include <limits>

#include "tools/vimoratag/common/file_name.h"

namespace vimoratag_tool {

namespace {

// The one place the command's name is kept: written once by the command
// line parser, read by every message after it.
std::string& CommandName() {
  static std::string name;
  return name;
}

// A tab is fine on a terminal; other controls, DEL and invalid UTF-8 are not.
bool FitForTerminal(const std::string& text) {
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\t') || b == 0x7F) return false;
  }
  return IsUtf8(text);
}

}  // namespace

void SetMessageCommand(const std::string& command) { CommandName() = command; }

std::string MessagePrefix() {
  const std::string& command = CommandName();
  return command.empty() ? "vimoratag: " : "vimoratag " + command + ": ";
}

std::string ForTerminal(const std::string& text, std::size_t max) {
  if (text.size() <= max && FitForTerminal(text)) return text;
  return ForMessage(text, max);
}

std::string MessageLine(const std::string& text) {
  // A message of several lines (a hint below the problem) keeps its line
  // breaks; each line is escaped on its own.
  std::string line = MessagePrefix();
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    const std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    line += FitForTerminal(part) ? part : ForMessage(part, std::numeric_limits<std::size_t>::max());
    if (end == std::string::npos) return line;
    line += '\n';
    start = end + 1;
  }
}

void Message(const std::string& text) {
  const std::string line = MessageLine(text) + "\n";
  std::fflush(stderr);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void Warning(const std::string& text) { Message("warning: " + text); }

}  // namespace vimoratag_tool
