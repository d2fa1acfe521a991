// Scenario statements: the four forms, their display texts, call arguments,
// the error of each way a statement can fail, and the compiled fields of
// every line class read back.
#include "scriptlibs/scenario/linesyntax.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fileimage.h"
#include "base/sjis.h"

namespace {

using namespace advengine;

// Reads the whole text through the tokeniser and stops before the end token, so the vector holds
// only real tokens; an empty text gives an empty vector.
std::vector<CToken> TokensOf(const std::string& text) {
  CTokenAnalyser analyser(text.data(), text.data() + text.size());
  std::vector<CToken> tokens;
  for (CToken token = analyser.Next(); token.kind != kTokenEnd; token = analyser.Next())
    tokens.push_back(token);
  return tokens;
}

// Holds what Parse produced: the lines in order, the error text and the stop index. The same map
// is filled while parsing and read again by GetText and AssembleMaskedString, so a line's text can
// only be assembled with the map it was parsed with.
struct SParsed {
  std::vector<common::CInterfacePtr<ILineSyntax>> lines;
  std::string error;  // of the first statement that failed
  // Stays 0 while every statement parses; after a failure it is the index, within the body's
  // tokens, of the token the list pointed at.
  size_t stoppedAt = 0;
  CCharMap map;

  // i must be below lines.size(); the text is built with this parse's map.
  std::string Text(size_t i) {
    std::string text;
    lines[i]->GetText(text, map);
    return text;
  }
};

// Parses one statement after another until the list runs out or one fails; on a failure the lines
// already parsed stay in out.lines and parsing ends there.
void Parse(const std::string& body, SParsed& out) {
  const std::vector<CToken> tokens = TokensOf(body);
  CTokenList list(tokens);
  while (!list.AtEnd()) {
    common::CInterfacePtr<ILineSyntax> line;
    if (!ParseStatement(list, out.map, line, out.error)) {
      // A failing statement must hand back no line.
      EXPECT_FALSE(line);
      // Current() points into tokens, so the difference is a token index; a null Current, the list
      // being past its end, counts as the token count. Example: for "'a' Wait" the message parses
      // and the list stops at index 1, the word Wait.
      out.stoppedAt = list.Current() ? static_cast<size_t>(list.Current() - tokens.data()) : tokens.size();
      return;
    }
    out.lines.push_back(line);
  }
}

TEST(ScenarioStatements, FormsAndDisplayTexts) {
  const struct {
    const char* body;
    int kind;
    const char* display;
  } cases[] = {
      {"'Hello'", kLineMessage, "'Hello'"},
      {"'it\\'s'", kLineMessage, "'it's'"},
      {"{", kLineBlockOpen, "{"},
      {"}", kLineBlockClose, "}"},
      {"Wait;", kLineCall, "Wait();"},
      {"Wait();", kLineCall, "Wait();"},
      {"Show(1, -2.5, x, true);", kLineCall, "Show(1, -2.5, x, true);"},
      {"Show(\"a b\",-y);", kLineCall, "Show(a b, -y);"},
      {"F(,2);", kLineCall, "F(, 2);"},
      {"F(,);", kLineCall, "F(, );"},
      {"if(Flag(\"a\")==1)", kLineIf, "if (Flag(a) == 1)"},
      {"IF ( Flag ( ) = = 0 )", kLineIf, "IF (Flag() == 0)"},
  };
  // The display texts show the normalising: a bare name gains "()", arguments are joined by ", ",
  // string arguments lose their quotes, "= =" with spaces reads as "==", and a message keeps its
  // quotes with the escape removed.
  for (const auto& c : cases) {
    SParsed parsed;
    Parse(c.body, parsed);
    ASSERT_EQ(parsed.lines.size(), 1u) << c.body << parsed.error;
    EXPECT_EQ(parsed.lines[0]->GetKind(), c.kind) << c.body;
    EXPECT_EQ(parsed.Text(0), c.display) << c.body;
    // Each body is one statement starting at its first character, so line and column are both 1.
    EXPECT_EQ(parsed.lines[0]->GetLine(), 1);
    EXPECT_EQ(parsed.lines[0]->GetColumn(), 1);
  }
}

TEST(ScenarioStatements, CallArgumentsAndIfParts) {
  SParsed parsed;
  Parse("Show(1, -2.5, x, true, \"s\", -false);\nF(1,);\nif(Flag(\"a\")==12)\nIF(G()==0)", parsed);
  ASSERT_EQ(parsed.lines.size(), 4u) << parsed.error;

  // The casts hold because entries 0 and 1 are calls and 2 and 3 are ifs, the kinds the previous
  // test checked for these forms.
  const auto* show = static_cast<CFunctionCallSyntax*>(parsed.lines[0].Get());
  EXPECT_EQ(AssembleMaskedString(parsed.map, show->name), "Show");
  const struct {
    bool minus;
    const char* text;
    int32_t kind;
  } expected[] = {{false, "1", kValueInteger}, {true, "2.5", kValueReal},  {false, "x", kValueVariable},
                  {false, "true", kValueBool}, {false, "s", kValueString}, {true, "false", kValueBool}};
  // The minus sign is kept apart from the text: "-2.5" becomes minus with text "2.5", and a minus
  // is accepted before false as well.
  ASSERT_EQ(show->arguments.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(show->arguments[i].minus, expected[i].minus) << i;
    EXPECT_EQ(AssembleMaskedString(parsed.map, show->arguments[i].text), expected[i].text) << i;
    EXPECT_EQ(show->arguments[i].kind, expected[i].kind) << i;
  }
  auto* f = static_cast<CFunctionCallSyntax*>(parsed.lines[1].Get());
  ASSERT_EQ(f->arguments.size(), 2u);
  // A trailing comma adds an omitted argument, so "F(1,)" has two.
  EXPECT_EQ(f->arguments[1].kind, kValueOmitted);
  EXPECT_EQ(f->GetLine(), 2);

  const auto* lower = static_cast<CIFSyntax*>(parsed.lines[2].Get());
  EXPECT_EQ(AssembleMaskedString(parsed.map, lower->functionName), "Flag");
  EXPECT_EQ(AssembleMaskedString(parsed.map, lower->argument), "a");
  EXPECT_EQ(lower->value, 12);
  // The flag follows how "if" was spelled: "if" sets it, "IF" clears it.
  EXPECT_TRUE(lower->lowercase);
  const auto* upper = static_cast<CIFSyntax*>(parsed.lines[3].Get());
  // Empty parentheses in the condition leave the argument empty.
  EXPECT_TRUE(upper->argument.empty());
  EXPECT_FALSE(upper->lowercase);
}

TEST(ScenarioStatements, ErrorsOfFailingStatements) {
  // The one error every bad value gives, whether a minus before a string, a ";" where a value
  // should be, or the text ending right after "(".
  const std::string valueForms = SJIS(
      "値に使える書式は「数値／実数値／変数名／文字列／true／false」です。「数値／実数値／変数名」の先頭にマイナスが使"
      "用できます。");
  const struct {
    const char* body;
    std::string error;
    size_t stoppedAt;  // token index of the failing statement
  } cases[] = {
      {"F(1 2);", SJIS("関数呼び出しの引数の後がカンマでも)でもありませんでした。"), 0},
      {"F(1)", SJIS("関数呼び出しの末尾にセミコロンが存在しませんでした。"), 0},
      {"F(1, 2", SJIS("関数呼び出しの末尾にセミコロンが存在しませんでした。"), 0},
      {"'a' Wait", SJIS("関数名の後に(が存在しませんでした。"), 1},
      {"F(-\"s\");", valueForms, 0},
      {"F(;", valueForms, 0},
      {"F(", valueForms, 0},
      {"if x", SJIS("ifの後に(が存在しませんでした。"), 0},
      {"if(5", SJIS("if条件に関数名が存在しませんでした。"), 0},
      {"if(F)", SJIS("if条件の関数の後に(が存在しませんでした。"), 0},
      {"if(F(1))", SJIS("if条件の関数の後に)が存在しませんでした。"), 0},
      // After the function's ")" the tokeniser reads "!=1" as one word.
      {"if(Flag()!=1)", SJIS("if条件は==のみ有効です。"), 0},
      {"if(Flag()=1)", SJIS("if条件は==のみ有効です。"), 0},
      {"if(Flag()==-1)", SJIS("if条件は関数の戻り値と数値の比較のみ有効です。"), 0},
      {"if(Flag()==1.5)", SJIS("if条件は関数の戻り値と数値の比較のみ有効です。"), 0},
      {"if(Flag()==1", SJIS("if条件の後に)が存在しませんでした。"), 0},
      {"{ 5;",
       SJIS("非対応の書式です。対応している書式は「メッセージ【'～～'】／ブロック【{}】／if【if(関数()){}】／関数呼"
            "び出し【関数();】」です。"),
       1},
  };
  // Only the first failing statement matters: for "{ 5;" the block opens, then "5" starts no known
  // form, so the list stops at index 1.
  for (const auto& c : cases) {
    SParsed parsed;
    Parse(c.body, parsed);
    EXPECT_EQ(parsed.error, c.error) << c.body;
    EXPECT_EQ(parsed.stoppedAt, c.stoppedAt) << c.body;
  }
}

// Every line class writes its fields and reads them back to the same line.
TEST(ScenarioStatements, CompiledFieldsReadBack) {
  // Six lines: a message, a block open, a call ending in two omitted arguments, a block close and
  // an if in each spelling.
  SParsed parsed;
  Parse("'Hi' { Show(1, -2.5, x, \"s\", ,); } if(F(\"a\")==0) IF(G()==7)", parsed);
  ASSERT_EQ(parsed.lines.size(), 6u) << parsed.error;
  for (const auto& line : parsed.lines) {
    fileimage::CFileImageBitMaker writer;
    // The leading bit makes the fields start off a byte boundary; the reader skips the same bit
    // before Load.
    writer.WriteBit(true);  // fields start at any bit
    ASSERT_TRUE(line->Save(writer));
    const std::vector<uint8_t> bytes = writer.GetBytes();

    // MakeLine gives an empty line of a kind; kinds 1 to 5 are the five line classes.
    common::CInterfacePtr<ILineSyntax> copy = MakeLine(line->GetKind());
    ASSERT_TRUE(copy);
    fileimage::CFileImageBitAnalyser reader(bytes.data(), bytes.size());
    ASSERT_TRUE(reader.SkipBits(1));
    ASSERT_TRUE(copy->Load(reader));
    EXPECT_EQ(copy->GetKind(), line->GetKind());
    std::string original, read;
    line->GetText(original, parsed.map);
    copy->GetText(read, parsed.map);
    EXPECT_EQ(read, original);
    EXPECT_EQ(copy->GetLine(), 0) << "compiled lines have no place";

    // Cut anywhere before the end, the fields do not read.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
      // Each shorter prefix must fail, at cut 0 already on the skipped bit, otherwise inside Load.
      fileimage::CFileImageBitAnalyser shortReader(bytes.data(), cut);
      common::CInterfacePtr<ILineSyntax> partial = MakeLine(line->GetKind());
      EXPECT_FALSE(shortReader.SkipBits(1) && partial->Load(shortReader)) << read << " cut at " << cut;
    }
  }
  // A second round written without the leading bit compares the call's argument fields one by one,
  // the two omitted ones at the end included.
  const auto* call = static_cast<CFunctionCallSyntax*>(parsed.lines[2].Get());
  fileimage::CFileImageBitMaker writer;
  ASSERT_TRUE(parsed.lines[2]->Save(writer));
  fileimage::CFileImageBitAnalyser reader(writer.GetData(), writer.GetSize());
  CFunctionCallSyntax copy;
  ASSERT_TRUE(copy.Load(reader));
  ASSERT_EQ(copy.arguments.size(), call->arguments.size());
  for (size_t i = 0; i < copy.arguments.size(); ++i) {
    EXPECT_EQ(copy.arguments[i].minus, call->arguments[i].minus);
    EXPECT_EQ(copy.arguments[i].text, call->arguments[i].text);
    EXPECT_EQ(copy.arguments[i].kind, call->arguments[i].kind);
  }
  // Kinds outside 1 to 5 make no line.
  EXPECT_FALSE(MakeLine(0));
  EXPECT_FALSE(MakeLine(6));
}

}  // namespace
