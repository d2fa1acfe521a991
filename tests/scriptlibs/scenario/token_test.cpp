// The scenario tokeniser: token kinds, delimiters, numbers, quotes,
// comments, Shift-JIS characters, places and backtracking.
#include "scriptlibs/scenario/token.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using advengine::CToken;
using advengine::CTokenAnalyser;
using Tokens = std::vector<std::pair<int, std::string>>;

// Every token up to the end; a read that does not move on would show as a
// run of tokens far longer than the text.
Tokens Read(const std::string& text) {
  CTokenAnalyser analyser(text.data(), text.data() + text.size());
  Tokens tokens;
  for (size_t guard = 0; guard <= text.size() + 1; ++guard) {
    const CToken token = analyser.Next();
    if (token.kind == advengine::kTokenEnd)
      return tokens;
    tokens.emplace_back(token.kind, token.text);
  }
  ADD_FAILURE() << "the tokeniser did not reach the end of: " << text;
  return tokens;
}

TEST(ScenarioTokens, KindsAndDelimiters) {
  const struct {
    const char* text;
    Tokens expected;
  } cases[] = {
      {"", {}},
      {"foo=bar", {{1, "foo=bar"}}},
      {"foo = bar", {{1, "foo"}, {28, "="}, {1, "bar"}}},
      {"a==1", {{1, "a==1"}}},
      {"(x)==1", {{6, "("}, {1, "x"}, {7, ")"}, {28, "="}, {28, "="}, {2, "1"}}},
      {"1.5f)", {{3, "1.5"}, {7, ")"}}},
      {"1.5fx", {{3, "1.5"}, {1, "fx"}}},
      {"2f", {{2, "2"}, {1, "f"}}},
      {"1.2.3", {{3, "1.2"}, {9, "."}, {2, "3"}}},
      {"-5", {{18, "-"}, {2, "5"}}},
      {"12ab", {{2, "12"}, {1, "ab"}}},
      {"x.y", {{1, "x"}, {9, "."}, {1, "y"}}},
      {"[a,b];{}", {{13, "["}, {1, "a"}, {8, ","}, {1, "b"}, {14, "]"}, {12, ";"}, {15, "{"}, {16, "}"}}},
      {"a#b #c", {{1, "a#b"}, {1, "#c"}}},
      {"a\tb\r\nc\x81\x40"
       "d",
       {{1, "a"}, {1, "b"}, {1, "c"}, {1, "d"}}},
      {"\x82\xA0x(\x95\x5C)", {{1, "\x82\xA0x"}, {6, "("}, {1, "\x95\x5C"}, {7, ")"}}},
      // A lone "/" starts no comment and is read as a word of its own.
      {"a / b/", {{1, "a"}, {1, "/"}, {1, "b"}, {1, "/"}}},
      {"/", {{1, "/"}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Read(c.text), c.expected) << c.text;
}

TEST(ScenarioTokens, QuotedTexts) {
  const struct {
    const char* text;
    Tokens expected;
  } cases[] = {
      {"'it\\'s'", {{5, "it's"}}},
      {"\"C:\\dir\"", {{4, "C:\\dir"}}},
      {"\"say \\\"hi\\\"\"", {{4, "say \"hi\""}}},
      {"'a\"b' \"a'b\"", {{5, "a\"b"}, {4, "a'b"}}},
      // The trail byte of "表" is a backslash; it escapes nothing.
      {"'\x95\x5C'x", {{5, "\x95\x5C"}, {1, "x"}}},
      // An unclosed quote ends at its line break, which stays for the next read.
      {"'abc\ndef", {{5, "abc"}, {1, "def"}}},
      {"\"open", {{4, "open"}}},
      {"'ends\\", {{5, "ends\\"}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Read(c.text), c.expected) << c.text;
}

TEST(ScenarioTokens, Comments) {
  const struct {
    const char* text;
    Tokens expected;
  } cases[] = {
      {"a // note\nb ## note\nc", {{1, "a"}, {1, "b"}, {1, "c"}}},
      {".line comment\nx\n.another", {{1, "x"}}},
      {"a/* x /* y */ z */b", {{1, "a"}, {1, "b"}}},
      // Stepped over whole, "\x81*" is one character: its "*" closes nothing.
      {"/*\x81*/ x */y", {{1, "y"}}},
      {"a /* never closed */ /* b", {{1, "a"}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Read(c.text), c.expected) << c.text;
  // A "." right after a NUL byte starts a line comment as well.
  const std::string afterNul("a\0.hidden\nb", 11);
  EXPECT_EQ(Read(afterNul), (Tokens{{1, std::string("a\0", 2)}, {1, "b"}}));
}

TEST(ScenarioTokens, LinesAndColumnsCountCharacters) {
  const std::string text = "ab cd\n  \x82\xA0 x\n\n/* c\n */ y";
  CTokenAnalyser analyser(text.data(), text.data() + text.size());
  const std::vector<std::pair<int, int>> expected = {{1, 1}, {1, 4}, {2, 3}, {2, 5}, {5, 5}};
  for (const auto& [line, column] : expected) {
    const CToken token = analyser.Next();
    EXPECT_EQ(token.line, line) << token.text;
    EXPECT_EQ(token.column, column) << token.text;
  }
  EXPECT_EQ(analyser.Next().kind, advengine::kTokenEnd);
}

TEST(ScenarioTokens, PutBackAndSavedPositions) {
  const std::string text = "a b c";
  CTokenAnalyser analyser(text.data(), text.data() + text.size());
  EXPECT_FALSE(analyser.AtEnd());
  EXPECT_EQ(analyser.Next().text, "a");
  analyser.Push();
  EXPECT_EQ(analyser.Next().text, "b");
  analyser.PutBack();
  EXPECT_EQ(analyser.Next().text, "b") << "put back undoes the last read";
  analyser.Restore();
  EXPECT_EQ(analyser.Next().text, "b") << "restore returns to the saved position";
  analyser.Push();
  EXPECT_EQ(analyser.Next().text, "c");
  analyser.Drop();
  EXPECT_TRUE(analyser.AtEnd());
  analyser.Restore();  // nothing saved: stays
  EXPECT_TRUE(analyser.AtEnd());
}

}  // namespace
