// "SealEngine" instances end to end: tazrerun in console mode runs a program
// that makes a 3D layer, creates instances in its scene, loads a model and
// a motion from the game's 3D archive on the worker (waiting with
// IsInstanceLoading and "MarmotModelEngine" Update), places, rotates,
// colours and plays it, and shows what the functions answer through
// "system" ErrorBox.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/afawriter.h"
#include "tests/support/buildpaths.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/gamefolder.h"
#include "tests/support/glcontext.h"
#include "tests/support/instancedata.h"
#include "tests/support/zlbwriter.h"

namespace {

using namespace testsupport::consoleprogram;
using testsupport::CConsoleGame;
using testsupport::SConsoleRun;

// Seal emits a call by name into the SealEngine library. AtInstance pushes scene 0 and then the
// instance number, the first two arguments of the instance functions.
std::string Seal(const std::string& function) { return "  CallHll SealEngine " + function + " 0\n"; }
std::string AtInstance(int instance) { return "  Push 0\n  Push " + std::to_string(instance) + "\n"; }
// ToString 11 turns the float on the stack into text with six decimals, so 1.5 shows as
// "1.500000".
std::string ShowFloatValue() { return "  ToString 11\n" + Show(); }

// Frames (a 16 ms wait and a model update each) until the getter on
// instance 0 answers 0.
std::string FramesUntilZero(const std::string& label, const std::string& getter) {
  // The loop calls the getter and jumps to the Done label on 0. Otherwise it waits 16 ms, updates
  // the models, pops the update's result and loops. Each use needs its own label, since the labels
  // are emitted into one program.
  return label + ":\n" + AtInstance(0) + Seal(getter) + "  JumpIfZero " + label +
         "Done\n  Push 16\n  CallHll system Wait 0\n  CallHll MarmotModelEngine Update 0\n  Pop\n  Jump " + label +
         "\n" + label + "Done:\n";
}

TEST(SealEngineInstancesRun, AProgramLoadsPlacesColoursAndPlaysAnInstanceInA3DLayer) {
  // The test needs a GL context, because tazrerun draws the 3D layer.
  TAZRE_REQUIRE_GL();
  CConsoleGame game("sealinstances");
  // The archive holds the packed model, the motion and an empty "HasMotion" marker under
  // chara\\hero. It is written as 3D.afa in the game folder, where the program's loads find it.
  afawriter::CAFAWriter archive(3);
  const zlbwriter::Bytes model = zlbwriter::Pack(instancedata::ModelPol(40.0f, 2, true));
  const zlbwriter::Bytes motion = zlbwriter::Pack(instancedata::MotionMot(2, 101));
  archive.Add("chara\\hero\\hero.pol.zlb", model);
  archive.Add("chara\\hero\\walk.mot.zlb", motion);
  archive.Add("chara\\hero\\HasMotion", "");
  ASSERT_TRUE(archive.WriteFile(game.Folder().HostPath() + "/3D.afa"));

  // Globals: 0 to 2 a position or colour, 3 a name.
  const std::string declarations = builtinlibsource::PartsEngineLibrary() + builtinlibsource::SealEngineLibrary() +
                                   builtinlibsource::MarmotModelEngineLibrary() +
                                   "global float x\nglobal float y\nglobal float z\nglobal string name\n";
  // refs pushes references to globals 0 to 2 for the getters that write three floats.
  const std::string refs = RefGlobal(0) + RefGlobal(1) + RefGlobal(2);
  // Each step pairs its program text with the lines it must show. Steps run in order in one
  // program, so later steps depend on the instances and loads set up by earlier ones.
  const std::vector<SStep> steps = {
      {"  Push 102\n  Push 1\n  CallHll PartsEngine CreateParts3DLayer 0\n" + ShowBool(), {"true"}},
      {"  Push 102\n  Push 1\n  CallHll PartsEngine GetParts3DLayerPluginId 0\n" + ShowInt(), {"0"}},
      {Seal("GetSceneCount") + ShowInt() + "  Push 0\n" + Seal("ExistsScene") + ShowBool(), {"1", "true"}},
      {"  NewString \"chara\\\\hero\"\n  Push 2\n" + Seal("ExistsResourceFile") + ShowBool() +
           "  NewString \"chara\\\\hero\"\n" + Seal("HasMotionFiles") + ShowBool(),
       {"true", "true"}},
      {"  Push 0\n" + Seal("CreateInstance") + ShowInt() + "  Push 0\n" + Seal("CreateInstance") + ShowInt(),
       {"0", "1"}},
      {AtInstance(0) + "  Push 2\n" + Seal("SetInstanceKind") + ShowBool() + AtInstance(0) +
           "  NewString \"chara\\\\hero\"\n" + Seal("LoadInstance") + ShowBool(),
       {"true", "true"}},
      {FramesUntilZero("ModelLoads", "IsInstanceLoading") + AtInstance(0) + PushGlobal(3) + Seal("GetInstanceName") +
           ShowBool() + ShowGlobalString(3),
       {"true", "chara\\hero"}},
      {AtInstance(0) + "  NewString \"walk\"\n" + Seal("ExistsMotionFile") + ShowBool() + AtInstance(0) +
           "  NewString \"walk\"\n" + Seal("LoadMotion") + ShowBool() +
           FramesUntilZero("MotionLoads", "IsInstanceLoading"),
       {"true", "true"}},
      {AtInstance(0) + "  Push 1.5\n  Push 0.0\n  Push 2.0\n" + Seal("SetPos") + ShowBool() + AtInstance(0) + refs +
           Seal("GetPos") + ShowBool() + PushGlobal(0) + ShowFloatValue() + PushGlobal(2) + ShowFloatValue(),
       {"true", "true", "1.500000", "2.000000"}},
      {AtInstance(0) + "  Push 90.0\n" + Seal("SetRotateY") + ShowBool() + AtInstance(0) + RefGlobal(0) +
           Seal("GetRotateY") + ShowBool() + PushGlobal(0) + ShowFloatValue(),
       {"true", "true", "90.000000"}},
      {AtInstance(0) + "  Push 0.5\n  Push 0.25\n  Push 1.0\n" + Seal("SetMulColor") + ShowBool() + AtInstance(0) +
           refs + Seal("GetMulColor") + ShowBool() + PushGlobal(1) + ShowFloatValue(),
       {"true", "true", "0.250000"}},
      // Played once over frames 0 to 2, the motion stops at its end.
      {AtInstance(0) + "  Push 0.0\n  Push 2.0\n" + Seal("SetMotionFrameRange") + "  Pop\n" + AtInstance(0) +
           "  Push 1\n" + Seal("SetMotionState") + ShowBool() + AtInstance(0) + Seal("GetMotionState") + ShowInt() +
           FramesUntilZero("Plays", "GetMotionState") + AtInstance(0) + Seal("GetMotionFrame") + ShowFloatValue(),
       {"true", "1", "2.000000"}},
      {AtInstance(1) + Seal("DeleteInstance") + ShowBool() + AtInstance(1) + Seal("IsShow") + ShowBool() +
           "  Push 0\n" + Seal("CreateInstance") + ShowInt() + AtInstance(1) + Seal("IsShow") + ShowBool(),
       {"true", "false", "1", "true"}},
  };
  const SConsoleRun run = game.Run(TAZRE_TAZRERUN, MainProgram(declarations, BodyOf(steps)));
  ASSERT_EQ(run.status, 0) << run.output;
  // ShownBy joins every step's expected lines in order, so a missing or extra line anywhere fails
  // the comparison.
  EXPECT_EQ(run.shown, ShownBy(steps)) << run.output;
}

}  // namespace
