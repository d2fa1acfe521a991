// The 3D definitions as scripts read them, end to end: tazrerun in console
// mode (debug mode, so that the data folder's definition texts are read)
// runs a program that makes a 3D layer and then reads the model and effect
// definitions through "MainEXFile" reader number 1, where the 3D data
// registers them; number 0, the main data, does not hold them.  Every
// answer is shown through "system" ErrorBox.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "tests/support/afawriter.h"
#include "tests/support/buildpaths.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/debuggame.h"
#include "tests/support/gamefolder.h"
#include "tests/support/glcontext.h"
#include "tests/support/sealdefinitionwriter.h"

namespace {

using namespace testsupport::consoleprogram;
using testsupport::CConsoleGame;
using testsupport::SConsoleRun;

// Calls "MainEXFile" `function` with the pushes and reader number.
std::string DefinitionsRead(const std::string& pushes, const std::string& function, int number) {
  return pushes + "  Push " + std::to_string(number) + "\n  CallHll MainEXFile " + function + " 0\n";
}
// Pushes the name (UTF-8, backslashes as they stand) in Shift-JIS, as an
// assembler string literal.
std::string DefinitionsName(const std::string& utf8) {
  std::string sjis;
  common::UTF8ToSJIS(sjis, utf8);
  std::string out = "  NewString \"";
  for (const char c : sjis) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\' || u < 0x20 || u >= 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"\n";
}

TEST(SealEngineDefinitionsRun, MainEXFileNumberOneReadsTheThreeDDefinitions) {
  TAZRE_REQUIRE_GL();
  CConsoleGame game("sealdefinitions");
  afawriter::CAFAWriter archive(3);
  ASSERT_TRUE(archive.WriteFile(game.Folder().HostPath() + "/3D.afa"));
  game.Folder().WriteFile("DebugData/01_First/3D/chara/hero/hero.txtex",
                          sealdefinitionwriter::CDefinitionText()
                              .Float("スケール", 1.5f)
                              .Int("影ボーン半径", 7)
                              .Line("モーション * walk")
                              .Line("** フレーム = [1, 30]")
                              .Build());
  game.Folder().WriteFile("DebugData/01_First/3D/fx/spark/spark.txtex",
                          sealdefinitionwriter::CDefinitionText()
                              .Line("エミッタリスト * \"1\"")
                              .Line("** 個数 = 3")
                              .Line("* \"2\"")
                              .Line("** 個数 = 5")
                              .Build());

  const std::string declarations = builtinlibsource::PartsEngineLibrary() + builtinlibsource::MainEXFileLibrary() +
                                   "global string name\n";
  const std::string hero = "chara\\hero";
  const std::vector<SStep> steps = {
      {"  Push 102\n  Push 1\n  CallHll PartsEngine CreateParts3DLayer 0\n" + ShowBool(), {"true"}},
      // A model's values under its folder's name, the folder's letters in
      // any case; the main data (number 0) does not have them.
      {DefinitionsRead(DefinitionsName(hero + ".スケール") + "  Push -1.0\n", "GetFloat", 1) + "  ToString 11\n" +
           Show() + DefinitionsRead(DefinitionsName("CHARA\\Hero.影ボーン半径") + "  Push -1\n", "GetInt", 1) +
           ShowInt() + DefinitionsRead(DefinitionsName(hero + ".影ボーン半径") + "  Push -1\n", "GetInt", 0) +
           ShowInt(),
       {"1.500000", "7", "-1"}},
      // The folder itself is a tree, a value in it its own kind; a folder
      // without a definition is not there.
      {DefinitionsRead(DefinitionsName(hero), "GetType", 1) + ShowInt() +
           DefinitionsRead(DefinitionsName(hero + ".モーション"), "GetType", 1) + ShowInt() +
           DefinitionsRead(DefinitionsName("chara\\ghost.スケール"), "Exists", 1) + ShowBool() +
           DefinitionsRead(DefinitionsName(hero + ".モーション.walk.フレーム"), "Exists", 1) + ShowBool(),
       {"6", "7", "false", "true"}},
      // Arrays and trees inside a definition; the set's keys at the top.
      {DefinitionsRead(DefinitionsName(hero + ".モーション.walk.フレーム") + "  Push 1\n  Push -1\n", "GetArrayInt", 1) +
           ShowInt() + DefinitionsRead(DefinitionsName("fx\\spark.エミッタリスト"), "GetNodeCount", 1) + ShowInt() +
           DefinitionsRead(DefinitionsName("fx\\spark.エミッタリスト.2.個数") + "  Push -1\n", "GetInt", 1) +
           ShowInt() + DefinitionsRead(DefinitionsName(hero + ".モーション"), "GetNodeCount", 1) + ShowInt(),
       {"30", "2", "5", "1"}},
  };
  const std::string source = MainProgram(declarations, BodyOf(steps));
  std::string error;
  ASSERT_TRUE(testsupport::WriteDebugInfo(game.Folder(), source, {}, &error)) << error;
  const SConsoleRun run = game.Run(TAZRE_TAZRERUN, source);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.shown, ShownBy(steps)) << run.output.substr(0, 4000);
}

}  // namespace
