// The spin box: clamped steps by buttons, keys and the wheel, the shown
// text by the decimals, typed values and commits parsed from its text box,
// read-only, the layout of its sub-parts, Changed and Created after a load
// and after a script's value, and clamped values that load as they were
// saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "base/fileimage.h"
#include "exdata/exreaderwrappers.h"
#include "parts/gui/button.h"
#include "parts/gui/spinbox.h"
#include "parts/gui/textbox.h"
#include "tests/parts/gui/textboxfixture.h"

namespace {

using namespace partsengine;

// Every spin box is made through MakeSpin, so one shared log hears them all. The destructor
// removes the log from each part while the log still exists, because members are destroyed only
// after the destructor body.
class SpinBoxTest : public textboxtest::TextBoxFixture {
protected:
  std::shared_ptr<CGUIComponent> MakeSpin(int32_t number = 1) {
    auto parts = MakeParts(number, kPartsTypeSpinBox);
    parts->AddObserver(&log);
    observed.push_back(parts);
    return parts;
  }
  ~SpinBoxTest() override {
    for (auto& parts : observed)
      parts->RemoveObserver(&log);
  }
  static CGUISpinBoxView& ViewOf(CGUIComponent& parts) { return *static_cast<CGUISpinBoxView*>(parts.GetView()); }
  static CGUIButtonView& ButtonOf(CGUIComponent& part) { return *static_cast<CGUIButtonView*>(part.GetView()); }
  // Reads the inner text box's model text, which can differ from its edit text while the box is
  // focused.
  static std::string Shown(CGUISpinBoxView& view) { return view.TextBoxView().Model().GetText(); }
  // The spin box's text box focused with its text selected, then `typed`
  // arrives at the next update.
  void TypeInto(CGUIComponent& parts, const std::string& typed) {
    CGUISpinBoxView& view = ViewOf(parts);
    view.SetFocus(true);
    parts.RaiseFocus();
    view.ResetInput();
    ime.typed = typed;
    Update(parts);
  }

  textboxtest::CTextBoxEventLog log;
  std::vector<std::shared_ptr<CGUIComponent>> observed;
};

// Minimum 0, maximum 10, step 3, value 9. The first update raises Changed and then Created.
TEST_F(SpinBoxTest, StepsClampAndEveryStepIsFixed) {
  auto parts = MakeSpin();
  CGUISpinBoxView& view = ViewOf(*parts);
  view.Model().SetMinimum(0.0f);
  view.Model().SetMaximum(10.0f);
  view.Model().SetIncrement(3.0f);
  view.SetValue(9.0f);
  Update(*parts);
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"Changed", "Created"}));
  CGUIComponent& upFace = ButtonOf(view.UpButton()).Face();
  InputOf(upFace).Notify(SKeyPressEventArgs(1));
  // 9 + 3 = 12 clamps to 10, and the shown text has no decimals.
  EXPECT_EQ(view.Model().GetValue(), 10.0f);
  EXPECT_EQ(Shown(view), "10");
  InputOf(upFace).Notify(SKeyPressEventArgs(1));
  EXPECT_EQ(view.Model().GetValue(), 10.0f);
  // Fixed comes with every press, even one that clamps to the same value. Changed waits for the
  // next update and comes only once.
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"Fixed", "Fixed"}));
  Update(*parts);
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"Changed"}));
  // Down button, arrow keys and the wheel.
  InputOf(ButtonOf(view.DownButton()).Face()).Notify(SKeyPressEventArgs(1));
  // Down: 10 − 3 = 7. Key 40 steps down to 4, and key 38 steps up to 7.
  EXPECT_EQ(view.Model().GetValue(), 7.0f);
  InputOf(upFace).Notify(SKeyPressEventArgs(40));
  EXPECT_EQ(view.Model().GetValue(), 4.0f);
  InputOf(upFace).Notify(SKeyPressEventArgs(38));
  EXPECT_EQ(view.Model().GetValue(), 7.0f);
  InputOf(upFace).Notify(SMouseWheelEventArgs(0, 2));
  // A wheel of (0, 2) steps down twice: 7 − 6 = 1. (0, 1) gives 1 − 3, which clamps to 0.
  EXPECT_EQ(view.Model().GetValue(), 1.0f);
  InputOf(upFace).Notify(SMouseWheelEventArgs(0, 1));
  EXPECT_EQ(view.Model().GetValue(), 0.0f);
  // Another key steps nothing; a busy input method stops the steps.
  InputOf(upFace).Notify(SKeyPressEventArgs(39));
  // While the input method shows candidates, key 38 steps nothing.
  ime.candidates = true;
  InputOf(upFace).Notify(SKeyPressEventArgs(38));
  ime.candidates = false;
  EXPECT_EQ(view.Model().GetValue(), 0.0f);
}

// Decimals 2 shows 1.5 as "1.50", −1 shows six decimals, and 0 shows 2.5 as "2" and −3 as "−3".
TEST_F(SpinBoxTest, TheTextShowsTheDecimalsAndTheLimitsClamp) {
  auto parts = MakeSpin();
  CGUISpinBoxView& view = ViewOf(*parts);
  struct SShowCase {
    int32_t decimals;
    float value;
    const char* text;
  } shows[] = {{2, 1.5f, "1.50"}, {-1, 1.5f, "1.500000"}, {0, 2.5f, "2"}, {0, -3.0f, "-3"}};
  for (const SShowCase& c : shows) {
    view.Model().SetDecimals(c.decimals);
    view.SetValue(c.value);
    EXPECT_EQ(Shown(view), c.text) << c.decimals;
  }
  view.SetValue(2.0f);
  view.Model().SetMinimum(5.0f);
  // Raising the minimum above the value pulls the value up to 5.
  EXPECT_EQ(view.Model().GetValue(), 5.0f);
  view.Model().SetMaximum(1.0f);
  EXPECT_EQ(view.Model().GetValue(), 1.0f) << "5 is not below the minimum, so the maximum wins";
  CGUISpinBoxModel fresh;
  // A fresh model is bounded only by the float extremes.
  EXPECT_EQ(fresh.GetMaximum(), FLT_MAX);
  EXPECT_EQ(fresh.GetMinimum(), -FLT_MAX);
}

// The default is −2, decimals 1, value 4. "abc" keeps 4. An empty text takes the default −2.
// "2.5xyz" takes its leading 2.5. " 8" skips the space. The shown text is reformatted with one
// decimal each time.
TEST_F(SpinBoxTest, CommitsParseTheTextOrFallBack) {
  struct SCommitCase {
    std::string typed;
    float value;
    std::string shown;
  } commits[] = {{"abc", 4.0f, "4.0"}, {"", -2.0f, "-2.0"}, {"2.5xyz", 2.5f, "2.5"}, {" 8", 8.0f, "8.0"}};
  int32_t number = 1;
  for (const SCommitCase& c : commits) {
    auto parts = MakeSpin(number++);
    CGUISpinBoxView& view = ViewOf(*parts);
    view.Model().SetDefaultValue(-2.0f);
    view.Model().SetDecimals(1);
    view.SetValue(4.0f);
    Update(*parts);
    log.Take();
    TypeInto(*parts, c.typed);
    // The empty case sends an extra 8 to the text box before the 13 that every case sends.
    if (c.typed.empty())
      Tap(view.TextBoxView().Background(), 8);
    Tap(view.TextBoxView().Background(), 13);
    Update(*parts);
    Update(*parts);
    EXPECT_EQ(view.Model().GetValue(), c.value) << c.typed;
    EXPECT_EQ(Shown(view), c.shown) << c.typed;
    const std::vector<std::string> events = log.Take();
    // Each commit raises Fixed at some point, whatever else comes with it.
    EXPECT_NE(std::find(events.begin(), events.end(), "Fixed"), events.end()) << c.typed;
  }
}

TEST_F(SpinBoxTest, TypingAValueRaisesChangedFromTheSpinBoxOnly) {
  auto parts = MakeSpin();
  CGUISpinBoxView& view = ViewOf(*parts);
  Update(*parts);
  EXPECT_EQ(Shown(view), "0");
  log.Take();
  TypeInto(*parts, "7");
  // The inner text box's Changed is not passed on, yet the value is already 7.
  EXPECT_TRUE(log.Take().empty()) << "the text box's Changed stays inside";
  EXPECT_EQ(view.Model().GetValue(), 7.0f);
  Update(*parts);
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"Changed"}));
  // While focused, the edit text is not reformatted; outside the edit, the input state is off.
  EXPECT_EQ(view.TextBoxView().EditText(), "7") << "the focused text is left alone";
  EXPECT_FALSE(view.TextBoxView().Model().GetInputState());
}

// In read-only mode, button, key and wheel all step nothing. The buttons are held and tinted to
// 150 until read-only is cleared and an update runs.
TEST_F(SpinBoxTest, AReadOnlySpinBoxStepsNeverAndTintsItsButtons) {
  auto parts = MakeSpin();
  CGUISpinBoxView& view = ViewOf(*parts);
  view.Model().SetReadOnly(true);
  Update(*parts);
  CGUIComponent& upFace = ButtonOf(view.UpButton()).Face();
  InputOf(upFace).Notify(SKeyPressEventArgs(1));
  InputOf(upFace).Notify(SKeyPressEventArgs(38));
  InputOf(upFace).Notify(SMouseWheelEventArgs(3, 0));
  EXPECT_EQ(view.Model().GetValue(), 0.0f);
  for (CGUIComponent* button : {&view.UpButton(), &view.DownButton()}) {
    EXPECT_TRUE(button->Model().stateHold);
    EXPECT_EQ(button->Model().multiplyColor[0], 150);
  }
  EXPECT_TRUE(view.TextBoxView().Model().IsReadOnly());
  view.Model().SetReadOnly(false);
  Update(*parts);
  EXPECT_FALSE(view.UpButton().Model().stateHold);
  EXPECT_EQ(view.UpButton().Model().multiplyColor[0], 255);
}

// The buttons are square in the box's height. The text box is 200 − height + 2 wide, so 172 at
// height 30. The halves are height/2 for up and the rest for down: 31 gives 15 and 16.
TEST_F(SpinBoxTest, TheTextBoxAndTheButtonsShareTheBox) {
  struct SLayoutCase {
    int32_t height;
    int32_t upHeight;
    int32_t downHeight;
    int32_t markSize;
  } layouts[] = {{30, 15, 15, 13}, {31, 15, 16, 13}};
  int32_t number = 1;
  for (const SLayoutCase& c : layouts) {
    auto parts = MakeSpin(number++);
    CGUISpinBoxView& view = ViewOf(*parts);
    view.Model().SetSize(200, c.height);
    Update(*parts);
    const CGUITextBoxModel& box = view.TextBoxView().Model();
    EXPECT_EQ(box.GetWidth(), 200 - c.height + 2);
    EXPECT_EQ(box.GetHeight(), c.height);
    const CGUIButtonModel& up = ButtonOf(view.UpButton()).Model();
    const CGUIButtonModel& down = ButtonOf(view.DownButton()).Model();
    EXPECT_EQ(up.GetWidth(), c.height);
    EXPECT_EQ(up.GetHeight(), c.upHeight);
    EXPECT_EQ(down.GetWidth(), c.height);
    EXPECT_EQ(down.GetHeight(), c.downHeight);
    EXPECT_EQ(up.GetTextProperty().fontSize, c.markSize);
    EXPECT_EQ(up.GetText(), partstest::ToSJIS("▲"));
    EXPECT_EQ(down.GetText(), partstest::ToSJIS("▼"));
    // Up sits at x 200 with origin mode 3; down sits at y = height with origin mode 9.
    EXPECT_EQ(view.UpButton().Model().originMode, 3);
    EXPECT_EQ(view.DownButton().Model().originMode, 9);
    EXPECT_EQ(view.UpButton().Model().x, 200.0f);
    EXPECT_EQ(view.DownButton().Model().y, float(c.height));
  }
  // Only the value and the minimum are given: the size, font size and increment fall back to 200 ×
  // 30, 16 and 1, and 3.5 is raised to the minimum 4.
  auto reader = textboxtest::ReadBoxEX({"値 = 3.5", "最小値 = 4.0"});
  ASSERT_TRUE(reader);
  CGUISpinBoxModel read;
  ASSERT_TRUE(read.ReadEX(common::CEXTreeReader(reader->GetNode("S"))));
  EXPECT_EQ(read.GetWidth(), 200);
  EXPECT_EQ(read.GetHeight(), 30);
  EXPECT_EQ(read.GetValue(), 4.0f);
  EXPECT_EQ(read.GetStyle().fontSize, 16);
  EXPECT_EQ(read.GetIncrement(), 1.0f);
}

TEST_F(SpinBoxTest, ALoadedValueRaisesNothingAndAScriptValueRaisesChanged) {
  auto source = MakeSpin(1);
  CGUISpinBoxView& view = ViewOf(*source);
  view.Model().SetDecimals(1);
  view.Model().SetCGName("spin");
  view.SetValue(3.0f);
  fileimage::CFileImageMaker saved;
  ASSERT_TRUE(source->Save(saved));
  auto loaded = MakeSpin(2);
  fileimage::CFileImageAnalyser reader(saved.GetData(), saved.GetSize());
  ASSERT_TRUE(loaded->Load(kPartsDataVersion, reader));
  log.Take();
  // A loaded spin box raises neither Changed nor Created.
  Update(*loaded);
  EXPECT_TRUE(log.Take().empty());
  CGUISpinBoxView& back = ViewOf(*loaded);
  EXPECT_EQ(back.Model().GetValue(), 3.0f);
  EXPECT_EQ(Shown(back), "3.0");
  // The text box's CG name is derived from the spin box's name plus "／背景".
  EXPECT_EQ(back.TextBoxView().Model().GetCGName(), partstest::ToSJIS("spin／背景"));
  fileimage::CFileImageMaker again;
  back.Save(again);
  fileimage::CFileImageMaker sourceRecord;
  view.Save(sourceRecord);
  // Saving the loaded view gives the same bytes as the source view.
  EXPECT_EQ(again.GetBytes(), sourceRecord.GetBytes());

  auto fresh = MakeSpin(3);
  ViewOf(*fresh).SetValue(5.0f);
  Update(*fresh);
  // A value set by a script before the first update raises Changed and then Created.
  EXPECT_EQ(log.Take(), (std::vector<std::string>{"Changed", "Created"}));
  std::string dump;
  back.Model().Dump("", dump);
  // The dump writes the value with six decimals, whatever the display decimals are.
  EXPECT_NE(dump.find(partstest::ToSJIS("値 = 3.000000")), std::string::npos);
  EXPECT_NE(dump.find(partstest::ToSJIS("小数点以下の表示桁数 = 1")), std::string::npos);
}

TEST_F(SpinBoxTest, AClampedValueLoadsAsItWasSaved) {
  // Saved, loaded and saved again: the same record and the same text; a
  // zero keeps its sign, and a value on a bound stays there also when the
  // minimum lies above the maximum.
  struct SCase {
    float minimum;
    float maximum;
    float value;
  };
  // Covers signed zeros as bounds, equal bounds, and a minimum above the maximum. With {5, 1, 7}
  // the value ends on one bound, and the reload must end on that same one.
  const SCase cases[] = {{-0.0f, 0.0f, -1.0f}, {-0.0f, 0.0f, 1.0f}, {0.0f, -0.0f, -1.0f}, {0.0f, -0.0f, 1.0f},
                         {-0.0f, -0.0f, 2.0f}, {2.0f, 2.0f, -3.0f}, {5.0f, 1.0f, 0.0f},   {5.0f, 1.0f, 7.0f}};
  int32_t number = 1;
  for (const SCase& c : cases) {
    auto source = MakeSpin(number++);
    CGUISpinBoxView& view = ViewOf(*source);
    view.Model().SetMinimum(c.minimum);
    view.Model().SetMaximum(c.maximum);
    view.SetValue(c.value);
    fileimage::CFileImageMaker saved;
    ASSERT_TRUE(source->Save(saved));
    auto loaded = MakeSpin(number++);
    fileimage::CFileImageAnalyser reader(saved.GetData(), saved.GetSize());
    ASSERT_TRUE(loaded->Load(kPartsDataVersion, reader));
    CGUISpinBoxView& back = ViewOf(*loaded);
    fileimage::CFileImageMaker again;
    ASSERT_TRUE(loaded->Save(again));
    // The second save must match the first byte for byte, so loading must not clamp the value
    // again onto a different bound or sign.
    EXPECT_EQ(again.GetBytes(), saved.GetBytes()) << c.minimum << " " << c.maximum << " " << c.value;
    // −0.0f == 0.0f compares equal, so only signbit shows whether a zero lost its sign on the way
    // through.
    EXPECT_EQ(std::signbit(back.Model().GetValue()), std::signbit(view.Model().GetValue())) << c.value;
    Update(*source);
    Update(*loaded);
    EXPECT_EQ(Shown(back), Shown(view)) << c.minimum << " " << c.maximum << " " << c.value;
  }
}

}  // namespace
