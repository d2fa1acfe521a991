// The "Int" and "Float" libraries through their dispatchers.
#include "scriptlibs/builtin/numberlibs.h"

#include <gtest/gtest.h>

#include <climits>

#include "base/sjis.h"
#include "tests/support/hllharness.h"

namespace {

using hllharness::CHLLHarness;
using numberlibs::FloatDispatcher;
using numberlibs::IntDispatcher;
using qeb43vm::CHLLArg;
using qeb43vm::CHLLValue;

// Calls Int function index with a reference to a fresh int variable holding value, then the width,
// and returns the string it yields.
std::string IntText(CHLLHarness& h, int index, int32_t value, int32_t width) {
  std::vector<CHLLArg> args = h.Args().RefInt(h.NewIntVariable(value)).Int(width).Build();
  CHLLValue result = h.Call(IntDispatcher, index, args);
  EXPECT_EQ(result.GetType(), qeb43vm::kTypeString);
  return h.ResultText(result);
}

// The Float functions take the value by reference, then the precision and the width.
std::string FloatText(CHLLHarness& h, int index, float value, int32_t precision, int32_t width) {
  std::vector<CHLLArg> args =
      h.Args().Ref(qeb43vm::kTypeRefFloat, h.NewFloatVariable(value)).Int(precision).Int(width).Build();
  CHLLValue result = h.Call(FloatDispatcher, index, args);
  EXPECT_EQ(result.GetType(), qeb43vm::kTypeString);
  return h.ResultText(result);
}

TEST(IntLibrary, Conversions) {
  CHLLHarness h;
  struct SCase {
    int index;
    int32_t value;
    int32_t width;
    std::string expected;
  };
  // Index 0 is decimal, 1 full-width, 2 upper-case hex, 3 lower-case hex, 4 a character code; a
  // width of 1 or less adds no padding, and -1 in hex shows all 32 bits. 33440 is 0x82A0 and comes
  // out as its two bytes, high first; 0 gives an empty string.
  const SCase cases[] = {
      {0, 42, 5, "00042"},
      {0, 42, 0, "42"},
      {0, 42, -3, "42"},
      {0, 42, 1, "42"},
      {0, -5, 3, "-05"},  // the sign counts in the width
      {0, INT32_MIN, 0, "-2147483648"},
      {1, 42, 0, SJIS("４２")},
      {1, -5, 3, SJIS("－０５")},
      {2, 255, 0, "FF"},
      {2, 255, 4, "00FF"},
      {2, -1, 0, "FFFFFFFF"},
      {3, 255, 0, "ff"},
      {3, 0xABC, 6, "000abc"},
      {4, 65, 0, "A"},
      {4, 33440, 0, "\x82\xA0"},
      {4, 0, 0, ""},
  };
  for (const SCase& c : cases)
    EXPECT_EQ(IntText(h, c.index, c.value, c.width), c.expected) << c.index << " " << c.value << " " << c.width;
}

TEST(FloatLibrary, Conversions) {
  CHLLHarness h;
  struct SCase {
    int index;
    float value;
    int32_t precision;
    int32_t width;
    std::string expected;
  };
  // -1.25 with precision 1 and width 6 uses %06.1f: sign and point count in the width, and the
  // exact half rounds to even, giving -001.2.
  const SCase cases[] = {
      {0, 3.14159f, 2, 0, "3.14"},
      {0, 2.5f, 3, 8, "0002.500"},
      {0, 2.5f, -1, 0, "2.500000"},  // the formatter's default precision
      {0, 2.5f, 0, 0, "2"},          // no point, no fraction (round half to even)
      {0, -1.25f, 1, 6, "-001.2"},
      {1, 1.5f, 1, 0, SJIS("１．５")},
      {1, -2.0f, 0, 3, SJIS("－０２")},
  };
  for (const SCase& c : cases)
    EXPECT_EQ(FloatText(h, c.index, c.value, c.precision, c.width), c.expected) << c.index << " " << c.value;
}

TEST(NumberLibraries, FormatsAndOddCalls) {
  // A positive width becomes a zero-padded width; a precision of -1 leaves the precision out,
  // while 0 keeps it as .0.
  EXPECT_EQ(numberlibs::IntFormat(5, 'd'), "%05d");
  EXPECT_EQ(numberlibs::IntFormat(0, 'X'), "%X");
  EXPECT_EQ(numberlibs::FloatFormat(3, 8, 'f'), "%08.3f");
  EXPECT_EQ(numberlibs::FloatFormat(-1, 0, 'F'), "%F");
  EXPECT_EQ(numberlibs::FloatFormat(0, 0, 'f'), "%.0f");

  CHLLHarness h;
  // A reference that leads nowhere reads as 0; unknown indices answer none.
  std::vector<CHLLArg> args = h.Args().RefInt({12345, 0}).Int(3).Build();
  // Page 12345 does not exist, so 0 is formatted with %03d.
  EXPECT_EQ(h.ResultText(h.Call(IntDispatcher, 0, args)), "000");
  args = h.Args().Build();
  EXPECT_EQ(h.ResultText(h.Call(FloatDispatcher, 0, args)), "0");  // precision 0
  // Int answers indices 0 to 4 and Float 0 to 1; any index outside those gets none.
  for (int index : {-1, 5}) {
    args.clear();
    EXPECT_TRUE(h.Call(IntDispatcher, index, args).IsNone());
  }
  for (int index : {-1, 2}) {
    args.clear();
    EXPECT_TRUE(h.Call(FloatDispatcher, index, args).IsNone());
  }
  // A width the formatter cannot fill leaves the conversion as written.
  EXPECT_EQ(IntText(h, 0, 7, 100000), "%0100000d");
}

}  // namespace
