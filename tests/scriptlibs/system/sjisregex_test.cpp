// Regular expressions on Shift-JIS text: the grammar, the iteration and
// replacement rules, byte fidelity and the budget that stops runaway
// patterns.
#include "scriptlibs/system/sjisregex.h"

#include <gtest/gtest.h>

#include "base/debugoutput.h"
#include "base/sjis.h"
#include "tests/scriptlibs/consolemode.h"

namespace {

using scriptlibstest::CConsoleMode;
using sjistext::ERegexResult;

// Shows nothing on screen; collects what a failure reports.
class RegexTest : public ::testing::Test {
protected:
  CConsoleMode m_console;
  CDebugOutputCapture m_capture;

  bool Errors() const { return !m_capture.Texts().empty(); }
};

std::vector<std::string> All(const std::string& text, const std::string& pattern) {
  std::vector<std::string> matches;
  sjistext::RegexSearchAll(text, pattern, matches);
  return matches;
}

std::string Replace(const std::string& text, const std::string& pattern, const std::string& format) {
  std::string out;
  sjistext::RegexReplace(text, pattern, format, out);
  return out;
}

bool Searches(const std::string& text, const std::string& pattern) {
  return sjistext::RegexSearch(text, pattern, false, nullptr) == ERegexResult::Match;
}

TEST_F(RegexTest, EcmaScriptGrammarOnWideCharacters) {
  struct SCase {
    std::string text;
    std::string pattern;
    bool found;
  };
  const SCase cases[] = {
      {SJIS("あいう"), SJIS("^あ.う$"), true},  // "." is one whole character
      {SJIS("漢字"), "^..$", true},
      {"ab\n", "ab$", false},  // "$" only at the very end
      {"a\nb", "a.b", false},  // "." stops at line ends
      {"a\rb", "a.b", false},
      {SJIS("a　b"), "a\\sb", true},  // the full-width space is white space
      {SJIS("a　b"), "a[\\s]b", true},
      {SJIS("a　b"), "a\\Sb", false},
      {"axb", "a\\Sb", true},
      {"axb", "a\\sb", false},
      {"a\x0B"
       "b",
       "a\\vb", true},  // \v is the vertical tab
      {"a b", "a\\vb", false},
      {"aq", "a\\q", true},  // an unknown letter escape is the letter
      {"ah", "a\\h", true},
      {"ak", "a\\k", true},     // \k without a group name is the letter k
      {"ak<", "a\\k<", true},
      {"ak", "a[\\k]", true},
      {"xyxy", "(?<n>xy)\\k<n>", true},  // \k<name> refers to its group
      {"xyk<n>", "(?<n>xy)\\k<n>", false},
      {"[:", "[[:]+", true},  // "[" in a class is a character
      {"x", "[^]", true},     // the empty negated class takes any character
      {"x", "[]", false},
      {"A", "\\u0041", true},
      {"A", "\\x41", true},
      {"aa", "(a)\\1", true},
      {"b", "(a)?\\1b", true},       // a group that took no part matches empty
      {"abc", "ABC", false},         // case-sensitive
      {SJIS("１２"), "\\d", false},  // \d is ASCII
      {"ab", "a(?=b)", true},
      {"ac", "a(?!b)", true},
  };
  for (const SCase& c : cases)
    EXPECT_EQ(Searches(c.text, c.pattern), c.found) << c.pattern;
  EXPECT_FALSE(Errors());
}

TEST_F(RegexTest, GroupsAndWholeMatches) {
  std::vector<std::string> groups;
  EXPECT_EQ(sjistext::RegexSearch(SJIS("名前=太郎"), SJIS("(.+)=(.+)"), true, &groups), ERegexResult::Match);
  EXPECT_EQ(groups, (std::vector<std::string>{SJIS("名前=太郎"), SJIS("名前"), SJIS("太郎")}));
  EXPECT_EQ(sjistext::RegexSearch("xaby", "(a)(x)?b", false, &groups), ERegexResult::Match);
  EXPECT_EQ(groups, (std::vector<std::string>{"ab", "a", ""}));
  EXPECT_EQ(sjistext::RegexSearch("xab", "ab", true, nullptr), ERegexResult::NoMatch);
  EXPECT_EQ(sjistext::RegexSearch("", "", true, nullptr), ERegexResult::Match);
}

TEST_F(RegexTest, AllMatchesAndEmptyMatches) {
  EXPECT_EQ(All(SJIS("あいあう"), SJIS("あ.")), (std::vector<std::string>{SJIS("あい"), SJIS("あう")}));
  EXPECT_EQ(All("aaaa", "aa"), (std::vector<std::string>{"aa", "aa"}));
  // After an empty match a non-empty one at the same place is taken first.
  EXPECT_EQ(All("baa", "a*"), (std::vector<std::string>{"", "aa", ""}));
  EXPECT_EQ(All("ab", "a|"), (std::vector<std::string>{"a", "", ""}));
  EXPECT_EQ(All("", "x*"), std::vector<std::string>{""});
  EXPECT_EQ(All(SJIS("あい"), ""), (std::vector<std::string>{"", "", ""}));
}

TEST_F(RegexTest, ReplacementFormats) {
  struct SCase {
    std::string text;
    std::string pattern;
    std::string format;
    std::string expected;
  };
  const SCase cases[] = {
      {"abc", "b", "[$&]", "a[b]c"},
      {"abc", "(b)", "<$1>", "a<b>c"},
      {"abc", "b", "$$", "a$c"},
      {"abc", "b", "$`|$'", "aa|cc"},
      {"abc", "b", "$2$0$", "a$2$0$c"},  // no such group, no $0: copied as written
      {"abcdefghijk", "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)", "$11$10$1", "kja"},
      {"ab", "(a)", "$01", "ab"},  // $01 is group 1
      {"abc", "", "-", "-a-b-c-"},
      {SJIS("あいう"), SJIS("い"), SJIS("＄$&"), SJIS("あ＄いう")},
      {"a.b.c", "\\.", "", "abc"},
  };
  for (const SCase& c : cases)
    EXPECT_EQ(Replace(c.text, c.pattern, c.format), c.expected) << c.pattern << " " << c.format;
  EXPECT_FALSE(Errors());
}

TEST_F(RegexTest, BytesWithoutAUnicodeFormSurviveAndMatchThemselves) {
  // 0x80, 0xA0 and 0xFD are characters of their own without a Unicode form
  // here; 0x85 0x40 is a two-byte character outside the tables; 0x82 at the
  // end is a lone lead byte.
  const std::string odd = "\x80x\xA0\x85\x40y\xFD\x82";
  EXPECT_EQ(Replace(odd, "[xy]", "-"), "\x80-\xA0\x85\x40-\xFD\x82");
  EXPECT_EQ(All(odd, "\xFD"), std::vector<std::string>{"\xFD"});
  EXPECT_EQ(All(odd, "\x85\x40."), std::vector<std::string>{"\x85\x40y"});
  EXPECT_EQ(All(odd, "\x82"), std::vector<std::string>{"\x82"});  // a lone lead byte
  EXPECT_EQ(sjistext::ToWide("\x80"), std::vector<uint32_t>{0xF0080});
  EXPECT_EQ(sjistext::ToWide(SJIS("あｱA")), (std::vector<uint32_t>{0x3042, 0xFF71, 0x41}));
  EXPECT_FALSE(Errors());
}

TEST_F(RegexTest, MalformedPatternsAreReported) {
  const char* patterns[] = {"(", "a)", "[a", "*a", "a{2,1}", "\\", "(?<=a+)b"};
  for (const char* pattern : patterns) {
    m_capture.Clear();
    EXPECT_EQ(sjistext::RegexSearch("abc", pattern, false, nullptr), ERegexResult::Failed) << pattern;
    const std::vector<std::string> lines = m_capture.Lines();
    ASSERT_GE(lines.size(), 3u) << pattern;
    EXPECT_EQ(lines[1], SJIS("不正な正規表現【 ") + pattern + SJIS(" 】です"));
    EXPECT_FALSE(lines[2].empty());
  }
  std::string out = "stale";
  EXPECT_FALSE(sjistext::RegexReplace("abc", "(", "x", out));
  EXPECT_EQ(out, "abc");
  // Nesting far beyond any real pattern is refused, not recursed into.
  EXPECT_EQ(sjistext::RegexSearch("a", std::string(5000, '(') + "a" + std::string(5000, ')'), false, nullptr),
            ERegexResult::Failed);
}

TEST_F(RegexTest, RunawayBacktrackingFailsWithTheRegexError) {
  // Exponential at one place, and exponential-but-short at every place of a
  // long text: both exhaust the operation's budget instead of hanging.
  const std::string exponential = std::string(40, 'a') + "!";
  EXPECT_EQ(sjistext::RegexSearch(exponential, "^(a|aa)+$", false, nullptr), ERegexResult::Failed);
  std::string segments;
  for (int i = 0; i < 200; ++i)
    segments += std::string(20, 'a') + "X";
  segments += "y";
  std::vector<std::string> matches;
  EXPECT_EQ(sjistext::RegexSearchAll(segments, "(?:a|a)*y", matches), ERegexResult::Failed);
  EXPECT_TRUE(matches.empty());
  const std::vector<std::string> lines = m_capture.Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], SJIS("不正な正規表現【 ^(a|aa)+$ 】です"));
  EXPECT_EQ(lines[2], "match limit exceeded");
}

TEST_F(RegexTest, LongTextsNeedNoDeepRecursion) {
  const std::string text = std::string(200000, 'a') + "b";
  EXPECT_TRUE(Searches(text, "^(?:a|c)*b$"));
  EXPECT_EQ(All(text, "(a)+").size(), 1u);
  EXPECT_FALSE(Errors()) << testing::PrintToString(m_capture.Lines());
}

}  // namespace
