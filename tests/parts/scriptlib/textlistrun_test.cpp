// The text box and list box functions end to end: tazrerun in console mode
// runs a program that makes a text box and a list box, drives them, updates
// two frames, shows through "system" ErrorBox the values and the list box's
// Selected message it reads back, and writes the screen, which shows both
// boxes where the program put them.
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

std::string TextListCall(const std::string& function) { return "  CallHll PartsEngine " + function + " 0\n"; }
std::string TextListInts(std::initializer_list<int> values) {
  std::string code;
  for (int value : values)
    code += "  Push " + std::to_string(value) + "\n";
  return code;
}
std::string TextListString(int parts, const std::string& text) {
  return "  Push " + std::to_string(parts) + "\n  NewString \"" + text + "\"\n";
}
std::string PlaceTextListWidget(int parts, int x, int y) {
  return TextListInts({parts}) + "  Push " + std::to_string(x) + ".0\n  Push " + std::to_string(y) + ".0\n" +
         TextListCall("SetPartsPos");
}

// Where the program puts the boxes: a 240 x 32 text box with a green
// background at (40, 40), and a 200 x 100 list box of 20-pixel rows at
// (40, 120) whose last item, selected, scrolls into its bottom row.
TEST(PartsEngineTextListRun, AProgramDrivesATextBoxAndAListBox) {
  TAZRE_REQUIRE_GL();
  CConsoleGame game("textlist");
  const std::string declarations =
      builtinlibsource::PartsEngineLibrary() + "\nlibrary ChipmunkSpriteEngine\n  function FrameStep int\nend\n";
  std::string items;
  for (const char* item : {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta"})
    items += TextListString(201, item) + TextListCall("AddListBoxItem");
  const std::string frame = "  Push 16\n  Push 16\n  Push 1\n  Push 1.0\n  Push 1.0\n" + TextListCall("UpdateFrame") +
                            "  CallHll ChipmunkSpriteEngine FrameStep 0\n" + ShowInt();
  const std::vector<SStep> steps = {
      // The text is cut to the maximum; the input method is switched off.
      {TextListInts({200, 240, 32}) + TextListCall("SetTextBoxSize") + TextListInts({200, 30, 200, 30}) +
           TextListCall("SetTextBoxBackColor") + PlaceTextListWidget(200, 40, 40) + TextListInts({200, 5}) +
           TextListCall("SetTextBoxMaxChars") + TextListString(200, "HelloWorld") + TextListCall("SetTextBoxText") +
           "  Push 200\n" + TextListCall("GetTextBoxText") + Show() + TextListInts({200, 0}) +
           TextListCall("SetTextBoxInputState") + "  Push 200\n" + TextListCall("GetTextBoxInputState") +
           ShowBool() + "  Push 200\n" + TextListCall("GetTextBoxBackColorG") + ShowInt(),
       {"Hello", "false", "200"}},
      // Seven items; selecting 10 selects the last one and leaves the
      // cursor at 10, past the items.
      {TextListInts({201, 200, 100}) + TextListCall("SetListBoxSize") + TextListInts({201, 20}) +
           TextListCall("SetListBoxRowHeight") + PlaceTextListWidget(201, 40, 120) + items +
           TextListInts({201, 10}) + TextListCall("SelectListBoxItem") + "  Push 201\n" +
           TextListCall("GetListBoxSelectedIndex") + ShowInt() + "  Push 201\n" +
           TextListCall("GetListBoxCursorIndex") + ShowInt() + "  Push 201\n" +
           TextListCall("GetListBoxCursorItem") + Show() + TextListInts({201, 6}) +
           TextListCall("GetListBoxItem") + Show() + "  Push 201\n" + TextListCall("GetListBoxItemCount") +
           ShowInt(),
       {"6", "10", "", "eta", "7"}},
      // Two frames: the first scrolls the list to the selection, the second
      // shows the rows from there.
      {frame + frame, {"1", "1"}},
      // The list box's message: Selected (25) with the selection.
      {"  Push 201\n" + TextListCall("BringMessagesToFront") + TextListCall("GetMessagePartsNumber") + ShowInt() +
           TextListCall("GetMessageEventID") + ShowInt() + "  Push 0\n" + TextListCall("GetMessageArgInt") +
           ShowInt(),
       {"201", "25", "6"}},
      // Rows 2..6 show.
      {"  Push 201\n" + TextListCall("GetListBoxScrollPos") + ShowInt(), {"2"}},
      {"  NewString \"shot.qnt\"\n  Push 1280\n" + TextListCall("SaveScreenThumbnail") + ShowBool(), {"true"}},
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
  // The text box's green background, right of the text.
  EXPECT_GT(pixel(250, 56)[1], 150);
  EXPECT_LT(pixel(250, 56)[0], 90);
  // The list box: white rows, the selected last item's row red-tinted at
  // the bottom, the scroll bar on the right edge.
  EXPECT_GT(pixel(200, 125)[0], 200);
  EXPECT_GT(pixel(200, 125)[1], 200);
  EXPECT_GT(pixel(200, 210)[0], 200);
  EXPECT_LT(pixel(200, 210)[1] + 40, pixel(200, 125)[1]);
  // Nothing elsewhere.
  EXPECT_LT(pixel(600, 400)[0], 30);
}

}  // namespace
