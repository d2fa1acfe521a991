// The combo box and multi-line text box functions end to end: tazrerun in
// console mode runs a program that fills and selects in a combo box, gives
// a multi-line text box its colours and a text cut to its maximum, updates
// a frame, shows through "system" ErrorBox the values and the combo box's
// Selected message it reads back, and writes the screen, which shows both
// widgets where the program put them.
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

// Where the program puts the widgets: a 240 x 24 combo box at (40, 40) and
// a 320 x 120 multi-line text box at (40, 120) with a green background and
// a red frame.
constexpr int kComboRunX = 40;
constexpr int kComboRunY = 40;
constexpr int kComboRunWidth = 240;
constexpr int kComboRunHeight = 24;
constexpr int kMultiRunX = 40;
constexpr int kMultiRunY = 120;
constexpr int kMultiRunWidth = 320;
constexpr int kMultiRunHeight = 120;

std::string ComboRunCall(const std::string& function) { return "  CallHll PartsEngine " + function + " 0\n"; }
std::string ComboRunInts(std::initializer_list<int> values) {
  std::string code;
  for (int value : values)
    code += "  Push " + std::to_string(value) + "\n";
  return code;
}
std::string ComboRunText(const std::string& text) { return "  NewString \"" + text + "\"\n"; }
std::string ComboRunPlace(int parts, int x, int y) {
  return ComboRunInts({parts}) + "  Push " + std::to_string(x) + ".0\n  Push " + std::to_string(y) + ".0\n" +
         ComboRunCall("SetPartsPos");
}

TEST(PartsEngineWidgetRun, AProgramDrivesAComboBoxAndAMultiLineTextBox) {
  TAZRE_REQUIRE_GL();
  CConsoleGame game("combo");
  const std::string declarations =
      builtinlibsource::PartsEngineLibrary() + "\nlibrary ChipmunkSpriteEngine\n  function FrameStep int\nend\n";
  std::string addItems;
  for (const char* item : {"alpha", "beta", "gamma"})
    addItems += ComboRunInts({200}) + ComboRunText(item) + ComboRunCall("AddComboBoxItem");
  const std::vector<SStep> steps = {
      // Three items; "zero" goes in front, then leaves again; a selection
      // beyond the last item selects the last.
      {ComboRunInts({200, kComboRunWidth, kComboRunHeight}) + ComboRunCall("SetComboBoxSize") +
           ComboRunPlace(200, kComboRunX, kComboRunY) + addItems + ComboRunInts({200, -3}) + ComboRunText("zero") +
           ComboRunCall("InsertComboBoxItem") + ComboRunInts({200, 0}) + ComboRunCall("GetComboBoxItem") + Show() +
           ComboRunInts({200, 0}) + ComboRunCall("RemoveComboBoxItem") + ComboRunInts({200, 7}) +
           ComboRunCall("SelectComboBoxItem") + ComboRunInts({200}) + ComboRunCall("GetComboBoxSelectedIndex") +
           ShowInt() + ComboRunInts({200}) + ComboRunCall("GetComboBoxItemCount") + ShowInt(),
       {"zero", "2", "3"}},
      {ComboRunInts({200}) + ComboRunText("gamma") + ComboRunCall("SetComboBoxText") + ComboRunInts({200, 0}) +
           ComboRunCall("SetComboBoxListRowHeight") + ComboRunInts({200}) + ComboRunCall("GetComboBoxListRowHeight") +
           ShowInt() + ComboRunInts({200}) + ComboRunCall("GetComboBoxText") + Show(),
       {"1", "gamma"}},
      // The multi-line box: size, colours, and a text cut to five
      // characters.
      {ComboRunInts({201, kMultiRunWidth, kMultiRunHeight}) + ComboRunCall("SetMultiTextBoxSize") +
           ComboRunPlace(201, kMultiRunX, kMultiRunY) + ComboRunInts({201, 40, 160, 40}) +
           ComboRunCall("SetMultiTextBoxBackColor") + ComboRunInts({201, 230, 20, 20}) +
           ComboRunCall("SetMultiTextBoxFrameColor") + ComboRunInts({201, 0, 32, 0, 0, 0}) + "  Push 0.0\n" +
           ComboRunInts({0, 0, 0}) + "  Push 0.0\n" + ComboRunCall("SetMultiTextBoxFont") + ComboRunInts({201}) +
           ComboRunText("Hello world") + ComboRunCall("SetMultiTextBoxText") + ComboRunInts({201, 5}) +
           ComboRunCall("SetMultiTextBoxMaxChars") + ComboRunInts({201}) + ComboRunCall("GetMultiTextBoxText") +
           Show() + ComboRunInts({201}) + ComboRunCall("GetMultiTextBoxBackColorG") + ShowInt(),
       {"Hello", "160"}},
      {ComboRunInts({16, 16, 1}) + "  Push 1.0\n  Push 1.0\n" + ComboRunCall("UpdateFrame") +
           "  CallHll ChipmunkSpriteEngine FrameStep 0\n" + ShowInt(),
       {"1"}},
      // The combo box's Selected (25) with the selection it got.
      {ComboRunInts({200}) + ComboRunCall("BringMessagesToFront") + ComboRunCall("GetMessagePartsNumber") +
           ShowInt() + ComboRunCall("GetMessageEventID") + ShowInt() + ComboRunInts({0}) +
           ComboRunCall("GetMessageArgInt") + ShowInt() + ComboRunInts({200}) + ComboRunCall("IsComboBoxListShown") +
           ShowBool(),
       {"200", "25", "2", "false"}},
      {ComboRunText("shot.qnt") + ComboRunInts({1280}) + ComboRunCall("SaveScreenThumbnail") + ShowBool(), {"true"}},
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
  const auto count = [&](int left, int top, int right, int bottom, auto test) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        n += test(pixel(x, y)) ? 1 : 0;
    return n;
  };
  const auto dark = [](const uint8_t* p) { return p[0] < 80 && p[1] < 80 && p[2] < 80; };

  // The combo box's field is white right of its text, its text dark; the
  // arrow button stands at its right end.
  const uint8_t* field = pixel(kComboRunX + kComboRunWidth - 30, kComboRunY + kComboRunHeight / 2);
  EXPECT_GT(field[0], 220);
  EXPECT_GT(field[2], 220);
  EXPECT_GT(count(kComboRunX, kComboRunY, kComboRunX + 100, kComboRunY + kComboRunHeight, dark), 20);
  EXPECT_GT(count(kComboRunX + kComboRunWidth - 16, kComboRunY, kComboRunX + kComboRunWidth,
                  kComboRunY + kComboRunHeight, [](const uint8_t* p) { return p[0] > 100; }),
            100);

  // The multi-line box's green background, away from the text, and its
  // dark text in the first line.
  const uint8_t* back = pixel(kMultiRunX + kMultiRunWidth / 2, kMultiRunY + kMultiRunHeight - 30);
  EXPECT_NEAR(back[0], 40, 3);
  EXPECT_NEAR(back[1], 160, 3);
  EXPECT_NEAR(back[2], 40, 3);
  EXPECT_GT(count(kMultiRunX, kMultiRunY, kMultiRunX + 150, kMultiRunY + 45, dark), 30);
  // Nothing between and beside the widgets.
  EXPECT_LT(pixel(kComboRunX + 100, kComboRunY + 50)[1], 30);
  EXPECT_LT(pixel(600, 300)[1], 30);
}

}  // namespace
