// "SealEngine" collision end to end: tazrerun in console mode runs a program
// that makes a 3D layer, loads the floor of sealenginecollisionfloor.h and a
// character from the game's 3D archive, looks at them from above, asks
// floor heights, moves the character with collision, finds a route and
// reads its two point lists, and casts a screen ray whose middle projects
// back to its pixel, showing the answers through "system" ErrorBox.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/scene3d/scene/sealenginecollisionfloor.h"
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

// Globals of the program.
constexpr int kCollisionX = 0;  // floats x, y, z, then x2, y2, z2
constexpr int kCollisionPx = 6;
constexpr int kCollisionPy = 7;
constexpr int kCollisionXs = 8;  // float arrays xs, ys, zs

std::string CollisionSeal(const std::string& function) { return "  CallHll SealEngine " + function + " 0\n"; }
std::string CollisionShowFloat() { return "  ToString 11\n" + Show(); }
std::string CollisionFloatRefs(int first, int count) {
  std::string code;
  for (int i = 0; i < count; ++i)
    code += RefGlobal(first + i);
  return code;
}
std::string CollisionShowFloatGlobal(int index) { return PushGlobal(index) + CollisionShowFloat(); }
// Shows the element count and element `element` of global float array
// `index`.
std::string CollisionShowArray(int index, int element) {
  return PushGlobal(index) + "  ArrayNumof\n" + ShowInt() + PushGlobal(index) + "  Push " + std::to_string(element) +
         "\n  Ref 1\n" + CollisionShowFloat();
}
// Pushes (global a + global b) / 2.
std::string CollisionMiddle(int a, int b) {
  return PushGlobal(a) + PushGlobal(b) + "  FloatPlus\n  Push 0.5\n  FloatMultiplies\n";
}
// Frames (a 16 ms wait and a model update each) until instance `number`
// has loaded.
std::string CollisionLoadWait(const std::string& label, int number) {
  return label + ":\n  Push 0\n  Push " + std::to_string(number) + "\n" + CollisionSeal("IsInstanceLoading") +
         "  JumpIfZero " + label + "Done\n  Push 16\n  CallHll system Wait 0\n"
         "  CallHll MarmotModelEngine Update 0\n  Pop\n  Jump " + label + "\n" + label + "Done:\n";
}
std::string CollisionLoad(int number, const std::string& name) {
  const std::string at = "  Push 0\n  Push " + std::to_string(number) + "\n";
  return "  Push 0\n" + CollisionSeal("CreateInstance") + ShowInt() + at + "  Push 1\n" +
         CollisionSeal("SetInstanceKind") + "  Pop\n" + at + "  NewString \"" + name + "\"\n" +
         CollisionSeal("LoadInstance") + ShowBool();
}

TEST(SealEngineCollisionRun, AProgramMovesACharacterOverAFloorFindsARouteAndCastsAScreenRay) {
  TAZRE_REQUIRE_GL();
  CConsoleGame game("sealcollision");
  afawriter::CAFAWriter archive(3);
  archive.Add("stage\\floor\\floor.pol.zlb", zlbwriter::Pack(sealenginecollisiontest::CollisionFloorPol()));
  archive.Add("chara\\hero\\hero.pol.zlb", zlbwriter::Pack(instancedata::ModelPol(40.0f, 0, false)));
  ASSERT_TRUE(archive.WriteFile(game.Folder().HostPath() + "/3D.afa"));

  const std::string declarations =
      builtinlibsource::PartsEngineLibrary() + builtinlibsource::SealEngineLibrary() +
      builtinlibsource::MarmotModelEngineLibrary() +
      "global float x\nglobal float y\nglobal float z\nglobal float x2\nglobal float y2\nglobal float z2\n"
      "global int px\nglobal int py\nglobal array<float> xs\nglobal array<float> ys\nglobal array<float> zs\n";
  const std::string point = CollisionFloatRefs(kCollisionX, 3);
  const std::string arrays = PushGlobal(kCollisionXs) + PushGlobal(kCollisionXs + 1) + PushGlobal(kCollisionXs + 2);
  const std::string pixel = RefGlobal(kCollisionPx) + RefGlobal(kCollisionPy);
  const std::vector<SStep> steps = {
      {"  Push 102\n  Push 1\n  CallHll PartsEngine CreateParts3DLayer 0\n" + ShowBool(), {"true"}},
      // The floor (instance 0) and the character (instance 1).
      {CollisionLoad(0, "stage\\\\floor") + CollisionLoad(1, "chara\\\\hero") + CollisionLoadWait("FloorLoads", 0) +
           CollisionLoadWait("HeroLoads", 1),
       {"0", "true", "1", "true"}},
      // A camera 20 m above (0, 0, -2) looking down over a 1280 x 720 view.
      {"  Push 0\n  Push 0\n  Push 0\n  Push 1280\n  Push 720\n" + CollisionSeal("SetViewport") + ShowBool() +
           "  Push 0\n  Push 1280.0\n  Push 720.0\n  Push 10.0\n  Push 70.0\n  Push 45.0\n" +
           CollisionSeal("SetProjection") + ShowBool() + "  Push 0\n  Push 0.0\n  Push 20.0\n  Push -2.0\n" +
           CollisionSeal("SetCameraPos") + ShowBool() + "  Push 0\n  Push -90.0\n" + CollisionSeal("SetCameraPitch") +
           ShowBool(),
       {"true", "true", "true", "true"}},
      // Heights: the upper floor over the lower one, then the trench.
      {"  Push 0\n  Push 0.0\n  Push -2.0\n" + RefGlobal(kCollisionX + 1) + CollisionSeal("GetCollisionHeight") +
           ShowBool() + CollisionShowFloatGlobal(kCollisionX + 1) + "  Push 0\n  Push 3.0\n  Push 1.0\n" +
           RefGlobal(kCollisionX + 1) + CollisionSeal("GetCollisionHeight") + ShowBool(),
       {"true", "2.000000", "false"}},
      // The character at (3, 0, -1) walks north towards the trench and stops
      // its radius short of the edge; it is placed where it stopped.
      {"  Push 0\n  Push 1\n  Push 3.0\n  Push 0.0\n  Push -1.0\n" + CollisionSeal("SetPos") + ShowBool() +
           "  Push 0\n  Push 3.0\n  Push 0.0\n  Push -1.0\n  Push 3.0\n  Push 0.0\n  Push 1.0\n  Push 0.5\n" + point +
           CollisionSeal("MoveWithCollision") + ShowBool() + "  Push 0\n  Push 1\n" + PushGlobal(kCollisionX) +
           PushGlobal(kCollisionX + 1) + PushGlobal(kCollisionX + 2) + CollisionSeal("SetPos") + "  Pop\n" +
           "  Push 0\n  Push 1\n" + point + CollisionSeal("GetPos") + ShowBool() +
           CollisionShowFloatGlobal(kCollisionX) + CollisionShowFloatGlobal(kCollisionX + 2),
       {"true", "true", "true", "3.000000", "-0.500000"}},
      // A route round the trench through the passage in the west, its raw
      // and smoothed points.
      {"  Push 0\n  Push 3.0\n  Push 0.0\n  Push -3.0\n  Push 3.0\n  Push 0.0\n  Push 3.0\n" +
           CollisionSeal("FindRoute") + ShowBool() + "  Push 0\n" + arrays + CollisionSeal("GetRoutePoints") +
           ShowBool() + CollisionShowArray(kCollisionXs, 0) + "  Push 0\n" + arrays +
           CollisionSeal("GetSmoothedRoutePoints") + ShowBool() + CollisionShowArray(kCollisionXs + 2, 0),
       {"true", "true", "21", "3.000000", "true", "9", "-3.000000"}},
      // The ray of pixel (300, 200); its middle shows at that pixel (the ray
      // runs through the pixel's top left corner, so rounding may hand it to
      // the neighbour on the left or above: "*" below), and a point above
      // the camera nowhere (the pixel variables keep their values).
      {"  Push 0\n  Push 300\n  Push 200\n" + CollisionFloatRefs(kCollisionX, 6) + CollisionSeal("GetScreenRay") +
           ShowBool() + "  Push 0\n" + CollisionMiddle(0, 3) + CollisionMiddle(1, 4) + CollisionMiddle(2, 5) + pixel +
           CollisionSeal("WorldToScreen") + ShowBool() + PushGlobal(kCollisionPx) + ShowInt() +
           PushGlobal(kCollisionPy) + ShowInt() + "  Push 0\n  Push 0.0\n  Push 30.0\n  Push -2.0\n" + pixel +
           CollisionSeal("WorldToScreen") + ShowBool() + PushGlobal(kCollisionPx) + ShowInt(),
       {"true", "true", "*", "*", "false", "*"}},
  };
  const SConsoleRun run = game.Run(TAZRE_TAZRERUN, MainProgram(declarations, BodyOf(steps)));
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<std::string> expected = ShownBy(steps);
  ASSERT_EQ(run.shown.size(), expected.size()) << run.output;
  std::vector<int> shownPixel;
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] == "*")
      shownPixel.push_back(std::stoi(run.shown[i]));
    else
      EXPECT_EQ(run.shown[i], expected[i]) << i << "\n" << run.output;
  }
  ASSERT_EQ(shownPixel.size(), 3u);
  EXPECT_NEAR(shownPixel[0], 300, 1);
  EXPECT_NEAR(shownPixel[1], 200, 1);
  EXPECT_EQ(shownPixel[2], shownPixel[0]) << "a failed projection writes nothing";
}

}  // namespace
