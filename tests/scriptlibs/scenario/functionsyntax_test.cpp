// Scenario functions from text files: finding, listing, defines, bodies,
// analysis with its error place, line queries, and call arguments converted
// through named constants and script globals.
#include "scriptlibs/scenario/functionsyntax.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "tests/support/fakeconstants.h"
#include "tests/support/fakevmhost.h"
#include "tests/support/notices.h"
#include "tests/support/tempfolder.h"
#include "vm/vmservices/machineholder.h"

namespace {

using advengine::CFunctionSyntax;
using advengine::CToken;
using Names = std::vector<std::string>;

// Each test writes scenario text into a temporary folder and works on one CFunctionSyntax, which
// is reloaded as needed.
class ScenarioFunction : public ::testing::Test {
protected:
  // Writes a scenario file and answers its engine path.
  std::string File(const std::string& text, const std::string& name = "scene.txt") {
    // The path returned is the engine path, which LoadFromFile and ListFunctions take, rather than
    // the host path.
    m_folder.PutText(name, text);
    return m_folder.EngineAt(name);
  }
  // Loads and analyses; the test fails when either does not succeed.
  void Load(const std::string& text, const std::string& name) {
    ASSERT_TRUE(m_function.LoadFromFile(File(text), name));
    CToken stop;
    std::string error;
    // Analysis builds the lines that GetLineCount and the line queries read. A bare load only
    // fills the body tokens.
    ASSERT_TRUE(m_function.Analyse(stop, error)) << error;
  }

  testsupport::CTempFolder m_folder{"tazre-scenario"};
  CFunctionSyntax m_function;
};

TEST_F(ScenarioFunction, ListsAndLoadsFunctionsOfAFile) {
  const std::string path = File("void A ( ) { 'a' { } }\n// between\nvoid B\n{\n  'b'\n}\n");
  EXPECT_EQ(CFunctionSyntax::ListFunctions(path), (Names{"A", "B"}));
  ASSERT_TRUE(m_function.LoadFromFile(path, "B"));
  ASSERT_EQ(m_function.GetBody().size(), 1u);
  EXPECT_EQ(m_function.GetBody()[0].kind, advengine::kTokenMessage);
  EXPECT_EQ(m_function.GetBody()[0].line, 5);
  EXPECT_EQ(m_function.GetSourcePath(), path);
  // A load by itself does not analyse.
  EXPECT_FALSE(m_function.IsAnalysed());

  ASSERT_TRUE(m_function.LoadFromFile(path, "A"));
  EXPECT_EQ(m_function.GetBody().size(), 3u) << "inner braces belong to the body";
  EXPECT_FALSE(m_function.LoadFromFile(path, "a")) << "names compare byte for byte";
  // A failed load clears the source path too.
  EXPECT_TRUE(m_function.GetSourcePath().empty());
}

// Listing stops at a first word other than void, so neither X nor the later A is listed. A header
// with defines and parentheses but no braces is listed, yet it cannot be loaded and its define is
// dropped.
TEST_F(ScenarioFunction, FilesThatHoldNothing) {
  const struct {
    const char* name;
    std::string text;
    Names listed;
  } files[] = {
      {"empty", "", {}},
      {"not void first", "int X { } void A { }\n", {}},
      {"no body", "void A [\"k\", \"v\"] ( )\n", {"A"}},
  };
  for (const auto& f : files) {
    const std::string path = File(f.text);
    EXPECT_FALSE(m_function.LoadFromFile(path, "A")) << f.name;
    EXPECT_EQ(m_function.GetDefine("k"), "") << f.name << ": a failed load leaves nothing";
    EXPECT_EQ(CFunctionSyntax::ListFunctions(path), f.listed) << f.name;
  }
  // A missing file fails to load and lists nothing.
  EXPECT_FALSE(m_function.LoadFromFile(m_folder.EngineAt("missing.txt"), "A"));
  EXPECT_TRUE(CFunctionSyntax::ListFunctions(m_folder.EngineAt("missing.txt")).empty());
}

TEST_F(ScenarioFunction, TheLastByteIsNotReadAndAnOpenBodyRunsToTheEnd) {
  // The "}" is the last byte: the body ends at the end of the text instead.
  ASSERT_TRUE(m_function.LoadFromFile(File("void A { }"), "A"));
  EXPECT_TRUE(m_function.GetBody().empty());
  // With no closing brace the body runs to the end of the text: 'a', the inner { and 'b' make
  // three tokens.
  ASSERT_TRUE(m_function.LoadFromFile(File("void A { 'a' { 'b'\n"), "A"));
  EXPECT_EQ(m_function.GetBody().size(), 3u);
  // The last byte of "'b'" is cut: the message still reads, unclosed.
  ASSERT_TRUE(m_function.LoadFromFile(File("void A { 'b'"), "A"));
  ASSERT_EQ(m_function.GetBody().size(), 1u);
  EXPECT_EQ(m_function.GetBody()[0].text, "b");
}

TEST_F(ScenarioFunction, DefinesTheLastOfAKeyWins) {
  // Defines are ["key", "value"] pairs before the body, and a later pair replaces an earlier one.
  // [bad] and ["x" "y"], which lacks the comma, are skipped, and the pairs after them are still
  // read.
  Load("void A [\"k\", \"v\"] [\"k\", \"w\"] [bad] [\"x\" \"y\"] [\"p\", \"q\"] { }\n", "A");
  EXPECT_EQ(m_function.GetDefine("k"), "w");
  EXPECT_EQ(m_function.GetDefine("p"), "q");
  EXPECT_EQ(m_function.GetDefine("x"), "");
  EXPECT_EQ(m_function.GetDefine("none"), "");
  EXPECT_EQ(m_function.GetLineCount(), 0);
}

TEST_F(ScenarioFunction, AnalysisStopsAtTheFailingStatement) {
  ASSERT_TRUE(m_function.LoadFromFile(File("void A {\n  'ok'\n  \x82\xA0(1 2);\n}\n"), "A"));
  CToken stop;
  std::string error;
  EXPECT_FALSE(m_function.Analyse(stop, error));
  EXPECT_EQ(error, SJIS("関数呼び出しの引数の後がカンマでも)でもありませんでした。"));
  EXPECT_EQ(stop.text, "\x82\xA0");
  EXPECT_EQ(stop.line, 3);
  EXPECT_EQ(stop.column, 3);
  EXPECT_EQ(m_function.GetLineCount(), 0) << "lines built before the failure are dropped";
  EXPECT_TRUE(m_function.IsAnalysed());
  EXPECT_TRUE(m_function.Analyse(stop, error)) << "a second analysis has nothing to do";
}

TEST_F(ScenarioFunction, LineQueries) {
  Load("void A {\n'Hi'\nif(Flag(\"a\")==2) {\n  Show(1);\n}\n}\n", "A");
  ASSERT_EQ(m_function.GetLineCount(), 5);
  const std::vector<int> kinds = {2, 3, 4, 1, 5};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(m_function.GetKind(i), kinds[static_cast<size_t>(i)]) << i;
  EXPECT_EQ(m_function.GetMessage(0), "Hi");
  EXPECT_EQ(m_function.GetText(0), "'Hi'");
  EXPECT_EQ(m_function.GetIfFunctionName(1), "Flag");
  EXPECT_EQ(m_function.GetIfArgument(1), "a");
  EXPECT_EQ(m_function.GetIfValue(1), 2);
  EXPECT_TRUE(m_function.IsLowercaseIf(1));
  EXPECT_EQ(m_function.GetCallName(3), "Show");
  EXPECT_EQ(m_function.GetLine(3), 4);
  EXPECT_EQ(m_function.GetColumn(3), 3);

  // Another kind or a line outside the function: the neutral answer.
  for (const int line : {-1, 0, 5}) {
    EXPECT_EQ(m_function.GetCallName(line), "") << line;
    EXPECT_EQ(m_function.GetIfValue(line), 0) << line;
    EXPECT_FALSE(m_function.IsLowercaseIf(line)) << line;
    EXPECT_EQ(m_function.IsArgumentGiven(line, 0, nullptr), 0) << line;
  }
  EXPECT_EQ(m_function.GetMessage(1), "");
  for (const int line : {-1, 5}) {
    EXPECT_EQ(m_function.GetKind(line), 0);
    EXPECT_EQ(m_function.GetText(line), "");
    EXPECT_EQ(m_function.GetLine(line), 1);
    EXPECT_EQ(m_function.GetColumn(line), 1);
  }
}

// Before analysis any token spelt "if" counts, even as an argument. After analysis only an if
// statement does, and the uppercase IF never does.
TEST_F(ScenarioFunction, LowercaseIfBeforeAndAfterAnalysis) {
  const struct {
    const char* body;
    bool before;
    bool after;
  } cases[] = {
      {"if(F()==1)", true, true},
      {"IF(F()==1)", false, false},
      {"F(if);", true, false},  // before analysis any word "if" counts
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(m_function.LoadFromFile(File(std::string("void A { ") + c.body + " }\n"), "A"));
    EXPECT_EQ(m_function.HasLowercaseIf(), c.before) << c.body;
    CToken stop;
    std::string error;
    ASSERT_TRUE(m_function.Analyse(stop, error)) << c.body;
    EXPECT_EQ(m_function.HasLowercaseIf(), c.after) << c.body;
  }
}

// One row per argument of the line below, with what each query answers
// (nullopt: the query fails).
TEST_F(ScenarioFunction, ArgumentsConvertThroughConstants) {
  // Sixteen arguments, indexes 0 to 15. IsArgumentGiven answers 1 int, 2 float, 3 bool, 4 string,
  // and 0 for an unknown name or an empty slot. Numbers and bools convert among int, float and
  // bool: -2.7 truncates to -2, any number here reads as true, and -true is -1. A bool has no
  // float, strings convert to nothing else, and 2147483648 wraps to INT32_MIN.
  Load("void A { F(1, -2.7, true, -true, \"s\", k, -k, f, -f, b, s, none, , -1, 3.5f, 2147483648); }\n", "A");
  testsupport::CFakeConstants constants;
  constants.ints["k"] = 7;
  constants.floats["f"] = 2.5f;
  constants.bools["b"] = true;
  constants.strings["s"] = "text";
  const struct {
    int given;
    std::optional<int32_t> asInt;
    std::optional<float> asFloat;
    std::optional<bool> asBool;
    std::optional<std::string> asString;
  } rows[] = {
      {1, 1, 1.0f, true, {}},   {2, -2, -2.7f, true, {}},
      {3, 1, {}, true, {}},     {3, -1, {}, true, {}},
      {4, {}, {}, {}, "s"},     {1, 7, 7.0f, true, {}},
      {1, -7, -7.0f, true, {}}, {2, 2, 2.5f, true, {}},
      {2, -2, -2.5f, true, {}}, {3, 1, {}, true, {}},
      {4, {}, {}, {}, "text"},  {0, {}, {}, {}, {}},
      {0, {}, {}, {}, {}},      {1, -1, -1.0f, true, {}},
      {2, 3, 3.5f, true, {}},   {1, INT32_MIN, -2147483648.0f, true, {}},  // beyond 32 bits: the low 32 bits
  };
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(rows)); ++i) {
    const auto& row = rows[i];
    EXPECT_EQ(m_function.IsArgumentGiven(0, i, &constants), row.given) << i;
    // The starting values 12345, 0.125, false and "kept" show that a failed query leaves its
    // output unchanged.
    int32_t n = 12345;
    EXPECT_EQ(m_function.GetArgInt(0, i, &constants, n), row.asInt.has_value()) << i;
    EXPECT_EQ(n, row.asInt.value_or(12345)) << i;
    float f = 0.125f;
    EXPECT_EQ(m_function.GetArgFloat(0, i, &constants, f), row.asFloat.has_value()) << i;
    EXPECT_FLOAT_EQ(f, row.asFloat.value_or(0.125f)) << i;
    bool b = false;
    EXPECT_EQ(m_function.GetArgBool(0, i, &constants, b), row.asBool.has_value()) << i;
    EXPECT_EQ(b, row.asBool.value_or(false)) << i;
    std::string s = "kept";
    EXPECT_EQ(m_function.GetArgString(0, i, &constants, s), row.asString.has_value()) << i;
    EXPECT_EQ(s, row.asString.value_or("kept")) << i;
  }
  int32_t n = 0;
  // Index 16 is one past the last argument.
  EXPECT_FALSE(m_function.GetArgInt(0, 16, &constants, n)) << "past the arguments";
  EXPECT_FALSE(m_function.GetArgInt(0, -1, &constants, n));
  EXPECT_FALSE(m_function.GetArgInt(0, 5, nullptr, n)) << "without debug information a constant names nothing";
}

// The program's func 0 assigns x 3, r 1.5, flag 1 and t "abc", and the test expects these values
// after Initialize. The machine must be created and initialised before arguments can name globals.
TEST_F(ScenarioFunction, ArgumentsConvertThroughGlobalsAfterConstants) {
  fakevmhost::CFakeVMHost host;
  std::string problem;
  ASSERT_TRUE(fakevmhost::WriteProgram(
      host,
      "global int x\nglobal float r\nglobal bool flag\nglobal string t\n"
      "func 0 void\n  PushGlobalPage\n  Push 0\n  Push 3\n  Assign 1\n  Pop\n"
      "  PushGlobalPage\n  Push 1\n  Push 1.5\n  Assign 1\n  Pop\n"
      "  PushGlobalPage\n  Push 2\n  Push 1\n  Assign 1\n  Pop\n"
      "  PushGlobalPage\n  Push 3\n  NewString \"abc\"\n  StringAssign\n  PageDec\n  Return\nend\n"
      "func Main void\nDone:\n  Jump Done\nend\nmain Main\n",
      problem))
      << problem;
  ASSERT_TRUE(qeb43vm::CreateJaffaVM(0));
  ASSERT_TRUE(qeb43vm::GetJaffaVM()->Initialize(&host, &host));

  Load("void A { F(-x, r, -r, flag, t, x); }\n", "A");
  testsupport::CFakeConstants constants;
  int32_t n = 0;
  ASSERT_TRUE(m_function.GetArgInt(0, 0, &constants, n));
  EXPECT_EQ(n, -3);
  ASSERT_TRUE(m_function.GetArgInt(0, 2, &constants, n));
  EXPECT_EQ(n, -1) << "-1.5 truncated toward zero";
  float f = 0;
  ASSERT_TRUE(m_function.GetArgFloat(0, 1, &constants, f));
  EXPECT_EQ(f, 1.5f);
  ASSERT_TRUE(m_function.GetArgFloat(0, 0, &constants, f));
  // An int global converts to float, so -x gives -3.
  EXPECT_EQ(f, -3.0f);
  bool b = false;
  ASSERT_TRUE(m_function.GetArgBool(0, 3, &constants, b));
  EXPECT_TRUE(b);
  std::string s;
  ASSERT_TRUE(m_function.GetArgString(0, 4, &constants, s));
  EXPECT_EQ(s, "abc");
  EXPECT_FALSE(m_function.GetArgString(0, 0, &constants, s)) << "an int global is no string";
  // The given code follows the global's type: int 1, float 2, bool 3, string 4.
  EXPECT_EQ(m_function.IsArgumentGiven(0, 0, &constants), 1);
  EXPECT_EQ(m_function.IsArgumentGiven(0, 1, &constants), 2);
  EXPECT_EQ(m_function.IsArgumentGiven(0, 3, &constants), 3);
  EXPECT_EQ(m_function.IsArgumentGiven(0, 4, &constants), 4);

  constants.floats["x"] = 9.75f;  // a constant of the same name comes first
  ASSERT_TRUE(m_function.GetArgInt(0, 5, &constants, n));
  // The float constant 9.75 truncates to 9, and IsArgumentGiven answers 2 from the constant.
  EXPECT_EQ(n, 9);
  EXPECT_EQ(m_function.IsArgumentGiven(0, 5, &constants), 2);

  // A name that is neither constant nor global: the machine reports the
  // unknown global once per query (the type is asked once), and a known
  // global of another type reports nothing.
  Load("void B { G(nobody, t); }\n", "B");
  const struct {
    const char* query;
    std::function<bool()> run;
  } queries[] = {
      {"given", [&] { return m_function.IsArgumentGiven(0, 0, &constants) != 0; }},
      {"int", [&] { return m_function.GetArgInt(0, 0, &constants, n); }},
      {"float", [&] { return m_function.GetArgFloat(0, 0, &constants, f); }},
      {"bool", [&] { return m_function.GetArgBool(0, 0, &constants, b); }},
      {"string", [&] { return m_function.GetArgString(0, 0, &constants, s); }},
      {"release build", [&] { return m_function.GetArgInt(0, 0, nullptr, n); }},
  };
  // Each query gets a fresh capture, so exactly one error per query is checked. The release-build
  // row, with null constants, reports it too.
  for (const auto& q : queries) {
    testsupport::CNoticeCapture notices;
    EXPECT_FALSE(q.run()) << q.query;
    EXPECT_EQ(notices.Errors(), std::vector<std::string>{"データ範囲外のアクセス【 CGlobalPage 】"}) << q.query;
  }
  testsupport::CNoticeCapture notices;
  // t is a string global, so the int query fails without any notice.
  EXPECT_FALSE(m_function.GetArgInt(0, 1, &constants, n)) << "a string global is no int";
  EXPECT_TRUE(notices.Errors().empty());
  // Releases the machine so that later tests start without it.
  qeb43vm::ReleaseJaffaVM();
}

}  // namespace
