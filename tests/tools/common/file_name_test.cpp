// Names as bytes: the UTF-8 check, the lossy form, the JSON members and the
// message form, and the digest helper's known answers.
#include "tools/vimoratag/common/file_name.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "tools/vimoratag/common/sha256.h"

namespace {

using namespace vimoratag_tool;

// Checks how names that may not be valid UTF-8 are tested, shown and stored, and checks the
// SHA-256 helper against fixed digests. A name goes into JSON in a readable lossy form, and its
// exact bytes are added in hex only when that form has lost something. Messages use another form,
// which escapes instead of replacing.
struct NameCase {
  std::string bytes;
  bool utf8;
  std::string lossy;
};

TEST(FileName, Utf8CheckAndLossyForm) {
  // U+FFFD in UTF-8. The expected forms hold one for each rejected byte, not one for each
  // sequence: the three bytes of the surrogate give three.
  const std::string kRep = "\xEF\xBF\xBD";
  const NameCase cases[] = {
      {"PXL_0001.MP.jpg", true, "PXL_0001.MP.jpg"},
      {"caf\xC3\xA9.jpg", true, "caf\xC3\xA9.jpg"},            // U+00E9 in UTF-8
      {"caf\xE9.MP.jpg", false, "caf" + kRep + ".MP.jpg"},     // Latin-1
      {"\xC0\xAF", false, kRep + kRep},                        // overlong '/'
      {"\xED\xA0\x80", false, kRep + kRep + kRep},             // a surrogate
      {"\xF4\x90\x80\x80", false, kRep + kRep + kRep + kRep},  // past U+10FFFF
      {"\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80"},          // U+1F600
      {"end\xE2\x82", false, "end" + kRep + kRep},             // cut short
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(IsUtf8(c.bytes), c.utf8) << HexBytes(c.bytes);
    EXPECT_EQ(Utf8Lossy(c.bytes), c.lossy) << HexBytes(c.bytes);
  }
}

TEST(FileName, JsonMembersCarryTheBytesOnlyWhenNeeded) {
  EXPECT_EQ(JsonNameMembers("file", "a\"b.jpg"), R"("file":"a\"b.jpg")");
  EXPECT_EQ(JsonNameMembers("file", "caf\xE9.jpg"),
            "\"file\":\"caf\xEF\xBF\xBD.jpg\",\"fileBytes\":\"636166e92e6a7067\"");
  nlohmann::ordered_json object;
  // The lossy form must be what is stored, since dump() by default throws on a string that is not
  // valid UTF-8.
  PutName(object, "session", "s\xFF");
  EXPECT_EQ(object.dump(), "{\"session\":\"s\xEF\xBF\xBD\",\"sessionBytes\":\"73ff\"}");
}

TEST(FileName, MessageFormEscapesAndCuts) {
  EXPECT_EQ(ForMessage("plain caf\xC3\xA9"), "plain caf\xC3\xA9");
  // The length 9 is given because the text ends in a NUL, which a plain literal would lose. Once
  // anything needs escaping, the backslash is doubled as well.
  EXPECT_EQ(ForMessage(std::string("a\x90\x1b[2Jb\\\0", 9)), "a\\x90\\x1b[2Jb\\\\\\x00");
  EXPECT_EQ(ForMessage(std::string(100000, '['), 5), "[[[[[...");
  // A sequence cut by the limit is escaped, not split.
  EXPECT_EQ(ForMessage("ab\xC3\xA9", 3), "ab\\xc3...");
}

TEST(Sha256, KnownAnswers) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // 56 bytes leave no room for the padding and length in the first 64-byte block, so a second one
  // is needed.
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(Sha256Hex(std::string(1000000, 'a')),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

}  // namespace
