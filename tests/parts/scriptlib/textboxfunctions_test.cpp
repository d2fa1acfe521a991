// "PartsEngine" text box functions through the dispatcher: each setter read
// back with the rebuild mark set only on a change, the text cut to its
// maximum at character boundaries, the input method switched on every call,
// the edit buffer reset from the stored text, and another view turned into
// a text box.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/sjis.h"
#include "parts/core/partsnumber.h"
#include "parts/gui/textbox.h"
#include "scriptlibs/system/inputstring.h"
#include "tests/parts/scriptlib/widgetfunctions.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/recordingtextinput.h"

namespace partstest {
namespace {

using namespace partsengine;

class TextBoxFunctionsTest : public WidgetFunctionsTest {
protected:
  // The main window's text input is the recording one.
  void SetUp() override {
    WidgetFunctionsTest::SetUp();
    system.Serve<IInputString>(&ime);
    mainsystem::SetMainSystem(&system);
    inputstring::CreateComponent();
  }
  void TearDown() override {
    WidgetFunctionsTest::TearDown();
    inputstring::DestroyComponent();
    mainsystem::SetMainSystem(nullptr);
  }

  CGUITextBoxView& BoxView(int32_t parts) { return Widget<CGUITextBoxView>(parts, kPartsTypeTextBox); }
  CGUITextBoxModel& Box(int32_t parts) { return BoxView(parts).Model(); }
  std::string BoxText(int32_t parts) { return Text("GetTextBoxText", h.Args().Int(parts)); }
  void SetText(int32_t parts, const std::string& text) { Call("SetTextBoxText", h.Args().Int(parts).String(text)); }
  void SetMaxChars(int32_t parts, int32_t count) { Call("SetTextBoxMaxChars", h.Args().Int(parts).Int(count)); }
  void SetInputState(int32_t parts, bool on) { Call("SetTextBoxInputState", h.Args().Int(parts).Bool(on)); }

  testsupport::CFakeMainSystem system;
  testsupport::CRecordingTextInput ime;
};

TEST_F(TextBoxFunctionsTest, SettersStoreAndMarkOnlyWhenAValueDiffers) {
  struct STextBoxCase {
    const char* setter;
    const char* getter;  // a string getter for a string setter
    std::string text;
    int32_t value;
    bool flag;  // a bool argument
  };
  const STextBoxCase cases[] = {
      {"SetTextBoxReadOnly", "IsTextBoxReadOnly", "", 1, true},
      {"SetTextBoxMaxChars", "GetTextBoxMaxChars", "", 40, false},
      {"SetTextBoxCharSpacing", "GetTextBoxCharSpacing", "", -3, false},
      {"SetTextBoxText", "GetTextBoxText", SJIS("名前を入力"), 0, false},
      {"SetTextBoxCGName", "GetTextBoxCGName", "frame", 0, false},
  };
  for (const STextBoxCase& c : cases) {
    SCOPED_TRACE(c.setter);
    const auto set = [&] {
      hllharness::CArgBuilder args = h.Args();
      args.Int(10);
      if (!c.text.empty())
        args.String(c.text);
      else if (c.flag)
        args.Bool(c.value != 0);
      else
        args.Int(c.value);
      Call(c.setter, args);
    };
    const auto check = [&] {
      if (!c.text.empty())
        EXPECT_EQ(Text(c.getter, h.Args().Int(10)), c.text);
      else
        EXPECT_EQ(Int(c.getter, h.Args().Int(10)), c.value);
    };
    Box(10).SetChanged(false);
    set();
    EXPECT_TRUE(Box(10).IsChanged());
    check();
    Box(10).SetChanged(false);
    set();
    EXPECT_FALSE(Box(10).IsChanged());
    check();
  }
}

// Sizes, colours and fonts store every value when any differs; the box's
// colours are kept as given, the font's clamped.
TEST_F(TextBoxFunctionsTest, PairsColoursAndFontsStoreAllValuesWhenAnyDiffers) {
  const char* const colourSetters[] = {"SetTextBoxBackColor", "SetTextBoxReadOnlyBackColor", "SetTextBoxFrameColor",
                                       "SetTextBoxSelectColor"};
  std::vector<std::pair<std::string, std::function<void()>>> sets = {
      {"size", [&] { Call("SetTextBoxSize", h.Args().Int(10).Int(180).Int(28)); }},
      {"font", [&] { SetWidgetFont("SetTextBoxFont", 10, {1, 20, 300, -4, 128, 1.5f, 9, 8, 7, 2.0f}); }},
  };
  for (int32_t slot = 0; slot < 4; ++slot)
    sets.emplace_back(colourSetters[slot], [&, slot] {
      Call(colourSetters[slot], h.Args().Int(10).Int(-1 - slot).Int(256 + slot).Int(10 * slot));
    });
  for (const auto& [name, set] : sets) {
    SCOPED_TRACE(name);
    Box(10).SetChanged(false);
    set();
    EXPECT_TRUE(Box(10).IsChanged());
    Box(10).SetChanged(false);
    set();
    EXPECT_FALSE(Box(10).IsChanged());
  }
  EXPECT_EQ(Box(10).GetWidth(), 180);
  EXPECT_EQ(Box(10).GetHeight(), 28);
  const char* const colourNames[] = {"GetTextBoxBackColor", "GetTextBoxReadOnlyBackColor", "GetTextBoxFrameColor",
                                     "GetTextBoxSelectColor"};
  for (int32_t slot = 0; slot < 4; ++slot) {
    SCOPED_TRACE(colourNames[slot]);
    const std::string name = colourNames[slot];
    EXPECT_EQ(Int(name + "R", h.Args().Int(10)), -1 - slot);
    EXPECT_EQ(Int(name + "G", h.Args().Int(10)), 256 + slot);
    EXPECT_EQ(Int(name + "B", h.Args().Int(10)), 10 * slot);
  }
  EXPECT_EQ(WidgetFont("GetTextBoxFont", 10), (STestFont{1, 20, 255, 0, 128, 1.5f, 9, 8, 7, 2.0f}));
  EXPECT_EQ(WidgetFont("GetTextBoxFont", 10, 9), STestFont{});
}

// The text is cut to the maximum number of characters: a two-byte
// character counts once and is never split; a maximum of 0 or less leaves
// nothing.  Setting the text or a new maximum both cut.
TEST_F(TextBoxFunctionsTest, TheTextIsCutToTheMaximumAtCharacterBoundaries) {
  const std::string mixed = "a" + SJIS("あい") + "b" + SJIS("う");  // five characters, eight bytes
  struct SCutCase {
    int32_t maxChars;
    std::string kept;
  };
  const SCutCase cases[] = {
      {5, mixed},
      {9, mixed},
      {3, "a" + SJIS("あい")},
      {2, "a" + SJIS("あ")},
      {1, "a"},
      {0, ""},
      {-4, ""},
  };
  for (const SCutCase& c : cases) {
    SCOPED_TRACE(c.maxChars);
    // A new maximum cuts the stored text.
    SetMaxChars(10, 2000);
    SetText(10, mixed);
    Box(10).SetChanged(false);
    SetMaxChars(10, c.maxChars);
    EXPECT_EQ(BoxText(10), c.kept);
    EXPECT_TRUE(Box(10).IsChanged());
    // A text set under the maximum is stored cut.
    SetText(11, "");
    SetMaxChars(11, c.maxChars);
    SetText(11, mixed);
    EXPECT_EQ(BoxText(11), c.kept);
    EXPECT_EQ(Int("GetTextBoxMaxChars", h.Args().Int(11)), c.maxChars);
  }
}

// The input method follows every call, also when the stored state is the
// same; the state is stored without a rebuild mark.
TEST_F(TextBoxFunctionsTest, TheInputStateSwitchesTheInputMethodOnEveryCall) {
  EXPECT_EQ(Int("GetTextBoxInputState", h.Args().Int(10)), 1);  // a new box's
  Box(10).SetChanged(false);
  ime.Take();
  struct SInputCase {
    bool on;
    const char* call;
  };
  const SInputCase cases[] = {{true, "OpenIME"}, {true, "OpenIME"}, {false, "CloseIME"}, {false, "CloseIME"},
                              {true, "OpenIME"}};
  for (const SInputCase& c : cases) {
    SetInputState(10, c.on);
    EXPECT_EQ(ime.Take(), std::vector<std::string>{c.call});
    EXPECT_EQ(Int("GetTextBoxInputState", h.Args().Int(10)), c.on ? 1 : 0);
  }
  // With a text in the box as well.
  SetText(10, "abc");
  Box(10).SetChanged(false);
  SetInputState(10, true);
  SetInputState(10, false);
  EXPECT_EQ(ime.Take(), (std::vector<std::string>{"OpenIME", "CloseIME"}));
  EXPECT_FALSE(Box(10).IsChanged());

  SetInputState(0, true);
  SetInputState(-3, false);
  EXPECT_TRUE(ime.Take().empty());
  EXPECT_EQ(Int("GetTextBoxInputState", h.Args().Int(0)), 0);
}

// The edit buffer starts again from the stored text, all of it selected
// with the caret at its end; the stored text stays.
TEST_F(TextBoxFunctionsTest, ResetInputRestartsTheEditBufferFromTheText) {
  const std::string text = "x" + SJIS("漢字");
  SetText(10, text);
  CGUITextBoxView& view = BoxView(10);
  view.MoveEditToStart("typed but not stored");
  Call("ResetTextBoxInput", h.Args().Int(10));
  EXPECT_EQ(view.EditText(), text);
  EXPECT_EQ(view.CaretIndex(), 3);
  EXPECT_EQ(view.GetAnchor(), 0);
  EXPECT_EQ(BoxText(10), text);
  Call("ResetTextBoxInput", h.Args().Int(0));
  EXPECT_FALSE(Exists(0));
}

TEST_F(TextBoxFunctionsTest, AnotherViewIsReplacedByAFreshTextBox) {
  Call("AddListBoxItem", h.Args().Int(5).String("item"));
  ASSERT_EQ(ViewCode(5), kPartsTypeListBox);
  EXPECT_EQ(BoxText(5), "");
  EXPECT_EQ(ViewCode(5), kPartsTypeTextBox);
  EXPECT_EQ(Int("GetTextBoxMaxChars", h.Args().Int(5)), 2000);
  EXPECT_EQ(Int("GetTextBoxBackColorR", h.Args().Int(5)), 255);
  EXPECT_EQ(Int("GetTextBoxFrameColorG", h.Args().Int(5)), 100);

  for (int32_t parts : {0, -2}) {
    SetText(parts, "x");
    Call("SetTextBoxReadOnly", h.Args().Int(parts).Bool(true));
    EXPECT_EQ(BoxText(parts), "");
    EXPECT_EQ(Int("IsTextBoxReadOnly", h.Args().Int(parts)), 0);
    EXPECT_EQ(Int("GetTextBoxMaxChars", h.Args().Int(parts)), 0);
    EXPECT_EQ(Int("GetTextBoxSelectColorB", h.Args().Int(parts)), 0);
    EXPECT_EQ(WidgetFont("GetTextBoxFont", parts), STestFont{});
  }
}

}  // namespace
}  // namespace partstest
