// The "PartsEngine" library end to end: tazrerun in console mode binds a
// program that declares all 808 functions, and the program shows through
// "system" ErrorBox what functions answer for parts number 0 (which names
// no parts) and an empty message queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/builtinlibsource.h"
#include "tests/support/gamefolder.h"

namespace {

using namespace testsupport::consoleprogram;
using testsupport::CConsoleGame;
using testsupport::SConsoleRun;

std::string Call(const std::string& function) { return "  CallHll PartsEngine " + function + " 0\n"; }

TEST(PartsEngineRun, AProgramDeclaringTheWholeLibraryRunsAndSeesTheNoPartsAnswers) {
  CConsoleGame game("partsengine");
  // Globals: 0 width, 1 height.
  const std::string declarations = builtinlibsource::PartsEngineLibrary() + "global int width\nglobal int height\n";
  const std::vector<SStep> steps = {
      {"  Push 0\n" + Call("GetPartsAlpha") + ShowInt(), {"0"}},
      {"  Push 0\n" + Call("GetLayoutBoxAlignment") + ShowInt(), {"1"}},
      {"  Push 0\n  Push 1\n" + Call("IsPartsFlatAtEnd") + ShowBool(), {"true"}},
      {"  Push 0\n" + Call("IsMessageWindowFlatAtEnd") + ShowBool(), {"true"}},
      {"  Push 0\n  Push 1\n" + Call("IsPartsMovieFinished") + ShowBool(), {"true"}},
      {"  Push 0\n  Push 1\n" + Call("GetPartsFlatRate") + "  ToString 11\n" + Show(), {"1.000000"}},
      {Call("GetMessageUserID") + ShowInt() + Call("GetMessagePartsNumber") + ShowInt(), {"-1", "0"}},
      {"  Push 0\n  Push 1\n" + Call("GetPartsCGName") + Show() + "  NewString \"shown\"\n" + Show(), {"", "shown"}},
      // A getter of a parts that does not exist writes nothing.
      {"  Push 7\n" + StoreGlobal(0) + "  Push 8\n" + StoreGlobal(1) + "  Push 0\n" + RefGlobal(0) + RefGlobal(1) +
           "  Push 1\n" + Call("GetPartsSize") + PushGlobal(0) + ShowInt() + PushGlobal(1) + ShowInt(),
       {"7", "8"}},
      {"  Push 0\n  Push 255\n" + Call("SetPartsAlpha") + "  Push 0\n" + Call("GetPartsAlpha") + ShowInt(), {"0"}},
  };
  const SConsoleRun run = game.Run(TAZRE_TAZRERUN, MainProgram(declarations, BodyOf(steps)));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.shown, ShownBy(steps)) << run.output;
}

}  // namespace
