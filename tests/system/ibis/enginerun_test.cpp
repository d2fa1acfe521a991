// The "IbisInputEngine" library end to end: tazrerun runs an assembled
// program headless that hides and shows the cursor, asks for a key, the
// wheel and game pads, and shows the answers with "system" ErrorBox in
// console mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/buildpaths.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/gamefolder.h"

namespace {

using namespace testsupport::consoleprogram;
using testsupport::CConsoleGame;
using testsupport::SConsoleRun;

TEST(InputEngineEngineRun, AnswersHeadless) {
  CConsoleGame game("ibis");
  // Globals: 0 up, 1 down, preset to -1 to see them written.
  const std::string wheel = "  Push -1\n" + StoreGlobal(0) + "  Push -1\n" + StoreGlobal(1) + RefGlobal(0) +
                            RefGlobal(1) + "  CallHll IbisInputEngine GetWheelCount 0\n" + PushGlobal(0) + ShowInt() +
                            PushGlobal(1) + ShowInt();
  // The cursor hidden, then shown again; no key, wheel or pad without a user.
  const std::vector<SStep> steps = {
      {"  Push 1\n  CallHll IbisInputEngine SetCursorHidden 0\n" + ShowBool(), {"true"}},
      {"  CallHll IbisInputEngine IsCursorHidden 0\n" + ShowBool(), {"true"}},
      {"  Push 0\n  CallHll IbisInputEngine SetCursorHidden 0\n  Pop\n"
       "  CallHll IbisInputEngine IsCursorHidden 0\n" +
           ShowBool(),
       {"false"}},
      {"  Push 65\n  CallHll IbisInputEngine IsKeyDown 0\n" + ShowBool(), {"false"}},
      {wheel, {"0", "0"}},
      {"  CallHll IbisInputEngine GetJoystickCount 0\n" + ShowInt(), {"0"}},
  };
  const SConsoleRun run = game.Run(
      TAZRE_TAZRERUN,
      MainProgram(builtinlibsource::IbisInputEngineLibrary() + "global int up\nglobal int down\n", BodyOf(steps)));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.shown, ShownBy(steps)) << run.output;
}

}  // namespace
