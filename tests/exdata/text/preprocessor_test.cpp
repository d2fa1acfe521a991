// The EX preprocessor: includes, constants and script constants.
#include <gtest/gtest.h>

#include <string>

#include "exdata/exanalyser.h"
#include "exdata/text/tokenlist.h"
#include "tests/exdata/exfixture.h"
#include "tests/exdata/text/textfixture.h"
#include "tests/support/fakeconstants.h"

namespace {

using extest::AnalyseText;
using extest::PlainLine;
using extest::SAnalysed;
using extest::TokenLine;

// Files are written in Shift-JIS, as the analyser reads them, from the UTF-8 text in the test.
// Paths handed to the analyser are engine paths built by EnginePath.
class EXIncludeTest : public extest::CEXFolderTest {
protected:
  void WriteText(const std::string& relative, const std::string& utf8) { Write(relative, extest::ToSJIS(utf8)); }
  // Analyses one file of the test folder into a fresh set with no script constants. ok is what
  // AnalyseFile returned, and the log holds every error line.
  SAnalysed AnalyseFile(const std::string& relative) {
    SAnalysed out;
    exfile::CEXTextAnalyser analyser(&out.log);
    out.ok = analyser.AnalyseFile(EnginePath(relative), *out.set, nullptr);
    return out;
  }
};

// The constant BASE from main.txtex is seen inside the included file. "more.txt", included from
// sub\values.txt, is found next to that file in sub, not beside main.txtex.
TEST_F(EXIncludeTest, IncludedTokensStandInPlaceOfTheDirective) {
  // Engine paths: a backslash (written "\\" in the literal) separates folders.
  WriteText("main.txtex", "const int BASE = 10\n#include \"sub\\\\values.txt\"\nAfter = 3\n");
  WriteText("sub/values.txt", "Sub = BASE\n#include \"more.txt\"\n");
  WriteText("sub/more.txt", "More = \"m\"\n");
  const SAnalysed a = AnalyseFile("main.txtex");
  ASSERT_TRUE(a.ok) << a.log;
  EXPECT_EQ(a.Int("Sub"), 10);  // constants run over the expanded list
  EXPECT_EQ(a.Text("More"), "m");
  EXPECT_EQ(a.Int("After"), 3);
}

TEST_F(EXIncludeTest, RecursionAndMissingFilesAreRefused) {
  WriteText("self.txt", "#include \"self.txt\"\n");
  WriteText("a.txt", "#include \"b.txt\"\n");
  WriteText("b.txt", "#include \"a.txt\"\n");
  WriteText("twice.txt", "#include \"one.txt\"\n#include \"two.txt\"\n");
  WriteText("one.txt", "#include \"shared.txt\"\n");
  WriteText("two.txt", "#include \"shared.txt\"\n");
  WriteText("shared.txt", "S = 1\n");
  WriteText("folder.txt", "#include \"dir\"\n");
  MakeFolder("dir");
  WriteText("missing.txt", "#include \"nothing.txt\"\n");
  WriteText("name.txt", "#include name\n");
  WriteText("lexical.txt", "#include \"bad.txt\"\n");
  WriteText("bad.txt", "A = \"open\nB = 1\n");

  // The messages are written in UTF-8; TokenLine and PlainLine convert them to the Shift-JIS of
  // the log.
  const std::string recursion = "#includの再帰宣言が検出されました";
  const std::string applied = "#includの反映に失敗しました";
  struct SCase {
    const char* file;
    std::string log;
  } cases[] = {
      {"self.txt", TokenLine(1, "self.txt", recursion)},
      {"a.txt", TokenLine(1, "a.txt", recursion) + TokenLine(1, "b.txt", applied)},
      {"twice.txt", TokenLine(1, "shared.txt", recursion) + TokenLine(2, "two.txt", applied)},
      {"folder.txt", TokenLine(1, "dir", "#includに指定されたファイルが存在しません")},
      {"missing.txt", TokenLine(1, "nothing.txt", "#includに指定されたファイルが存在しません")},
      {"name.txt", TokenLine(1, "name", "#includの次は 必ず文字列を記述してください")},
      {"lexical.txt",
       PlainLine("【字句解析エラー】文字列中に改行が行われました。【open】") + TokenLine(1, "bad.txt", applied)},
  };
  // Each file is analysed on its own and its whole log is compared, so an extra or a missing line
  // fails the case.
  for (const SCase& c : cases) {
    const SAnalysed a = AnalyseFile(c.file);
    EXPECT_FALSE(a.ok) << c.file;
    EXPECT_EQ(a.log, c.log) << c.file;
  }
}

TEST_F(EXIncludeTest, NestingIsBoundedAndImagesAreNotExpanded) {
  // A chain of files, each including the next under a new name.
  const int files = exfile::CTokenList::kMaxIncludeDepth + 2;
  for (int i = 0; i < files; ++i)
    WriteText("chain" + std::to_string(i) + ".txt",
              i + 1 < files ? "#include \"chain" + std::to_string(i + 1) + ".txt\"\n" : "End = 1\n");
  const SAnalysed deep = AnalyseFile("chain0.txt");
  EXPECT_FALSE(deep.ok);
  EXPECT_NE(deep.log.find(extest::ToSJIS("#includの再帰宣言が検出されました")), std::string::npos);
  // short.txt includes chain(files - 4), so only the last four files of the chain lie below it,
  // and the bound admits that.
  WriteText("short.txt", "#include \"chain" + std::to_string(files - 4) + ".txt\"\n");
  EXPECT_TRUE(AnalyseFile("short.txt").ok);

  // From memory there is no folder: the directive is passed over and its
  // string names the next definition.
  const SAnalysed image = AnalyseText("#include \"x\" = 1\n");
  ASSERT_TRUE(image.ok) << image.log;
  EXPECT_EQ(image.Int("x"), 1);
}

TEST_F(EXIncludeTest, TextFilesThroughTheAnalyser) {
  // An upper-case extension is accepted. broken.txt fails because its definition ends at "=".
  WriteText("Upper.TXTEX", "A = 1\n");
  WriteText("broken.txt", "A = \n");
  exfile::CDefineDataFactory set;
  exfile::CEXAnalyser& analyser = set.Analyser();
  // LoadTextFile adds to the set passed to it, and GetLog stays empty after a success.
  EXPECT_TRUE(analyser.LoadTextFile(set, EnginePath("Upper.TXTEX"), nullptr));
  EXPECT_NE(set.Find("A"), nullptr);
  EXPECT_EQ(analyser.GetLog(), "");

  exfile::CDefineDataFactory other;
  EXPECT_FALSE(other.Analyser().LoadTextFile(other, EnginePath("broken.txt"), nullptr));
  // On failure the log opens with a header line and a "■" line naming the file, followed by the
  // analysis errors. TakeLog returns all of it.
  EXPECT_EQ(other.Analyser().TakeLog(), PlainLine("外部定義ファイルの解析に失敗しました。") + "\n" +
                                            extest::ToSJIS("■") + EnginePath("broken.txt") + "\n" +
                                            PlainLine("ファイルが=で終了しています") +
                                            TokenLine(1, "A", "定義の解析に失敗しました"));
  EXPECT_TRUE(HasLine(extest::ToSJIS("■") + EnginePath("broken.txt")));  // flushed to the debug output

  exfile::CDefineDataFactory memory;
  // A text from memory names no file, so its log starts with a different header. Only the first 60
  // bytes are searched, and the header must start at offset 0.
  EXPECT_FALSE(memory.Analyser().AnalyseTextString(memory, "A = ", nullptr));
  EXPECT_EQ(memory.Analyser().TakeLog().substr(0, 60).find(extest::ToSJIS("外部定義ファイル【バイナリ】")), 0u);
}

// ---- constants ------------------------------------------------------------------------------

TEST(EXConstants, DeclarationsValuesAndSubstitution) {
  const SAnalysed a = AnalyseText(
      "const int W = 640, H, D = -2\n"
      "const int Z\n"
      "const float F = 1.5;\n"
      "const string S = \"abc\"\n"
      "#define DEF = 7\n"
      "#define TEXT = \"t\"\n"
      "const int TWICE = (W * 2 + H)\n"
      "const int CAST = float W\n"
      "const int W = 1\n"
      "Width = W\nHeight = H\nDepth = D\nZero = Z\nRate = F\nName = S\nDef = DEF\nText = TEXT\n"
      "Twice = TWICE\nCast = CAST\nList = [W, (W + 1)]\n");
  ASSERT_TRUE(a.ok) << a.log;
  EXPECT_EQ(a.Int("Width"), 640);  // a constant declared twice keeps its first value
  EXPECT_EQ(a.Int("Height"), 641);
  EXPECT_EQ(a.Int("Depth"), -2);
  EXPECT_EQ(a.Int("Zero"), 0);
  // A float constant gives the type 2; an int gives the type 1, as Cast shows below.
  EXPECT_EQ(a.Type("Rate"), 2);
  EXPECT_EQ(a.Float("Rate"), 1.5f);
  EXPECT_EQ(a.Text("Name"), "abc");
  EXPECT_EQ(a.Int("Def"), 7);
  EXPECT_EQ(a.Text("Text"), "t");
  EXPECT_EQ(a.Int("Twice"), 1921);
  EXPECT_EQ(a.Type("Cast"), 1);  // the declared type has the last word
  EXPECT_EQ(a.Find("List")->AsArray()->GetInt(1, 0), 641);
  // A value substituted from a constant keeps no source text, unlike a script constant.
  EXPECT_EQ(a.Find("Width")->GetSourceText(), "");
  EXPECT_EQ(a.Find("Width")->GetLine(), 10);
}

TEST(EXConstants, BadDeclarations) {
  // Most bad declarations log a specific line at the offending token and then this general line at
  // the type word. "= =", an unclosed parenthesis or a number used as the name logs only the
  // general line. An unknown type word logs only its own line.
  const std::string general = "#define/constの記述が不正です 必ず 【#define/const xxx 名前 = 式】の形にしてください";
  extest::ExpectFailures({
      {"const string S",
       TokenLine(1, "S", "const stringには必ず定義内容を記述してください") + TokenLine(1, "string", general)},
      {"const bool B = 1",
       TokenLine(1, "bool", "constの記述が不正です 必ずconstの次は[int/float/string]のいずれかを記述してください")},
      {"const int I = \"s\"",
       TokenLine(1, "s", "#define/const string以外で文字列を定義することはできません") + TokenLine(1, "int", general)},
      {"const string S = 5",
       TokenLine(1, "5", "const stringに文字列以外を定義することはできません") + TokenLine(1, "string", general)},
      {"const int I = Z", TokenLine(1, "Z", "定義されていない定数名が現れました") + TokenLine(1, "int", general)},
      {"const int I = (1 + Z)", TokenLine(1, "Z", "定義されていない定数名が現れました") + TokenLine(1, "int", general)},
      {"const int I = =", TokenLine(1, "int", general)},
      {"const int I = (1", TokenLine(1, "int", general)},
      {"const int 5 = 1", TokenLine(1, "int", general)},
  });
  // "#define" without "=" is 0 and leaves what follows, which the grammar
  // then rejects; a definition named like a constant becomes its value.
  const SAnalysed define = AnalyseText("#define D 5\nA = D\n");
  EXPECT_FALSE(define.ok);
  EXPECT_EQ(define.log, TokenLine(1, "5", "定義データは 必ず定義名から記述してください"));
  const SAnalysed shadow = AnalyseText("const int A = 1\nA = 2\n");
  EXPECT_FALSE(shadow.ok);
  EXPECT_EQ(shadow.log, TokenLine(2, "int", "定義データは 必ず定義名から記述してください"));
  // A string literal reading "const" is a value.
  EXPECT_EQ(AnalyseText("A = \"const\"\n").Text("A"), "const");
}

TEST(EXConstants, GrowthIsBounded) {
  // A long enumeration counts up without growing with its square.
  std::string enumeration = "const int E0";
  for (int i = 1; i < 5000; ++i)
    enumeration += ", E" + std::to_string(i);
  const SAnalysed counted = AnalyseText(enumeration + "\nLast = E4999\nMid = (E2500 * 2)\n");
  ASSERT_TRUE(counted.ok) << counted.log.substr(0, 200);
  EXPECT_EQ(counted.Int("Last"), 4999);
  EXPECT_EQ(counted.Int("Mid"), 5000);

  // Constants that double each other would grow without end: refused.
  std::string doubling = "const int C0 = 1\n";
  for (int i = 1; i < 60; ++i)
    doubling +=
        "const int C" + std::to_string(i) + " = (C" + std::to_string(i - 1) + " + C" + std::to_string(i - 1) + ")\n";
  const SAnalysed grown = AnalyseText(doubling + "X = C59\n");
  EXPECT_FALSE(grown.ok);
  EXPECT_NE(grown.log.find(extest::ToSJIS("#define/constの記述が不正です")), std::string::npos);
  // Many uses of a large constant are refused the same way.
  std::string uses = "const int Big = (" + std::string(2000, '(') + "1" + std::string(2000, ')') + ")\n";
  for (int i = 0; i < 2000; ++i)
    uses += "V" + std::to_string(i) + " = Big\n";
  EXPECT_FALSE(AnalyseText(uses).ok);
}

// ---- script constants ---------------------------------------------------------------------

TEST(EXScriptConstants, ValuesComeFromTheDebugInformation) {
  // The fake supplies script constants by name for each kind of value; a bool reads back as the
  // int 1.
  testsupport::CFakeConstants constants;
  constants.ints["Width"] = 640;
  constants.floats["Rate"] = 0.5f;
  constants.bools["Flag"] = true;
  constants.strings["Title"] = "game";
  const SAnalysed a = AnalyseText(
      "W = ::Width\nR = ::Rate\nF = ::Flag\nT = ::Title\nL = [::Width]\n"
      "Tab(key int id, int v = ::Width) {\n::Width\n}\n",
      &constants);
  // The script constant's name, without its colons, stays as source text on single values, array
  // elements, a column default and table cells.
  ASSERT_TRUE(a.ok) << a.log;
  EXPECT_EQ(a.Int("W"), 640);
  EXPECT_EQ(a.Find("W")->GetSourceText(), "Width");
  EXPECT_EQ(a.Float("R"), 0.5f);
  EXPECT_EQ(a.Int("F"), 1);
  EXPECT_EQ(a.Text("T"), "game");
  EXPECT_EQ(a.Find("T")->GetSourceText(), "Title");
  EXPECT_EQ(a.Find("L")->AsArray()->GetElement(0)->GetSourceText(), "Width");
  const exfile::CDefineDataTable* table = a.Find("Tab")->AsTable();
  EXPECT_EQ(table->Columns().At(1)->GetDefaultSourceText(), "Width");
  EXPECT_EQ(table->GetRow(0)->GetElement(0)->GetSourceText(), "Width");

  // Each missing constant is logged at its own line, so the analysis goes on past the first one.
  const SAnalysed missing = AnalyseText("A = ::Nope\nB = ::Gone\n", &constants);
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.log, TokenLine(1, "Nope", "Orvo定数が存在しませんでした。") +
                             TokenLine(2, "Gone", "Orvo定数が存在しませんでした。"));

  // Keys that came from script constants are named in duplicate lines.
  constants.ints["Other"] = 640;
  const SAnalysed keys = AnalyseText("T(key int id) {\n::Width\n::Other\n}\n", &constants);
  EXPECT_FALSE(keys.ok);
  EXPECT_NE(keys.log.find(extest::ToSJIS("【値：640】【Orvo変数名：Other】")), std::string::npos);
}

}  // namespace
