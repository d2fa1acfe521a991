// A plain run of tazrerun as a player starts it: what it prints, with and
// without console mode, in an environment with no display and no runtime
// folder.
#include <gtest/gtest.h>

#include "tests/support/buildpaths.h"
#include "tests/support/gamefolder.h"
#include "tests/support/programrun.h"

namespace {

using testsupport::CGameFolder;

TEST(ConsoleRun, PrintsItsLinesOnceEachAndNoLibraryComplaints) {
  CGameFolder game;
  CGameFolder home;
  game.WriteStartIni("GameName = \"Plain\"\nBootName = \"" + CGameFolder::UniqueBootName("plain") + "\"\n");
  ASSERT_TRUE(game.WriteProgram());
  for (const bool console : {true, false}) {
    testsupport::SProgramStart start;
    start.program = TAZRE_TAZRERUN;
    if (console)
      start.arguments = {"-C=1"};
    start.folder = game.HostPath();
    start.set = {{"XDG_DOCUMENTS_DIR", home.HostPath()}};
    start.unset = {"XDG_RUNTIME_DIR", "WAYLAND_DISPLAY", "DISPLAY", "SDL_VIDEODRIVER"};
    const testsupport::SProgramRun run = testsupport::RunProgram(start);
    EXPECT_EQ(run.status, 0) << run.output;
    // The debug output reaches the console (standard error outside console
    // mode) one line per entry, with no empty lines between them.
    EXPECT_EQ(run.output.find("\n\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("XDG_RUNTIME_DIR"), std::string::npos) << run.output;
  }
}

}  // namespace
