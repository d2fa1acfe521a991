// "PartsEngine" combo box functions (and the list box's character spacing)
// through the dispatcher: setters read back with the rebuild mark set only
// on a change, the list settings' limits, the items and the selection kept
// alike in the combo box and its drop-down list box, the Selected message
// the script gets, the open list, and other views replaced.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/sjis.h"
#include "parts/core/events.h"
#include "parts/core/partsnumber.h"
#include "parts/gui/combobox.h"
#include "parts/gui/listbox.h"
#include "parts/gui/scrollbar.h"
#include "tests/parts/scriptlib/widgetfunctions.h"

namespace partstest {
namespace {

using namespace partsengine;

class ComboBoxFunctionsTest : public WidgetFunctionsTest {
protected:
  static constexpr int32_t kCombo = 20;

  CGUIComboBoxView& Combo(int32_t parts = kCombo) { return Widget<CGUIComboBoxView>(parts, kPartsTypeComboBox); }
  CGUIComboBoxModel& Model(int32_t parts = kCombo) { return Combo(parts).Model(); }
  CGUIListBoxView& List(int32_t parts = kCombo) { return Combo(parts).ListBox(); }

  void Add(const std::string& text) { Call("AddComboBoxItem", h.Args().Int(kCombo).String(text)); }
  void Insert(int32_t index, const std::string& text) {
    Call("InsertComboBoxItem", h.Args().Int(kCombo).Int(index).String(text));
  }
  void Select(int32_t index) { Call("SelectComboBoxItem", h.Args().Int(kCombo).Int(index)); }
  int32_t Selected() { return Int("GetComboBoxSelectedIndex", h.Args().Int(kCombo)); }
  // The items as the script reads them.
  std::vector<std::string> Items() {
    std::vector<std::string> items;
    const int32_t count = Int("GetComboBoxItemCount", h.Args().Int(kCombo));
    for (int32_t i = 0; i < count; ++i)
      items.push_back(Text("GetComboBoxItem", h.Args().Int(kCombo).Int(i)));
    return items;
  }
  // Both copies of the items must agree with `expected`.
  void ExpectItems(const std::vector<std::string>& expected) {
    EXPECT_EQ(Items(), expected);
    EXPECT_EQ(List().Model().GetItems(), expected) << "the list box's copy";
  }
};

TEST_F(ComboBoxFunctionsTest, SettersStoreAndMarkOnlyWhenAValueDiffers) {
  struct SComboSetterCase {
    const char* setter;
    const char* getter;  // a string getter for a string setter
    std::string text;
    int32_t value;
    int32_t answer;
  };
  const SComboSetterCase cases[] = {
      {"SetComboBoxCGName", "GetComboBoxCGName", "field", 0, 0},
      {"SetComboBoxText", "GetComboBoxText", SJIS("選んでください"), 0, 0},
      {"SetComboBoxCharSpacing", "GetComboBoxCharSpacing", "", -3, -3},
      {"SetComboBoxListSize", "GetComboBoxListSize", "", 90, 90},
      {"SetComboBoxListRowHeight", "GetComboBoxListRowHeight", "", 24, 24},
      {"SetComboBoxListCharSpacing", "GetComboBoxListCharSpacing", "", 5, 5},
  };
  for (const SComboSetterCase& c : cases) {
    SCOPED_TRACE(c.setter);
    const auto set = [&] {
      hllharness::CArgBuilder args = h.Args();
      args.Int(kCombo);
      if (!c.text.empty())
        args.String(c.text);
      else
        args.Int(c.value);
      Call(c.setter, args);
    };
    const auto check = [&] {
      if (!c.text.empty())
        EXPECT_EQ(Text(c.getter, h.Args().Int(kCombo)), c.text);
      else
        EXPECT_EQ(Int(c.getter, h.Args().Int(kCombo)), c.answer);
    };
    Model().SetChanged(false);
    set();
    EXPECT_TRUE(Model().IsChanged());
    check();
    Model().SetChanged(false);
    set();
    EXPECT_FALSE(Model().IsChanged());
    check();
  }

  // Pairs and fonts: all values stored when any differs.
  const std::vector<std::pair<const char*, std::function<void()>>> sets = {
      {"size", [&] { Call("SetComboBoxSize", h.Args().Int(kCombo).Int(180).Int(24)); }},
      {"margin", [&] { Call("SetComboBoxMargin", h.Args().Int(kCombo).Int(8).Int(-1)); }},
      {"list margin", [&] { Call("SetComboBoxListMargin", h.Args().Int(kCombo).Int(3).Int(4)); }},
      {"font", [&] { SetWidgetFont("SetComboBoxFont", kCombo, {1, 14, -9, 128, 400, 2.0f, 1, 2, 3, 0.5f}); }},
      {"list font", [&] { SetWidgetFont("SetComboBoxListFont", kCombo, {0, 12, 10, 20, 30, 0.0f, 4, 5, 6, 1.5f}); }},
  };
  for (const auto& [name, set] : sets) {
    SCOPED_TRACE(name);
    Model().SetChanged(false);
    set();
    EXPECT_TRUE(Model().IsChanged());
    Model().SetChanged(false);
    set();
    EXPECT_FALSE(Model().IsChanged());
  }
  EXPECT_EQ(Model().GetWidth(), 180);
  EXPECT_EQ(Model().GetHeight(), 24);
  EXPECT_EQ(Int("GetComboBoxMarginX", h.Args().Int(kCombo)), 8);
  EXPECT_EQ(Int("GetComboBoxMarginY", h.Args().Int(kCombo)), -1);
  EXPECT_EQ(Int("GetComboBoxListMarginX", h.Args().Int(kCombo)), 3);
  EXPECT_EQ(Int("GetComboBoxListMarginY", h.Args().Int(kCombo)), 4);
  // Font colours are clamped; the two fonts are apart.
  EXPECT_EQ(WidgetFont("GetComboBoxFont", kCombo), (STestFont{1, 14, 0, 128, 255, 2.0f, 1, 2, 3, 0.5f}));
  EXPECT_EQ(WidgetFont("GetComboBoxListFont", kCombo), (STestFont{0, 12, 10, 20, 30, 0.0f, 4, 5, 6, 1.5f}));
  for (int missing : {0, 9})
    EXPECT_EQ(WidgetFont("GetComboBoxListFont", kCombo, missing), STestFont{}) << missing;
}

// The list height ignores a negative value; row heights below 1 are stored
// as 1.  A frame update hands the list settings to the list box.
TEST_F(ComboBoxFunctionsTest, ListSettingsKeepTheirLimitsAndReachTheListBox) {
  Call("SetComboBoxListSize", h.Args().Int(kCombo).Int(80));
  for (int32_t refused : {-1, -80})
    Call("SetComboBoxListSize", h.Args().Int(kCombo).Int(refused));
  EXPECT_EQ(Int("GetComboBoxListSize", h.Args().Int(kCombo)), 80);
  Call("SetComboBoxListSize", h.Args().Int(kCombo).Int(0));
  EXPECT_EQ(Int("GetComboBoxListSize", h.Args().Int(kCombo)), 0);

  const std::pair<int32_t, int32_t> rowHeights[] = {{0, 1}, {-4, 1}, {1, 1}, {2, 2}, {30, 30}};
  for (const auto& [given, stored] : rowHeights) {
    Call("SetComboBoxListRowHeight", h.Args().Int(kCombo).Int(given));
    EXPECT_EQ(Int("GetComboBoxListRowHeight", h.Args().Int(kCombo)), stored) << given;
  }

  Call("SetComboBoxListSize", h.Args().Int(kCombo).Int(120));
  Call("SetComboBoxListCharSpacing", h.Args().Int(kCombo).Int(2));
  Call("SetComboBoxListMargin", h.Args().Int(kCombo).Int(6).Int(1));
  Call("UpdateFrame", h.Args().Int(16).Int(16).Bool(true).Float(1.0f).Float(1.0f));
  const CGUIListBoxModel& list = List().Model();
  EXPECT_EQ(list.GetHeight(), 120);
  EXPECT_EQ(list.GetRowHeight(), 30);
  EXPECT_EQ(list.GetCharSpacing(), 2);
  EXPECT_EQ(list.GetMarginX(), 6);
  EXPECT_EQ(list.GetMarginY(), 1);
}

// Every item function changes the combo box's items and the list box's
// alike; out-of-range indices change neither.
TEST_F(ComboBoxFunctionsTest, ItemFunctionsChangeBothCopies) {
  Add("b");
  Insert(-5, "a");  // before the first
  Insert(99, "d");  // after the last
  Insert(2, "c");
  ExpectItems({"a", "b", "c", "d"});
  for (int32_t index : {-1, 4})
    EXPECT_EQ(Text("GetComboBoxItem", h.Args().Int(kCombo).Int(index)), "") << index;

  Call("SetComboBoxItem", h.Args().Int(kCombo).Int(1).String(SJIS("二")));
  Model().SetChanged(false);
  List().Model().SetChanged(false);
  for (int32_t index : {-1, 4}) {
    Call("SetComboBoxItem", h.Args().Int(kCombo).Int(index).String("x"));
    Call("RemoveComboBoxItem", h.Args().Int(kCombo).Int(index));
  }
  EXPECT_FALSE(Model().IsChanged());
  EXPECT_FALSE(List().Model().IsChanged());
  ExpectItems({"a", SJIS("二"), "c", "d"});

  // A removal leaves the item before it selected, whatever was selected.
  Select(3);
  Call("RemoveComboBoxItem", h.Args().Int(kCombo).Int(0));
  ExpectItems({SJIS("二"), "c", "d"});
  EXPECT_EQ(Selected(), -1);
  EXPECT_EQ(List().Model().GetSelection(), -1);
  Select(1);
  Call("RemoveComboBoxItem", h.Args().Int(kCombo).Int(2));
  EXPECT_EQ(Selected(), 1);

  // Clearing keeps a selection that names no item any more.
  Model().SetChanged(false);
  List().Model().SetChanged(false);
  Call("ClearComboBoxItems", h.Args().Int(kCombo));
  ExpectItems({});
  EXPECT_TRUE(Model().IsChanged());
  EXPECT_TRUE(List().Model().IsChanged());
  EXPECT_EQ(Selected(), 1);
  EXPECT_EQ(List().Model().GetSelection(), 1);
}

// The selection is limited to -1..count - 1 in both; the list box keeps
// the index as given for its cursor and the script gets Selected from the
// combo box with the list's new selection, for a negative index too.
TEST_F(ComboBoxFunctionsTest, SelectingLimitsTheIndexAndTellsTheScript) {
  for (const char* item : {"a", "b", "c"})
    Add(item);
  DrainMessages();
  struct SSelectCase {
    int32_t index;
    int32_t selected;
  };
  for (const SSelectCase& c : {SSelectCase{1, 1}, {10, 2}, {-1, -1}, {-7, -1}, {0, 0}}) {
    SCOPED_TRACE(c.index);
    Select(c.index);
    EXPECT_EQ(Selected(), c.selected);
    EXPECT_EQ(List().Model().GetSelection(), c.selected);
    EXPECT_EQ(List().GetCursor(), c.index);
    ASSERT_EQ(Int("GetMessageEventID"), kEventSelected);
    EXPECT_EQ(Int("GetMessagePartsNumber"), kCombo);
    EXPECT_EQ(Int("GetMessageArgInt", h.Args().Int(0)), c.selected);
    Call("PopMessage");
    EXPECT_TRUE(DrainMessages().empty());
  }
  // The same index again is still a message.
  Select(0);
  EXPECT_EQ(DrainMessages(), (std::vector<std::pair<int32_t, int32_t>>{{kCombo, kEventSelected}}));
  // Beyond the items, the list box's cursor names no item.
  Select(10);
  EXPECT_EQ(List().GetCursorItem(), "");
}

// The scroll position is stored as given; the list box's scroll bar keeps
// it within its range.
TEST_F(ComboBoxFunctionsTest, TheListScrollPositionIsStoredAsGiven) {
  for (int i = 0; i < 20; ++i)
    Add("item" + std::to_string(i));
  Call("SetComboBoxListSize", h.Args().Int(kCombo).Int(80));
  Call("SetComboBoxListRowHeight", h.Args().Int(kCombo).Int(16));
  Call("UpdateFrame", h.Args().Int(16).Int(16).Bool(true).Float(1.0f).Float(1.0f));
  Call("SetComboBoxListScrollPos", h.Args().Int(kCombo).Int(999));
  EXPECT_EQ(Int("GetComboBoxListScrollPos", h.Args().Int(kCombo)), 999);
  EXPECT_EQ(List().Model().GetScrollPos(), 999);
  EXPECT_LT(List().Scrollbar().Model().GetScrollPos(), 999);
  Call("SetComboBoxListScrollPos", h.Args().Int(kCombo).Int(3));
  EXPECT_EQ(Int("GetComboBoxListScrollPos", h.Args().Int(kCombo)), 3);
  EXPECT_EQ(List().Scrollbar().Model().GetScrollPos(), 3);
}

// Open means both of the list box sub-part's show flags are set.
TEST_F(ComboBoxFunctionsTest, TheListIsShownWhenBothShowFlagsAreSet) {
  Add("a");
  EXPECT_EQ(Int("IsComboBoxListShown", h.Args().Int(kCombo)), 0);
  Combo().SetListOpen(true);
  EXPECT_EQ(Int("IsComboBoxListShown", h.Args().Int(kCombo)), 1);
  Combo().ListPart().Model().shownInEditor = false;
  EXPECT_EQ(Int("IsComboBoxListShown", h.Args().Int(kCombo)), 0);
}

TEST_F(ComboBoxFunctionsTest, AnotherViewIsReplacedAndANumberBelowOneNamesNone) {
  ASSERT_EQ(Int("SetPartsCG", h.Args().Int(5).String("abc").Int(1)), 1);
  EXPECT_EQ(Int("GetComboBoxItemCount", h.Args().Int(5)), 0);
  EXPECT_EQ(ViewCode(5), kPartsTypeComboBox);
  EXPECT_EQ(Int("GetComboBoxSelectedIndex", h.Args().Int(5)), -1);
  EXPECT_EQ(Int("GetComboBoxListRowHeight", h.Args().Int(5)), 16);

  for (int32_t parts : {0, -2}) {
    SCOPED_TRACE(parts);
    Call("AddComboBoxItem", h.Args().Int(parts).String("a"));
    Call("SelectComboBoxItem", h.Args().Int(parts).Int(0));
    EXPECT_EQ(Int("GetComboBoxItemCount", h.Args().Int(parts)), 0);
    EXPECT_EQ(Int("GetComboBoxSelectedIndex", h.Args().Int(parts)), 0);
    EXPECT_EQ(Int("IsComboBoxListShown", h.Args().Int(parts)), 0);
    EXPECT_EQ(Text("GetComboBoxText", h.Args().Int(parts)), "");
    EXPECT_EQ(WidgetFont("GetComboBoxFont", parts), STestFont{});
    EXPECT_EQ(Int("GetListBoxCharSpacing", h.Args().Int(parts)), 0);
  }
  EXPECT_TRUE(DrainMessages().empty());
}

// Rows 400 and 401 work on a list box, turning a combo box into one.
TEST_F(ComboBoxFunctionsTest, TheListBoxCharacterSpacing) {
  Add("a");
  Call("SetListBoxCharSpacing", h.Args().Int(kCombo).Int(4));
  EXPECT_EQ(ViewCode(kCombo), kPartsTypeListBox);
  CGUIListBoxModel& list = Widget<CGUIListBoxView>(kCombo, kPartsTypeListBox).Model();
  EXPECT_EQ(Int("GetListBoxCharSpacing", h.Args().Int(kCombo)), 4);
  list.SetChanged(false);
  Call("SetListBoxCharSpacing", h.Args().Int(kCombo).Int(4));
  EXPECT_FALSE(list.IsChanged());
  Call("SetListBoxCharSpacing", h.Args().Int(kCombo).Int(-2));
  EXPECT_TRUE(list.IsChanged());
  EXPECT_EQ(Int("GetListBoxCharSpacing", h.Args().Int(kCombo)), -2);
}

}  // namespace
}  // namespace partstest
