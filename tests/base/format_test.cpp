/*
 * Tests FormatString, a printf-style formatter that pairs each conversion with the next argument
 * and checks that argument's type. A conversion that does not fit its argument is copied as
 * written, while the argument is still used up. The output of one piece is capped at 12287 bytes.
 * Also tests FormatSpecHasStar, and FormatNext, FormatNextStar and FormatArgs, which format one
 * step at a time and move a shared cursor past what they use. SprintfFloat is tested writing a
 * single float into a caller's buffer.
 */
#include "base/format/format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/sjis.h"

namespace {

using common::FormatString;

// One check: a label for the failure message, the produced text and the text it must equal.
struct SCase {
  const char* name;
  std::string actual;
  std::string expected;
};

// Each failing case is reported with its name, and the loop goes on to the rest.
void ExpectCases(const std::vector<SCase>& cases) {
  for (const SCase& c : cases) {
    EXPECT_EQ(c.actual, c.expected) << c.name;
  }
}

TEST(FormatString, PiecesArgumentsAndTail) {
  // "%%" becomes one percent sign only while a conversion follows; after the last conversion the
  // tail is copied as is, so "%d%%" keeps both percent signs. The Snapshot case has five
  // conversions for six arguments, so 59 is never printed.
  ExpectCases({
      {"%% before a conversion", FormatString("100%% of %d", 5), "100% of 5"},
      {"tail after the last conversion is copied unchanged", FormatString("%d%%", 5), "5%%"},
      {"missing argument leaves the conversion", FormatString("%d %d", 1), "1 %d"},
      {"surplus arguments produce nothing", FormatString("abc", 1, 2), "abc"},
      {"empty format", FormatString("", 1, "x", 2.0f), ""},
      {"zero padding", FormatString("%02d", 7), "07"},
      {"float precision", FormatString("%.5f", 1.5f), "1.50000"},
      {"star width", FormatString("%*d|", 4, 7), "   7|"},
      {"star precision", FormatString("%.*f", 2, 3.14159f), "3.14"},
      {"negative star width left-justifies", FormatString("[%*d]", -3, 7), "[7  ]"},
      {"negative star precision counts as none", FormatString("%.*f", -1, 0.5f), "0.500000"},
      {"star then plain conversions", FormatString("%*u,%03u,%03u", 5, 12u, 3u, 45u), "   12,003,045"},
      {"two ints", FormatString("%d.%02d", 1, 5), "1.05"},
      {"text and int", FormatString("%s_%02d", "save", 3), "save_03"},
      {"six ints, the last ignored", FormatString("Snapshot_%04d_%02d_%02d_%02d_%02d.asd", 2026, 12, 1, 9, 5, 59),
       "Snapshot_2026_12_01_09_05.asd"},
      {"hex of unsigned", FormatString("%08x %X", 0xBEEFu, 255u), "0000beef FF"},
      {"char", FormatString("<%c>", 'A'), "<A>"},
      {"%i is %d", FormatString("%i", -4), "-4"},
      {"%g and %e", FormatString("%g %.2e", 0.5f, 1500.0f), "0.5 1.50e+03"},
      {"format read up to its first NUL", FormatString(std::string("%d\0%d", 5), 1, 2), "1"},
  });
}

TEST(FormatString, ArgumentKinds) {
  // Arguments of 32 bits or fewer are formatted as 32-bit values, so 4294967295u through %d prints
  // -1. 64-bit arguments print in full. h and hh still narrow: 70000 mod 65536 = 4464 and 257 mod
  // 256 = 1. The other length modifiers give way to the argument's own size.
  ExpectCases({
      {"uint8_t zero-extended", FormatString("%d", static_cast<uint8_t>(200)), "200"},
      {"unsigned int through %d as 32-bit", FormatString("%d", 4294967295u), "-1"},
      {"int through %u as 32-bit", FormatString("%u %x", -1, -1), "4294967295 ffffffff"},
      {"int64 in full", FormatString("%d", int64_t{-5000000000}), "-5000000000"},
      {"size_t in full", FormatString("%u", size_t{10000000000ull}), "10000000000"},
      {"uint64 max", FormatString("%u", UINT64_MAX), "18446744073709551615"},
      {"bool", FormatString("%d%d", true, false), "10"},
      {"double", FormatString("%.3f", 2.0 / 3.0), "0.667"},
      {"std::string", FormatString("[%s]", std::string("abc")), "[abc]"},
      {"string_view needs no terminator", FormatString("[%s]", std::string_view("abcdef", 3)), "[abc]"},
      {"null text", FormatString("[%s]", static_cast<const char*>(nullptr)), "[(null)]"},
      {"h narrows like the C library", FormatString("%hd %hhu", 70000, 257), "4464 1"},
      {"l, ll, z, I64 are replaced by the argument's size", FormatString("%ld %lld %zu %I64d", 1, 2, 3u, int64_t{4}),
       "1 2 3 4"},
      {"%ls stays a narrow text", FormatString("%ls", "abc"), "abc"},
  });
}

// A conversion that does not fit the argument it consumes is copied as
// written; the argument is used up, so later conversions keep their partners.
TEST(FormatString, RefusedConversionsAreCopiedAsWritten) {
  // The later conversion still prints its own argument, which shows that the refused conversion
  // consumed one argument.
  ExpectCases({
      {"%s given an int", FormatString("%s|%d", 5, 6), "%s|6"},
      {"%d given a text", FormatString("%d|%s", "x", "y"), "%d|y"},
      {"%f given an int", FormatString("%f", 1), "%f"},
      {"%d given a float", FormatString("%d", 1.0f), "%d"},
      {"%c given a text", FormatString("%c", "x"), "%c"},
      {"%n never passed on", FormatString("a%nb%d", 1, 2), "a%nb2"},
      {"%p not passed on", FormatString("%p", "x"), "%p"},
      {"star given a float", FormatString("%*d", 1.0f, 5), "%*d"},
      {"star given a text", FormatString("%.*s", "3", "abcdef"), "%.*s"},
      {"two stars, two arguments", FormatString("%*.*f", 5, 2, 1.0f), "%*.*f"},
      {"star with one argument left", FormatString("%*d", 5), "%*d"},
      {"run ending in %", FormatString("%5%x", 9), "%5%x"},
      {"cut off by the end", FormatString("ab%5", 9), "ab%5"},
      {"trailing %", FormatString("ab%", 9), "ab%"},
      {"unknown character", FormatString("%ad|%d", 1, 2), "%ad|2"},
      {"flag after width", FormatString("%5-d", 1), "%5-d"},
      {"two length modifiers", FormatString("%lhd", 1), "%lhd"},
      {"thousands flag", FormatString("%'d", 1000), "%'d"},
  });
}

// "%%" ahead of a "*" conversion must not hide the star: the width and the
// value still go to the same conversion.
TEST(FormatString, StarTestLooksPastLiteralPercent) {
  // The "%%" is copied as one percent sign, and width 3 still reaches 7, giving "%  7".
  EXPECT_EQ(FormatString("%%%*d", 3, 7), "%  7");
  EXPECT_TRUE(common::FormatSpecHasStar("%% %*d"));
  EXPECT_TRUE(common::FormatSpecHasStar("ab%-*.2f"));
  EXPECT_FALSE(common::FormatSpecHasStar("%%"));
  // Only the first real conversion is looked at: "%d %*d" has none at its first conversion, and a
  // null format gives false.
  EXPECT_FALSE(common::FormatSpecHasStar("%d %*d"));
  EXPECT_FALSE(common::FormatSpecHasStar("%"));
  EXPECT_FALSE(common::FormatSpecHasStar("abc"));
  EXPECT_FALSE(common::FormatSpecHasStar(nullptr));
}

TEST(FormatString, StepsShareTheCursor) {
  const std::string format = "a%%b%dc%sd";
  const char* cursor = format.c_str();
  // One step copies literal text, turns "%%" into "%", formats one conversion, and leaves the
  // cursor just after it.
  EXPECT_EQ(common::FormatNext(cursor, 1), "a%b1");
  EXPECT_STREQ(cursor, "c%sd");
  EXPECT_EQ(common::FormatNext(cursor, "x"), "cx");
  EXPECT_STREQ(cursor, "d");
  // The format is used up: the step copies the literal text and stops on the NUL.
  EXPECT_EQ(common::FormatNext(cursor, 2), "d");
  EXPECT_EQ(*cursor, '\0');
  EXPECT_EQ(common::FormatNext(cursor, 3), "");

  const char* star = "%*d!";
  // The star step takes the width and then the value: 1 at width 3.
  EXPECT_EQ(common::FormatNextStar(star, 3, 1), "  1");
  EXPECT_STREQ(star, "!");

  const char* args = "%d-%*d-%s tail";
  // The arguments fill the conversions in order: 1 to %d, 2 and 3 to %*d giving " 3", and "z" to
  // %s. The cursor is left at the unformatted " tail".
  EXPECT_EQ(common::FormatArgs(args, 1, 2, 3, "z"), "1- 3-z");
  EXPECT_STREQ(args, " tail");
}

// The engine's own formats: Shift-JIS literal text and Shift-JIS arguments
// pass byte for byte (a "%" byte never occurs inside a two-byte character;
// "表" and "ソ" end in 0x5C, "ァ" in 0x40).
TEST(FormatString, JapaneseFormatsOfTheEngine) {
  // The file name is Shift-JIS, so the %s argument carries two-byte characters too.
  const std::string name = SJIS("表ソ.afa");
  ExpectCases({
      {"text in brackets", FormatString(SJIS("AFAファイルのオープンに失敗しました。【%s】"), name.c_str()),
       SJIS("AFAファイルのオープンに失敗しました。【表ソ.afa】")},
      {"text and two ints",
       FormatString(SJIS("関数【 %s 】の引数の数が一致しません\n要求数 = %d, 実装数 = %d"), "f", 2, 3),
       SJIS("関数【 f 】の引数の数が一致しません\n要求数 = 2, 実装数 = 3")},
      {"8-bit unsigned", FormatString(SJIS("補間タイプ = %d"), static_cast<uint8_t>(255)), SJIS("補間タイプ = 255")},
      {"six ints, seconds ignored",
       FormatString(SJIS("Snapshot_%04d年%02d月%02d日%02d時%02d分.asd"), 2026, 1, 2, 3, 4, 59),
       SJIS("Snapshot_2026年01月02日03時04分.asd")},
      {"floats", FormatString(SJIS("拡大縮小 = [%f, %f]"), 1.5f, -2.0f), SJIS("拡大縮小 = [1.500000, -2.000000]")},
      {"int and float", FormatString(SJIS("テクスチャ数\n > %d枚 %f kb\n\n"), 3, 0.25f),
       SJIS("テクスチャ数\n > 3枚 0.250000 kb\n\n")},
      {"text, ints, texts, float",
       FormatString(SJIS(" >> %s [%d x %d]\n >> αマップ%s ミップマップ%s\n >> %f kb\n\n"), "t", 4, 8, "ON", "OFF",
                    0.5f),
       SJIS(" >> t [4 x 8]\n >> αマップON ミップマップOFF\n >> 0.500000 kb\n\n")},
      {"unsigned crc", FormatString(SJIS("%s 元CRC %08x セーブデータCRC %08x"), "k", 0xDEADBEEFu, 0x10u),
       SJIS("k 元CRC deadbeef セーブデータCRC 00000010")},
      {"nine args", FormatString(" \"%s\" %d %d %d %d %d %d %d %d", "m", 1, 2, 3, 4, 5, 6, 7, 8),
       " \"m\" 1 2 3 4 5 6 7 8"},
  });
}

TEST(FormatString, OnePieceIsLimitedTo12287Bytes) {
  const std::string longText(20000, 'a');
  // The cap applies to the %s piece alone: 20000 bytes are cut to 12287, and the "!" after it is a
  // separate piece that is still added.
  EXPECT_EQ(FormatString("%s!", longText.c_str()), std::string(12287, 'a') + "!");
  EXPECT_EQ(FormatString("%s", std::string(12287, 'b')), std::string(12287, 'b'));

  // The cut never leaves half of a two-byte character: after 12286 ASCII
  // bytes the limit falls between the two bytes of "あ".
  const std::string mixed = std::string(12286, 'c') + SJIS("あ") + "tail";
  // 12286 + 2 = 12288 exceeds 12287, so the whole of "あ" is dropped, and "tail" after it goes too.
  EXPECT_EQ(FormatString("%s", mixed), std::string(12286, 'c'));

  // Widths and precisions far past the limit are clamped, not allocated.
  EXPECT_EQ(FormatString("%99999999999999999999d", 5).size(), 12287u);
  EXPECT_EQ(FormatString("%.*f", 2147483647, 1.0f).size(), 12287u);
  // A width of INT32_MIN is also held to the limit.
  EXPECT_EQ(FormatString("%*d", INT32_MIN, 5).size(), 12287u);
  // A huge precision with %g still gives "0.5", because %g drops trailing zeros.
  EXPECT_EQ(FormatString("%.100000g", 0.5f), "0.5");
}

TEST(FormatString, PieceEndsAtEmbeddedNul) {
  // A NUL character ends the piece, so %c with 0 adds nothing and %3c keeps only its two padding
  // blanks.
  EXPECT_EQ(FormatString("[%c]", 0), "[]");
  EXPECT_EQ(FormatString("[%3c]", 0), "[  ]");
}

TEST(SprintfFloat, FormatsIntoTheBuffer) {
  char buffer[16];
  // The return value is the count of characters written, not counting the terminator: "1.25" gives
  // 4.
  EXPECT_EQ(common::SprintfFloat(buffer, sizeof buffer, "%.2f", 1.25f), 4);
  EXPECT_STREQ(buffer, "1.25");
  EXPECT_EQ(common::SprintfFloat(buffer, sizeof buffer, "v=%g", 0.5f), 5);
  EXPECT_STREQ(buffer, "v=0.5");
}

TEST(SprintfFloat, FailsWithoutWritingPastTheBuffer) {
  char buffer[8] = "xxxxxxx";
  // "1.000000" needs 9 bytes including the terminator but only 4 are given: the call returns -1
  // and leaves an empty string in the buffer.
  EXPECT_EQ(common::SprintfFloat(buffer, 4, "%f", 1.0f), -1);  // "1.000000" does not fit
  EXPECT_STREQ(buffer, "");
  // A non-float conversion, %n, a null format and a null buffer each return -1.
  EXPECT_EQ(common::SprintfFloat(buffer, sizeof buffer, "%d", 1.0f), -1);
  EXPECT_EQ(common::SprintfFloat(buffer, sizeof buffer, "%n", 1.0f), -1);
  EXPECT_EQ(common::SprintfFloat(buffer, sizeof buffer, nullptr, 1.0f), -1);
  EXPECT_EQ(common::SprintfFloat(nullptr, 0, "%f", 1.0f), -1);
}

}  // namespace
