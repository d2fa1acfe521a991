// The "SealEngine" library end to end: tazrerun in console mode binds a
// program that declares all 248 functions, and the program shows through
// "system" ErrorBox what functions answer when there is no scene: one
// answer of each result kind, and references left as they were.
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

std::string SealCall(const std::string& function) { return "  CallHll SealEngine " + function + " 0\n"; }

// Copies the array on the stack into global array `index` and drops it.
std::string StoreSealArray(int index) {
  return "  PushGlobalPage\n  Push " + std::to_string(index) + "\n  Rotate 3 2\n  ArrayAssign\n  PageDec\n";
}

std::string ShowFloat() { return "  ToString 11\n" + Show(); }

TEST(SealEngineRun, AProgramDeclaringTheWholeLibraryRunsAndSeesTheAnswersWithoutScenes) {
  CConsoleGame game("sealengine");
  // Globals: 0 a list of names, 1 to 3 a colour.
  const std::string declarations = builtinlibsource::SealEngineLibrary() +
                                   "global array<string> names\nglobal float red\nglobal float green\n"
                                   "global float blue\n";
  const std::string colourRefs = RefGlobal(1) + RefGlobal(2) + RefGlobal(3);
  const std::vector<SStep> steps = {
      // int
      {SealCall("GetSceneCount") + ShowInt(), {"0"}},
      {"  Push 0\n" + SealCall("CreateInstance") + ShowInt(), {"-1"}},
      {"  Push 0\n" + SealCall("GetShadowMode") + ShowInt(), {"-1"}},
      {"  Push 0\n  Push 0\n" + SealCall("GetBoneCount") + ShowInt(), {"0"}},
      // bool
      {"  Push 0\n" + SealCall("ExistsScene") + ShowBool(), {"false"}},
      {"  NewString \"chara\\\\hero\"\n  Push 1\n" + SealCall("ExistsResourceFile") + ShowBool(), {"false"}},
      // float: the scale of no instance is 1; the curve without control
      // points answers its input
      {"  Push 0\n  Push 0\n" + SealCall("GetScaleX") + ShowFloat(), {"1.000000"}},
      {"  Push 0.0\n  Push 0.0\n  Push 0.0\n  Push 0.0\n  Push 0.3\n" + SealCall("EvaluateCurve") + ShowFloat(),
       {"0.300000"}},
      // string
      {"  Push 0\n  Push 0\n" + SealCall("ExportFBX") + Show() + "  NewString \"shown\"\n" + Show(), {"", "shown"}},
      // array<string>
      {"  NewString \"chara\"\n" + SealCall("GetMotionFileList") + StoreSealArray(0) + PushGlobal(0) +
           "  ArrayNumof\n" + ShowInt(),
       {"0"}},
      // void, and getters that find nothing leave their references
      {"  Push 5\n" + SealCall("SetUpdateRate") + SealCall("ReloadDefinitions") + "  Push 0.25\n" + StoreGlobal(1) +
           "  Push 0.5\n" + StoreGlobal(2) + "  Push 0.75\n" + StoreGlobal(3) + "  Push 0\n" + colourRefs +
           SealCall("GetRenderColor") + "  Push 0\n  Push 0\n" + colourRefs + SealCall("GetMulColor") + ShowBool() +
           PushGlobal(1) + ShowFloat() + PushGlobal(3) + ShowFloat(),
       {"false", "0.250000", "0.750000"}},
  };
  const SConsoleRun run = game.Run(TAZRE_TAZRERUN, MainProgram(declarations, BodyOf(steps)));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.shown, ShownBy(steps)) << run.output;
}

}  // namespace
