// "PartsEngine" multi-line text box functions through the dispatcher:
// setters read back with the rebuild mark set only on a change, the text
// cut by characters to its maximum (a two-byte character never split), and
// another view replaced.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/sjis.h"
#include "parts/core/partsnumber.h"
#include "parts/gui/multilinetextbox.h"
#include "tests/parts/scriptlib/widgetfunctions.h"

namespace partstest {
namespace {

using namespace partsengine;

// Fixture for the multi-line text box tests; every helper works on parts kMulti and passes that
// number as the first script argument.
class MultiTextBoxFunctionsTest : public WidgetFunctionsTest {
protected:
  // Parts number every helper and case uses unless a test names another.
  static constexpr int32_t kMulti = 30;

  // Reaches the box's model through the view that the base class's Widget helper gives for the
  // parts number and the multi-line type, so tests can clear and read the rebuild mark directly.
  CGUIMultiTextBoxModel& Model(int32_t parts = kMulti) {
    return Widget<CGUIMultiTextBoxView>(parts, kPartsTypeMultiTextBox).Model();
  }
  void SetText(const std::string& text) { Call("SetMultiTextBoxText", h.Args().Int(kMulti).String(text)); }
  void SetMax(int32_t count) { Call("SetMultiTextBoxMaxChars", h.Args().Int(kMulti).Int(count)); }
  std::string GetText() { return Text("GetMultiTextBoxText", h.Args().Int(kMulti)); }
  // Reads any int getter of kMulti, including the Is… getters, which come back as 0 or 1.
  int32_t Get(const char* getter) { return Int(getter, h.Args().Int(kMulti)); }
};

// Each setter runs twice with the same value: the first call must set the rebuild mark and the
// second must leave it clear, and the value reads back after both.
TEST_F(MultiTextBoxFunctionsTest, SettersStoreAndMarkOnlyWhenAValueDiffers) {
  // One row per setter and getter pair; the set lambda picks which of text, flag or value becomes
  // the second argument.
  struct SMultiSetterCase {
    const char* setter;
    const char* getter;  // a string getter for a string setter
    std::string text;
    int32_t value;
    bool flag;  // a bool argument
  };
  // Each value differs from the fresh box's.
  const SMultiSetterCase cases[] = {
      {"SetMultiTextBoxReadOnly", "IsMultiTextBoxReadOnly", "", 1, true},
      {"SetMultiTextBoxScrollBarShown1", "IsMultiTextBoxScrollBarShown1", "", 0, true},
      {"SetMultiTextBoxScrollBarShown2", "IsMultiTextBoxScrollBarShown2", "", 0, true},
      {"SetMultiTextBoxCGName", "GetMultiTextBoxCGName", "memo", 0, false},
      {"SetMultiTextBoxCharSpacing", "GetMultiTextBoxCharSpacing", "", 2, false},
      {"SetMultiTextBoxLineSpacing", "GetMultiTextBoxLineSpacing", "", -3, false},
      {"SetMultiTextBoxMaxChars", "GetMultiTextBoxMaxChars", "", 40, false},
      {"SetMultiTextBoxText", "GetMultiTextBoxText", SJIS("一行目\n二行目"), 0, false},
  };
  for (const SMultiSetterCase& c : cases) {
    SCOPED_TRACE(c.setter);
    // Builds the argument from the row: non-empty text goes as a string, a flag row sends value !=
    // 0 as a bool, and anything else sends value as an int. For example, ScrollBarShown1 with
    // value 0 sends false, which differs from a fresh box that shows both scroll bars.
    const auto set = [&] {
      hllharness::CArgBuilder args = h.Args();
      args.Int(kMulti);
      if (!c.text.empty())
        args.String(c.text);
      else if (c.flag)
        args.Bool(c.value != 0);
      else
        args.Int(c.value);
      Call(c.setter, args);
    };
    // Text rows compare the string getter; all other rows compare the int getter with value, so a
    // bool row's value must be 0 or 1.
    const auto check = [&] {
      if (!c.text.empty())
        EXPECT_EQ(Text(c.getter, h.Args().Int(kMulti)), c.text);
      else
        EXPECT_EQ(Get(c.getter), c.value);
    };
    // Clearing the mark first lets the next assertion see only this call's effect.
    Model().SetChanged(false);
    set();
    EXPECT_TRUE(Model().IsChanged());
    check();
    // The same value again must store nothing new, so the mark stays clear.
    Model().SetChanged(false);
    set();
    EXPECT_FALSE(Model().IsChanged());
    check();
  }
  // The CG name also names the parts' images.
  EXPECT_EQ(Model().GetVScrollbarCGName(), "memo" + SJIS("／縦スクロール"));
  EXPECT_EQ(Model().GetBackgroundCGName(), "memo" + SJIS("／背景"));
}

// Size, colours, padding and font are stored whole when any value differs;
// the colours as given, the font's clamped.
TEST_F(MultiTextBoxFunctionsTest, GroupsAreStoredWholeWhenAnyValueDiffers) {
  // One colour setter, its three channel getters in R, G, B order, and the values sent.
  struct SColourRow {
    const char* setter;
    const char* getters[3];
    int32_t rgb[3];
  };
  // The read-only row's -1, 256 and 999 read back unchanged at the end, so colour channels are not
  // clamped.
  const SColourRow colours[] = {
      {"SetMultiTextBoxBackColor",
       {"GetMultiTextBoxBackColorR", "GetMultiTextBoxBackColorG", "GetMultiTextBoxBackColorB"},
       {10, 20, 30}},
      {"SetMultiTextBoxReadOnlyBackColor",
       {"GetMultiTextBoxReadOnlyBackColorR", "GetMultiTextBoxReadOnlyBackColorG",
        "GetMultiTextBoxReadOnlyBackColorB"},
       {-1, 256, 999}},
      {"SetMultiTextBoxFrameColor",
       {"GetMultiTextBoxFrameColorR", "GetMultiTextBoxFrameColorG", "GetMultiTextBoxFrameColorB"},
       {1, 2, 3}},
      {"SetMultiTextBoxSelectionColor",
       {"GetMultiTextBoxSelectionColorR", "GetMultiTextBoxSelectionColorG", "GetMultiTextBoxSelectionColorB"},
       {7, 8, 9}},
  };
  // Each named action is run twice by the loop below, and its first run must differ from
  // everything stored before it.
  std::vector<std::pair<std::string, std::function<void()>>> sets = {
      {"size", [&] { Call("SetMultiTextBoxSize", h.Args().Int(kMulti).Int(300).Int(120)); }},
      {"padding", [&] { Call("SetMultiTextBoxPadding", h.Args().Int(kMulti).Int(1).Int(2).Int(3).Int(4)); }},
      {"padding, one differs",
       [&] { Call("SetMultiTextBoxPadding", h.Args().Int(kMulti).Int(1).Int(2).Int(3).Int(5)); }},
      {"font", [&] { SetWidgetFont("SetMultiTextBoxFont", kMulti, {2, 20, 300, -1, 40, 1.0f, 9, 8, 7, 2.0f}); }},
  };
  // Each colour row adds three actions: set, blue plus one, then back. Each action differs from
  // the one before, so every first call marks a change, and the last action leaves rgb as the
  // stored value.
  for (const SColourRow& row : colours) {
    sets.emplace_back(row.setter, [&] {
      Call(row.setter, h.Args().Int(kMulti).Int(row.rgb[0]).Int(row.rgb[1]).Int(row.rgb[2]));
    });
    // One channel back to the other value: all three stored again.
    sets.emplace_back(std::string(row.setter) + " blue", [&] {
      Call(row.setter, h.Args().Int(kMulti).Int(row.rgb[0]).Int(row.rgb[1]).Int(row.rgb[2] + 1));
    });
    sets.emplace_back(std::string(row.setter) + " back", [&] {
      Call(row.setter, h.Args().Int(kMulti).Int(row.rgb[0]).Int(row.rgb[1]).Int(row.rgb[2]));
    });
  }
  for (const auto& [name, set] : sets) {
    SCOPED_TRACE(name);
    Model().SetChanged(false);
    set();
    EXPECT_TRUE(Model().IsChanged());
    Model().SetChanged(false);
    set();
    EXPECT_FALSE(Model().IsChanged());
  }
  // The final readback sees the last action of each group.
  EXPECT_EQ(Model().GetWidth(), 300);
  EXPECT_EQ(Model().GetHeight(), 120);
  const char* paddings[] = {"GetMultiTextBoxPadding1", "GetMultiTextBoxPadding2", "GetMultiTextBoxPadding3",
                            "GetMultiTextBoxPadding4"};
  // Paddings 1 to 3 come from both padding calls; the fourth is 5 from the "one differs" call.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(Get(paddings[i]), i < 3 ? i + 1 : 5) << paddings[i];
  for (const SColourRow& row : colours) {
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(Get(row.getters[i]), row.rgb[i]) << row.getters[i];
  }
  // The font reads back clamped: 300 becomes 255 and -1 becomes 0, while the other fields are kept
  // as sent.
  EXPECT_EQ(WidgetFont("GetMultiTextBoxFont", kMulti), (STestFont{2, 20, 255, 0, 40, 1.0f, 9, 8, 7, 2.0f}));
  EXPECT_EQ(WidgetFont("GetMultiTextBoxFont", kMulti, 5), STestFont{}) << "a missing reference: nothing";
}

// The maximum counts characters: a two-byte character is one and is never
// cut in half, a line feed is one.
TEST_F(MultiTextBoxFunctionsTest, TheTextIsCutByCharactersToItsMaximum) {
  // Six characters in eight bytes: three two-byte characters, "u", a line feed and "o".
  const std::string six = SJIS("あい") + "u" + SJIS("え") + "\no";
  struct SCutCase {
    int32_t max;
    std::string kept;
  };
  // The maximum counts characters, not bytes. Max 3 keeps あいu (five bytes), and 0 and -4 both keep
  // nothing.
  const SCutCase cases[] = {
      {10, six},
      {3, SJIS("あい") + "u"},
      {2, SJIS("あい")},
      {1, SJIS("あ")},
      {0, ""},
      {-4, ""},
  };
  // Each case first raises the maximum and stores the whole text, so lowering the maximum cuts the
  // text that is already stored.
  for (const SCutCase& c : cases) {
    SCOPED_TRACE(c.max);
    SetMax(2000);
    SetText(six);
    ASSERT_EQ(GetText(), six);
    SetMax(c.max);
    EXPECT_EQ(GetText(), c.kept);
    // The maximum reads back as given, even when it is negative.
    EXPECT_EQ(Get("GetMultiTextBoxMaxChars"), c.max);
  }

  // A text longer than the maximum is stored cut.
  SetMax(5);
  // Seven characters under a maximum of 5 keep the first five.
  SetText(SJIS("かきくけこさし"));
  EXPECT_EQ(GetText(), SJIS("かきくけこ"));
  // Here the fifth character is the line feed, so only "o" is dropped.
  SetText(six);
  EXPECT_EQ(GetText(), SJIS("あい") + "u" + SJIS("え") + "\n");
  // The maximum already stored changes nothing.
  Model().SetChanged(false);
  SetMax(5);
  EXPECT_FALSE(Model().IsChanged());
  EXPECT_EQ(GetText(), SJIS("あい") + "u" + SJIS("え") + "\n");
}

TEST_F(MultiTextBoxFunctionsTest, AnotherViewIsReplacedAndANumberBelowOneNamesNone) {
  // Parts 5 now holds a button view.
  Call("SetButtonText", h.Args().Int(5).String("b"));
  ASSERT_EQ(ViewCode(5), kPartsTypeButton);
  // A multi-line getter on parts 5 replaces the button with a fresh box, so the text is empty and
  // the view code changes.
  EXPECT_EQ(Text("GetMultiTextBoxText", h.Args().Int(5)), "");
  EXPECT_EQ(ViewCode(5), kPartsTypeMultiTextBox);
  // A fresh box: both scroll bars shown, padding 3, maximum 2000.
  EXPECT_EQ(Int("IsMultiTextBoxScrollBarShown1", h.Args().Int(5)), 1);
  EXPECT_EQ(Int("GetMultiTextBoxPadding4", h.Args().Int(5)), 3);
  EXPECT_EQ(Int("GetMultiTextBoxMaxChars", h.Args().Int(5)), 2000);

  // With a parts number of 0 or below, the setter stores nothing and each getter answers the zero
  // of its kind. For example, scroll bar 1 reads 0 here although a fresh box shows it.
  for (int32_t parts : {0, -3}) {
    SCOPED_TRACE(parts);
    Call("SetMultiTextBoxText", h.Args().Int(parts).String("x"));
    EXPECT_EQ(Text("GetMultiTextBoxText", h.Args().Int(parts)), "");
    EXPECT_EQ(Int("IsMultiTextBoxScrollBarShown1", h.Args().Int(parts)), 0);
    EXPECT_EQ(Int("GetMultiTextBoxMaxChars", h.Args().Int(parts)), 0);
    EXPECT_EQ(Int("GetMultiTextBoxBackColorR", h.Args().Int(parts)), 0);
    EXPECT_EQ(WidgetFont("GetMultiTextBoxFont", parts), STestFont{});
  }
}

}  // namespace
}  // namespace partstest
