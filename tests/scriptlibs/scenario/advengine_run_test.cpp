// The scenario engine in the running engine: tazrerun in console mode on a
// game folder with a compiled scenario archive and a program that walks a
// scenario's lines through the "ADVEngine" library, showing what it reads
// with the "system" library's ErrorBox.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/afawriter.h"
#include "tests/support/ainassembler.h"
#include "tests/support/ainwriter.h"
#include "tests/support/buildpaths.h"
#include "tests/support/debugawriter.h"
#include "tests/support/fakevmhost.h"
#include "tests/support/gamefolder.h"
#include "tests/support/programrun.h"
#include "tests/support/sfwriter.h"

namespace {

using testsupport::CGameFolder;
namespace sw = sfwriter;

constexpr const char kADVEngine[] = R"(
library ADVEngine
  function ListFunctions void string ref array<string>
  function LoadFunction bool string
  function LoadFunctionFromFile bool string string
  function UnloadFunction void
  function HasLowercaseIf bool
  function GetLineCount int
  function GetLineText string int
  function OpenLineInEditor void int
  function GetLineKind int int
  function GetMessage string int
  function AlwaysTrue bool int
  function GetCallName string int
  function GetCallSignature int int
  function GetArgInt bool ref int int int
  function GetArgFloat bool ref float int int
  function GetArgBool bool ref bool int int
  function GetArgString bool ref string int int
  function GetIfFunctionName string int
  function GetIfArgument string int
  function GetIfValue int int
  function IsLowercaseIf bool int
  function GetDefine string string
end
)";

// The script function the scenario calls: (int, string, bool) with defaults.
constexpr const char kShow[] = R"(
func Show void
  arg int count 5
  arg string label "none"
  arg bool loud 1
  Return
end
)";

std::string N(int value) { return std::to_string(value); }
std::string Local(int index) { return "  PushLocalPage\n  Push " + N(index) + "\n"; }
std::string ReadLocal(int index) { return Local(index) + "  Ref 1\n"; }
// The page of global 0, the program's one string.
const char kGlobalText[] = "  PushGlobalPage\n  Push 0\n  Ref 1\n";
const char kShowText[] = "  CallHll system ErrorBox 0\n  Pop\n";
// Shows an int (a bool) on the stack.
std::string ShowInt() { return std::string("  ToString int\n") + kShowText; }

struct SRun : testsupport::SProgramRun {
  std::vector<std::string> shown;  // the texts of the ErrorBox calls, in order
};

class ADVEngineRun : public ::testing::Test {
protected:
  void SetUp() override {
    m_game.WriteStartIni("GameName = \"Scenario Game\"\nBootName = \"" + CGameFolder::UniqueBootName("adv") + "\"\n");
  }
  void WriteProgram(const std::string& locals, const std::string& body) {
    m_source = std::string(fakevmhost::SystemLibrariesSource()) + kADVEngine + kShow +
               "global string text\nmain Main\nfunc Main void\n" + locals + body +
               "  Push 0\n  CallHll system ExitGame 0\nForever:\n  Jump Forever\nend\n";
    std::string error;
    ASSERT_TRUE(m_game.WriteProgram("code.ain", m_source, &error)) << error;
  }
  // Debug information for the program (one entry per function, as the
  // machine requires) with the named constants given: debug mode.
  void WriteDebugInformation(const std::vector<std::pair<std::string, int32_t>>& intConstants) {
    ainwriter::SProgram program;
    std::string error;
    ASSERT_TRUE(ainassembler::Assemble(std::string(fakevmhost::RequiredFunctionsSource()) + m_source, program, error))
        << error;
    debugawriter::SDebugInfo info;
    for (const qeb43vm::SFunction& function : program.functions)
      info.functions.push_back({function.name, function.name + "()", {0, "", 0, {}}, {}, "", 0});
    info.intConstants = intConstants;
    const debugawriter::Bytes bytes = debugawriter::WriteFile(info);
    m_game.WriteFile("code.DebugA", std::string(bytes.begin(), bytes.end()));
  }
  SRun Run() {
    SRun run;
    static_cast<testsupport::SProgramRun&>(run) =
        testsupport::RunProgramIn(m_game.HostPath(), TAZRE_TAZRERUN, "-C=1", m_home.HostPath());
    run.shown = testsupport::ShownTexts(run.output);
    return run;
  }

  CGameFolder m_game;
  CGameFolder m_home;
  std::string m_source;
};

TEST_F(ADVEngineRun, AProgramWalksACompiledScenario) {
  const sw::Bytes scene = sw::CSFWriter()
                              .Define("bgm", "night")
                              .Add(sw::Message("Hello"))
                              .Add(sw::If("Flag", "a", 1))
                              .Add(sw::Block(true))
                              .Add(sw::Call("Show"))
                              .Add(sw::Call("Show", {sw::Int("7", true), sw::Omitted(), sw::Bool(false)}))
                              .Add(sw::Block(false))
                              .Build();
  ASSERT_TRUE(afawriter::CAFAWriter(3).Add("Scene", scene).WriteFile(m_game.HostPath() + "/codeSF.afa"));

  // Locals: 0 line, 1 count, 2 int out, 4 bool out; the string out is global 0.
  std::string body = "  NewString \"Scene\"\n  CallHll ADVEngine LoadFunction 0\n" + ShowInt() +
                     "  CallHll ADVEngine GetLineCount 0\n" + Local(1) + "  Rotate 3 2\n  Assign 1\n  Pop\n" +
                     "Walk:\n" + ReadLocal(0) + ReadLocal(1) + "  IntLess\n  JumpIfZero Walked\n" + ReadLocal(0) +
                     "  CallHll ADVEngine GetLineKind 0\n" + ShowInt() + ReadLocal(0) +
                     "  CallHll ADVEngine GetLineText 0\n" + kShowText + Local(0) + "  VariableInc\n  Jump Walk\n" +
                     "Walked:\n";
  // The call lines: the signature, then each argument or its default.
  for (int line : {3, 4}) {
    body += "  Push " + N(line) + "\n  CallHll ADVEngine GetCallSignature 0\n" + ShowInt();
    body += Local(2) + "  Push " + N(line) + "\n  Push 0\n  CallHll ADVEngine GetArgInt 0\n  Pop\n" + ReadLocal(2) +
            ShowInt();
    body += std::string(kGlobalText) + "  Push " + N(line) + "\n  Push 1\n  CallHll ADVEngine GetArgString 0\n  Pop\n" +
            kGlobalText + "  PageCopy\n" + kShowText;  // ErrorBox takes over the copy's reference
    body += Local(4) + "  Push " + N(line) + "\n  Push 2\n  CallHll ADVEngine GetArgBool 0\n  Pop\n" + ReadLocal(4) +
            ShowInt();
  }
  body += "  NewString \"bgm\"\n  CallHll ADVEngine GetDefine 0\n" + std::string(kShowText) +
          "  NewString \"Nobody\"\n  CallHll ADVEngine LoadFunction 0\n" + ShowInt();
  WriteProgram("  local int line\n  local int count\n  local int number\n  local int unused\n  local bool flag\n",
               body);

  const SRun run = Run();
  EXPECT_EQ(run.status, 0) << run.output;
  const std::vector<std::string> expected = {
      "1",  // loaded
      "2",     "'Hello'", "3",    "if (Flag(a) == 1)",
      "4",     "{",  // kinds and texts
      "1",     "Show();", "1",    "Show(-7, , false);",
      "5",     "}",                     //
      "99",    "5",       "none", "1",  // Show(): every default
      "99",    "-7",      "none", "0",  // Show(-7, , false)
      "night", "0",                     // define; a missing function
  };
  EXPECT_EQ(run.shown, expected) << run.output;
  EXPECT_NE(run.output.find("【ADVEngine】「Nobody」が見つかりませんでした"), std::string::npos) << run.output;
}

// Debug mode: text scenarios from the debug folder, variables resolved
// through the debug information's constants, and the report of a function
// that fails to analyse.
TEST_F(ADVEngineRun, DebugScenariosFromText) {
  m_game.WriteFile("DebugData/01_First/SF/scene.txt", "void Good {\n  Show(Speed);\n}\nvoid Bad {\n  'ok'\n  5;\n}\n");
  WriteProgram("  local int number\n", "  NewString \"Good\"\n  CallHll ADVEngine LoadFunction 0\n" + ShowInt() +
                                           Local(0) + "  Push 0\n  Push 0\n  CallHll ADVEngine GetArgInt 0\n  Pop\n" +
                                           ReadLocal(0) + ShowInt() +
                                           "  NewString \"Bad\"\n  CallHll ADVEngine LoadFunction 0\n" + ShowInt());
  WriteDebugInformation({{"Speed", 3}});
  const SRun run = Run();
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.shown, (std::vector<std::string>{"1", "3", "0"})) << run.output;
  const std::string dialog = "関数[Bad]の解析に失敗しました。\n----------\n非対応の書式です。";
  EXPECT_NE(run.output.find(".============== usernotice::ShowMessage 出力開始\n【ＡＤＶエンジン】\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("DebugData\\01_First\\SF\\scene.txt\n" + dialog), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("ダイアログを閉じると解析失敗箇所を開きます。"), std::string::npos) << run.output;
}

}  // namespace
