// "SealEngine" emitters, definition texts, the easing curve and the FBX
// export end to end: tazrerun in console mode (debug mode, so that texts
// may replace definitions) runs a program that places a model and a
// particle effect in a 3D layer, gives the effect its emitters from EX
// text, steers an emitter, applies model and motion definition texts,
// evaluates a curve and exports the model, showing every answer through
// "system" ErrorBox.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/afawriter.h"
#include "tests/support/buildpaths.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/debuggame.h"
#include "tests/support/gamefolder.h"
#include "tests/support/glcontext.h"
#include "tests/support/instancedata.h"
#include "tests/support/sealdefinitionwriter.h"
#include "tests/support/zlbwriter.h"

namespace {

using namespace testsupport::consoleprogram;
using testsupport::CConsoleGame;
using testsupport::SConsoleRun;

// Appends only the call itself; every argument must already be on the stack from the text placed
// before it.
std::string EffectsSeal(const std::string& function) { return "  CallHll SealEngine " + function + " 0\n"; }
// Every instance call here takes a 0 and then the instance number, so this pair comes before each
// one of them.
std::string EffectsAt(int instance) { return "  Push 0\n  Push " + std::to_string(instance) + "\n"; }
// Turns the float on the stack into text before showing it, so that answers come out as
// "-1.000000" or "0.500000".
std::string EffectsShowFloat() { return "  ToString 11\n" + Show(); }

// The bytes as an assembler string literal.
std::string EffectsLiteral(const std::string& bytes) {
  // Unlike DefinitionsName in the definitions test, the bytes are kept as they are and not
  // converted to Shift-JIS, so the EX texts reach the program exactly as built.
  std::string out = "\"";
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    // A newline is tested before the control-byte case, so 0x0A becomes "\n" rather than "\x0a"
    // and multi-line definition texts stay one literal on one assembler line.
    if (c == '\n') {
      out += "\\n";
    } else if (c == '"' || c == '\\' || u < 0x20 || u >= 0x7F) {
      // Five bytes hold a backslash, an x, two hex digits and the terminator. For example, byte
      // 0xE3 of a UTF-8 letter becomes "\xe3", and a quote becomes "\x22".
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}
// Used for the multi-line definition texts; the short names below are written out by hand instead.
std::string EffectsPushText(const std::string& bytes) { return "  NewString " + EffectsLiteral(bytes) + "\n"; }

// Frames (a 16 ms wait and a model update each) while instance `instance`
// loads.
std::string EffectsWhileLoading(const std::string& label, int instance) {
  // Builds a polling loop. Take the label "ModelLoads": while IsInstanceLoading answers nonzero,
  // the loop waits 16 ms, runs a model update, pops one value and jumps back. A zero answer jumps
  // to "ModelLoadsDone". Each call needs its own label, or the jumps would clash.
  return label + ":\n" + EffectsAt(instance) + EffectsSeal("IsInstanceLoading") + "  JumpIfZero " + label +
         "Done\n  Push 16\n  CallHll system Wait 0\n  CallHll MarmotModelEngine Update 0\n  Pop\n  Jump " + label +
         "\n" + label + "Done:\n";
}

// The steps depend on each other in order. The layer comes first, then the two instances are
// created and numbered 0 and 1. Both must finish loading before the motion is loaded and before
// the emitter and export steps.
TEST(SealEngineEffectsRun, AProgramSteersAnEmitterAppliesDefinitionsAndExportsFbx) {
  TAZRE_REQUIRE_GL();
  CConsoleGame game("sealeffects");
  afawriter::CAFAWriter archive(3);
  // The model, its walk motion and an empty HasMotion entry go into the archive. The cache tests
  // below depend on "walk" being there and "run" not.
  archive.Add("chara\\hero\\hero.pol.zlb", zlbwriter::Pack(instancedata::ModelPol(40.0f, 2, true)));
  archive.Add("chara\\hero\\walk.mot.zlb", zlbwriter::Pack(instancedata::MotionMot(2, 101)));
  archive.Add("chara\\hero\\HasMotion", "");
  // The archive must be in the game folder before the run, because the program loads chara\hero
  // from it.
  ASSERT_TRUE(archive.WriteFile(game.Folder().HostPath() + "/3D.afa"));

  // One emitter: count 1, life 40, keys (1, 2, 3) at frame 5 and (-1, 0, 4)
  // at frame 20.
  const std::string effect = sealdefinitionwriter::CDefinitionText()
                                 .Line("エミッタリスト * \"1\"")
                                 .Line("** 個数 = 1")
                                 .Line("** 寿命 = [40, 0]")
                                 .Line("** 位置リスト(int f, int m, float x, float y = 0, float z = 0)")
                                 .Line("{")
                                 .Line("  5, 0, 1, 2, 3")
                                 .Line("  20, 0, -1, 0, 4")
                                 .Line("}")
                                 .Build();
  // The same scale text is applied to the cached hero and to the uncached ghost, so only the cache
  // decides between true and false.
  const std::string scale = sealdefinitionwriter::CDefinitionText().Float("スケール", 2.0f).Build();
  const std::string walkAlpha = sealdefinitionwriter::CDefinitionText()
                                    .Line("モーション追加データ * walk")
                                    .Line("** \"2\"")
                                    .Line("*** オブジェクトアルファ乗算カラー = 0.4")
                                    .Build();

  // Globals: 0 to 2 a position, 3 and 4 a frame range.
  const std::string declarations = builtinlibsource::PartsEngineLibrary() + builtinlibsource::SealEngineLibrary() +
                                   builtinlibsource::MarmotModelEngineLibrary() +
                                   "global float x\nglobal float y\nglobal float z\nglobal int first\n"
                                   "global int last\n";
  // Expects the instance and emitter to be pushed already, and passes globals 3 and 4 as
  // references so that they receive the first and last frame.
  const std::string range = RefGlobal(3) + RefGlobal(4) + EffectsSeal("GetEmitterFrameRange") + ShowBool();
  // The backslash is escaped for the assembler, just as EffectsLiteral escapes it, so the program
  // sees chara\hero.
  const std::string hero = "  NewString \"chara\\\\hero\"\n";
  // Before the reload, emitter 0 is missing and the range answers false. After the reload the
  // range is 5 to 45, where 45 matches the first key's frame 5 plus the life of 40. At frame 20
  // the position is the second key, (-1, 0, 4).
  const std::vector<SStep> steps = {
      {"  Push 102\n  Push 1\n  CallHll PartsEngine CreateParts3DLayer 0\n" + ShowBool(), {"true"}},
      {"  Push 0\n" + EffectsSeal("CreateInstance") + ShowInt() + "  Push 0\n" + EffectsSeal("CreateInstance") +
           ShowInt(),
       {"0", "1"}},
      {EffectsAt(0) + "  Push 2\n" + EffectsSeal("SetInstanceKind") + ShowBool() + EffectsAt(0) + hero +
           EffectsSeal("LoadInstance") + ShowBool() + EffectsAt(1) + "  Push 8\n" + EffectsSeal("SetInstanceKind") +
           ShowBool() + EffectsAt(1) + "  NewString \"fx\\\\spark\"\n" + EffectsSeal("LoadInstance") + ShowBool(),
       {"true", "true", "true", "true"}},
      {EffectsWhileLoading("ModelLoads", 0) + EffectsWhileLoading("EffectLoads", 1) + EffectsAt(0) +
           "  NewString \"walk\"\n" + EffectsSeal("LoadMotion") + ShowBool() + EffectsWhileLoading("MotionLoads", 0),
       {"true"}},
      // The effect has no definition yet, so no emitters; the text gives it
      // one.
      {EffectsAt(1) + "  Push 0\n" + range + EffectsAt(1) + EffectsPushText(effect) +
           EffectsSeal("ReloadParticleEffectText") + ShowBool() + EffectsAt(1) + "  Push 0\n" + range +
           PushGlobal(3) + ShowInt() + PushGlobal(4) + ShowInt(),
       {"false", "true", "true", "5", "45"}},
      {EffectsAt(1) + "  Push 20.0\n" + EffectsSeal("SetMotionFrame") + ShowBool() + EffectsAt(1) + "  Push 0\n" +
           RefGlobal(0) + RefGlobal(1) + RefGlobal(2) + EffectsSeal("GetEmitterPosition") + ShowBool() +
           PushGlobal(0) + EffectsShowFloat() + PushGlobal(1) + EffectsShowFloat() + PushGlobal(2) +
           EffectsShowFloat(),
       {"true", "true", "-1.000000", "0.000000", "4.000000"}},
      // Switch 11 is no switch, yet the emitter exists; emitter 1 does not.
      {EffectsAt(1) + "  Push 0\n  Push 3\n  Push 1\n" + EffectsSeal("SetEmitterSwitch") + ShowBool() +
           EffectsAt(1) + "  Push 0\n  Push 11\n  Push 1\n" + EffectsSeal("SetEmitterSwitch") + ShowBool() +
           EffectsAt(1) + "  Push 1\n  Push 0\n  Push 1\n" + EffectsSeal("SetEmitterSwitch") + ShowBool() +
           EffectsAt(1) + "  Push 0\n  Push 1\n" + EffectsSeal("SetEmitterOptionA") + ShowBool() + EffectsAt(1) +
           "  Push 1\n  Push 1\n" + EffectsSeal("SetEmitterOptionB") + ShowBool(),
       {"true", "true", "false", "true", "false"}},
      {"  Push 0.25\n  Push 0.1\n  Push 0.25\n  Push 1.0\n  Push 0.0\n" + EffectsSeal("EvaluateCurve") +
           EffectsShowFloat() + "  Push 0.25\n  Push 0.1\n  Push 0.25\n  Push 1.0\n  Push 1.0\n" +
           EffectsSeal("EvaluateCurve") + EffectsShowFloat() + "  Push 0.42\n  Push 0.0\n  Push 0.58\n  Push 1.0\n" +
           "  Push 0.5\n" + EffectsSeal("EvaluateCurve") + EffectsShowFloat(),
       {"0.000000", "1.000000", "0.500000"}},
      // The model and its walk motion are cached; the ghost and the run
      // motion are not.
      {hero + EffectsPushText(scale) + EffectsSeal("ApplyModelDefinitionText") + ShowBool() +
           "  NewString \"chara\\\\ghost\"\n" + EffectsPushText(scale) + EffectsSeal("ApplyModelDefinitionText") +
           ShowBool() + hero + "  NewString \"walk\"\n" + EffectsPushText(walkAlpha) +
           EffectsSeal("ApplyMotionDefinitionText") + ShowBool() + hero + "  NewString \"run\"\n" +
           EffectsPushText(walkAlpha) + EffectsSeal("ApplyMotionDefinitionText") + ShowBool(),
       {"true", "false", "true", "false"}},
      {EffectsAt(0) + EffectsSeal("ExportFBX") + Show() + EffectsAt(1) + EffectsSeal("ExportFBX") + Show(),
       {"(fbx)", ""}},
  };
  const std::string source = MainProgram(declarations, BodyOf(steps));
  std::string error;
  // The debug info must be written before the run, since debug mode is what lets the texts replace
  // definitions.
  ASSERT_TRUE(testsupport::WriteDebugInfo(game.Folder(), source, {}, &error)) << error;
  const SConsoleRun run = game.Run(TAZRE_TAZRERUN, source);
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<std::string> expected = ShownBy(steps);
  // The sizes are checked first, so the loop below never indexes past the shown answers.
  ASSERT_EQ(run.shown.size(), expected.size()) << run.output;
  for (size_t i = 0; i < expected.size(); ++i) {
    // "(fbx)" is a marker in the expected list and not a real answer. The export is checked only
    // to begin with the FBX header (rfind at 0), while the effect's export must be empty.
    if (expected[i] == "(fbx)")
      EXPECT_EQ(run.shown[i].rfind("; FBX 7.4.0 project file\n", 0), 0u) << run.shown[i].substr(0, 200);
    else
      EXPECT_EQ(run.shown[i], expected[i]) << i << "\n" << run.output.substr(0, 4000);
  }
}

}  // namespace
