// "TextFile" end to end: tazrerun runs an assembled program that writes a
// text file in the game folder line by line and reads it back, showing what
// it reads with "system" ErrorBox in console mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/buildpaths.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/gamefolder.h"

namespace {

using namespace testsupport::consoleprogram;
using testsupport::CConsoleGame;
using testsupport::SConsoleRun;

TEST(FilesEngineRun, TextFileWritesLinesWithPairsAndReadsThemBack) {
  CConsoleGame game("textfile");
  const auto call = [](const char* function) { return "  CallHll TextFile " + std::string(function) + " 0\n"; };
  const auto text = [](const char* literal) { return "  NewString \"" + std::string(literal) + "\"\n"; };
  // Globals: 0 handle, 1 text.
  const std::vector<SStep> steps = {
      {text("out.txt") + call("OpenToWrite") + StoreGlobal(0) + PushGlobal(0) + ShowInt(), {"0"}},
      {PushGlobal(0) + text("first\\nsecond") + call("WriteLine") + ShowBool(), {"true"}},
      {PushGlobal(0) + call("Close") + ShowBool(), {"true"}},
      {text("out.txt") + call("OpenToRead") + StoreGlobal(0) + PushGlobal(0) + ShowInt(), {"0"}},
      {PushGlobal(0) + PushGlobal(1) + call("ReadLine") + ShowBool() + ShowGlobalString(1), {"true", "first"}},
      {PushGlobal(0) + PushGlobal(1) + call("ReadLine") + ShowBool() + ShowGlobalString(1), {"true", "second"}},
      {PushGlobal(0) + call("IsEOF") + ShowBool(), {"true"}},
      {PushGlobal(0) + call("Close") + ShowBool(), {"true"}},
      {text("missing.txt") + call("OpenToRead") + ShowInt(), {"-1"}},
  };
  const SConsoleRun run = game.Run(
      TAZRE_TAZRERUN,
      MainProgram(builtinlibsource::TextFileLibrary() + "global int handle\nglobal string text\n", BodyOf(steps)));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.shown, ShownBy(steps)) << run.output;
  EXPECT_EQ(game.Folder().GetText("out.txt"), "first\r\nsecond\r\n");
}

// A game folder whose name has no Shift-JIS form ("é") is the game folder
// all the same, also as the save root: its text files are written, a name
// leading out of it is still refused, and its saves stay in it.
TEST(FilesEngineRun, AGameFolderNamedWithoutAShiftJisFormWritesItsTextFiles) {
  CConsoleGame game("textfileaccent", "", "tazre-\xC3\xA9");
  const std::string folder = game.Folder().HostPath();
  const std::string escape = "tazre-escape-" + folder.substr(folder.size() - 6);  // the folder's own letters
  const auto write = [](const std::string& path) {
    return "  NewString \"" + path + "\"\n  NewString \"line\"\n  CallHll TextFile Write 0\n" + ShowBool();
  };
  const std::vector<SStep> steps = {
      {write("log.txt"), {"true"}},
      {write("..\\\\" + escape), {"false"}},
  };
  for (const bool saveRootIsTheGameFolder : {false, true}) {
    SCOPED_TRACE(saveRootIsTheGameFolder);
    if (saveRootIsTheGameFolder)
      game.Folder().WriteSaveFolderSetting("SFSF", 0, 2);
    std::filesystem::remove(game.Folder().At("log.txt"));
    const SConsoleRun run = game.Run(TAZRE_TAZRERUN, MainProgram(builtinlibsource::TextFileLibrary(), BodyOf(steps)));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.shown, ShownBy(steps)) << run.output;
    EXPECT_EQ(game.Folder().GetText("log.txt"), "line");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder).parent_path() / escape));
    EXPECT_EQ(game.Folder().Exists("SaveData"), saveRootIsTheGameFolder);
  }
}

}  // namespace
