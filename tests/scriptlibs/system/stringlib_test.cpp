// The "String" library through its dispatcher.
#include "scriptlibs/system/stringlib.h"

#include <gtest/gtest.h>

#include <climits>
#include <variant>

#include "base/debugoutput.h"
#include "base/sjis.h"
#include "tests/scriptlibs/consolemode.h"
#include "tests/support/hllharness.h"
#include "tests/support/pagefixtures.h"

namespace {

using hllharness::CHLLHarness;
using qeb43vm::CHLLArg;
using qeb43vm::CHLLValue;
using scriptlibstest::CConsoleMode;
using stringlib::StringDispatcher;
namespace pf = pagefixtures;

// Positions in the dispatcher's table. kSplit is 35, so 36 is the first index past the end.
enum EFunction {
  kParseInt = 0,
  kParseFloat,
  kGetCharCount,
  kGetByteLength,
  kIsEmpty,
  kAppendChar,
  kRemoveLastChar,
  kEraseChars,
  kInsertText,
  kFindText,
  kFindLastText,
  kContains,
  kStartsWith,
  kEndsWith,
  kRegexSearch,
  kRegexSearchGroups,
  kRegexSearchAll,
  kRegexMatch,
  kRegexMatchGroups,
  kReplaceAll,
  kRegexReplace,
  kSubstringFrom,
  kSubstring,
  kPadLeft,
  kPadLeftWith,
  kPadRight,
  kPadRightWith,
  kToLower,
  kToUpper,
  kTrim,
  kTrimChars,
  kTrimLeft,
  kTrimLeftChars,
  kTrimRight,
  kTrimRightChars,
  kSplit,
};

using AnyArg = std::variant<int32_t, std::string, bool>;

// Appends the extras after whatever the builder already holds, in order: an int32_t becomes Int, a
// string becomes String and a bool becomes Bool.
std::vector<CHLLArg> BuildArgs(hllharness::CArgBuilder builder, const std::vector<AnyArg>& extra) {
  for (const AnyArg& arg : extra) {
    if (const int32_t* number = std::get_if<int32_t>(&arg))
      builder.Int(*number);
    else if (const std::string* text = std::get_if<std::string>(&arg))
      builder.String(*text);
    else
      builder.Bool(std::get<bool>(arg));
  }
  return builder.Build();
}

// Calls function `index` on a string value holding `text`.
CHLLValue Call(CHLLHarness& h, int index, const std::string& text, const std::vector<AnyArg>& extra = {}) {
  // The text is passed as a string value first, then the extras.
  std::vector<CHLLArg> args = BuildArgs(h.Args().String(text), extra);
  return h.Call(StringDispatcher, index, args);
}

// Calls an editing function on a string variable; the variable's new text.
std::string Edit(CHLLHarness& h, int index, const std::string& text, const std::vector<AnyArg>& extra = {}) {
  // The text is placed in a string page and passed as a string reference, so the editing function
  // can change it.
  const int32_t page = h.NewString(text);
  std::vector<CHLLArg> args = BuildArgs(h.Args().Page(pf::RefString(), page), extra);
  // Every editing function answers void; the result is read back from the page.
  EXPECT_EQ(h.Call(StringDispatcher, index, args).GetType(), qeb43vm::kTypeVoid);
  args.clear();
  const std::string after = h.PageText(page);
  // Releases the page that NewString made, after its text has been copied out.
  h.Pages().PageDec(page);
  return after;
}

// A reference-to-array-of-string type, matching what the group and all-match functions fill.
qeb43vm::CObjType RefStringArray() {
  qeb43vm::CObjType type(qeb43vm::kTypeRefArray);
  type.AddSubType(pf::String());
  return type;
}

// Calls a regular-expression function that fills an array; the array's
// texts afterwards (the array starts as {"old"}).
std::vector<std::string> CallGroups(CHLLHarness& h, int index, const std::string& text, const std::string& pattern,
                                    bool& result) {
  // The array starts as {"old"}, so a test can tell whether the call replaced it, emptied it or
  // left it alone.
  const int32_t array = h.NewStringArray({"old"});
  std::vector<CHLLArg> args = h.Args().String(text).Page(RefStringArray(), array).String(pattern).Build();
  CHLLValue value = h.Call(StringDispatcher, index, args);
  EXPECT_EQ(value.GetType(), qeb43vm::kTypeBool);
  result = value.GetValue() != 0;
  args.clear();
  std::vector<std::string> texts = h.ArrayTexts(array);
  h.Pages().PageDec(array);
  return texts;
}

TEST(StringLibrary, IndicesOutsideTheTableAnswerNone) {
  CHLLHarness h;
  // -1 lies below the table and 36 lies just past kSplit.
  for (int index : {-1, 36}) {
    std::vector<CHLLArg> args;
    EXPECT_TRUE(h.Call(StringDispatcher, index, args).IsNone()) << index;
  }
  EXPECT_STREQ(stringlib::StringLibrary().name, "String");
}

TEST(StringLibrary, FunctionsWithoutArgumentsAnswerTheirNeutralValue) {
  // A program may declare no arguments at all: every function must answer.
  CHLLHarness h;
  CConsoleMode console;
  CDebugOutputCapture capture;
  // Every index from 0 through kSplit is called with an empty argument list. The console mode and
  // capture keep any error report off the screen.
  for (int index = 0; index <= kSplit; ++index) {
    std::vector<CHLLArg> args;
    EXPECT_FALSE(h.Call(StringDispatcher, index, args).IsNone()) << index;
  }
}

// One call on a string value and the result it must give: an int, a bool or
// a text.
struct SCase {
  int index;
  std::string text;
  std::vector<AnyArg> extra;
  // The alternative held here decides which result type Check demands.
  AnyArg expected;
};

// For an int, Check demands kTypeInt and the exact value. For a bool, it demands kTypeBool and
// compares whether the value is nonzero. Otherwise it demands a string and compares its text.
void Check(CHLLHarness& h, const SCase& c) {
  CHLLValue result = Call(h, c.index, c.text, c.extra);
  if (const int32_t* number = std::get_if<int32_t>(&c.expected)) {
    EXPECT_EQ(result.GetType(), qeb43vm::kTypeInt) << c.index << " " << c.text;
    EXPECT_EQ(result.GetValue(), *number) << c.index << " " << c.text;
  } else if (const bool* flag = std::get_if<bool>(&c.expected)) {
    EXPECT_EQ(result.GetType(), qeb43vm::kTypeBool) << c.index << " " << c.text;
    EXPECT_EQ(result.GetValue() != 0, *flag) << c.index << " " << c.text;
  } else {
    EXPECT_EQ(result.GetType(), qeb43vm::kTypeString) << c.index << " " << c.text;
    EXPECT_EQ(h.ResultText(result), std::get<std::string>(c.expected)) << c.index << " " << c.text;
  }
}

TEST(StringLibrary, IntResults) {
  CHLLHarness h;
  // ParseInt skips leading blanks and stops at the first non-digit, so " 42abc" gives 42.
  // Full-width digits count, and an overflow clamps to INT32_MAX. FindText answers character
  // positions: "う" in "あいう" is at 2, not at byte 4. An empty needle finds 0 in "abc" but -1 in "".
  // Text is wrapped in std::string because a bare literal would select the bool alternative under
  // C++17 rules.
  const SCase cases[] = {
      {kParseInt, " 42abc", {}, 42},
      {kParseInt, "abc", {}, 0},
      {kParseInt, SJIS("１２３"), {}, 123},
      {kParseInt, SJIS("－３"), {}, 0},  // the full-width minus is not converted
      {kParseInt, "-17", {}, -17},
      {kParseInt, "99999999999", {}, INT32_MAX},
      {kGetCharCount, SJIS("あいう"), {}, 3},
      {kGetCharCount, SJIS("ａｂ１"), {}, 3},
      {kGetCharCount, "\xB1\xB2", {}, 2},  // half-width katakana
      {kGetCharCount, "a\x82", {}, 2},     // a lone lead byte at the end is one character
      {kGetCharCount, "", {}, 0},
      {kGetByteLength, SJIS("あいう"), {}, 6},
      {kGetByteLength, SJIS("ａｂ１"), {}, 6},
      {kGetByteLength, "\xB1\xB2", {}, 2},
      {kFindText, SJIS("あいう"), {SJIS("う")}, 2},
      {kFindText, "abcabc", {std::string("c")}, 2},
      {kFindText, "abc", {std::string("")}, 0},
      {kFindText, "", {std::string("")}, -1},
      {kFindText, "abc", {std::string("abcd")}, -1},
      // Ａ is 82 60: its trail byte is "`" but no match begins on a trail byte.
      {kFindText, SJIS("Ａ"), {std::string("`")}, -1},
      {kFindLastText, "abcabc", {std::string("bc")}, 4},
      {kFindLastText, SJIS("あいあい"), {SJIS("あ")}, 2},
      {kFindLastText, "abc", {std::string("x")}, -1},
      {kFindLastText, "abc", {std::string("")}, 2},
  };
  for (const SCase& c : cases)
    Check(h, c);
}

TEST(StringLibrary, ParseFloat) {
  CHLLHarness h;
  struct SCase {
    std::string text;
    float expected;
  } cases[] = {{SJIS("１２．５"), 12.5f}, {" 3.25x", 3.25f}, {"abc", 0.0f}, {SJIS("－３"), 0.0f}, {"-0.5", -0.5f}};
  for (const SCase& c : cases) {
    CHLLValue result = Call(h, kParseFloat, c.text);
    EXPECT_EQ(result.GetType(), qeb43vm::kTypeFloat);
    EXPECT_FLOAT_EQ(result.GetFloatValue(), c.expected) << c.text;
  }
}

TEST(StringLibrary, BoolResults) {
  CHLLHarness h;
  // EndsWith compares bytes, whereas FindText and ReplaceAll step by whole characters. So "`" is a
  // suffix of "Ａ" but is never found inside it.
  const SCase cases[] = {
      {kIsEmpty, "", {}, true},
      {kIsEmpty, "a", {}, false},
      {kContains, SJIS("あいう"), {SJIS("いう")}, true},
      {kContains, SJIS("あいう"), {std::string("x")}, false},
      {kStartsWith, "abc", {std::string("ab")}, true},
      {kStartsWith, "abc", {std::string("")}, true},
      {kStartsWith, "ab", {std::string("abc")}, false},
      {kEndsWith, "abc", {std::string("bc")}, true},
      {kEndsWith, "abc", {std::string("")}, true},
      {kEndsWith, "bc", {std::string("abc")}, false},
      // Bytewise: the trail byte of Ａ (82 60) equals the suffix "`".
      {kEndsWith, SJIS("Ａ"), {std::string("`")}, true},
  };
  for (const SCase& c : cases)
    Check(h, c);
}

TEST(StringLibrary, TextResults) {
  CHLLHarness h;
  const std::string fullWidthSpace = SJIS("　");
  // SubstringFrom and Substring count characters and clamp a negative start to 0 while keeping the
  // count, so (-3, 2) gives "あい". Padding widths count bytes. A two-byte fill is added only while
  // it fits, so width 6 on "ab" takes two full-width spaces. Fill 48 is '0'.
  const SCase cases[] = {
      {kReplaceAll, "aaa", {std::string("aa"), std::string("b")}, "ba"},
      {kReplaceAll, SJIS("あいあい"), {SJIS("い"), std::string("-")}, SJIS("あ-あ-")},
      {kReplaceAll, "abc", {std::string(""), std::string("x")}, "abc"},  // an empty search ends at once
      {kReplaceAll, SJIS("Ａ"), {std::string("`"), std::string("x")}, SJIS("Ａ")},
      {kSubstringFrom, SJIS("あいうえお"), {3}, SJIS("えお")},
      {kSubstringFrom, SJIS("あいう"), {-2}, SJIS("あいう")},
      {kSubstringFrom, SJIS("あいう"), {3}, ""},
      {kSubstring, SJIS("あいうえお"), {1, 2}, SJIS("いう")},
      {kSubstring, SJIS("あいうえお"), {1, 0}, ""},
      {kSubstring, SJIS("あいうえお"), {9, 2}, ""},
      {kSubstring, SJIS("あいうえお"), {-3, 2}, SJIS("あい")},
      {kSubstring, SJIS("あいうえお"), {3, 10}, SJIS("えお")},
      {kPadLeft, "ab", {5}, "   ab"},
      {kPadLeft, "abcdef", {5}, "abcdef"},
      {kPadLeftWith, "ab", {5, 48}, "000ab"},
      {kPadLeftWith, "ab", {5, 0x8140}, fullWidthSpace + "ab"},  // 3 bytes missing: one two-byte fill
      {kPadRight, "ab", {4}, "ab  "},
      {kPadRightWith, "ab", {6, 0x8140}, "ab" + fullWidthSpace + fullWidthSpace},
      {kPadLeftWith, "ab", {4, 0}, ""},     // a zero fill byte ends the text
      {kPadLeft, "ab", {INT32_MAX}, "ab"},  // beyond what a built text may hold: unchanged
      {kToLower, SJIS("AbＡＺｚ"), {}, SJIS("abａｚｚ")},
      {kToUpper, SJIS("aBａｚＡ"), {}, SJIS("ABＡＺＡ")},
      // ア is 83 41: its trail byte "A" is no letter.
      {kToLower, SJIS("ア"), {}, SJIS("ア")},
      {kTrim, fullWidthSpace + " abc " + fullWidthSpace, {}, "abc"},
      {kTrim, " \t\r\n\f\v", {}, ""},
      {kTrimLeft, "  a b  ", {}, "a b  "},
      {kTrimRight, "  a b  ", {}, "  a b"},
      {kTrimChars, SJIS("＊＊あ＊"), {SJIS("＊")}, SJIS("あ")},
      {kTrimLeftChars, "xxaxx", {std::string("x")}, "axx"},
      {kTrimRightChars, "xxaxx", {std::string("x")}, "xxa"},
      {kTrimChars, " a ", {std::string("")}, " a "},  // an empty set trims nothing
  };
  for (const SCase& c : cases)
    Check(h, c);
}

TEST(StringLibrary, EditsTheStringInPlace) {
  CHLLHarness h;
  struct SEdit {
    int index;
    std::string text;
    std::vector<AnyArg> extra;
    std::string expected;
  };
  // AppendChar writes the high byte, if any, then the low byte. EraseChars with a negative count
  // erases to the end, while a start at or past the length, or below 0, erases nothing. InsertText
  // clamps its position into the text, so 10 appends and -5 prepends.
  const SEdit cases[] = {
      {kAppendChar, "x", {0x82A0}, "x" + SJIS("あ")},
      {kAppendChar, "x", {65}, "xA"},
      {kAppendChar, "x", {0}, "x"},
      {kAppendChar, "x", {0x8200}, "x\x82"},  // a zero low byte ends what is appended
      {kAppendChar, "x", {-1}, "x\xFF"},
      {kRemoveLastChar, SJIS("aあ"), {}, "a"},
      {kRemoveLastChar, SJIS("あa"), {}, SJIS("あ")},
      {kRemoveLastChar, "", {}, ""},
      {kEraseChars, SJIS("あいうえ"), {1, 2}, SJIS("あえ")},
      {kEraseChars, SJIS("あいうえ"), {1, 10}, SJIS("あ")},
      {kEraseChars, SJIS("あいうえ"), {1, -1}, SJIS("あ")},
      {kEraseChars, SJIS("あいうえ"), {4, 1}, SJIS("あいうえ")},
      {kEraseChars, SJIS("あいうえ"), {-1, 1}, SJIS("あいうえ")},
      {kEraseChars, SJIS("あいうえ"), {0, 0}, SJIS("あいうえ")},
      {kInsertText, "abc", {1, std::string("XY")}, "aXYbc"},
      {kInsertText, "abc", {10, std::string("XY")}, "abcXY"},
      {kInsertText, "abc", {-5, std::string("XY")}, "XYabc"},
      {kInsertText, SJIS("あい"), {1, std::string("-")}, SJIS("あ-い")},
  };
  for (const SEdit& c : cases)
    EXPECT_EQ(Edit(h, c.index, c.text, c.extra), c.expected) << c.index << " " << c.text;

  // Without a string variable nothing happens and nothing fails.
  for (int index : {kAppendChar, kRemoveLastChar, kEraseChars, kInsertText}) {
    // The first argument is an int rather than a string page, so each editing function finds no
    // variable to change.
    std::vector<CHLLArg> args = h.Args().Int(5).Int(65).Build();
    EXPECT_EQ(h.Call(StringDispatcher, index, args).GetType(), qeb43vm::kTypeVoid) << index;
  }
}

TEST(StringLibrary, Split) {
  CHLLHarness h;
  struct SCase {
    std::string text;
    std::string separators;
    bool keep;
    std::vector<std::string> expected;
  };
  // When kept, each separator becomes its own element. When dropped, empty pieces go too, so
  // "a,,b," gives {"a", "b"}. An empty separator set returns the whole text, and an empty text
  // gives an empty array.
  const SCase cases[] = {
      {"a b", " ", true, {"a", " ", "b"}},
      {"a,,b,", ",", false, {"a", "b"}},
      {"a,,b,", ",", true, {"a", ",", ",", "b", ","}},
      {SJIS("あ、い。う"), SJIS("、。"), false, {SJIS("あ"), SJIS("い"), SJIS("う")}},
      {"abc", "", false, {"abc"}},
      {"", ",", false, {}},
  };
  for (const SCase& c : cases) {
    CHLLValue result = Call(h, kSplit, c.text, {c.separators, c.keep});
    EXPECT_EQ(result.GetType(), qeb43vm::kTypeArray) << c.text;
    // Split answers an array page whose element texts are read back.
    EXPECT_EQ(h.ArrayTexts(result.GetPage()), c.expected) << c.text;
  }
}

TEST(StringLibrary, RegularExpressions) {
  CHLLHarness h;
  EXPECT_EQ(Call(h, kRegexSearch, "abc", {std::string("b")}).GetValue(), 1);
  // RegexMatch demands the whole text, so "b" alone fails on "abc".
  EXPECT_EQ(Call(h, kRegexMatch, "abc", {std::string("b")}).GetValue(), 0);
  // Although "a" is tried first, the whole-text match still succeeds through the "ab" alternative.
  EXPECT_EQ(Call(h, kRegexMatch, "ab", {std::string("a|ab")}).GetValue(), 1);
  EXPECT_EQ(Call(h, kRegexSearch, SJIS("あいう"), {SJIS("い.$")}).GetValue(), 1);
  EXPECT_EQ(h.ResultText(Call(h, kRegexReplace, SJIS("あいう"), {SJIS("(い)"), SJIS("[$1$&]")})), SJIS("あ[いい]う"));

  bool found = false;
  // The second group takes no part: three elements, the last one empty.
  EXPECT_EQ(CallGroups(h, kRegexSearchGroups, "xaby", "(a)b|(c)", found), (std::vector<std::string>{"ab", "a", ""}));
  EXPECT_TRUE(found);
  EXPECT_TRUE(CallGroups(h, kRegexSearchGroups, "xyz", "(a)", found).empty()) << "no match frees the array";
  EXPECT_FALSE(found);
  EXPECT_EQ(CallGroups(h, kRegexMatchGroups, "key=12", "(\\w+)=(\\d+)", found),
            (std::vector<std::string>{"key=12", "key", "12"}));
  EXPECT_TRUE(found);
  // The trailing ";" keeps the whole-text match from succeeding, so the array is emptied and the
  // result is false.
  EXPECT_TRUE(CallGroups(h, kRegexMatchGroups, "key=12;", "(\\w+)=(\\d+)", found).empty());
  EXPECT_FALSE(found);
  EXPECT_EQ(CallGroups(h, kRegexSearchAll, SJIS("あ1い22う"), "\\d+", found), (std::vector<std::string>{"1", "22"}));
  EXPECT_TRUE(found);
  EXPECT_TRUE(CallGroups(h, kRegexSearchAll, "abc", "\\d", found).empty());
  EXPECT_FALSE(found);
}

TEST(StringLibrary, APatternErrorIsShownAndGivesTheFailureValue) {
  CHLLHarness h;
  CConsoleMode console;
  CDebugOutputCapture capture;
  const std::vector<AnyArg> pattern = {std::string("(")};
  // A malformed pattern answers 0 and reports the pattern, followed by the reason.
  EXPECT_EQ(Call(h, kRegexSearch, "abc", pattern).GetValue(), 0);
  std::vector<std::string> lines = capture.Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], SJIS("不正な正規表現【 ( 】です"));
  EXPECT_EQ(lines[2], "missing closing parenthesis");

  EXPECT_EQ(Call(h, kRegexMatch, "abc", pattern).GetValue(), 0);
  // A replacement with a malformed pattern returns the text unchanged.
  EXPECT_EQ(h.ResultText(Call(h, kRegexReplace, "abc", {std::string("("), std::string("x")})), "abc");

  // A pattern error leaves the groups array alone; a search for all matches
  // has emptied it first.
  bool found = true;
  // The groups array keeps {"old"}, whereas the all-matches call below has already emptied its
  // array before failing.
  EXPECT_EQ(CallGroups(h, kRegexSearchGroups, "abc", "(", found), std::vector<std::string>{"old"});
  EXPECT_FALSE(found);
  EXPECT_TRUE(CallGroups(h, kRegexSearchAll, "abc", "(", found).empty());
  EXPECT_FALSE(found);
}

}  // namespace
