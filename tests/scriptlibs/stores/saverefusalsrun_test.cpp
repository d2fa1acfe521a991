// Saves the save folder cannot take, end to end: every call of a script that
// reaches the save store (a resume save, a group save, a value file, a copy,
// a deletion) fails, and its one line names the file as the script gave it,
// never by where the save folder lies; the game goes on and ends with status
// 0, and nothing is written or deleted outside the save folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/buildpaths.h"
#include "tests/support/gamefolder.h"
#include "tests/support/programrun.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport::consoleprogram;
using testsupport::CGameFolder;

const char kDeclarations[] = R"(library VSFile
  function Open bool string
  function OpenToRead bool string
  function Close bool
  function WriteSmallInt bool int
  function WriteInt bool int
end
group Game
global int count
global int value group Game
)";

std::string Text(const std::string& text) { return "  NewString \"" + text + "\"\n"; }
std::string Call(const char* library, const char* function) {
  return "  CallHll " + std::string(library) + " " + function + " 0\n";
}

TEST(SaveRefusalsRun, EveryRefusalNamesTheFileAsTheScriptGaveIt) {
  CGameFolder game;
  CGameFolder home;
  CGameFolder outside;
  outside.WriteFile("victim.asd", "outside");
  game.WriteStartIni("GameName = \"Refusals\"\nBootName = \"" + CGameFolder::UniqueBootName("refusals") + "\"\n");
  const std::string saves = "TazreSoft/Refusals/SaveData";
  home.WriteFile(saves + "/source.asd", "a save to copy");
  home.MakeFolder(saves + "/folder.vsf");
  fs::create_directory_symlink(outside.HostPath(), home.At(saves + "/away"));

  const char* const kWrite = "に書き込めません：";
  const char* const kDelete = "を削除できません：";
  const char* const kNoFolder = "フォルダが存在しません";
  const struct {
    std::string code;  // leaves whether the save was kept on the stack
    std::string name;
    const char* change;
    const char* reason;
  } cases[] = {
      // ResumeSave answers 1 after a save; its int says whether it was kept.
      {Text("key") + Text("missing\\\\resume.asd") + RefGlobal(0) + Call("system", "ResumeSave") + "  Pop\n" +
           PushGlobal(0),
       "missing\\resume.asd", kWrite, kNoFolder},
      {Text("key") + Text("missing/group.asd") + Text("Game") + RefGlobal(0) + Call("system", "SaveGlobalGroup"),
       "missing/group.asd", kWrite, kNoFolder},
      {Text("folder.vsf") + Call("VSFile", "Open") + "  Pop\n  Push 7\n" + Call("VSFile", "WriteInt") + "  Pop\n" +
           Call("VSFile", "Close"),
       "folder.vsf", kWrite, "フォルダです"},
      {Text("away\\\\copy.asd") + Text("source.asd") + Call("system", "CopySaveFile"), "away\\copy.asd", kWrite,
       "ゲームフォルダとセーブフォルダの外にあります"},
      {Text("away\\\\victim.asd") + Call("system", "RemoveSaveFile"), "away\\victim.asd", kDelete,
       "ゲームフォルダとセーブフォルダの外にあります"},
  };
  std::vector<SStep> steps;
  std::vector<std::string> lines;
  for (const auto& c : cases) {
    steps.push_back({c.code + ShowBool(), {"false"}});
    lines.push_back("ファイル【 " + c.name + " 】" + c.change + c.reason);
  }
  std::string error;
  ASSERT_TRUE(game.WriteProgram("code.ain", MainProgram(kDeclarations, BodyOf(steps)), &error)) << error;
  const testsupport::SProgramRun run =
      testsupport::RunProgramIn(game.HostPath(), TAZRE_TAZRERUN, "-C=1", home.HostPath());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(testsupport::ShownTexts(run.output), ShownBy(steps)) << run.output;
  std::vector<std::string> refusals;
  std::istringstream output(run.output);
  for (std::string line; std::getline(output, line);)
    if (line.find("ません：") != std::string::npos)
      refusals.push_back(line);
  EXPECT_EQ(refusals, lines) << run.output;
  EXPECT_EQ(outside.GetText("victim.asd"), "outside");
  EXPECT_FALSE(outside.Exists("copy.asd"));
}

}  // namespace
