// The "PartsEngine" library end to end: tazrerun in console mode binds a
// program that declares all 808 functions, and the program shows through
// "system" ErrorBox what functions answer for parts number 0 (which names
// no parts) and an empty message queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interfaces/icgsurface.h"
#include "media/codec/decodecg.h"
#include "media/surface/surface.h"
#include "tests/support/afawriter.h"
#include "tests/support/buildpaths.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/gamefolder.h"
#include "tests/support/glcontext.h"
#include "tests/support/imagewriters.h"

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

// The 32 x 32 CG of the first parts: pixel (x, y) is (8x, 8y, 100, 255).
imagewriters::SPicture FirstPartsCG() {
  imagewriters::SPicture picture{32, 32, imagewriters::Bytes(32 * 32 * 4)};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      uint8_t* p = picture.At(x, y);
      p[0] = uint8_t(x * 8), p[1] = uint8_t(y * 8), p[2] = 100, p[3] = 255;
    }
  return picture;
}

// The first script picture: parts 100 gets the CG, is placed at (60, 40),
// the frame is updated and stepped, and the program writes the screen as
// "shot.qnt", which shows the CG where the program put it, and a
// quarter-size "small.qnt", which shows the same picture scaled down.
TEST(PartsEngineRun, AProgramPutsAPartsOnScreen) {
  TAZRE_REQUIRE_GL();
  CConsoleGame game("firstparts");
  ASSERT_TRUE(afawriter::CAFAWriter(3)
                  .Add("pattern", imagewriters::WriteQNT(FirstPartsCG(), true, true))
                  .WriteFile(game.Folder().At("codeCG.afa")));
  const std::string declarations =
      builtinlibsource::PartsEngineLibrary() + "\nlibrary ChipmunkSpriteEngine\n  function FrameStep int\nend\n";
  const std::vector<SStep> steps = {
      {"  Push 100\n  NewString \"pattern\"\n  Push 1\n" + Call("SetPartsCG") + ShowBool(), {"true"}},
      {"  Push 100\n  Push 60.0\n  Push 40.0\n" + Call("SetPartsPos"), {}},
      {"  Push 16\n  Push 16\n  Push 1\n  Push 1.0\n  Push 1.0\n" + Call("UpdateFrame") +
           "  CallHll ChipmunkSpriteEngine FrameStep 0\n" + ShowInt(),
       {"1"}},
      {"  Push 100\n" + Call("ExistsParts") + ShowBool(), {"true"}},
      {"  Push 100\n  Push 1\n" + Call("GetPartsWidth") + ShowInt(), {"32"}},
      {"  Push 100\n" + Call("GetPartsScreenX") + "  ToString 11\n" + Show(), {"60.000000"}},
      {"  Push 100\n  Push 1\n" + Call("GetPartsCGName") + Show(), {"pattern"}},
      {"  NewString \"shot.qnt\"\n  Push 1280\n" + Call("SaveScreenThumbnail") + ShowBool(), {"true"}},
      {"  NewString \"small.qnt\"\n  Push 320\n" + Call("SaveScreenThumbnail") + ShowBool(), {"true"}},
  };
  const SConsoleRun run = game.Run(TAZRE_TAZRERUN, MainProgram(declarations, BodyOf(steps)));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.shown, ShownBy(steps)) << run.output;

  surfacefactory::CSurfaceFactory factory;
  decodecg::CDecodeCG decoder{common::CInterfacePtr<ISurfaceFactory>(&factory)};
  const std::vector<uint8_t> file = game.Folder().Get("shot.qnt");
  ASSERT_FALSE(file.empty()) << run.output;
  common::CInterfacePtr<ICGSurface> shot(decoder.Decode(file.data(), int32_t(file.size())), common::AdoptRef);
  ASSERT_TRUE(shot);
  ASSERT_EQ(shot->GetWidth(), 1280);
  ASSERT_EQ(shot->GetHeight(), 720);
  for (int v = 0; v < 32; v += 3)
    for (int u = 0; u < 32; u += 3) {
      const uint8_t* p = shot->GetPixelAddress(60 + u, 40 + v);
      EXPECT_NEAR(p[0], u * 8, 2) << u << "," << v;
      EXPECT_NEAR(p[1], v * 8, 2) << u << "," << v;
      EXPECT_NEAR(p[2], 100, 2) << u << "," << v;
    }
  const uint8_t* outside = shot->GetPixelAddress(200, 200);
  EXPECT_LT(outside[2], 100);

  // The area-reducing copy makes pixel (x, y) of the quarter-size picture
  // the average of the 4 x 4 pixels from (4x, 4y) of the full one.
  const std::vector<uint8_t> smallFile = game.Folder().Get("small.qnt");
  common::CInterfacePtr<ICGSurface> small(decoder.Decode(smallFile.data(), int32_t(smallFile.size())),
                                          common::AdoptRef);
  ASSERT_TRUE(small);
  ASSERT_EQ(small->GetWidth(), 320);
  ASSERT_EQ(small->GetHeight(), 180);
  for (const auto& [x, y] : {std::pair{16, 11}, std::pair{19, 14}, std::pair{22, 17}, std::pair{100, 100}}) {
    const uint8_t* reduced = small->GetPixelAddress(x, y);
    for (int c = 0; c < 3; ++c) {
      int sum = 0;
      for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 4; ++dx)
          sum += shot->GetPixelAddress(4 * x + dx, 4 * y + dy)[c];
      EXPECT_NEAR(reduced[c], sum / 16, 1) << x << "," << y << " channel " << c;
    }
  }
}

// Layers and parts from a program: three layers pushed, one moved and one
// activated; a parts joins the active layer, takes a place, a z and a
// clamped alpha, is placed by the frame update and read back on screen;
// removing its layer hands back its user id and takes it away.
TEST(PartsEngineRun, AProgramWorksLayersAndParts) {
  CConsoleGame game("partslayers");
  // Globals: 0 the ids of a removed layer, 1 and 2 a screen position.
  const std::string declarations =
      builtinlibsource::PartsEngineLibrary() + "global array<int> ids\nglobal float x\nglobal float y\n";
  const std::string a = "1000010003", b = "1000010005", c = "1000010007";
  const auto number = [](const std::string& text) { return "  Push " + text + "\n"; };
  const std::vector<SStep> steps = {
      {Call("GetBaseLayerRoot") + ShowInt(), {"1000010000"}},
      {"  Push 0\n" + Call("CreateLayer") + ShowInt(), {a}},
      {number(a) + Call("CreateLayer") + ShowInt(), {b}},
      {number(b) + Call("CreateLayer") + ShowInt(), {c}},
      {number(a) + "  Push 3\n" + Call("MoveLayer") + "  Push 0\n" + Call("GetLayerRootAt") + ShowInt() + number(a) +
           Call("GetLayerIndex") + ShowInt(),
       {b, "2"}},
      {number(b) + Call("SetActiveLayer") + Call("GetActiveLayer") + ShowInt(), {b}},
      {"  Push 300\n  Push 7\n  Push 8\n" + Call("SetPartsUserID") + "  Push 300\n  Push 12.5\n  Push 40.0\n" +
           Call("SetPartsPos") + "  Push 300\n  Push 3\n" + Call("SetPartsZ") + "  Push 300\n  Push 999\n" +
           Call("SetPartsAlpha") + "  Push 300\n" + Call("GetPartsAlpha") + ShowInt() + "  Push 300\n" +
           Call("GetPartsZ") + ShowInt(),
       {"255", "3"}},
      // Input suspended: the frame queues no pointer messages.
      {Call("SuspendInput") + "  Push 16\n  Push 16\n  Push 0\n  Push 1.0\n  Push 1.0\n" + Call("UpdateFrame") + "  Push 300\n" +
           RefGlobal(1) + RefGlobal(2) + Call("GetPartsScreenPos") + PushGlobal(1) + "  ToString 11\n" + Show() +
           PushGlobal(2) + "  ToString 11\n" + Show(),
       {"~12.5", "~40"}},
      {Call("GetMessageEventID") + ShowInt(), {"-1"}},
      {PushGlobal(0) + number(b) + Call("RemoveLayer") + PushGlobal(0) + "  Push 0\n  Ref 1\n" + ShowInt() +
           "  Push 300\n" + Call("ExistsParts") + ShowBool() + Call("GetLayerCount") + ShowInt() +
           Call("GetActiveLayer") + ShowInt(),
       {"7", "false", "2", c}},
  };
  const SConsoleRun run = game.Run(TAZRE_TAZRERUN, MainProgram(declarations, BodyOf(steps)));
  EXPECT_EQ(run.status, 0) << run.output;
  // "~v": a float shown near v (the projection rounds).
  const std::vector<std::string> expected = ShownBy(steps);
  ASSERT_EQ(run.shown.size(), expected.size()) << run.output;
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i].starts_with("~"))
      EXPECT_NEAR(std::stod(run.shown[i]), std::stod(expected[i].substr(1)), 0.01) << i;
    else
      EXPECT_EQ(run.shown[i], expected[i]) << i;
  }
}

}  // namespace
