// The layout box, spin box, panel, form, form group and user component
// functions end to end: tazrerun in console mode runs a program that makes
// one of each, drives them, updates frames, shows through "system" ErrorBox
// the values and the form's Closing message it reads back, and writes the
// screen, which shows the panel, the form and the spin box where the
// program put them.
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

std::string FormRunCall(const std::string& function) { return "  CallHll PartsEngine " + function + " 0\n"; }
std::string FormRunInts(std::initializer_list<int> values) {
  std::string code;
  for (int value : values)
    code += "  Push " + std::to_string(value) + "\n";
  return code;
}
std::string FormRunPlace(int parts, int x, int y) {
  return FormRunInts({parts}) + "  Push " + std::to_string(x) + ".0\n  Push " + std::to_string(y) + ".0\n" +
         FormRunCall("SetPartsPos");
}
// Shows the float on the stack with two decimals (global 0 holds it).
std::string FormRunShowReal() {
  return StoreGlobal(0) + RefGlobal(0) + "  Push 2\n  Push 0\n  CallHll Float ToFixedString 0\n" + Show();
}
std::string FormRunUpdate() {
  return "  Push 16\n  Push 16\n  Push 1\n  Push 1.0\n  Push 1.0\n" + FormRunCall("UpdateFrame") +
         "  CallHll ChipmunkSpriteEngine FrameStep 0\n  Pop\n";
}

// Where the program puts what is drawn: a red 200 x 100 panel at (600, 40),
// a 300 x 150 form (its maximum height) with a green client area and a
// blue caption at (40, 300), a 160 x 32 spin box at (600, 300).
constexpr int kFormRunPanelX = 600, kFormRunPanelY = 40;
constexpr int kFormRunFormX = 40, kFormRunFormY = 300;
constexpr int kFormRunSpinX = 600, kFormRunSpinY = 300;

TEST(PartsEngineWidgetRun, AProgramDrivesLayoutSpinPanelFormAndGroupWidgets) {
  TAZRE_REQUIRE_GL();
  CConsoleGame game("forms");
  // Globals: 0 a float, 1 to 4 the flag references.
  const std::string declarations = builtinlibsource::PartsEngineLibrary() + builtinlibsource::FloatLibrary() +
                                   "\nlibrary ChipmunkSpriteEngine\n  function FrameStep int\nend\n" +
                                   "global float real\nglobal int a\nglobal int b\nglobal int c\nglobal int d\n";
  const std::vector<SStep> steps = {
      // The layout box: a centre cannot hold across a row; free placement
      // keeps it.
      {FormRunInts({900, 2}) + FormRunCall("SetLayoutBoxType") + FormRunInts({900, 5}) +
           FormRunCall("SetLayoutBoxAlignment") + FormRunInts({900}) + FormRunCall("GetLayoutBoxAlignment") +
           ShowInt() + FormRunInts({900, 3}) + FormRunCall("SetLayoutBoxType") + FormRunInts({900}) +
           FormRunCall("GetLayoutBoxAlignment") + ShowInt() + FormRunInts({900, 1, 2, 3, 4}) +
           FormRunCall("SetLayoutBoxPadding") + FormRunInts({900}) + FormRunCall("GetLayoutBoxPadding3") + ShowInt(),
       {"1", "5", "3"}},
      // The spin box: 12.5 clamped to 10, then a maximum of 5 clamps it.
      {FormRunInts({901, 160, 32}) + FormRunCall("SetSpinBoxSize") + FormRunPlace(901, kFormRunSpinX, kFormRunSpinY) +
           FormRunInts({901, 0, 16, 0, 0, 0}) + "  Push 0.0\n" + FormRunInts({0, 0, 0}) + "  Push 0.0\n" +
           FormRunCall("SetSpinBoxFont") + FormRunInts({901}) + "  Push 10.0\n" + FormRunCall("SetSpinBoxMax") +
           FormRunInts({901, 2}) + FormRunCall("SetSpinBoxDecimals") + FormRunInts({901}) + "  Push 12.5\n" +
           FormRunCall("SetSpinBoxValue") + FormRunInts({901}) + FormRunCall("GetSpinBoxValue") + FormRunShowReal() +
           FormRunInts({901}) + "  Push 5.0\n" + FormRunCall("SetSpinBoxMax") + FormRunInts({901}) +
           FormRunCall("GetSpinBoxValue") + FormRunShowReal(),
       {"10.00", "5.00"}},
      // The panel: red, a fade band below 1 stored as 0.
      {FormRunInts({902, 200, 100}) + FormRunCall("SetPanelSize") + FormRunInts({902, 230, 30, 30, 255}) +
           FormRunCall("SetPanelColor") + FormRunPlace(902, kFormRunPanelX, kFormRunPanelY) + FormRunInts({902, -5}) +
           FormRunCall("SetPanelAlphaGradation1") + FormRunInts({902}) + FormRunCall("GetPanelAlphaGradation1") +
           ShowInt() + FormRunInts({902}) + FormRunCall("GetPanelColorR") + ShowInt(),
       {"0", "230"}},
      // The form: its bounds, its colours and title.
      {FormRunInts({903, 300, 200}) + FormRunCall("SetFormSize") + FormRunPlace(903, kFormRunFormX, kFormRunFormY) +
           FormRunInts({903, 10, 10}) + FormRunCall("SetFormMinSize") + FormRunInts({903, 5000, 150}) +
           FormRunCall("SetFormMaxSize") + FormRunInts({903}) + FormRunCall("GetFormMinWidth") + ShowInt() +
           FormRunInts({903}) + FormRunCall("GetFormMinHeight") + ShowInt() + FormRunInts({903}) +
           FormRunCall("GetFormMaxWidth") + ShowInt() + FormRunInts({903}) + FormRunCall("GetFormMaxHeight") +
           ShowInt() + FormRunInts({903, 300, 200}) + FormRunCall("SetFormSize") + FormRunInts({903, 30, 200, 30}) +
           FormRunCall("SetFormClientColor") + FormRunInts({903, 40, 40, 200}) + FormRunCall("SetFormCaptionColor") +
           FormRunInts({903}) + "  NewString \"T\"\n" + FormRunCall("SetFormTitle") + FormRunInts({903}) +
           FormRunCall("GetFormTitle") + Show(),
       {"50", "24", "2000", "150", "T"}},
      // The form group: two child forms get a group each at the update; one
      // joins the other's list and its emptied group goes.
      {FormRunInts({906, 200, 80}) + FormRunCall("SetFormSize") + FormRunInts({907, 200, 80}) +
           FormRunCall("SetFormSize") + FormRunInts({904, 906}) + FormRunCall("AddPartsChild") +
           FormRunInts({904, 907}) + FormRunCall("AddPartsChild") + FormRunInts({904}) +
           FormRunCall("GetFormGroupCount") + ShowInt() + FormRunUpdate() + FormRunInts({904}) +
           FormRunCall("GetFormGroupCount") + ShowInt() + FormRunInts({904, 0, 0, 907}) +
           FormRunCall("AddFormGroupMember") + FormRunInts({904}) + FormRunCall("GetFormGroupCount") + ShowInt() +
           FormRunInts({904, 0, 0}) + FormRunCall("GetFormGroupListLength") + ShowInt() +
           FormRunInts({904, 0, 0, 1}) + FormRunCall("GetFormGroupMember") + ShowInt(),
       {"0", "2", "1", "2", "907"}},
      {FormRunInts({904, 0, 1, 1, 0, 1}) + FormRunCall("SetFormGroupFlags") + FormRunInts({904, 0}) + RefGlobal(1) +
           RefGlobal(2) + RefGlobal(3) + RefGlobal(4) + FormRunCall("GetFormGroupFlags") + PushGlobal(1) +
           ShowBool() + PushGlobal(2) + ShowBool() + PushGlobal(3) + ShowBool() + PushGlobal(4) + ShowBool() +
           FormRunInts({904, 0}) + FormRunCall("SetPartsShow"),
       {"false", "true", "false", "true"}},
      // The user component.
      {FormRunInts({908}) + "  NewString \"slider\"\n" + FormRunCall("SetUserComponentName") + FormRunInts({908}) +
           "  NewString \"max\"\n  NewString \"10\"\n" + FormRunCall("SetUserComponentData") + FormRunInts({908}) +
           FormRunCall("GetUserComponentName") + Show() + FormRunInts({908}) + "  NewString \"max\"\n" +
           FormRunCall("GetUserComponentData") + Show() + FormRunInts({908}) + "  NewString \"min\"\n" +
           FormRunCall("GetUserComponentData") + Show(),
       {"slider", "10", ""}},
      // Closing: raised at the next update, the form hidden one later; shown
      // again for the picture.
      {FormRunUpdate() + FormRunCall("ClearMessages") + FormRunInts({903}) + FormRunCall("CloseForm") +
           FormRunUpdate() + FormRunInts({903}) + FormRunCall("BringMessagesToFront") +
           FormRunCall("GetMessagePartsNumber") + ShowInt() + FormRunCall("GetMessageEventID") + ShowInt() +
           FormRunInts({903}) + FormRunCall("IsPartsShow") + ShowBool() + FormRunUpdate() + FormRunInts({903}) +
           FormRunCall("IsPartsShow") + ShowBool() + FormRunInts({903, 1}) + FormRunCall("SetPartsShow"),
       {"903", "30", "true", "false"}},
      {FormRunUpdate() + "  NewString \"shot.qnt\"\n  Push 1280\n" + FormRunCall("SaveScreenThumbnail") + ShowBool(),
       {"true"}},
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
  // The panel's red.
  for (const auto& [x, y] : {std::pair{10, 10}, std::pair{100, 50}, std::pair{190, 90}}) {
    const uint8_t* p = pixel(kFormRunPanelX + x, kFormRunPanelY + y);
    EXPECT_NEAR(p[0], 230, 3) << x << "," << y;
    EXPECT_NEAR(p[1], 30, 3) << x << "," << y;
  }
  // The form's client area in its green, its caption in its blue.
  const uint8_t* client = pixel(kFormRunFormX + 150, kFormRunFormY + 110);
  EXPECT_GT(client[1], 150);
  EXPECT_LT(client[0], 80);
  const uint8_t* caption = pixel(kFormRunFormX + 150, kFormRunFormY + 10);
  EXPECT_GT(caption[2], 150);
  EXPECT_LT(caption[1], 80);
  EXPECT_LT(pixel(kFormRunFormX + 150, kFormRunFormY + 170)[1], 30) << "no taller than its maximum";
  // The spin box: a white field with the black digits of 5.00 in it.
  int white = 0, dark = 0;
  for (int y = kFormRunSpinY + 2; y < kFormRunSpinY + 30; ++y)
    for (int x = kFormRunSpinX + 2; x < kFormRunSpinX + 120; ++x) {
      const uint8_t* p = pixel(x, y);
      white += p[0] > 230 && p[1] > 230 && p[2] > 230 ? 1 : 0;
      dark += p[0] < 60 && p[1] < 60 && p[2] < 60 ? 1 : 0;
    }
  EXPECT_GT(white, 1000);
  EXPECT_GT(dark, 30);
  // Nothing elsewhere.
  EXPECT_LT(pixel(1000, 600)[0], 30);
}

}  // namespace
