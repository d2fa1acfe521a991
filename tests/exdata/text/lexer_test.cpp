// The EX text lexer: token kinds, comments, line ends inside braces,
// numbers, strings, script constants and its error lines.
#include "exdata/text/lexer.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "base/sjis.h"

namespace {

using exfile::CToken;

// The result of one lexing run: whether Tokenize reported success, the tokens in their order, and
// every error line the lexer appended to the log.
struct SLexed {
  bool ok = false;
  std::vector<CToken> tokens;
  std::string log;
};

// Lexes the string's bytes with their exact length, so no terminator is relied on. The list that
// Tokenize fills is copied into a vector so tests can index the tokens directly.
SLexed Lex(const std::string& text) {
  SLexed out;
  std::list<CToken> tokens;
  exfile::CEXLexer lexer(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &out.log);
  out.ok = lexer.Tokenize(tokens);
  out.tokens.assign(tokens.begin(), tokens.end());
  return out;
}

// "kind:text" per token, for compact expectations.
std::vector<std::string> Shape(const std::vector<CToken>& tokens) {
  std::vector<std::string> out;
  for (const CToken& token : tokens)
    out.push_back(std::to_string(token.Kind()) + ":" + token.Text());
  return out;
}

// A failed lexing fails the test without stopping it and prints the text and its log. The shape is
// still returned, so the comparison that follows also reports.
std::vector<std::string> ShapeOf(const std::string& text) {
  const SLexed lexed = Lex(text);
  EXPECT_TRUE(lexed.ok) << text << "\n" << lexed.log;
  return Shape(lexed.tokens);
}

// Keywords share one kind and known directives share another, while an unknown directive such as
// #foo gets the kind that plain names get. Each punctuation mark has a kind of its own.
TEST(EXLexer, KindsOfEveryToken) {
  EXPECT_EQ(ShapeOf("const int string float key #EX #define #include #gamename #EOF #foo"),
            (std::vector<std::string>{"2:const", "2:int", "2:string", "2:float", "2:key", "3:#EX", "3:#define",
                                      "3:#include", "3:#gamename", "3:#EOF", "19:#foo"}));
  EXPECT_EQ(ShapeOf(";,()[]=*/+-<>%&|^~@"),
            (std::vector<std::string>{"4:;", "5:,", "6:(", "7:)", "10:[", "11:]", "12:=", "13:*", "14:/", "15:+",
                                      "16:-", "20:<", "21:>", "25:%", "26:&", "27:|", "28:^", "29:~", "30:@"}));
  // true and false take the kind that numbers take. A colon, the marks $?!` and a backslash stay
  // inside a name, so "a:b" is one token.
  EXPECT_EQ(ShapeOf("true false name_1 a:b x$?!`\\"),
            (std::vector<std::string>{"17:true", "17:false", "19:name_1", "19:a:b", "19:x$?!`\\"}));
  const std::string wide = SJIS("名前");
  // The full-width space separates tokens as an ASCII blank does, while the two-byte characters
  // together form one name.
  EXPECT_EQ(ShapeOf(wide + SJIS("　") + "x"), (std::vector<std::string>{"19:" + wide, "19:x"}));
}

// Every variant must give exactly the tokens of plain "A = 1\n". Outside braces a line end yields
// no token, so a comment running to the end of a line leaves nothing behind.
TEST(EXLexer, CommentsAndBlanksVanish) {
  const std::vector<std::string> plain = ShapeOf("A = 1\n");
  EXPECT_EQ(ShapeOf("A = 1 // note\n"), plain);
  EXPECT_EQ(ShapeOf("## a whole line\nA = 1\n"), plain);
  EXPECT_EQ(ShapeOf(".a dotted line\nA = 1\n"), plain);
  EXPECT_EQ(ShapeOf("A = 1\n.dotted\n"), plain);
  EXPECT_EQ(ShapeOf("A /* one /* inner */ still */ = 1"), plain);
  EXPECT_EQ(ShapeOf("/* " + SJIS("表") + "*/A = 1"), plain);  // a two-byte character is stepped over whole
  EXPECT_TRUE(Lex("").tokens.empty());
  EXPECT_TRUE(Lex("  \t\r\n// only\n/* comments */").ok);
  // A dot that does not begin a line is part of a name, which may not hold one.
  const SLexed indented = Lex(" .dotted\n");
  EXPECT_FALSE(indented.ok);
  // The log holds one line per error, ending in "\n", with the offending text quoted at its end.
  EXPECT_EQ(indented.log, SJIS("【字句解析エラー】定義名にドット「.」は使えません。【.dotted】") + "\n");
  // A single # is no comment.
  EXPECT_EQ(ShapeOf("#x"), std::vector<std::string>{"19:#x"});
}

TEST(EXLexer, AnUnclosedBlockCommentNamesTheLineItOpenedOn) {
  const SLexed lexed = Lex("A = 1\n/* a\n/* b */\nmore");
  EXPECT_FALSE(lexed.ok);
  EXPECT_EQ(
      lexed.log,
      SJIS("【字句解析エラー】(2): /* で開始されたコメントアウトが閉じられずにファイル終端に到達しました。") + "\n");
}

TEST(EXLexer, LineEndsAreTokensOnlyInsideBraces) {
  // Inside braces each newline, including the one right after "{", becomes a token of kind 32
  // whose text is ";", so a row can end at a line end.
  const SLexed lexed = Lex("T\n(int a)\n{\n1\n2\n}\nB");
  ASSERT_TRUE(lexed.ok);
  EXPECT_EQ(Shape(lexed.tokens), (std::vector<std::string>{"19:T", "6:(", "2:int", "19:a", "7:)", "8:{", "32:;", "17:1",
                                                           "32:;", "17:2", "32:;", "9:}", "19:B"}));
  std::vector<int> lines;
  for (const CToken& token : lexed.tokens)
    lines.push_back(token.Line());
  EXPECT_EQ(lines, (std::vector<int>{1, 2, 2, 2, 2, 3, 3, 4, 4, 5, 5, 6, 7}));
}

TEST(EXLexer, Numbers) {
  // "f" is taken as a float suffix only after a point and only when no name character follows it.
  // Hexadecimal is rewritten in decimal as a signed 32-bit value, so 0xFFFFFFFF reads -1, and
  // leading zeros do not count toward the limit.
  struct SCase {
    const char* text;
    std::vector<std::string> shape;
  } cases[] = {
      {"1.5f", {"17:1.5"}},
      {"1.5fx", {"17:1.5", "19:fx"}},
      {"2f", {"17:2", "19:f"}},
      {"1.5f;", {"17:1.5", "4:;"}},
      {"0x1F", {"17:31"}},
      {"0xFFFFFFFF", {"17:-1"}},
      {"0x", {"17:0"}},
      {"0x10", {"17:16"}},
      {"7x10", {"17:16"}},  // the digit before the x is not examined
      {"0x0000000010", {"17:16"}},
      {"1.2.3", {"17:1.2"}},  // the second point starts a name, which fails below
      {"-5", {"16:-", "17:5"}},
      {"12ab", {"17:12", "19:ab"}},
  };
  for (const SCase& c : cases) {
    const SLexed lexed = Lex(c.text);
    // For "1.2.3" only the failure is checked; its shape is never compared.
    if (std::string(c.text) == "1.2.3") {
      EXPECT_FALSE(lexed.ok);
      continue;
    }
    EXPECT_TRUE(lexed.ok) << c.text;
    EXPECT_EQ(Shape(lexed.tokens), c.shape) << c.text;
  }
  // 0x100000000 needs 33 bits, one more than the range allows.
  const SLexed large = Lex("0x100000000");
  EXPECT_FALSE(large.ok);
  EXPECT_EQ(large.log, SJIS("【字句解析エラー】16進数は0x00000000～0xFFFFFFFFの範囲で記述して下さい") + "\n");
  // A run of ten thousand hexadecimal digits is refused as well.
  EXPECT_FALSE(Lex("0x" + std::string(10000, 'F')).ok);
}

TEST(EXLexer, StringLiterals) {
  struct SCase {
    std::string text;
    std::string content;
  } cases[] = {
      {R"("a\"b")", "a\"b"},
      {R"("a\\b")", "a\\b"},
      {R"("a\nb")", "a\nb"},
      {R"("a\tb")", "a\\tb"},
      {"\"" + SJIS("表") + "\"", SJIS("表")},  // a trail byte 0x5C is no escape
      {"\"" + SJIS("ソ") + "\"", SJIS("ソ")},  // nor does it end the literal
      {"\"open", "open"},                      // an open literal ends with the text
      {"\"a\\" + SJIS("表") + "\"", "a\\" + SJIS("表")},
  };
  for (const SCase& c : cases) {
    const SLexed lexed = Lex(c.text);
    ASSERT_TRUE(lexed.ok) << c.text;
    ASSERT_EQ(lexed.tokens.size(), 1u) << c.text;
    EXPECT_EQ(lexed.tokens[0].Kind(), exfile::kTokenString);
    EXPECT_EQ(lexed.tokens[0].Text(), c.content) << c.text;
  }
  // A raw newline ends the literal with an error, and its log quotes the text read so far, "ab".
  const SLexed broken = Lex("\"ab\ncd\"");
  EXPECT_FALSE(broken.ok);
  EXPECT_EQ(broken.log, SJIS("【字句解析エラー】文字列中に改行が行われました。【ab】") + "\n");
}

TEST(EXLexer, ScriptConstantsAndEmptyNames) {
  // A leading "::" or a single ":" starts a token of kind 31 whose text omits the colons. Its text
  // is empty when no name follows directly, yet ":: x" is refused.
  EXPECT_EQ(ShapeOf("::Name"), std::vector<std::string>{"31:Name"});
  EXPECT_EQ(ShapeOf(":x"), (std::vector<std::string>{"31:", "19:x"}));
  EXPECT_EQ(ShapeOf("::"), std::vector<std::string>{"31:"});
  EXPECT_EQ(ShapeOf(":"), std::vector<std::string>{"31:"});
  const SLexed spaced = Lex(":: x");
  EXPECT_FALSE(spaced.ok);
  EXPECT_EQ(spaced.log, SJIS("【字句解析エラー】Orvo定数名が空です") + "\n");
  const SLexed apostrophe = Lex("'");
  // A lone apostrophe is refused with the empty-name error.
  EXPECT_FALSE(apostrophe.ok);
  EXPECT_EQ(apostrophe.log, SJIS("【字句解析エラー】定義名が空です") + "\n");
}

TEST(EXLexer, NoByteAfterTheEndIsRead) {
  // Each text is copied into a buffer of exactly its size, so a read past
  // the end is caught by the address sanitizer.
  const std::string lead(1, '\x81');
  // Each text ends where the lexer still expects more bytes: after a lone lead byte, after a
  // backslash, inside a comment, or after "1.", "0x", "::", ":" or "#". Only the reads matter, so
  // the result is ignored.
  const std::vector<std::string> texts = {lead, "a" + lead, "\"" + lead, "\"\\" + lead, "/*" + lead, "\"\\",
                                          "1.", "0x",       "::",        ":",           "#"};
  for (const std::string& text : texts) {
    // A std::string keeps a terminator after its last byte, which would hide such a read; the
    // vector holds none.
    std::vector<uint8_t> exact(text.begin(), text.end());
    std::string log;
    std::list<CToken> tokens;
    exfile::CEXLexer lexer(exact.data(), exact.size(), &log);
    (void)lexer.Tokenize(tokens);
  }
  // A name ending in a lone lead byte keeps that byte as its last character.
  const SLexed last = Lex("a" + lead);
  ASSERT_TRUE(last.ok);
  EXPECT_EQ(last.tokens[0].Text(), "a" + lead);
}

}  // namespace
