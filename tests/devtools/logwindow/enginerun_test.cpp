// The log window end to end: tazrerun runs an assembled program in console
// mode that opens the window, fills it, closes it and opens it once more,
// showing the answers with "system" ErrorBox; the window left open closes
// when the run ends and its place is written.  Headless both on SDL's
// offscreen driver and without any video at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devtools/logwindow/windowpos.h"
#include "tests/support/gamefolder.h"

namespace {

using namespace testsupport::consoleprogram;
using testsupport::CConsoleGame;
using testsupport::SConsoleRun;

const char* const kLibrary = R"(
library CrayfishLogViewer
  function Open bool
  function Close bool
  function IsOpen bool
  function SetCaption void string
  function AddText bool string
  function Clear bool
  function SetFolder void string
end
)";

std::string Call(const std::string& function) { return "  CallHll CrayfishLogViewer " + function + " 0\n"; }

TEST(CrayfishEngineRun, TheScriptOpensFillsAndClosesItsLogWindow) {
  const std::vector<SStep> steps = {
      {Call("IsOpen") + ShowBool(), {"false"}},
      {Call("Open") + ShowBool() + Call("IsOpen") + ShowBool(), {"true", "true"}},
      {"  NewString \"started\\n\"\n" + Call("AddText") + ShowBool(), {"true"}},
      {"  Push 42\n  ToString 10\n" + Call("AddText") + ShowBool() + Call("Clear") + ShowBool(), {"true", "true"}},
      {Call("Close") + ShowBool() + Call("IsOpen") + ShowBool(), {"true", "false"}},
      // Left open with a folder: the run's end closes it and writes its place.
      {"  NewString \"logs\"\n" + Call("SetFolder") + "  NewString \"run log\"\n" + Call("SetCaption") +
           Call("Open") + ShowBool(),
       {"true"}},
  };
  const char* const environments[] = {"", "SDL_VIDEODRIVER=nosuchdriver"};
  for (const char* environment : environments) {
    CConsoleGame game("crayfish");
    game.Folder().MakeFolder("logs");
    const SConsoleRun run = game.Run(TAZRE_TAZRERUN, MainProgram(kLibrary, BodyOf(steps)), environment);
    EXPECT_EQ(run.status, 0) << environment << run.output;
    EXPECT_EQ(run.shown, ShownBy(steps)) << environment << run.output;
    const std::vector<uint8_t> place = game.Folder().Get(std::string("logs/") + crayfish::kWindowPosFileName);
    crayfish::SWindowPos read;
    EXPECT_TRUE(crayfish::ReadWindowPos(place.data(), place.size(), read)) << environment << run.output;
    EXPECT_EQ(read.width, 640) << environment;
    EXPECT_EQ(read.height, 480) << environment;
  }
}

}  // namespace
