// A refused parts-data load end to end: tazrerun in console mode runs a
// program that saves its scene for the sub scene, changes it, and loads the
// saved record into the main scene, as a game loading a save that lost its
// last bytes does (such a record reads the same).  The load answers false,
// the scene stays as it was, and the script goes on to its end: no script
// error stops it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/buildpaths.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/gamefolder.h"

namespace {

namespace cp = testsupport::consoleprogram;

std::string RefusedRunCall(const std::string& function) { return "  CallHll PartsEngine " + function + " 0\n"; }

TEST(PartsDataRefusedRun, ARecordWithoutTheScriptNumbersIsRefusedAndTheScriptGoesOn) {
  testsupport::CConsoleGame game("partsdata-refused");
  const std::string declarations = builtinlibsource::PartsEngineLibrary() + "global array<int> saved\n";
  const std::vector<cp::SStep> steps = {
      {"  Push 10\n  Push 40\n" + RefusedRunCall("SetPartsAlpha") + cp::PushGlobal(0) +
           RefusedRunCall("SavePartsDataForSubScene") + cp::ShowBool(),
       {"true"}},
      {"  Push 10\n  Push 90\n" + RefusedRunCall("SetPartsAlpha") + cp::PushGlobal(0) +
           RefusedRunCall("LoadPartsData") + cp::ShowBool() + "  Push 10\n" + RefusedRunCall("GetPartsAlpha") +
           cp::ShowInt(),
       {"false", "90"}},
      {"  NewString \"on\"\n" + cp::Show(), {"on"}},
  };
  const testsupport::SConsoleRun run = game.Run(TAZRE_TAZRERUN, cp::MainProgram(declarations, cp::BodyOf(steps)));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.shown, cp::ShownBy(steps)) << run.output;
  // No script error report: in a window its box is modal, and its default
  // button (Enter and Esc choose it) stops the script.
  EXPECT_EQ(run.output.find("CVMErrorDialog::Open"), std::string::npos) << run.output;
}

}  // namespace
