// "PartsEngine" spin box functions through the dispatcher: the value
// clamped into its bounds and shown by the text box, the bounds clamping
// the value without touching the text, each setter read back with the
// changed mark set only on a change, the font's all-or-nothing references,
// the input reset, and the answers for a number below 1.
#include <gtest/gtest.h>

#include <string>

#include "parts/core/partsnumber.h"
#include "parts/gui/spinbox.h"
#include "parts/gui/textbox.h"
#include "tests/parts/scriptlib/widgetfunctions.h"

namespace partstest {
namespace {

using namespace partsengine;

// Every helper below addresses this parts number unless a getter is given another one.
constexpr int32_t kSpinBoxParts = 45;

class SpinBoxFunctionsTest : public WidgetFunctionsTest {
protected:
  CGUISpinBoxView& Box() { return Widget<CGUISpinBoxView>(kSpinBoxParts, kPartsTypeSpinBox); }
  void SetReal(const char* setter, float value) { Call(setter, h.Args().Int(kSpinBoxParts).Float(value)); }
  float GetReal(const char* getter, int32_t parts = kSpinBoxParts) { return Float(getter, h.Args().Int(parts)); }
  int32_t GetInt(const char* getter, int32_t parts = kSpinBoxParts) { return Int(getter, h.Args().Int(parts)); }
  // Bounds lo..hi, value v, the model's mark cleared.
  void Start(float lo, float hi, float v, int32_t decimals) {
    // Start widens the bounds first so that the value v is stored whatever bounds the last case
    // left, since the setters clamp; then it narrows to lo..hi, sets the decimals, and sets v
    // again so that the text box shows it with those decimals. For example, Start(4, 10, 8, 0)
    // stores 8 under bounds of -1e9..1e9, then narrows to 4..10 with 8 still inside.
    SetReal("SetSpinBoxMax", 1e9f);
    SetReal("SetSpinBoxMin", -1e9f);
    SetReal("SetSpinBoxValue", v);
    SetReal("SetSpinBoxMin", lo);
    SetReal("SetSpinBoxMax", hi);
    Call("SetSpinBoxDecimals", h.Args().Int(kSpinBoxParts).Int(decimals));
    SetReal("SetSpinBoxValue", v);
    // Clearing the mark last means the test's own setter call is the only thing that can set it.
    Box().Model().SetChanged(false);
  }
  std::string Shown() { return Box().TextBoxView().Model().GetText(); }
  void SetShown(const std::string& text) { Box().TextBoxView().Model().SetText(text); }
};

TEST_F(SpinBoxFunctionsTest, TheValueIsClampedAndShownWithItsDecimals) {
  struct SValueCase {
    float given;
    float stored;
    const char* shown;
  };
  // 12.5 above the maximum is stored as 10 and shown as "10.00" with two decimals; 0.004 stays
  // unrounded as the value but is shown as "0.00".
  const SValueCase cases[] = {
      {12.5f, 10.0f, "10.00"}, {-3.0f, 0.0f, "0.00"}, {3.25f, 3.25f, "3.25"}, {10.0f, 10.0f, "10.00"},
      {0.004f, 0.004f, "0.00"},
  };
  for (const SValueCase& c : cases) {
    Start(0.0f, 10.0f, 5.0f, 2);
    // "stale" in the text box shows whether the setter rewrote the text.
    SetShown("stale");
    SetReal("SetSpinBoxValue", c.given);
    EXPECT_EQ(GetReal("GetSpinBoxValue"), c.stored) << c.given;
    EXPECT_EQ(Shown(), c.shown) << c.given;
    EXPECT_TRUE(Box().Model().IsChanged()) << c.given;
  }
  // The stored value again: no change, but the text is written anew.
  Start(0.0f, 10.0f, 5.0f, 1);
  SetShown("stale");
  SetReal("SetSpinBoxValue", 5.0f);
  EXPECT_EQ(Shown(), "5.0");
  EXPECT_FALSE(Box().Model().IsChanged());
  EXPECT_EQ(Box().TextBox().GetViewType(), kPartsTypeTextBox);
}

TEST_F(SpinBoxFunctionsTest, TheBoundsClampTheValueButLeaveTheText) {
  struct SBoundCase {
    const char* what;
    float lo, hi, v;
    const char* setter;
    float bound;
    float value, min, max;
  };
  // In "a maximum below the minimum", a maximum of 2 under a minimum of 4 leaves the minimum alone
  // and pulls the value down to 2, so the bounds may cross; the mirror case does the same for a
  // minimum above the maximum.
  const SBoundCase cases[] = {
      {"a maximum below the value", 0.0f, 10.0f, 8.0f, "SetSpinBoxMax", 5.0f, 5.0f, 0.0f, 5.0f},
      {"a maximum above the value", 0.0f, 10.0f, 8.0f, "SetSpinBoxMax", 50.0f, 8.0f, 0.0f, 50.0f},
      {"a maximum below the minimum", 4.0f, 10.0f, 8.0f, "SetSpinBoxMax", 2.0f, 2.0f, 4.0f, 2.0f},
      {"a minimum above the value", 0.0f, 10.0f, 5.0f, "SetSpinBoxMin", 7.0f, 7.0f, 7.0f, 10.0f},
      {"a minimum below the value", 0.0f, 10.0f, 5.0f, "SetSpinBoxMin", -7.0f, 5.0f, -7.0f, 10.0f},
      {"a minimum above the maximum", 0.0f, 10.0f, 5.0f, "SetSpinBoxMin", 20.0f, 20.0f, 20.0f, 10.0f},
  };
  for (const SBoundCase& c : cases) {
    Start(c.lo, c.hi, c.v, 0);
    SetShown("stale");
    SetReal(c.setter, c.bound);
    EXPECT_EQ(GetReal("GetSpinBoxValue"), c.value) << c.what;
    EXPECT_EQ(GetReal("GetSpinBoxMin"), c.min) << c.what;
    EXPECT_EQ(GetReal("GetSpinBoxMax"), c.max) << c.what;
    // A bound that clamps the value still leaves the text box as it was, unlike SetSpinBoxValue.
    EXPECT_EQ(Shown(), "stale") << c.what;
    EXPECT_TRUE(Box().Model().IsChanged()) << c.what;
  }
  // The same bound again marks nothing; floats are compared exactly.
  Start(0.0f, 10.0f, 5.0f, 0);
  SetReal("SetSpinBoxMax", 10.0f);
  SetReal("SetSpinBoxMin", 0.0f);
  EXPECT_FALSE(Box().Model().IsChanged());
  // 10.000001f is a different float from 10.0f, so the mark is set; no tolerance is used.
  SetReal("SetSpinBoxMax", 10.000001f);
  EXPECT_TRUE(Box().Model().IsChanged());

  // The default value is not clamped.
  SetReal("SetSpinBoxDefaultValue", 99.5f);
  EXPECT_EQ(GetReal("GetSpinBoxDefaultValue"), 99.5f);
}

TEST_F(SpinBoxFunctionsTest, SettersStoreAndMarkOnlyOnAChange) {
  struct SSpinCase {
    const char* setter;
    int32_t a, b, c;  // up to three ints after the parts
    int count;
    const char* getters[3];
    int32_t expected[3];
  };
  // count says whether one or three ints follow the parts number; the colour rows read back 300
  // and -8 unchanged, so these colours are not clamped.
  const SSpinCase cases[] = {
      {"SetSpinBoxReadOnly", 1, 0, 0, 1, {"IsSpinBoxReadOnly"}, {1}},
      {"SetSpinBoxDecimals", 3, 0, 0, 1, {"GetSpinBoxDecimals"}, {3}},
      {"SetSpinBoxCharSpacing", -2, 0, 0, 1, {"GetSpinBoxCharSpacing"}, {-2}},
      {"SetSpinBoxBackColor",
       1,
       2,
       300,
       3,
       {"GetSpinBoxBackColorR", "GetSpinBoxBackColorG", "GetSpinBoxBackColorB"},
       {1, 2, 300}},
      {"SetSpinBoxReadOnlyBackColor",
       4,
       5,
       6,
       3,
       {"GetSpinBoxReadOnlyBackColorR", "GetSpinBoxReadOnlyBackColorG", "GetSpinBoxReadOnlyBackColorB"},
       {4, 5, 6}},
      {"SetSpinBoxFrameColor",
       7,
       -8,
       9,
       3,
       {"GetSpinBoxFrameColorR", "GetSpinBoxFrameColorG", "GetSpinBoxFrameColorB"},
       {7, -8, 9}},
      {"SetSpinBoxSelectionColor",
       10,
       11,
       12,
       3,
       {"GetSpinBoxSelectionColorR", "GetSpinBoxSelectionColorG", "GetSpinBoxSelectionColorB"},
       {10, 11, 12}},
  };
  for (const SSpinCase& c : cases) {
    // Pass 0 stores new values and must mark; pass 1 repeats the same values and must not.
    for (int pass = 0; pass < 2; ++pass) {
      Box().Model().SetChanged(false);
      hllharness::CArgBuilder args = h.Args();
      args.Int(kSpinBoxParts).Int(c.a);
      if (c.count == 3)
        args.Int(c.b).Int(c.c);
      Call(c.setter, args);
      for (int i = 0; i < c.count; ++i)
        EXPECT_EQ(GetInt(c.getters[i]), c.expected[i]) << c.getters[i];
      EXPECT_EQ(Box().Model().IsChanged(), pass == 0) << c.setter << " pass " << pass;
    }
  }
  // The floats and the strings.
  for (int pass = 0; pass < 2; ++pass) {
    Box().Model().SetChanged(false);
    SetReal("SetSpinBoxStep", 0.25f);
    Call("SetSpinBoxCGName", h.Args().Int(kSpinBoxParts).String("spin"));
    Call("SetSpinBoxSize", h.Args().Int(kSpinBoxParts).Int(120).Int(28));
    EXPECT_EQ(Box().Model().IsChanged(), pass == 0) << pass;
  }
  EXPECT_EQ(GetReal("GetSpinBoxStep"), 0.25f);
  EXPECT_EQ(Text("GetSpinBoxCGName", h.Args().Int(kSpinBoxParts)), "spin");
  EXPECT_EQ(Box().Model().GetWidth(), 120);
  EXPECT_EQ(Box().Model().GetHeight(), 28);
}

TEST_F(SpinBoxFunctionsTest, TheFontIsWrittenWholeOrNotAtAll) {
  // The red of 300 and the blue of -5 come back as 255 and 0, while the floats come back as given.
  const STestFont font{1, 20, 300, 10, -5, 1.5f, 1, 2, 3, 2.0f};
  SetWidgetFont("SetSpinBoxFont", kSpinBoxParts, font);
  EXPECT_EQ(WidgetFont("GetSpinBoxFont", kSpinBoxParts), (STestFont{1, 20, 255, 10, 0, 1.5f, 1, 2, 3, 2.0f}))
      << "colours clamped";
  Box().Model().SetChanged(false);
  SetWidgetFont("SetSpinBoxFont", kSpinBoxParts, font);
  EXPECT_FALSE(Box().Model().IsChanged());
  // References 0, 5 and 9 are the first int, the weight float and the edge float; a missing one
  // leaves all ten variables at their starting -7, which is what STestFont{} holds.
  for (int missing : {0, 5, 9})
    EXPECT_EQ(WidgetFont("GetSpinBoxFont", kSpinBoxParts, missing), STestFont{}) << missing;
  EXPECT_EQ(WidgetFont("GetSpinBoxFont", 0), STestFont{});
}

TEST_F(SpinBoxFunctionsTest, ResettingTheInputDropsWhatWasTyped) {
  Start(0.0f, 10.0f, 4.0f, 1);
  CGUITextBoxView& text = Box().TextBoxView();
  // The typed "junk" sits only in the edit text; the reset replaces it with the stored value 4
  // formatted with one decimal.
  text.MoveEditToStart("junk");
  ASSERT_EQ(text.EditText(), "junk");
  Call("ResetSpinBoxInput", h.Args().Int(kSpinBoxParts));
  EXPECT_EQ(Box().TextBoxView().EditText(), "4.0");
  EXPECT_EQ(GetReal("GetSpinBoxValue"), 4.0f);
}

TEST_F(SpinBoxFunctionsTest, ANumberBelowOneNamesNoBox) {
  // Numbers 0 and -1 make the setters do nothing and the getters return 0 or an empty name, and
  // Exists(0) confirms that no parts were created for 0.
  for (int32_t parts : {0, -1}) {
    Call("SetSpinBoxValue", h.Args().Int(parts).Float(3.0f));
    Call("ResetSpinBoxInput", h.Args().Int(parts));
    EXPECT_EQ(GetReal("GetSpinBoxValue", parts), 0.0f);
    EXPECT_EQ(GetReal("GetSpinBoxMax", parts), 0.0f);
    EXPECT_EQ(GetInt("GetSpinBoxDecimals", parts), 0);
    EXPECT_EQ(GetInt("IsSpinBoxReadOnly", parts), 0);
    EXPECT_EQ(GetInt("GetSpinBoxFrameColorR", parts), 0);
    EXPECT_EQ(Text("GetSpinBoxCGName", h.Args().Int(parts)), "");
  }
  EXPECT_FALSE(Exists(0));
}

}  // namespace
}  // namespace partstest
