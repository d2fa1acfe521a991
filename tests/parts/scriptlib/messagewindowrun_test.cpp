// The "PartsEngine" radio button box and message window end to end:
// tazrerun in console mode runs a program that fills and empties a radio
// button box, then builds a message window over a CG, gives it a message
// the message-skip store has seen, and shows what the functions answer
// through "system" ErrorBox; the screen it saves shows the window's CG and
// the message in the script's read colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "interfaces/icgsurface.h"
#include "media/codec/decodecg.h"
#include "media/surface/surface.h"
#include "parts/core/partsnumber.h"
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

// The window's CG: 480 x 100 of one blue.
constexpr int kWindowRunCGWidth = 480;
constexpr int kWindowRunCGHeight = 100;
constexpr uint8_t kWindowRunBlue[3] = {20, 40, 160};
// Where the window stands and where its text area begins within it.
constexpr int kWindowRunX = 100;
constexpr int kWindowRunY = 400;
constexpr int kWindowRunTextX = 20;
constexpr int kWindowRunTextY = 20;

// The required script functions: a read message's text is red (green and
// blue set to 0), and characters come at the model's speed.
constexpr const char* kWindowRunRequired = R"(
func message void
  arg int number
  arg int count
  arg string text
  Return
end
func message::detail::GetMessageSpeedRate float
  Push 1.0
  Return
end
func message::detail::GetReadMessageTextColor void
  arg ref int r
  arg ref int g
  arg ref int b
  PushLocalPage
  Push 2
  Ref 2
  Push 0
  Assign 1
  Pop
  PushLocalPage
  Push 4
  Ref 2
  Push 0
  Assign 1
  Pop
  Return
end
library MsgSkip
  function SetRead void int
  function IsRead int int
  function SetReadPosition void string int int
end
)";

std::string WindowRunCall(const std::string& function) { return "  CallHll PartsEngine " + function + " 0\n"; }
std::string WindowRunInts(std::initializer_list<int> values) {
  std::string code;
  for (int value : values)
    code += "  Push " + std::to_string(value) + "\n";
  return code;
}
std::string WindowRunText(const std::string& text) { return "  NewString \"" + text + "\"\n"; }

imagewriters::SPicture WindowRunPicture() {
  imagewriters::SPicture picture{kWindowRunCGWidth, kWindowRunCGHeight,
                                 imagewriters::Bytes(size_t(kWindowRunCGWidth) * kWindowRunCGHeight * 4)};
  for (int y = 0; y < kWindowRunCGHeight; ++y)
    for (int x = 0; x < kWindowRunCGWidth; ++x) {
      uint8_t* p = picture.At(x, y);
      p[0] = kWindowRunBlue[0], p[1] = kWindowRunBlue[1], p[2] = kWindowRunBlue[2], p[3] = 255;
    }
  return picture;
}

TEST(PartsEngineWidgetRun, AProgramFillsARadioBoxAndShowsAReadMessageInItsWindow) {
  TAZRE_REQUIRE_GL();
  CConsoleGame game("messagewindow");
  ASSERT_TRUE(afawriter::CAFAWriter(3)
                  .Add("window", imagewriters::WriteQNT(WindowRunPicture(), true, true))
                  .WriteFile(game.Folder().At("codeCG.afa")));
  // Globals: 0 to 3 the references' variables.
  const std::string declarations = std::string(kWindowRunRequired) + builtinlibsource::PartsEngineLibrary() +
                                   "\nlibrary ChipmunkSpriteEngine\n  function FrameStep int\nend\n" +
                                   "global int a\nglobal int b\nglobal int c\nglobal int d\n";
  const std::string checkBox = std::to_string(partsengine::kPartsTypeCheckBox);
  const auto members = [](std::initializer_list<int> indices) {
    std::string code = WindowRunInts({800}) + WindowRunCall("GetRadioButtonBoxMemberCount") + ShowInt();
    for (int index : indices)
      code += WindowRunInts({800, index}) + WindowRunCall("GetRadioButtonBoxMember") + ShowInt();
    return code;
  };
  const std::vector<SStep> steps = {
      // Two check boxes and a CG; only the check boxes join, the box itself
      // and a number without parts do not.
      {WindowRunInts({801, 1, 1}) + WindowRunCall("SetPartsType") + WindowRunInts({802, 1, 1}) +
           WindowRunCall("SetPartsType") + WindowRunInts({803}) + WindowRunText("window") + WindowRunInts({1}) +
           WindowRunCall("SetPartsCG") + ShowBool(),
       {"true"}},
      {WindowRunInts({800, 801}) + WindowRunCall("AddRadioButtonBoxMember") + WindowRunInts({800, 803}) +
           WindowRunCall("AddRadioButtonBoxMember") + WindowRunInts({800, 800}) +
           WindowRunCall("AddRadioButtonBoxMember") + WindowRunInts({800, 999}) +
           WindowRunCall("AddRadioButtonBoxMember") + WindowRunInts({800, 802}) +
           WindowRunCall("AddRadioButtonBoxMember") + members({0, 1, -1, 2}) + WindowRunInts({800, 1}) +
           WindowRunCall("GetPartsType") + ShowInt() + WindowRunInts({999}) + WindowRunCall("ExistsParts") + ShowBool(),
       {"2", "801", "802", "0", "0", "9", "false"}},
      {WindowRunInts({800, 803}) + WindowRunCall("IsRadioButtonBoxMember") + ShowBool() + WindowRunInts({800, 801}) +
           WindowRunCall("RemoveRadioButtonBoxMember") + members({0}) + WindowRunInts({800}) +
           WindowRunCall("ClearRadioButtonBox") + members({}) + WindowRunInts({802, 1}) +
           WindowRunCall("GetPartsType") + ShowInt(),
       {"false", "1", "802", "0", checkBox}},

      // The window: a CG, active, its text area, font and spacings.
      {WindowRunInts({700}) + WindowRunText("window") + WindowRunCall("SetMessageWindowCGName") +
           WindowRunInts({700, 1}) + WindowRunCall("SetMessageWindowActive") +
           WindowRunInts({700, kWindowRunTextX, kWindowRunTextY, 400, 60}) + WindowRunCall("SetMessageWindowTextArea") +
           WindowRunInts({700, 1}) + WindowRunCall("SetMessageWindowTextPosition") +
           WindowRunInts({700, 0, 40, 255, 255, 255}) + "  Push 0.0\n" + WindowRunInts({0, 0, 0}) + "  Push 0.0\n" +
           WindowRunCall("SetMessageWindowFont") + WindowRunInts({700, 2, 4}) +
           WindowRunCall("SetMessageWindowSpacing") + WindowRunInts({700}) + "  Push " + std::to_string(kWindowRunX) +
           ".0\n  Push " + std::to_string(kWindowRunY) + ".0\n" + WindowRunCall("SetPartsPos") +
           WindowRunInts({700, 1}) + WindowRunCall("GetPartsType") + ShowInt() + WindowRunInts({700}) +
           WindowRunCall("GetMessageWindowCGName") + Show(),
       {"10", "window"}},
      {WindowRunInts({700}) + RefGlobal(0) + RefGlobal(1) + RefGlobal(2) + RefGlobal(3) +
           WindowRunCall("GetMessageWindowTextArea") + PushGlobal(2) + ShowInt() + PushGlobal(3) + ShowInt() +
           WindowRunInts({700}) + RefGlobal(0) + RefGlobal(1) + WindowRunCall("GetMessageWindowSpacing") +
           PushGlobal(0) + ShowInt() + PushGlobal(1) + ShowInt(),
       {"400", "60", "2", "4"}},
      // The store has seen "scene" id 2 up to position 9: a message at 5
      // is read.
      {WindowRunText("scene") + WindowRunInts({2, 9}) + "  CallHll MsgSkip SetReadPosition 0\n" + WindowRunInts({700}) +
           WindowRunText("TAZRE") + WindowRunInts({0}) + WindowRunText("scene") + WindowRunInts({2, 5}) +
           WindowRunCall("SetMessageWindowText") + WindowRunInts({700}) + WindowRunCall("GetMessageWindowText") +
           Show() + WindowRunInts({700}) + WindowRunCall("IsMessageWindowTextAtStart") + ShowBool() +
           WindowRunInts({700}) + WindowRunCall("RefreshMessageWindowText") + WindowRunInts({700}) +
           WindowRunCall("IsMessageWindowTextAtStart") + ShowBool(),
       {"TAZRE", "false", "true"}},
      // The end frame is compared at once; a CG background has no flat.
      {WindowRunInts({700}) + WindowRunCall("IsMessageWindowFlatAtEnd") + ShowBool() + WindowRunInts({700, 3}) +
           WindowRunCall("SetMessageWindowFlatEndFrame") + WindowRunInts({700}) +
           WindowRunCall("IsMessageWindowFlatAtEnd") + ShowBool() + WindowRunInts({700}) +
           WindowRunCall("RestartMessageWindowFlat") + ShowBool(),
       {"true", "false", "false"}},
      {WindowRunInts({16, 16, 1}) + "  Push 1.0\n  Push 1.0\n" + WindowRunCall("UpdateFrame") +
           "  CallHll ChipmunkSpriteEngine FrameStep 0\n" + ShowInt() + WindowRunText("shot.qnt") +
           WindowRunInts({1280}) + WindowRunCall("SaveScreenThumbnail") + ShowBool(),
       {"1", "true"}},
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
  // The CG where the window stands, away from the text.
  for (const auto& [x, y] : {std::pair{5, 5}, std::pair{470, 90}, std::pair{300, 85}}) {
    const uint8_t* p = shot->GetPixelAddress(kWindowRunX + x, kWindowRunY + y);
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(p[c], kWindowRunBlue[c], 2) << x << "," << y << " channel " << c;
  }
  // The message in the read colour: red glyphs about the text area, no
  // white anywhere near the window.
  int red = 0, white = 0;
  for (int y = kWindowRunY - 60; y < kWindowRunY + kWindowRunCGHeight; ++y)
    for (int x = kWindowRunX; x < kWindowRunX + kWindowRunCGWidth; ++x) {
      const uint8_t* p = shot->GetPixelAddress(x, y);
      red += p[0] > 200 && p[1] < 80 && p[2] < 80 ? 1 : 0;
      white += std::min({p[0], p[1], p[2]}) > 200 ? 1 : 0;
    }
  EXPECT_GT(red, 50);
  EXPECT_EQ(white, 0);
  // Outside the window: the empty screen.
  const uint8_t* outside = shot->GetPixelAddress(kWindowRunX - 20, kWindowRunY + 50);
  EXPECT_LT(outside[2], 100);
}

}  // namespace
