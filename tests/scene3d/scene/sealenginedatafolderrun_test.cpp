// "SealEngine" instances over a whole 3D data set, end to end: tazrerun in
// console mode runs a program that makes a 3D layer and six instances (a
// skinned model with a collision object and two motions, two lights, two
// billboards, a light whose file is missing), loads them on the worker,
// reads the model's bones and objects, plays one motion, blends and swaps
// it with the other, copies the loaded light through the scene into another
// light and saves that, and shows every answer through "system" ErrorBox.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/afawriter.h"
#include "tests/support/buildpaths.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/gamefolder.h"
#include "tests/support/glcontext.h"
#include "tests/support/imagewriters.h"
#include "tests/support/instancedata.h"
#include "tests/support/litpwriter.h"
#include "tests/support/zlbwriter.h"

namespace sealdatafolderrun {

using namespace testsupport::consoleprogram;
using testsupport::CConsoleGame;
using testsupport::SConsoleRun;

// The instances the program makes, in order.
constexpr int kHero = 0;
constexpr int kSun = 1;
constexpr int kCopy = 2;
constexpr int kTree = 3;
constexpr int kBush = 4;
constexpr int kGhost = 5;

std::string DataSeal(const std::string& function) { return "  CallHll SealEngine " + function + " 0\n"; }
std::string DataAt(int instance) { return "  Push 0\n  Push " + std::to_string(instance) + "\n"; }
std::string DataName(const std::string& name) { return "  NewString \"" + name + "\"\n"; }
std::string DataShowFloat() { return "  ToString 11\n" + Show(); }

// Frames (a 16 ms wait and a model update each) until the getter on the
// instance answers 0.
std::string DataFramesUntilZero(const std::string& label, int instance, const std::string& getter) {
  return label + ":\n" + DataAt(instance) + DataSeal(getter) + "  JumpIfZero " + label +
         "Done\n  Push 16\n  CallHll system Wait 0\n  CallHll MarmotModelEngine Update 0\n  Pop\n  Jump " + label +
         "\n" + label + "Done:\n";
}

// Copies the array on the stack into global array `index` and drops it.
std::string DataStoreArray(int index) {
  return "  PushGlobalPage\n  Push " + std::to_string(index) + "\n  Rotate 3 2\n  ArrayAssign\n  PageDec\n";
}

// Light values that tell every slot apart.
litpwriter::SLitpRecord SunLight() {
  litpwriter::SLitpRecord light;
  for (size_t i = 0; i < light.values.size(); ++i)
    light.values[i] = 0.25f + 0.5f * static_cast<float>(i);
  return light;
}

std::string DataBytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST(SealEngineDataFolderRun, AProgramLoadsModelMotionsLightsAndBillboardsAndShowsWhatTheyHold) {
  TAZRE_REQUIRE_GL();
  CConsoleGame game("sealdatafolder");
  // The 3D archive: packed files, the motion folder's marker, and billboard
  // frames tree, tree[1], tree[2] and, for the bush, only bush[1].
  afawriter::CAFAWriter archive(3);
  archive.Add("chara\\hero\\hero.pol.zlb", zlbwriter::Pack(instancedata::ModelPol(40.0f, 3, true)));
  archive.Add("chara\\hero\\walk.mot.zlb", zlbwriter::Pack(instancedata::MotionMot(3, 101)));
  archive.Add("chara\\hero\\run.mot.zlb", zlbwriter::Pack(instancedata::MotionMot(3, 31)));
  archive.Add("chara\\hero\\HasMotion", "");
  const litpwriter::Bytes sun = litpwriter::Write(SunLight());
  archive.Add("light\\sun.zlb", zlbwriter::Pack(DataBytes(sun)));
  const std::string frame = DataBytes(imagewriters::WritePNG(imagewriters::Pattern(4, 4), 6, 8));
  for (const char* name : {"fx\\tree\\tree.png", "fx\\tree\\tree[1].png", "fx\\tree\\tree[2].png",
                           "fx\\bush\\bush[1].png"})
    archive.Add(std::string(name) + ".zlb", zlbwriter::Pack(frame));
  ASSERT_TRUE(archive.WriteFile(game.Folder().HostPath() + "/3D.afa"));

  // Globals: 0 to 2 a position, 3 a name, 4 a list of names, 5 a number.
  const std::string declarations = builtinlibsource::PartsEngineLibrary() + builtinlibsource::SealEngineLibrary() +
                                   builtinlibsource::MarmotModelEngineLibrary() +
                                   "global float x\nglobal float y\nglobal float z\nglobal string name\n"
                                   "global array<string> motions\nglobal int number\n";
  const auto kindAndLoad = [](int instance, int kind, const std::string& name) {
    return DataAt(instance) + "  Push " + std::to_string(kind) + "\n" + DataSeal("SetInstanceKind") + "  Pop\n" +
           DataAt(instance) + DataName(name) + DataSeal("LoadInstance") + ShowBool();
  };
  const auto boneName = [](int bone) {
    return DataAt(kHero) + "  Push " + std::to_string(bone) + "\n" + PushGlobal(3) + DataSeal("GetBoneName") +
           ShowBool() + ShowGlobalString(3);
  };
  const auto boneParent = [](int bone) {
    return DataAt(kHero) + "  Push " + std::to_string(bone) + "\n" + RefGlobal(5) + DataSeal("GetBoneParent") +
           ShowBool() + PushGlobal(5) + ShowInt();
  };
  const auto objectName = [](int object) {
    return DataAt(kHero) + "  Push " + std::to_string(object) + "\n" + PushGlobal(3) + DataSeal("GetObjectName") +
           ShowBool() + ShowGlobalString(3);
  };
  const auto track = [](const std::string& bone) {
    return DataAt(kHero) + DataName(bone) + DataSeal("FindMotionTrack") + ShowInt();
  };
  const std::vector<SStep> steps = {
      {"  Push 102\n  Push 1\n  CallHll PartsEngine CreateParts3DLayer 0\n" + ShowBool(), {"true"}},
      // What the data folder holds, by kind.
      {DataName("chara\\\\hero") + "  Push 2\n" + DataSeal("ExistsResourceFile") + ShowBool() +
           DataName("light\\\\sun") + "  Push 4\n" + DataSeal("ExistsResourceFile") + ShowBool() +
           DataName("fx\\\\tree") + "  Push 3\n" + DataSeal("ExistsResourceFile") + ShowBool() +
           DataName("fx\\\\bush") + "  Push 3\n" + DataSeal("ExistsResourceFile") + ShowBool(),
       {"true", "true", "true", "false"}},
      {DataName("chara\\\\hero") + DataSeal("HasMotionFiles") + ShowBool() + DataName("chara\\\\hero") +
           DataSeal("GetMotionFileList") + DataStoreArray(4) + PushGlobal(4) + "  ArrayNumof\n" + ShowInt() +
           ShowStringElement(4, 0) + ShowStringElement(4, 1),
       {"true", "2", "walk", "run"}},
      {"  Push 0\n" + DataSeal("CreateInstance") + "  Pop\n" + "  Push 0\n" + DataSeal("CreateInstance") +
           "  Pop\n" + "  Push 0\n" + DataSeal("CreateInstance") + "  Pop\n" + "  Push 0\n" +
           DataSeal("CreateInstance") + "  Pop\n" + "  Push 0\n" + DataSeal("CreateInstance") + "  Pop\n" +
           "  Push 0\n" + DataSeal("CreateInstance") + ShowInt(),
       {"5"}},
      // Threaded loads answer at once: true even for the missing light
      // file.  Billboards count their frames at once: the bush has no first
      // frame.  The worker runs the hero, the missing light, then the sun.
      {kindAndLoad(kHero, 2, "chara\\\\hero") + kindAndLoad(kGhost, 4, "light\\\\none") +
           kindAndLoad(kSun, 4, "light\\\\sun") + kindAndLoad(kTree, 3, "fx\\\\tree") +
           kindAndLoad(kBush, 3, "fx\\\\bush") + "  Push 0\n  Push " + std::to_string(kCopy) + "\n  Push 4\n" +
           DataSeal("SetInstanceKind") + ShowBool(),
       {"true", "true", "true", "true", "false", "true"}},
      // The missing file's message comes at the end of a frame step once
      // the worker got to it; its load has ended, with nothing loaded.
      {DataFramesUntilZero("HeroLoads", kHero, "IsInstanceLoading") +
           DataFramesUntilZero("SunLoads", kSun, "IsInstanceLoading") +
           "  CallHll MarmotModelEngine Update 0\n  Pop\n" + DataAt(kGhost) + DataSeal("IsInstanceLoading") +
           ShowBool() + DataAt(kTree) + PushGlobal(3) + DataSeal("GetInstanceName") + ShowBool() +
           ShowGlobalString(3),
       {"ライトパラメータデータ【 light\\none 】\nの読み込みに失敗しました\n", "false", "true", "fx\\tree"}},
      // The model's data: three bones in a chain, two objects (the second
      // the collision object) of one material.
      {DataAt(kHero) + DataSeal("GetBoneCount") + ShowInt() + boneName(0) + boneName(2) + boneParent(0) +
           boneParent(2) + DataAt(kHero) + "  Push 3\n" + PushGlobal(3) + DataSeal("GetBoneName") + ShowBool(),
       {"3", "true", "bone0", "true", "bone2", "true", "-1", "true", "1", "false"}},
      {DataAt(kHero) + DataSeal("GetObjectCount") + ShowInt() + objectName(0) + objectName(1) + DataAt(kHero) +
           DataSeal("GetMaterialCount") + ShowInt() + DataAt(kHero) + DataSeal("GetVertexCount") + ShowInt() +
           DataAt(kHero) + DataSeal("GetPolygonCount") + ShowInt(),
       {"2", "true", "body", "true", "collision", "1", "8", "8"}},
      // Two motions: walk as the current one, run as the next.
      {DataAt(kHero) + DataName("run") + DataSeal("ExistsMotionFile") + ShowBool() + DataAt(kHero) +
           DataName("jump") + DataSeal("ExistsMotionFile") + ShowBool() + DataAt(kHero) + DataName("walk") +
           DataSeal("LoadMotion") + ShowBool() + DataAt(kHero) + DataName("run") + DataSeal("LoadNextMotion") +
           ShowBool() + DataFramesUntilZero("MotionsLoad", kHero, "IsInstanceLoading") + track("bone2") +
           track("bone3"),
       {"true", "false", "true", "true", "2", "-1"}},
      // Walk played once over frames 0 to 4 stops on its end.
      {DataAt(kHero) + "  Push 0.0\n  Push 4.0\n" + DataSeal("SetMotionFrameRange") + "  Pop\n" + DataAt(kHero) +
           "  Push 1\n" + DataSeal("SetMotionState") + ShowBool() +
           DataFramesUntilZero("WalkPlays", kHero, "GetMotionState") + DataAt(kHero) + DataSeal("GetMotionFrame") +
           DataShowFloat(),
       {"true", "4.000000"}},
      // Run, held on frame 7, blended in and then swapped with walk: the
      // play states change places and the tracks stay findable.
      {DataAt(kHero) + "  Push 0.0\n  Push 30.0\n" + DataSeal("SetNextMotionFrameRange") + "  Pop\n" +
           DataAt(kHero) + "  Push 7.0\n" + DataSeal("SetNextMotionFrame") + "  Pop\n" + DataAt(kHero) +
           "  Push 1\n" + DataSeal("SetMotionBlend") + ShowBool() + DataAt(kHero) + DataSeal("IsMotionBlend") +
           ShowBool() + "  CallHll MarmotModelEngine Update 0\n  Pop\n" + DataAt(kHero) + DataSeal("SwapMotions") +
           ShowBool() + DataAt(kHero) + DataSeal("GetMotionFrame") + DataShowFloat() + DataAt(kHero) +
           DataSeal("GetMotionState") + ShowInt() + track("bone1"),
       {"true", "true", "true", "7.000000", "0", "1"}},
      // The sun's light goes to the scene and from there to the other
      // light, which saves it; a model saves no light.
      {DataAt(kSun) + DataSeal("CopyInstanceLightToScene") + ShowBool() + DataAt(kCopy) +
           DataSeal("CopySceneLightToInstance") + ShowBool() + DataAt(kCopy) + DataName("copied.litp") +
           DataSeal("SaveLightParamFile") + ShowBool() + DataAt(kHero) + DataName("model.litp") +
           DataSeal("SaveLightParamFile") + ShowBool(),
       {"true", "true", "true", "false"}},
      // A billboard loads an unchanged name without counting again; a
      // deleted model answers no bones.
      {DataAt(kTree) + DataName("fx\\\\tree") + DataSeal("LoadInstance") + ShowBool() + DataAt(kHero) +
           DataSeal("DeleteInstance") + ShowBool() + DataAt(kHero) + DataSeal("GetBoneCount") + ShowInt(),
       {"true", "true", "0"}},
  };
  const SConsoleRun run = game.Run(TAZRE_TAZRERUN, MainProgram(declarations, BodyOf(steps)));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.shown, ShownBy(steps)) << run.output;
  // The saved light is the sun's record, byte for byte; the model wrote
  // nothing.
  EXPECT_EQ(game.Folder().GetText("copied.litp"), DataBytes(sun));
  EXPECT_EQ(game.Folder().GetText("model.litp"), "");
}

}  // namespace sealdatafolderrun
