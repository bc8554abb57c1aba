// The tool's message lines: the command's prefix, and escaped bytes where a
// line would carry what a terminal must not get.
#include "tools/vimoratag/common/message.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vimoratag_tool::MessageLine;
using vimoratag_tool::SetMessageCommand;

TEST(Message, PrefixNamesTheCommand) {
  SetMessageCommand("");
  EXPECT_EQ(MessageLine("no command given"), "vimoratag: no command given");
  SetMessageCommand("replay");
  EXPECT_EQ(MessageLine("s.jsonl:3: frame: missing"), "vimoratag replay: s.jsonl:3: frame: missing");
  SetMessageCommand("");
}

TEST(Message, RawBytesAreEscapedLineByLine) {
  SetMessageCommand("photos");
  // Clean text, UTF-8 and a backslash included, is left as it is.
  EXPECT_EQ(MessageLine("caf\xC3\xA9 a\\b"), "vimoratag photos: caf\xC3\xA9 a\\b");
  // An escape sequence or a lone byte of a name found in a folder is not.
  EXPECT_EQ(MessageLine("x\x1b[2J.jpg: no video"), "vimoratag photos: x\\x1b[2J.jpg: no video");
  EXPECT_EQ(MessageLine("a\\\x90.jpg"), "vimoratag photos: a\\\\\\x90.jpg");
  // A hint on a second line keeps its line break; only the faulty line is escaped.
  EXPECT_EQ(MessageLine("bad\x07\nuse 640x480"), "vimoratag photos: bad\\x07\nuse 640x480");
  SetMessageCommand("");
}

// A piece of a file for a message: as it is when it is fit and short (its
// backslashes stay single), else escaped and cut.
TEST(Message, PieceForTheTerminal) {
  using vimoratag_tool::ForTerminal;
  EXPECT_EQ(ForTerminal("must be escaped to \\u001B", 80), "must be escaped to \\u001B");
  EXPECT_EQ(ForTerminal("last read: '\x90'", 80), "last read: '\\x90'");
  EXPECT_EQ(ForTerminal("last read: '\x1b'", 80), "last read: '\\x1b'");
  EXPECT_EQ(ForTerminal(std::string(10, 'a'), 4), "aaaa...");
}

}  // namespace
