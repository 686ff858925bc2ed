/*
 * Tests that check an identify reply against the expected identity text. MatchIdentity accepts
 * only a reply whose text starts with that text, and MatchIdentityOrBoot also accepts a reply
 * whose bytes 8-9 are 'W','M'. Each matrix case builds a reply with IdentifyReply and runs both
 * matchers on fresh copies of ExpectedIdentityField. When a matcher returns 0, the test compares
 * the field's text with what the reply carried. The remaining tests pin the nonzero return codes,
 * the cut at 127 characters, and how IdentityText is bounded by the reply's end and by its length
 * word.
 */
#include "link/identity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamselgp::link {
namespace {

using Bytes = std::vector<std::uint8_t>;

/// An identify reply: header, payload length `n`, bytes 8-9 `marker`, identity text at 28 and a 0.
Bytes IdentifyReply(const std::string& text, std::array<std::uint8_t, 2> marker = {0, 0}, int n = -1) {
  // The reply starts as kIdentityTextOffset zero bytes, so the text pushed next begins exactly at
  // that offset.
  Bytes reply(kIdentityTextOffset, 0);
  reply[0] = 0xA3;
  reply[1] = 0xA5;
  reply[2] = 0x35;
  reply[8] = marker[0];
  reply[9] = marker[1];
  for (char c : text) reply.push_back(static_cast<std::uint8_t>(c));
  reply.push_back(0);
  // With n left at -1, the length covers everything from kPayloadOffset through the terminator.
  // The check word pushed afterwards is not counted. Any n of 0 or more overrides this, which lets
  // cases give a zero or an oversized length.
  const std::size_t length = n >= 0 ? static_cast<std::size_t>(n) : reply.size() - kPayloadOffset;
  // Bytes 6-7 hold the length low byte first: a length of 0x0123 stores 0x23 then 0x01.
  reply[6] = static_cast<std::uint8_t>(length);
  reply[7] = static_cast<std::uint8_t>(length >> 8);
  reply.push_back(0x12);  // check word bytes; discovery does not look at them
  reply.push_back(0x34);
  return reply;
}

struct MatchCase {
  const char* name;
  Bytes reply;
  bool identityAccepted;
  bool bootAccepted;
  std::string fieldAfterAcceptance;
};

TEST(MatchIdentityTest, Matrix) {
  Bytes noHeader = IdentifyReply("TamselGP8800");
  // Changing only byte 1 breaks the header while the text stays correct.
  noHeader[1] = 0xA4;
  const MatchCase cases[] = {
      {"exact identity", IdentifyReply("TamselGP8800"), true, true, "TamselGP8800"},
      {"longer text", IdentifyReply("TamselGP8800 V2.07"), true, true, "TamselGP8800 V2.07"},
      {"one character short", IdentifyReply("TamselGP880"), false, false, ""},
      {"other case", IdentifyReply("TAMSELGP8800"), false, false, ""},
      {"zero length", IdentifyReply("TamselGP8800", {0, 0}, 0), false, false, ""},
      {"zero length with boot bytes", IdentifyReply("TamselBoot", {'W', 'M'}, 0), false, false, ""},
      {"no header", noHeader, false, false, ""},
      {"boot bytes, other identity", IdentifyReply("TamselBoot 1.0", {'W', 'M'}), false, true, "TamselGP8800"},
      {"other identity, other bytes", IdentifyReply("TamselGP8700", {'W', 'N'}), false, false, ""},
      {"text ends at a control byte",
       IdentifyReply("TamselGP88\x01"
                     "00"),
       false, false, ""},
  };
  for (const MatchCase& c : cases) {
    // Each matcher gets its own field, so a change made by one matcher cannot pass the other's
    // check.
    IdentityField first = ExpectedIdentityField();
    IdentityField second = ExpectedIdentityField();
    EXPECT_EQ(MatchIdentity(c.reply, first, kIdentityTextOffset) == 0, c.identityAccepted) << c.name;
    EXPECT_EQ(MatchIdentityOrBoot(c.reply, second, kIdentityTextOffset) == 0, c.bootAccepted) << c.name;
    if (c.identityAccepted) {
      EXPECT_EQ(FieldText(first), c.fieldAfterAcceptance) << c.name;
    }
    // In "boot bytes, other identity" the boot matcher accepts, yet the expected text is still the
    // expected identity, so accepting through the boot bytes leaves the field as it was.
    if (c.bootAccepted) {
      EXPECT_EQ(FieldText(second), c.fieldAfterAcceptance) << c.name;
    }
  }
}

// A zero length gives code 15 from MatchIdentity. A reply with neither the identity nor the boot
// bytes gives 31 from MatchIdentityOrBoot.
TEST(MatchIdentityTest, CodesForHeaderAndBootMismatch) {
  IdentityField field = ExpectedIdentityField();
  EXPECT_EQ(MatchIdentity(IdentifyReply("TamselGP8800", {0, 0}, 0), field, kIdentityTextOffset), 15);
  EXPECT_EQ(MatchIdentityOrBoot(IdentifyReply("Other"), field, kIdentityTextOffset), 31);
  EXPECT_NE(MatchIdentity(IdentifyReply("Other"), field, kIdentityTextOffset), 0);
  EXPECT_EQ(FieldText(field), "TamselGP8800") << "a mismatch leaves the field alone";
}

// The text is 212 characters. The field keeps the first 127 and puts a terminator at index 127.
TEST(MatchIdentityTest, TextLongerThan127CharactersIsCut) {
  const std::string text = "TamselGP8800" + std::string(200, 'x');
  IdentityField field = ExpectedIdentityField();
  ASSERT_EQ(MatchIdentity(IdentifyReply(text), field, kIdentityTextOffset), 0);
  EXPECT_EQ(FieldText(field), text.substr(0, 127));
  EXPECT_EQ(field[127], '\0');
}

// The length word claims 0xFFFF and the reply stops right after 13 text bytes, so the text must
// end where the reply ends.
TEST(MatchIdentityTest, TextStopsAtTheEndOfTheReplyWhateverTheLengthSays) {
  Bytes reply = IdentifyReply("TamselGP8800X", {0, 0}, 0xFFFF);
  reply.resize(kIdentityTextOffset + 13);  // no terminator, no check word: the text runs to the end
  EXPECT_EQ(IdentityText(reply, kIdentityTextOffset), "TamselGP8800X");
}

// A length of 12 limits the text to 13 bytes, so "TamselGP8800XYZ" comes back as "TamselGP8800X".
TEST(MatchIdentityTest, TextIsAtMostNPlusOneBytes) {
  Bytes reply = IdentifyReply("TamselGP8800XYZ", {0, 0}, 12);
  EXPECT_EQ(IdentityText(reply, kIdentityTextOffset), "TamselGP8800X");
}

}  // namespace
}  // namespace tamselgp::link
