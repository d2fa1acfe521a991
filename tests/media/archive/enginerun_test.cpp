// The "AFAFactory" library end to end: tazrerun starts a game folder holding
// codeCG.afa (opened by the engine under number 2 at the start) and an
// assembled program tests for archives, opens the file again under a number
// of its own, lists and searches it, and shows the results with "system"
// ErrorBox in console mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/afawriter.h"
#include "tests/support/buildpaths.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/gamefolder.h"

namespace {

using namespace testsupport::consoleprogram;
using testsupport::CConsoleGame;
using testsupport::SConsoleRun;

TEST(AFAFactoryEngineRun, ListsAndSearchesTheGamesArchive) {
  CConsoleGame game("afafactory");
  ASSERT_TRUE(afawriter::CAFAWriter(3)
                  .Add("ev001.qnt", "a")
                  .Add("EV002.png", "bb")
                  .Add("bg\\room.qnt", "ccc")
                  .WriteFile(game.Folder().At("codeCG.afa")));
  const std::vector<SStep> steps = {
      {"  NewString \"codeCG\"\n  CallHll AFAFactory Exists 0\n" + ShowBool(), {"true"}},
      {"  NewString \"none.afa\"\n  CallHll AFAFactory Exists 0\n" + ShowBool(), {"false"}},
      {"  Push 2\n  CallHll AFAFactory GetEntryCount 0\n" + ShowInt(), {"3"}},
      {"  Push 9\n  NewString \"codeCG.afa\"\n  CallHll AFAFactory Open 0\n" + ShowBool(), {"true"}},
      {"  Push 9\n  Push 1\n  CallHll AFAFactory GetEntryName 0\n" + Show(), {"ev002"}},
      {"  Push 9\n  NewString \"EV\"\n  CallHll AFAFactory FindContaining 0\n" + ShowInt(), {"2"}},
      {"  Push 9\n  Push 1\n  CallHll AFAFactory GetResultName 0\n" + Show(), {"ev002"}},
      {"  Push 9\n  NewString \"room\"\n  CallHll AFAFactory FindContaining2 0\n" + ShowInt(), {"1"}},
      {"  Push 9\n  Push 0\n  CallHll AFAFactory GetResultName 0\n" + Show(), {"bg\\room"}},
      {"  Push 10\n  CallHll AFAFactory GetEntryCount 0\n" + ShowInt(), {"0"}},
  };
  const SConsoleRun run = game.Run(TAZRE_TAZRERUN, MainProgram(builtinlibsource::AFAFactoryLibrary(), BodyOf(steps)));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.shown, ShownBy(steps)) << run.output;
}

}  // namespace
