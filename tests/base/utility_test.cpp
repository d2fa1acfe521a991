/*
 * Checks the common helpers: parsing one leading integer, turning numbers into text, ordered pair
 * replacement that steps over two-byte characters, processor feature queries, and converting
 * floats to an integer point with clamping.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "base/utility.h"

namespace {

using common::ReplacePairs;

TEST(Utility, ParseIntReadsOneLeadingNumber) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  // Leading whitespace and one sign are skipped, then digits are read up to the first non-digit.
  // Text with no digit right after the optional sign fails and leaves out untouched. 4294967297 is
  // 2^32 + 1, so keeping the low 32 bits gives 1.
  const Case cases[] = {
      {"42", true, 42},
      {"  -17abc", true, -17},
      {"+8", true, 8},
      {"\t\n5 6", true, 5},
      {"2147483647", true, INT_MAX},
      {"-2147483648", true, INT_MIN},
      {"4294967297", true, 1},  // beyond 32 bits: the low 32 bits
      {"", false, 0},
      {"abc", false, 0},
      {"-", false, 0},
      {"- 5", false, 0},
  };
  for (const Case& c : cases) {
    int out = -999;
    EXPECT_EQ(common::ParseInt(c.text, out), c.ok) << c.text;
    EXPECT_EQ(out, c.ok ? c.value : -999) << c.text;
  }
  int out = 3;
  // A null pointer fails without writing to out.
  EXPECT_FALSE(common::ParseInt(static_cast<const char*>(nullptr), out));
  EXPECT_EQ(out, 3);
}

TEST(Utility, NumbersToText) {
  EXPECT_EQ(common::IntToString(0), "0");
  EXPECT_EQ(common::IntToString(INT_MIN), "-2147483648");
  EXPECT_EQ(common::FloatToString(1.5f), "1.500000");
  EXPECT_EQ(common::FloatToString(-0.25f), "-0.250000");
  // 3.0e38f prints as 39 integer digits, a point and six decimals: 39 + 1 + 6 = 46 characters.
  EXPECT_EQ(common::FloatToString(3.0e38f).size(), 46u);  // the longest value fits
}

TEST(Utility, ReplaceAllAppliesPairsInOrderWithoutRescanning) {
  struct Case {
    const char* name;
    std::string text;
    ReplacePairs pairs;
    std::string result;
  };
  const std::string so = "\x83\x5C";  // a two-byte character whose trail byte is '\'
  const std::string at = "\x81\x40";  // the ideographic space: trail byte '@'
  // Each pair is applied to the output of the previous pair. Within one pass, matches do not
  // overlap and inserted text is not searched again. Matching advances by whole characters, so a
  // key never matches at a two-byte character's trail byte or across a character boundary.
  const std::vector<Case> cases = {
      {"matches do not overlap", "aaa", {{"aa", "b"}}, "ba"},
      {"later pairs see earlier output", "ab", {{"a", "b"}, {"b", "c"}}, "cc"},
      {"replacement is not scanned again", "a", {{"a", "aa"}}, "aa"},
      {"no match", "xyz", {{"q", "r"}}, "xyz"},
      {"empty key changes nothing", "abc", {{"", "X"}}, "abc"},
      {"empty text", "", {{"a", "b"}}, ""},
      {"trail byte backslash is not a character", so + "\\", {{"\\", "/"}}, so + "/"},
      {"trail byte at-sign is not a character", at + "@" + at, {{"@", "_"}}, at + "_" + at},
      {"key across a character boundary", so + "n", {{"\\n", "!"}}, so + "n"},
      {"two-byte keys match whole characters", "a" + so + "b", {{so, "-"}}, "a-b"},
      {"a lone lead byte at the end is copied", "x\x83", {{"x", "y"}}, "y\x83"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(common::ReplaceAll(c.text, c.pairs), c.result) << c.name;
}

TEST(Utility, ProcessorFeaturesAgreeWithEachOther) {
  // Every processor with SSE2 has SSE; on x86-64 both are always there.
  if (common::IsSSE2Supported()) {
    EXPECT_TRUE(common::IsSSESupported());
  }
#if defined(__x86_64__)
  EXPECT_TRUE(common::IsSSE2Supported());
#endif
}

TEST(Utility, PointFromFloatsTruncatesTowardZero) {
  EXPECT_EQ(common::PointFromFloats(1.9f, -1.9f), common::CPoint(1, -1));
  EXPECT_EQ(common::PointFromFloats(-0.5f, 0.5f), common::CPoint(0, 0));
  // NaN maps to 0 and out-of-range values clamp to INT_MAX or INT_MIN, where a plain conversion
  // would be undefined.
  EXPECT_EQ(common::PointFromFloats(NAN, 1e20f), common::CPoint(0, INT_MAX));
  EXPECT_EQ(common::PointFromFloats(-1e20f, -INFINITY), common::CPoint(INT_MIN, INT_MIN));
}

}  // namespace
