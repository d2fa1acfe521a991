// The script's value formatting routines.
#include <gtest/gtest.h>

#include "vm/vmservices/valueformat.h"

namespace {

using qeb43vm::FormatFloatValue;
using qeb43vm::FormatIntValue;
using qeb43vm::FormatStringValue;

// Only the first %d-style conversion takes the value. A second one, or a conversion for another
// type such as %f or %X, stays as literal text. A star takes the value as the width, so "%*d" with
// 5 becomes "%5d".
TEST(ValueFormat, IntConversions) {
  struct SCase {
    std::string format;
    int32_t value;
    std::string expected;
  };
  const SCase cases[] = {
      {"%d / %d", 3, "3 / %d"},
      {"3 / %d", 4, "3 / 4"},
      {"%*d", 5, "%5d"},
      {"%5d", 42, "   42"},
      {"100%% %d", 7, "100% 7"},
      {"%f %d", 7, "%f 7"},
      {"%5D", -12, "\x81\x40\x81\x40\x81\x7C\x82\x50\x82\x51"},
      {"%b", 2, "true"},
      {"%b", 0, "false"},
      {"%c", 0x82A0, "\x82\xA0"},
      {"%c", 0x41, "A"},
      {"%c", 0, ""},
      {"[%c]", 0x8200, "[\x82]"},
      {"%x-%X", 255, "ff-%X"},
      {"%+05d", 42, "+0042"},
      {"%0*d", 3, "%03d"},
      {"\x82%d", 1, "\x82%d"},  // the "%" is the second byte of a two-byte character
      {"no conversion", 1, "no conversion"},
      {"%", 1, "%"},
      {"%99999d", 1, "%99999d"},  // does not fit the work buffer: the conversion text stays
  };
  // The format is streamed on failure so the failing case can be identified.
  for (const SCase& c : cases)
    EXPECT_EQ(FormatIntValue(c.format, c.value), c.expected) << c.format;
}

// Float and string formatting follow the same rules. A star width is not filled, and conversions
// for other types stay as text.
TEST(ValueFormat, FloatAndStringConversions) {
  EXPECT_EQ(FormatFloatValue("%.2f", 1.5f), "1.50");
  EXPECT_EQ(FormatFloatValue("%F", 2.5f), "\x82\x51\x81\x44\x82\x54\x82\x4F\x82\x4F\x82\x4F\x82\x4F\x82\x4F");
  EXPECT_EQ(FormatFloatValue("%*f", 1.5f), "%*f");
  EXPECT_EQ(FormatFloatValue("%d %f", 1.0f), "%d 1.000000");
  EXPECT_EQ(FormatStringValue("[%s]", "ab"), "[ab]");
  EXPECT_EQ(FormatStringValue("[%-4s]", "ab"), "[ab  ]");
  EXPECT_EQ(FormatStringValue("%d [%s]", "x"), "%d [x]");
  // The 12288-character argument does not fit, so the format comes back unchanged; one character
  // fewer is formatted in full.
  EXPECT_EQ(FormatStringValue("[%s]", std::string(12288, 'a')), "[%s]");
  EXPECT_EQ(FormatStringValue("[%s]", std::string(12287, 'a')), "[" + std::string(12287, 'a') + "]");
}

}  // namespace
