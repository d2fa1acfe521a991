// Watch and condition expressions: what compiles, how it groups, and what
// every operator, literal and cast gives; names are read from a paused
// sample machine (tests/support/debugmachine.h).
#include "devtools/debugger/expression.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/sjis.h"
#include "tests/support/debugmachine.h"

namespace {

using qvanalysis::CompiledExpression;
using qvanalysis::CompileExpression;
using qvanalysis::EvaluateExpressionAsCondition;
using qvanalysis::EvaluateExpressionToText;
using qvanalysis::SEvaluationContext;

constexpr const char* kNoCompile = "<does not compile>";
constexpr const char* kInvalid = "<invalid>";

// The text's value as text, kInvalid, or kNoCompile.
std::string Evaluate(const std::string& text, const SEvaluationContext& context) {
  CompiledExpression expression;
  if (!CompileExpression(expression, text))
    return kNoCompile;
  std::string value = "unchanged";
  if (!EvaluateExpressionToText(expression, value, context)) {
    EXPECT_EQ(value, "unchanged") << text;
    return kInvalid;
  }
  return value;
}

struct SCase {
  std::string text;
  std::string expected;
};

void RunCases(const SCase* begin, const SCase* end, const SEvaluationContext& context) {
  for (const SCase* c = begin; c != end; ++c)
    EXPECT_EQ(Evaluate(c->text, context), c->expected) << "expression: " << c->text;
}

template <size_t N>
void RunCases(const SCase (&cases)[N], const SEvaluationContext& context) {
  RunCases(cases, cases + N, context);
}

TEST(DebuggerExpression, LiteralsAndDelimiters) {
  const SEvaluationContext none;
  const SCase cases[] = {
      // numbers
      {"0x1F", "31"},
      {"0X1f", "31"},
      {"0x1", "1"},
      {"0xFFFFFFFF", "-1"},
      {"0x100000001", "1"},  // modulo 2^32
      {"0x+1", kNoCompile},  // the prefix needs a digit
      {"0x", kNoCompile},
      {"0xG", kNoCompile},
      {"0b101", "5"},
      {"0b+1", "1"},  // "0b" alone is 0
      {"0b2", kNoCompile},
      {"0B1", kNoCompile},
      {"4294967297", "1"},
      {"1.25", "1.250000"},
      {"1.", "1.000000"},
      {"12abc", kNoCompile},
      {"1.5x", kNoCompile},
      // characters
      {"'A'", "65"},
      {"'\\n'", "10"},
      {"'\\''", "39"},
      {"'\\'", "92"},  // a backslash not followed by a closed escape is itself
      {"'" + SJIS("あ") + "'", std::to_string(0x82 * 256 + 0xA0)},
      {"'ab'", kNoCompile},
      {"''", kNoCompile},
      // strings
      {"\"a\\tb\"", "a\tb"},
      {"\"say \\\"hi\\\"\"", "say \"hi\""},
      {"\"a\\qb\"", "a\\qb"},  // an unknown escape keeps the backslash
      {"\"" + SJIS("表") + "\"", kNoCompile},  // its trail byte 0x5C escapes the closing quote
      {"\"open", kNoCompile},
      {"\"\"", ""},
      // words
      {"true", "true"},
      {"false", "false"},
      {"NULL", kInvalid},
      {"unknown", kInvalid},
      // delimiters: "!", "?", ":" and quotes are none
      {"a!=b", kNoCompile},
      {"x ? 1: 2", kNoCompile},
      {"x?1:2", kInvalid},  // one name
      {"1 !== 2", kInvalid},
      {"1 = 2", kNoCompile},
      {"\"ab\"==\"ab\"", "true"},
      {"\"ab\" == \"ab\"", "true"},
      {"", kNoCompile},
      {" \t\r\n", kNoCompile},
      {"a b", kNoCompile},
      {"1 2", kNoCompile},
      {"()", kNoCompile},
      {"(int)1", kNoCompile},
      {"1 ]", kNoCompile},
      {"1 @ 2", kNoCompile},
  };
  RunCases(cases, none);
}

TEST(DebuggerExpression, Grouping) {
  const SEvaluationContext none;
  const SCase cases[] = {
      {"7 - 2 - 1", "4"},
      {"2 + 3 * 4", "14"},
      {"(2 + 3) * 4", "20"},
      {"2 * 3 + 4", "10"},
      {"1 << 2 + 1", "8"},
      {"1 + 2 == 3 && 4 > 3", "true"},
      {"1 | 2 ^ 3 & 6", "1"},  // 1 | (2 ^ (3 & 6))
      {"- - 1", "1"},
      {"!!-1", "true"},  // prefixes nest from the right
      {"-!0", "-1"},
      {"~-1", "0"},
      {"string -1", "-1"},
      {"bool -1", "true"},
      {"int 3.7", "3"},
      {"int(3.7) + 1", "4"},
      {"int 3.7 + 1", "4"},  // (int 3.7) + 1
      {"-(1.5)", "-1.500000"},
      {"1 ? 2 : 3", "2"},
      {"0 ? 2 : 3", "3"},
      {"0 ? 1 : 0 ? 2 : 3", "3"},  // ((0 ? 1 : 0) ? 2 : 3)
      {"1 ? 1 : 0 ? 2 : 3", "2"},
      {"1 + 1 ? 5 : 6", "5"},
      {"0 ? 5 : 1 + 1", "2"},
      {"1 ? (0 ? 1 : 2) : 3", "2"},
      {"1 ? 0 ? 7 : 8 : 9", "8"},
      {"\"s\" ? 1 : 2", kInvalid},
      {"1.5 ? 1 : 2", "1"},
      {"1 ? 2", kInvalid},  // no else-branch
      {"0 ? 2", kInvalid},
      {"(1 + 2", "3"},      // a nested part that reaches the end ends there
      {"1 +", kInvalid},
      {"-", kInvalid},
      {"int", kInvalid},
  };
  RunCases(cases, none);
}

TEST(DebuggerExpression, OperatorsAndCasts) {
  const SEvaluationContext none;
  const SCase cases[] = {
      {"7 / 2", "3"},
      {"-7 / 2", "-3"},
      {"-7 % 2", "-1"},
      {"7.0 / 2", "3.500000"},
      {"1 / 0.0", "inf"},
      {"1 / 0", kInvalid},
      {"1 % 0", kInvalid},
      {"0x80000000 / -1", kInvalid},
      {"0x80000000 % -1", kInvalid},
      {"0x7FFFFFFF + 1", "-2147483648"},
      {"-0x80000000", "-2147483648"},
      {"0x10000 * 0x10000", "0"},
      {"5 % 2.0", kInvalid},
      {"1 << 33", "2"},
      {"-8 >> 1", "-4"},
      {"1.0 << 1", kInvalid},
      {"6 & 3", "2"},
      {"6 | 3", "7"},
      {"6 ^ 3", "5"},
      {"\"ab\" + \"c\"", "abc"},
      {"\"ab\" + 1", kInvalid},
      {"\"ab\" - \"a\"", kInvalid},
      {"\"ab\" < \"abc\"", "true"},
      {"\"b\" > \"abc\"", "true"},
      {"\"" + SJIS("あ") + "\" > \"z\"", "true"},  // unsigned bytes
      {"\"%d items\" % 3", "3 items"},
      {"\"%s!\" % \"hi\"", "hi!"},
      {"\"%.2f\" % 1.5", "1.50"},
      {"\"%d\" % true", "1"},
      {"3 % \"x\"", kInvalid},
      {"\"%d\" % NULL", kInvalid},
      {"true + true", "2"},
      {"true == 1", "true"},
      {"2 == 2.0", "true"},
      {"1 < 1.5", "true"},
      {"!0.0", "true"},
      {"!2", "false"},
      {"~0", "-1"},
      {"~1.0", kInvalid},
      {"-\"a\"", kInvalid},
      {"+true", "1"},
      {"1 && 0", "false"},
      {"1.5 && 2", "true"},
      {"0 || 0.0", "false"},
      {"\"a\" && 1", kInvalid},
      {"NULL == NULL", kInvalid},
      {"NULL === NULL", kInvalid},
      {"1 === 1", kInvalid},
      {"string 1.5", "1.500000"},
      {"string true", "true"},
      {"string 12", "12"},
      {"string \"s\"", "s"},
      {"int \"12\"", kInvalid},
      {"float true", kInvalid},
      {"float 2", "2.000000"},
      {"bool 1.0", kInvalid},
      {"bool 2", "true"},
      {"int 2.9", "2"},
      {"int -2.9", "-2"},
      {"int (3000000.0 * 1000)", "2147483647"},
      {"int (-3000000.0 * 1000)", "-2147483648"},
      {"4294967297.5", "1.500000"},  // the whole part is taken modulo 2^32 as well
      {"int (0.0 / 0.0)", "0"},
      {"string NULL", kInvalid},
  };
  RunCases(cases, none);
}

TEST(DebuggerExpression, Conditions) {
  const SEvaluationContext none;
  const std::pair<const char*, bool> cases[] = {
      {"0", false},       {"1", true},        {"-1", true},         {"0.0", false}, {"0.0 / 0.0", true},
      {"false", false},   {"true", true},     {"\"\"", true},        {"NULL", false}, {"1 / 0", false},
      {"unknown", false}, {"0 ? 1 : 0", false}, {"int 0.5", false},
  };
  for (const auto& [text, expected] : cases) {
    CompiledExpression expression;
    ASSERT_TRUE(CompileExpression(expression, text)) << text;
    EXPECT_EQ(EvaluateExpressionAsCondition(expression, none), expected) << text;
  }
  CompiledExpression empty;
  EXPECT_FALSE(EvaluateExpressionAsCondition(empty, none));
  std::string text = "kept";
  EXPECT_FALSE(EvaluateExpressionToText(empty, text, none));
  EXPECT_EQ(text, "kept");

  // A failed compile drops the old tree.
  CompiledExpression expression;
  ASSERT_TRUE(CompileExpression(expression, "1"));
  EXPECT_FALSE(CompileExpression(expression, "1 2"));
  EXPECT_EQ(expression, nullptr);
}

// Breakpoint files and the tool are outside input: nesting, token count and
// length are bounded, so no text can exhaust the stack.
TEST(DebuggerExpression, LimitsOfNestingAndLength) {
  const SEvaluationContext none;
  const auto nested = [](int depth, const char* open, const char* close) {
    std::string text;
    for (int i = 0; i < depth; ++i)
      text += open;
    text += "1";
    for (int i = 0; i < depth; ++i)
      text += close;
    return text;
  };
  const int limit = qvanalysis::kMaxExpressionNesting;
  EXPECT_EQ(Evaluate(nested(limit, "(", ")"), none), "1");
  EXPECT_EQ(Evaluate(nested(limit + 1, "(", ")"), none), kNoCompile);
  EXPECT_EQ(Evaluate(nested(limit, "-", ""), none), "1");
  EXPECT_EQ(Evaluate(nested(limit + 1, "-", ""), none), kNoCompile);
  EXPECT_EQ(Evaluate(nested(limit / 2, "(-", ")"), none), "1");
  EXPECT_EQ(Evaluate(nested(limit / 2 + 1, "(-", ")"), none), kNoCompile);
  EXPECT_EQ(Evaluate(nested(limit, "1 ? ", " : 0"), none), "1");
  EXPECT_EQ(Evaluate(nested(limit + 1, "1 ? ", " : 0"), none), kNoCompile);
  EXPECT_EQ(Evaluate(std::string(4000, '('), none), kNoCompile);
  EXPECT_EQ(Evaluate(std::string(4000, '!') + "1", none), kNoCompile);

  // A long chain groups left-deep: bounded by the token count.
  std::string chain = "1";
  for (int i = 1; i < qvanalysis::kMaxExpressionTokens / 2; ++i)
    chain += "+1";
  EXPECT_EQ(Evaluate(chain, none), std::to_string(qvanalysis::kMaxExpressionTokens / 2));
  EXPECT_EQ(Evaluate(chain + "+1+1", none), kNoCompile);

  const std::string longName(qvanalysis::kMaxExpressionLength, 'a');
  EXPECT_EQ(Evaluate(longName, none), kInvalid);
  EXPECT_EQ(Evaluate(longName + "a", none), kNoCompile);
  // The text ends at its first zero byte.
  EXPECT_EQ(Evaluate(std::string("1 + 2\0 junk", 11), none), "3");
}

class DebuggerExpressionOnMachine : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(debugmachine::BuildSampleWorld(machine, world)); }

  debugmachine::CDebugMachine machine;
  debugmachine::SSampleWorld world;
};

TEST_F(DebuggerExpressionOnMachine, NamesMembersAndElements) {
  const SCase cases[] = {
      {"level", "50"},          // the innermost frame's local
      {"score", "99"},          // the running method's member before the global
      {"title", "Local"},       // an outer frame's local before the global
      {"n", "2"},               // the innermost activation
      {"ratio * 4", "2.000000"},
      {"flag && level > 10", "true"},
      {"mode", "2"},
      {"mode + 1", "3"},
      {"origin.x", "3"},
      {"origin.y * 2", "3.000000"},
      {"origin . x", "3"},
      {"origin.(x)", "3"},  // evaluated for the name it carries
      {"origin.z", kInvalid},
      {"origin.x.y", kInvalid},
      {"level.x", kInvalid},
      {"player.name + \"!\"", "Hero!"},
      {"\"%s has \" % player.name % \"\" + string(player.score)", "Hero has 99"},
      {"string player.score", kInvalid},  // (string player).score: "." groups with the cast
      {"values[3]", "3"},
      {"values[24] + values[0]", "24"},
      {"values[25]", kInvalid},
      {"values[-1]", kInvalid},
      {"values[1.0]", kInvalid},
      {"values[true]", kInvalid},
      {"values[origin.x]", "3"},
      {"values[values[2]]", "2"},
      {"points[1].x", "2"},
      {"points[2].y", "1.500000"},
      {"points[0][0]", kInvalid},
      {"origin[0]", kInvalid},
      {"root.c.c.c.c", ""},    // the struct at depth 4 is valid ...
      {"root.c.c.c.c.v", kInvalid},  // ... and keeps its members unread
      {"pointer", "3"},
      {"pointer + 1", "4"},
      {"pointer === NULL", "false"},
      {"pointer !== NULL", "true"},
      {"dangling", kInvalid},
      {"dangling === NULL", "true"},
      {"dangling !== NULL", "false"},
      {"dangling === pointer", "false"},
      {"level === NULL", kInvalid},  // not a reference
      {"pointer === 1", "false"},    // a plain value refers to no place
      {"handler", ""},               // valid, but no text of its own
      {"alias", ""},
      {"maybe", ""},
      {"(level)", "50"},
      {"level ? title : score", "Local"},
      {"unknown + 1", kInvalid},
  };
  RunCases(cases, machine.Context());
}

TEST_F(DebuggerExpressionOnMachine, FramesDecideWhatANameMeans) {
  const SEvaluationContext context = machine.Context();
  machine.Return();  // leave the method: no member, the inner Recurse runs
  EXPECT_EQ(Evaluate("score", context), "20");  // Main's local, two frames out
  EXPECT_EQ(Evaluate("level", context), "1");   // the global
  EXPECT_EQ(Evaluate("n", context), "2");
  machine.Return();
  EXPECT_EQ(Evaluate("n", context), "1");
  machine.Return();
  machine.Return();
  EXPECT_EQ(Evaluate("score", context), "10");
  EXPECT_EQ(Evaluate("title", context), "Title");
  EXPECT_EQ(Evaluate("n", context), kInvalid);

  // No machine interfaces: nothing is found.
  SEvaluationContext missing = context;
  missing.ainFile = nullptr;
  EXPECT_EQ(Evaluate("score", missing), kInvalid);
  missing = context;
  missing.page = nullptr;
  EXPECT_EQ(Evaluate("score", missing), kInvalid);
}

}  // namespace
