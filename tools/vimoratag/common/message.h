// The tool's own lines on standard error. Each starts "vimoratag COMMAND: "
// (just "vimoratag: " before a command is known), so that a line in a log of
// many tools says whose it is, and a line that would carry raw bytes (a
// control character, invalid UTF-8) is escaped whole before it reaches the
// terminal. The library's own log lines ("E/VimoraTag: ...") never pass here.
#ifndef VIMORATAG_TOOLS_COMMON_MESSAGE_H
#define VIMORATAG_TOOLS_COMMON_MESSAGE_H

#include <cstddef>
#include <string>

namespace vimoratag_tool {

// Names the command whose messages follow; set once, when the command line
// names it, before the command runs.
void SetMessageCommand(const std::string& command);

// "vimoratag COMMAND: " or "vimoratag: ".
std::string MessagePrefix();

// The line as it is printed: the prefix, then `text`, escaped with
// ForMessage (file_name.h) where a line of it holds a byte unfit for a
// terminal; its own line breaks stay.
std::string MessageLine(const std::string& text);

// `text` as it may go into a message: as it is when a terminal can show it
// and it is no longer than `max`, else escaped and cut by ForMessage.
std::string ForTerminal(const std::string& text, std::size_t max);

// Prints MessageLine(text) and a newline on standard error, in one write.
void Message(const std::string& text);
// The same with "warning: " after the prefix.
void Warning(const std::string& text);

}  // namespace vimoratag_tool

#endif  // VIMORATAG_TOOLS_COMMON_MESSAGE_H
