/*
 * Table-driven tests of the two conversions between Shift JIS bytes and UTF-8, a sweep over every
 * two-byte code, and checks of the SJIS literal helper. Each conversion case starts its output as
 * "stale", so the expected value also shows that the converter replaces the old contents rather
 * than appending to them. A false return still leaves output, with each bad unit written as '*'.
 * The round-trip test builds the accepted set by asking SJISToUTF8 itself, then requires
 * UTF8ToSJIS to give every code back, so the two directions must agree one-to-one.
 */
#include "base/sjis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using common::SJISToUTF8;
using common::UTF8ToSJIS;

// One case: name labels failures, ok is the expected return value and expected is the whole
// output, which is checked even when ok is false.
struct SConversionCase {
  const char* name;
  std::string input;
  std::string expected;
  bool ok;
};

// Narrows each int to char so bytes at or above 0x80 need no escapes; {0x82, 0xA0} gives a
// two-byte string.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values)
    s.push_back(static_cast<char>(v));
  return s;
}

TEST(SJIS, ToUTF8Cases) {
  // Failure cases also fix the size of each bad unit: a lead byte takes the following byte with it
  // whatever that byte is, so {0x87, 0x90, 'x'} gives "*x".
  const std::vector<SConversionCase> cases = {
      {"empty", "", "", true},
      {"ascii and controls", "a\tB~ 0\x01\x1f", "a\tB~ 0\x01\x1f", true},
      {"hiragana a", Bytes({0x82, 0xA0}), "あ", true},
      {"half-width katakana", Bytes({0xB1}), Bytes({0xEF, 0xBD, 0xB1}), true},
      {"katakana ends", Bytes({0xA1, 0xDF}), "｡ﾟ", true},
      {"first two-byte code", Bytes({0x81, 0x40}), "\u3000", true},
      {"last accepted code", Bytes({0xFC, 0x4B}), "\u9ED1", true},
      {"wave dash as Windows reads it", Bytes({0x81, 0x60}), "\uFF5E", true},
      {"backslash stays one byte", "\\", "\\", true},
      {"lone first byte at the end", Bytes({'a', 0x82}), "a*", false},
      {"excluded duplicate 0x8790", Bytes({0x87, 0x90, 'x'}), "*x", false},
      {"excluded IBM duplicate 0xFA4A", Bytes({0xFA, 0x4A}), "*", false},
      {"NEC-selected IBM row", Bytes({0xED, 0x40}), "*", false},
      {"user-defined area", Bytes({0xF0, 0x40}), "*", false},
      {"undefined trail byte", Bytes({0x81, 0x7F}), "*", false},
      // 0x80 and 0xA0 are not characters: each starts a two-byte unit that
      // swallows the next byte.
      {"0x80 starts a pair", Bytes({0x80, 'A', 'B'}), "*B", false},
      {"0x7F starts a pair", Bytes({0x7F, 'A'}), "*", false},
      {"text stops at a zero byte", std::string("ab\0\x82\xA0", 5), "ab", true},
  };
  for (const auto& c : cases) {
    // Seeded with text so that output which kept or appended to the old contents would fail the
    // second check.
    std::string out = "stale";
    EXPECT_EQ(SJISToUTF8(out, c.input), c.ok) << c.name;
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

TEST(SJIS, ToSJISCases) {
  const std::vector<SConversionCase> cases = {
      {"empty", "", "", true},
      {"ascii and controls", "a\tB~ \x01", "a\tB~ \x01", true},
      {"hiragana a", "あ", Bytes({0x82, 0xA0}), true},
      {"half-width katakana to one byte", Bytes({0xEF, 0xBD, 0xB1}), Bytes({0xB1}), true},
      {"U+2252 takes the NEC code", "\u2252", Bytes({0x81, 0xE0}), true},
      {"IBM extension character", "\u2170", Bytes({0xFA, 0x40}), true},
      {"not-sign takes the full-width code", "\uFFE2", Bytes({0x81, 0xCA}), true},
      {"Greek", "Ω", Bytes({0x83, 0xB6}), true},
      {"Cyrillic", "я", Bytes({0x84, 0x91}), true},
      {"section sign", "§", Bytes({0x81, 0x98}), true},
      {"cent sign is not in the set", Bytes({0xC2, 0xA2}), "*", false},
      {"yen sign is not in the set", "\u00A5", "*", false},
      {"emoji: three bytes then one", "\U0001F600", "**", false},
      {"two-byte lead at the end", Bytes({'a', 0xC2}), "a*", false},
      {"two-byte lead, bad second byte", Bytes({0xC3, 'A', 'B'}), "*B", false},
      {"other two-byte leads consume three", Bytes({0xC4, 0x80, 'x', 'y'}), "*y", false},
      {"three-byte lead with one byte left", Bytes({0xE3, 0x81}), "**", false},
      {"three-byte, bad third byte", Bytes({0xE3, 0x81, 'A'}), "*", false},
      {"three-byte, no such block", Bytes({0xEF, 0x80, 0x80}), "*", false},
      {"DEL is not copied", Bytes({0x7F, 'a', 'b', 'c'}), "*c", false},
      {"text stops at a zero byte", std::string("x\0あ", 5), "x", true},
  };
  for (const auto& c : cases) {
    std::string out = "stale";
    EXPECT_EQ(UTF8ToSJIS(out, c.input), c.ok) << c.name;
    EXPECT_EQ(out, c.expected) << c.name;
  }
}

// Every accepted code: one-byte 0x20-0x7E and 0xA1-0xDF, then every two-byte
// code that converts.  Each must come back unchanged, no two may share a
// character, and the count must be the table's.
TEST(SJIS, EveryAcceptedCodeRoundTrips) {
  std::vector<std::string> codes;
  for (int b = 0x20; b <= 0x7E; ++b)
    codes.push_back(Bytes({b}));
  for (int b = 0xA1; b <= 0xDF; ++b)
    codes.push_back(Bytes({b}));
  int twoByte = 0;
  std::string utf8;
  // Every lead outside the one-byte range 0xA1-0xDF is paired with every nonzero trail; a zero
  // trail is skipped because conversion stops at a zero byte.
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    if (lead >= 0xA1 && lead <= 0xDF)
      continue;
    for (int trail = 0x00; trail <= 0xFF; ++trail) {
      if (trail == 0)
        continue;
      const std::string code = Bytes({lead, trail});
      if (SJISToUTF8(utf8, code)) {
        codes.push_back(code);
        ++twoByte;
      }
    }
  }
  // 95 one-byte codes from 0x20-0x7E, 63 from 0xA1-0xDF and 7326 two-byte codes make 7484.
  EXPECT_EQ(twoByte, 7326);
  ASSERT_EQ(codes.size(), 7484u);

  std::string all;
  for (const auto& code : codes) {
    // Converted again because utf8 was last written by the sweep, not by this code.
    ASSERT_TRUE(SJISToUTF8(utf8, code));
    std::string back;
    ASSERT_TRUE(UTF8ToSJIS(back, utf8)) << std::hex << static_cast<int>(static_cast<uint8_t>(code[0]));
    ASSERT_EQ(back, code);
    all += code;
  }
  // The whole set at once: one-to-one means the concatenation round-trips too.
  std::string allUTF8, allBack;
  // Converting the whole set in one call checks that units placed side by side split the same way
  // as when each is converted alone.
  ASSERT_TRUE(SJISToUTF8(allUTF8, all));
  ASSERT_TRUE(UTF8ToSJIS(allBack, allUTF8));
  EXPECT_EQ(allBack, all);
}

TEST(SJIS, ExcludedCodesAreRejected) {
  std::string out;
  // Inclusive ranges written as lead * 256 + trail; the loop splits each code with >> 8 and &
  // 0xFF, so 0xFA4A becomes {0xFA, 0x4A}.
  const int excluded[][2] = {{0x8790, 0x8792}, {0x8795, 0x8797}, {0x879A, 0x879C}, {0xFA4A, 0xFA54}, {0xFA58, 0xFA5B},
                             {0xED40, 0xED40}, {0xEEFC, 0xEEFC}, {0xF040, 0xF040}, {0xF9FC, 0xF9FC}};
  for (const auto& range : excluded) {
    for (int code = range[0]; code <= range[1]; ++code)
      EXPECT_FALSE(SJISToUTF8(out, Bytes({code >> 8, code & 0xFF}))) << std::hex << code;
  }
}

TEST(SJIS, LiteralHelperConvertsOnce) {
  // Kept as a const reference, so the string that SJIS returns must outlive this statement.
  const std::string& first = SJIS("ファイル【 ");
  EXPECT_EQ(first, Bytes({0x83, 0x74, 0x83, 0x40, 0x83, 0x43, 0x83, 0x8B, 0x81, 0x79, 0x20}));
  // The same literal site hands out the same converted string every time.
  const std::string* addresses[2];
  // Both passes go through one SJIS expression; comparing addresses rather than contents shows
  // that the second pass got the stored string, not a fresh conversion.
  for (int i = 0; i < 2; ++i)
    addresses[i] = &SJIS("『%s』は、\n既に起動しています");
  EXPECT_EQ(addresses[0], addresses[1]);
  std::string utf8;
  // Converting back checks that the format specifier and the newline survive the trip unchanged.
  ASSERT_TRUE(SJISToUTF8(utf8, *addresses[0]));
  EXPECT_EQ(utf8, "『%s』は、\n既に起動しています");
}

#ifndef NDEBUG
// Debug builds only: a literal holding a character outside the set, such as the cent sign rejected
// in ToSJISCases, must abort with a message containing "SJIS".
TEST(SJISDeathTest, LiteralOutsideTheSetAborts) { EXPECT_DEATH(common::SJISFromUTF8Literal("price: ¢"), "SJIS"); }
#endif

}  // namespace
