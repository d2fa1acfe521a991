// The engine with its main EX data, end to end: tazrerun starts a game
// folder holding codeEX.ex (and, in debug mode, EX text folders), and an
// assembled program reads the data through "MainEXFile" and shows it with
// the "system" library's ErrorBox in console mode.
#include <gtest/gtest.h>

#include <string>

#include "base/sjis.h"
#include "exdata/definedata.h"
#include "tests/exdata/exprogram.h"
#include "tests/support/ainassembler.h"
#include "tests/support/ainwriter.h"
#include "tests/support/buildpaths.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/debugawriter.h"
#include "tests/support/extfwriter.h"
#include "tests/support/fakevmhost.h"
#include "tests/support/gamefolder.h"
#include "tests/support/programrun.h"

namespace {

using testsupport::CGameFolder;
using namespace extfwriter;

// Builds a set through "EXWriter" by paths, writes it as EX text, loads the
// file with "MainEXFile" and shows what it reads back.
const std::string& WritingProgram() {
  // Calls EXWriter function `name` on the set (global 0) with `args` pushed
  // after the handle, and drops its answer.
  const auto call = [](const std::string& name, const std::string& args) {
    return "  PushGlobalPage\n  Push 0\n  Ref 1\n" + args + "  CallHll EXWriter " + name + " 0\n  Pop\n";
  };
  // Reads through the reader number in global 1 and shows the value.
  const auto show = [](const std::string& pushes, const std::string& function, int type) {
    return pushes + "  PushGlobalPage\n  Push 1\n  Ref 1\n  CallHll MainEXFile " + function + " 0\n" +
           (type ? "  ToString " + std::to_string(type) + "\n" : "") + "  CallHll system ErrorBox 0\n  Pop\n";
  };
  static const std::string source =
      std::string(fakevmhost::SystemLibrariesSource()) + builtinlibsource::MainEXFileLibrary() +
      builtinlibsource::EXWriterLibrary() + "global int set\nglobal int number\nmain Main\nfunc Main void\n" +
      "  CallHll EXWriter Create 0\n  PushGlobalPage\n  Push 0\n  Rotate 3 2\n  Assign 1\n  Pop\n" +
      call("SetInt", "  NewString \"Count\"\n  Push 7\n") + call("SetFloat", "  NewString \"Rate\"\n  Push 1.5\n") +
      call("SetString", "  NewString \"Title\"\n  NewString \"Hello, world\"\n") +
      call("AddArrayInt", "  NewString \"List\"\n  Push 10\n") +
      call("AddArrayInt", "  NewString \"List\"\n  Push 20\n") +
      call("AddIntColumn", "  NewString \"Table\"\n  NewString \"id\"\n  Push 1\n") +
      call("AddIntColumn", "  NewString \"Table\"\n  NewString \"v\"\n  Push 0\n") +
      call("AddTableInt", "  NewString \"Table\"\n  Push 1\n") +
      call("AddTableInt", "  NewString \"Table\"\n  Push 100\n") +
      call("AddTableInt", "  NewString \"Table\"\n  Push 2\n") +
      call("AddTableInt", "  NewString \"Table\"\n  Push 200\n") +
      call("SetInt", "  NewString \"Tree.group.a b\"\n  Push 5\n") + call("SaveFile", "  NewString \"made.txtex\"\n") +
      "  NewString \"made.txtex\"\n  CallHll MainEXFile LoadFile 0\n  PushGlobalPage\n  Push 1\n  Rotate 3 2\n"
      "  Assign 1\n  ToString 10\n  CallHll system ErrorBox 0\n  Pop\n" +
      show("  NewString \"Count\"\n  Push -1\n", "GetInt", 10) +
      show("  NewString \"Rate\"\n  Push 0.0\n", "GetFloat", 11) +
      show("  NewString \"Title\"\n  NewString \"none\"\n", "GetString", 0) +
      show("  NewString \"Table\"\n  Push 1\n  Push 1\n  Push -1\n", "GetTableInt", 10) +
      show("  NewString \"List\"\n  Push 1\n  Push -1\n", "GetArrayInt", 10) +
      show("  NewString \"Tree.group.a b\"\n  Push -1\n", "GetInt", 10) +
      "  Push 0\n  CallHll system ExitGame 0\nForever:\n  Jump Forever\nend\n";
  return source;
}

class EXEngineRunTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_game.WriteStartIni("GameName = \"EX Game\"\nBootName = \"" + m_bootName + "\"\n");
    std::string error;
    ASSERT_TRUE(m_game.WriteProgram("code.ain", extest::ReadingProgram(), &error)) << error;
  }
  void WriteMainData(const Bytes& bytes) { m_game.WriteFile("codeEX.ex", std::string(bytes.begin(), bytes.end())); }
  testsupport::SProgramRun Run() {
    return testsupport::RunProgramIn(m_game.HostPath(), TAZRE_TAZRERUN, "-C=1", m_home.HostPath());
  }
  // The texts shown by ErrorBox, in order (UTF-8).
  static std::vector<std::string> Shown(const std::string& output) { return testsupport::ShownTexts(output); }

  CGameFolder m_game;
  CGameFolder m_home;
  std::string m_bootName = CGameFolder::UniqueBootName("exrun");
};

TEST_F(EXEngineRunTest, AProgramReadsEveryKindOfValue) {
  WriteMainData(extest::ReadingData());
  const testsupport::SProgramRun run = Run();
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Shown(run.output), extest::ReadingShown()) << run.output;
}

TEST_F(EXEngineRunTest, WithoutTheFileEveryValueIsItsDefault) {
  const testsupport::SProgramRun run = Run();
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Shown(run.output), (std::vector<std::string>{"-1", "0.000000", "none", "-1", "-1"})) << run.output;
}

TEST_F(EXEngineRunTest, ADamagedFileEndsTheStart) {
  SFile file;
  file.records = {{"Count", Int(7), 0x10000}};  // its size passes the end of the data
  WriteMainData(WriteFile(file));
  const testsupport::SProgramRun run = Run();
  EXPECT_NE(run.status, 0) << run.output;
  const std::vector<std::string> shown = Shown(run.output);
  ASSERT_EQ(shown.size(), 2u) << run.output;
  // The log names the file: "■" and its path.
  const std::string head = "外部定義の解析に失敗しました。\n===== ログ =====\n外部定義バイナリファイルの解析に失敗しました。\n■";
  const std::string tail = "codeEX.ex\n外部定義ファイル\nデータの読み込みに失敗しました。\n";
  EXPECT_EQ(shown[0].rfind(head, 0), 0u) << shown[0];
  ASSERT_GE(shown[0].size(), tail.size());
  EXPECT_EQ(shown[0].substr(shown[0].size() - tail.size()), tail) << shown[0];
  EXPECT_EQ(shown[1], "外部定義ファイルの解析に失敗しました。\n詳細はIDEに出力します。\nIDEから起動してください。");
}

TEST_F(EXEngineRunTest, InDebugModeTextFoldersOverrideAndExtendTheMainFile) {
  WriteMainData(extest::ReadingData());
  // Debug information describing the program's functions (the machine
  // checks that), with one named string constant.
  ainwriter::SProgram program;
  std::string error;
  ASSERT_TRUE(ainassembler::Assemble(std::string(fakevmhost::RequiredFunctionsSource()) + extest::ReadingProgram(),
                                     program, error))
      << error;
  debugawriter::SDebugInfo info;
  for (const qeb43vm::SFunction& function : program.functions)
    info.functions.push_back({function.name, function.name + "()", {}, {}, "", 0});
  info.stringConstants.emplace_back("DebugTitle", "from the script");
  const debugawriter::Bytes debugInfo = debugawriter::WriteFile(info);
  m_game.WriteFile("code.DebugA", std::string(debugInfo.begin(), debugInfo.end()));
  m_game.WriteFile("DebugData/01_First/EX/first.txtex", "Title = ::DebugTitle\nCount = (6 * 7)\n");
  m_game.WriteFile("DebugData/02_Last/EX/last.txt", "Rate = 9.5\nMissing = 1\n");
  const testsupport::SProgramRun run = Run();
  EXPECT_EQ(run.status, 0) << run.output;
  // Title and Count come from the first folder; Rate stays the main file's.
  EXPECT_EQ(Shown(run.output), (std::vector<std::string>{"42", "0.500000", "from the script", "200", "20"}))
      << run.output;
}

TEST_F(EXEngineRunTest, AProgramWritesEXTextThatMainEXFileReadsBack) {
  std::string error;
  ASSERT_TRUE(m_game.WriteProgram("code.ain", WritingProgram(), &error)) << error;
  const testsupport::SProgramRun run = Run();
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Shown(run.output), (std::vector<std::string>{"2", "7", "1.500000", "Hello, world", "200", "20", "5"}))
      << run.output;
  EXPECT_EQ(m_game.GetText("made.txtex"),
            "Count = 7\r\n\r\nRate = 1.500000\r\n\r\nTitle = \"Hello, world\"\r\n\r\nList = [10, 20]\r\n\r\n"
            "Table(key int id, int v)\r\n{\r\n\t1, 100;\r\n\t2, 200;\r\n}\r\n\r\n"
            "Tree\r\n*\tgroup\r\n*\t*\t\"a b\" = 5\r\n\r\n");
}

}  // namespace
