// "PartsEngine" button functions through the dispatcher: each setter read
// back, the mark that makes the button rebuild only on a change, the state
// image names that follow the base name, the font with its all-or-nothing
// getter, and a parts with another view turned into a fresh button.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/sjis.h"
#include "parts/core/partsnumber.h"
#include "parts/gui/button.h"
#include "parts/gui/checkbox.h"
#include "tests/parts/scriptlib/widgetfunctions.h"

namespace partstest {
namespace {

using namespace partsengine;

class ButtonFunctionsTest : public WidgetFunctionsTest {
protected:
  CGUIButtonModel& Button(int32_t parts) { return Widget<CGUIButtonView>(parts, kPartsTypeButton).Model(); }
};

// Each setter twice: the first call stores and marks the button, the same
// values again leave the mark clear.
TEST_F(ButtonFunctionsTest, SettersStoreAndMarkOnlyWhenAValueDiffers) {
  struct SButtonCase {
    const char* name;
    std::function<void()> set;
    std::function<void()> check;
  };
  const std::string text = SJIS("決定");
  const SButtonCase cases[] = {
      {"size", [&] { Call("SetButtonSize", h.Args().Int(10).Int(120).Int(40)); },
       [&] {
         EXPECT_EQ(Button(10).GetWidth(), 120);
         EXPECT_EQ(Button(10).GetHeight(), 40);
       }},
      {"size, one value", [&] { Call("SetButtonSize", h.Args().Int(10).Int(120).Int(41)); },
       [&] { EXPECT_EQ(Button(10).GetHeight(), 41); }},
      {"enabled", [&] { Call("SetButtonEnabled", h.Args().Int(10).Bool(false)); },
       [&] { EXPECT_EQ(Int("IsButtonEnabled", h.Args().Int(10)), 0); }},
      // Widget colours are not clamped.
      {"colour", [&] { Call("SetButtonColor", h.Args().Int(10).Int(300).Int(-5).Int(7)); },
       [&] {
         EXPECT_EQ(Int("GetButtonColorR", h.Args().Int(10)), 300);
         EXPECT_EQ(Int("GetButtonColorG", h.Args().Int(10)), -5);
         EXPECT_EQ(Int("GetButtonColorB", h.Args().Int(10)), 7);
       }},
      {"text", [&] { Call("SetButtonText", h.Args().Int(10).String(text)); },
       [&] { EXPECT_EQ(Text("GetButtonText", h.Args().Int(10)), text); }},
      // Only the low 8 bits are kept.
      {"text position", [&] { Call("SetButtonTextPosition", h.Args().Int(10).Int(0x1F7)); },
       [&] { EXPECT_EQ(Int("GetButtonTextPosition", h.Args().Int(10)), 0xF7); }},
      {"character spacing", [&] { Call("SetButtonCharSpacing", h.Args().Int(10).Int(-2)); },
       [&] { EXPECT_EQ(Int("GetButtonCharSpacing", h.Args().Int(10)), -2); }},
      {"line spacing", [&] { Call("SetButtonLineSpacing", h.Args().Int(10).Int(6)); },
       [&] { EXPECT_EQ(Int("GetButtonLineSpacing", h.Args().Int(10)), 6); }},
      {"CG name", [&] { Call("SetButtonCGName", h.Args().Int(10).String("btn")); },
       [&] { EXPECT_EQ(Text("GetButtonCGName", h.Args().Int(10)), "btn"); }},
      {"flat name", [&] { Call("SetButtonFlatName", h.Args().Int(10).String("anim")); },
       [&] { EXPECT_EQ(Text("GetButtonFlatName", h.Args().Int(10)), "anim"); }},
      // Colours clamped through the font's construction.
      {"font", [&] { SetWidgetFont("SetButtonFont", 10, {1, 24, 300, -4, 30, 1.5f, 256, 50, -1, 2.5f}); },
       [&] {
         EXPECT_EQ(WidgetFont("GetButtonFont", 10), (STestFont{1, 24, 255, 0, 30, 1.5f, 255, 50, 0, 2.5f}));
       }},
  };
  for (const SButtonCase& c : cases) {
    SCOPED_TRACE(c.name);
    Button(10).SetChanged(false);
    c.set();
    EXPECT_TRUE(Button(10).IsChanged());
    c.check();
    Button(10).SetChanged(false);
    c.set();
    EXPECT_FALSE(Button(10).IsChanged());
    c.check();
  }
}

TEST_F(ButtonFunctionsTest, TheBaseNamesNameTheFourStateImages) {
  const std::string states[4] = {SJIS("／通常"), SJIS("／オン"), SJIS("／ダウン"), SJIS("／無効")};
  Call("SetButtonCGName", h.Args().Int(10).String("btn"));
  Call("SetButtonFlatName", h.Args().Int(10).String("anim"));
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Button(10).GetDerivedCGName(i), "btn" + states[i]);
    EXPECT_EQ(Button(10).GetDerivedFlatName(i), "anim" + states[i]);
  }
  // An empty base name names no image.
  Call("SetButtonCGName", h.Args().Int(10).String(""));
  Call("SetButtonFlatName", h.Args().Int(10).String(""));
  EXPECT_EQ(Text("GetButtonCGName", h.Args().Int(10)), "");
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Button(10).GetDerivedCGName(i), "");
    EXPECT_EQ(Button(10).GetDerivedFlatName(i), "");
  }
}

TEST_F(ButtonFunctionsTest, TheFontGetterWritesAllTenOrNothing) {
  // A fresh button's font.
  EXPECT_EQ(WidgetFont("GetButtonFont", 10), (STestFont{0, 16, 255, 255, 255, 0.0f, 0, 0, 0, 0.0f}));
  SetWidgetFont("SetButtonFont", 10, {2, 20, 1, 2, 3, 0.5f, 4, 5, 6, 1.0f});
  for (int missing : {0, 5, 9})
    EXPECT_EQ(WidgetFont("GetButtonFont", 10, missing), STestFont{}) << missing;
  // No button: nothing written, no parts made.
  EXPECT_EQ(WidgetFont("GetButtonFont", 0), STestFont{});
  EXPECT_EQ(WidgetFont("GetButtonFont", -3), STestFont{});
}

// A button function on a parts that shows something else gives it a new
// button with the defaults; a button function on a button keeps it.
TEST_F(ButtonFunctionsTest, AnotherViewIsReplacedByAFreshButton) {
  Call("SetCheckBoxEnabled", h.Args().Int(5).Bool(false));
  ASSERT_EQ(ViewCode(5), kPartsTypeCheckBox);
  EXPECT_EQ(Int("IsButtonEnabled", h.Args().Int(5)), 1);
  EXPECT_EQ(ViewCode(5), kPartsTypeButton);

  ASSERT_EQ(Int("SetPartsCG", h.Args().Int(6).String("plain").Int(1)), 1);
  EXPECT_EQ(Int("GetButtonColorR", h.Args().Int(6)), 200);
  EXPECT_EQ(ViewCode(6), kPartsTypeButton);
  Call("SetButtonColor", h.Args().Int(6).Int(1).Int(2).Int(3));
  const CGUIView* button = Engine().FindComponent(6)->GetView();
  EXPECT_EQ(Int("GetButtonColorG", h.Args().Int(6)), 2);
  EXPECT_EQ(Engine().FindComponent(6)->GetView(), button);
}

TEST_F(ButtonFunctionsTest, NumbersBelowOneNameNoButton) {
  for (int32_t parts : {0, -1}) {
    Call("SetButtonText", h.Args().Int(parts).String("x"));
    Call("SetButtonSize", h.Args().Int(parts).Int(1).Int(1));
    EXPECT_EQ(Text("GetButtonText", h.Args().Int(parts)), "");
    EXPECT_EQ(Int("IsButtonEnabled", h.Args().Int(parts)), 0);
    EXPECT_EQ(Int("GetButtonColorR", h.Args().Int(parts)), 0);
    EXPECT_EQ(Int("GetButtonTextPosition", h.Args().Int(parts)), 0);
  }
  EXPECT_EQ(Engine().FindComponent(0), nullptr);
}

}  // namespace
}  // namespace partstest
