// The button, check box and scroll bar functions end to end: tazrerun in
// console mode runs a program that makes one of each widget, drives them,
// updates a frame, shows through "system" ErrorBox the values and the
// check box's ChangedFlg message it reads back, and writes the screen,
// which shows the widgets where the program put them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "interfaces/icgsurface.h"
#include "media/codec/decodecg.h"
#include "media/surface/surface.h"
#include "tests/support/buildpaths.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/gamefolder.h"
#include "tests/support/glcontext.h"

namespace {

using namespace testsupport::consoleprogram;
using testsupport::CConsoleGame;
using testsupport::SConsoleRun;

std::string WidgetCall(const std::string& function) { return "  CallHll PartsEngine " + function + " 0\n"; }
std::string PushInts(std::initializer_list<int> values) {
  std::string code;
  for (int value : values)
    code += "  Push " + std::to_string(value) + "\n";
  return code;
}
std::string PlaceWidget(int parts, int x, int y) {
  return PushInts({parts}) + "  Push " + std::to_string(x) + ".0\n  Push " + std::to_string(y) + ".0\n" +
         WidgetCall("SetPartsPos");
}

// Where the program puts the widgets: a red 120 x 40 button at (40, 40),
// a blue 40 x 40 check box at (40, 120), a 20 x 200 vertical bar at
// (300, 40) and a 200 x 20 horizontal bar at (40, 300).
TEST(PartsEngineWidgetRun, AProgramDrivesAButtonACheckBoxAndScrollBars) {
  TAZRE_REQUIRE_GL();
  CConsoleGame game("widgets");
  const std::string declarations =
      builtinlibsource::PartsEngineLibrary() + "\nlibrary ChipmunkSpriteEngine\n  function FrameStep int\nend\n";
  const std::vector<SStep> steps = {
      {PushInts({100, 120, 40}) + WidgetCall("SetButtonSize") + PushInts({100, 230, 30, 30}) +
           WidgetCall("SetButtonColor") + PlaceWidget(100, 40, 40) + "  Push 100\n  NewString \"OK\"\n" +
           WidgetCall("SetButtonText") + "  Push 100\n" + WidgetCall("GetButtonText") + Show() + "  Push 100\n" +
           WidgetCall("GetButtonColorR") + ShowInt(),
       {"OK", "230"}},
      {PushInts({101, 40, 40}) + WidgetCall("SetCheckBoxSize") + PushInts({101, 30, 30, 230}) +
           WidgetCall("SetCheckBoxColor") + PlaceWidget(101, 40, 120) + "  Push 101\n  Push 1\n" +
           WidgetCall("SetCheckBoxChecked") + "  Push 101\n" + WidgetCall("IsCheckBoxChecked") + ShowBool() +
           "  Push 101\n" + WidgetCall("GetCheckBoxWidth") + ShowInt(),
       {"true", "40"}},
      {PushInts({102, 20, 200}) + WidgetCall("SetVScrollbarSize") + PlaceWidget(102, 300, 40) +
           PushInts({102, 100}) + WidgetCall("SetVScrollbarTotal") + PushInts({102, 20}) +
           WidgetCall("SetVScrollbarVisible") + PushInts({102, 500}) + WidgetCall("SetVScrollbarPos") +
           "  Push 102\n" + WidgetCall("GetVScrollbarPos") + ShowInt() + "  Push 102\n" +
           WidgetCall("GetVScrollbarRate") + "  ToString 11\n" + Show(),
       {"80", "1.000000"}},
      {PushInts({103, 200, 20}) + WidgetCall("SetHScrollbarSize") + PlaceWidget(103, 40, 300) +
           PushInts({103, 100}) + WidgetCall("SetHScrollbarTotal") + PushInts({103, 20}) +
           WidgetCall("SetHScrollbarVisible") + "  Push 103\n  Push 0.5\n" + WidgetCall("SetHScrollbarRate") +
           "  Push 103\n" + WidgetCall("GetHScrollbarPos") + ShowInt(),
       {"40"}},
      {"  Push 16\n  Push 16\n  Push 1\n  Push 1.0\n  Push 1.0\n" + WidgetCall("UpdateFrame") +
           "  CallHll ChipmunkSpriteEngine FrameStep 0\n" + ShowInt(),
       {"1"}},
      // The check box's messages first: ChangedFlg (23) with the new state.
      {"  Push 101\n" + WidgetCall("BringMessagesToFront") + WidgetCall("GetMessagePartsNumber") + ShowInt() +
           WidgetCall("GetMessageEventID") + ShowInt() + "  Push 0\n" + WidgetCall("GetMessageArgBool") +
           ShowBool(),
       {"101", "23", "true"}},
      {"  Push 102\n" + WidgetCall("GetVScrollbarTotal") + ShowInt() + "  Push 103\n" +
           WidgetCall("GetHScrollbarVisible") + ShowInt(),
       {"100", "20"}},
      {"  NewString \"shot.qnt\"\n  Push 1280\n" + WidgetCall("SaveScreenThumbnail") + ShowBool(), {"true"}},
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
  const auto pixel = [&](int x, int y) { return shot->GetPixelAddress(x, y); };
  // The button's face in its red, away from the text.
  for (const auto& [x, y] : {std::pair{50, 70}, std::pair{150, 50}}) {
    EXPECT_GT(pixel(x, y)[0], 150) << x << "," << y;
    EXPECT_LT(pixel(x, y)[1], 90) << x << "," << y;
  }
  // The check box in its blue.
  EXPECT_GT(pixel(45, 150)[2], 150);
  EXPECT_LT(pixel(45, 150)[0], 90);
  // The bars' grey tracks, darker where the bar sits: at the bottom of the
  // vertical track (position 80 of 80), in the middle of the horizontal one
  // (rate 0.5).
  EXPECT_LT(pixel(310, 200)[0] + 20, pixel(310, 120)[0]);
  EXPECT_LT(pixel(140, 310)[0] + 20, pixel(90, 310)[0]);
  EXPECT_LT(pixel(140, 310)[0] + 20, pixel(200, 310)[0]);
  // Nothing elsewhere.
  EXPECT_LT(pixel(200, 200)[0], 30);
}

}  // namespace
