// "PartsEngine" list box functions through the dispatcher: a new box's
// values, the setters with their limits and the rebuild mark set only on a
// change, the scroll position kept as given while the bar clamps its own,
// the item edits with the selection they leave, selecting by index with the
// Selected message, and another view turned into a list box.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/sjis.h"
#include "parts/core/events.h"
#include "parts/core/partsnumber.h"
#include "parts/gui/listbox.h"
#include "parts/gui/scrollbar.h"
#include "tests/parts/scriptlib/widgetfunctions.h"

namespace partstest {
namespace {

using namespace partsengine;

using ListMessages = std::vector<std::pair<int32_t, int32_t>>;

class ListBoxFunctionsTest : public WidgetFunctionsTest {
protected:
  // Fetches the list box view of a parts; the getters and setters below reach the same box through
  // the script functions, so a test can check the model directly.
  CGUIListBoxView& ListView(int32_t parts) { return Widget<CGUIListBoxView>(parts, kPartsTypeListBox); }
  CGUIListBoxModel& List(int32_t parts) { return ListView(parts).Model(); }
  int32_t Get(const char* getter, int32_t parts) { return Int(getter, h.Args().Int(parts)); }
  void Add(int32_t parts, const std::string& text) { Call("AddListBoxItem", h.Args().Int(parts).String(text)); }
  void AddItems(int32_t parts, const std::vector<std::string>& items) {
    for (const std::string& item : items)
      Add(parts, item);
  }
  // An index outside the items answers an empty text; the tests below check -1 and the count
  // itself.
  std::string Item(int32_t parts, int32_t index) { return Text("GetListBoxItem", h.Args().Int(parts).Int(index)); }
  void Select(int32_t parts, int32_t index) { Call("SelectListBoxItem", h.Args().Int(parts).Int(index)); }
  void Remove(int32_t parts, int32_t index) { Call("RemoveListBoxItem", h.Args().Int(parts).Int(index)); }
};

// Parts 10 has no box until the first call; the first getter makes one, and every later call here
// reads the same fresh box.
TEST_F(ListBoxFunctionsTest, ANewBoxHasTheDefaults) {
  EXPECT_EQ(Get("GetListBoxRowHeight", 10), 16);
  EXPECT_EQ(List(10).GetWidth(), 200);
  EXPECT_EQ(List(10).GetHeight(), 150);
  EXPECT_EQ(Get("GetListBoxMarginX", 10), 8);
  EXPECT_EQ(Get("GetListBoxMarginY", 10), 2);
  EXPECT_EQ(Text("GetListBoxCGName", h.Args().Int(10)), "");
  EXPECT_EQ(Get("GetListBoxScrollPos", 10), 0);
  EXPECT_EQ(Get("GetListBoxItemCount", 10), 0);
  EXPECT_EQ(Get("GetListBoxSelectedIndex", 10), -1);
  EXPECT_EQ(Get("GetListBoxCursorIndex", 10), -1);
  EXPECT_EQ(Text("GetListBoxCursorItem", h.Args().Int(10)), "");
  EXPECT_EQ(WidgetFont("GetListBoxFont", 10), (STestFont{0, 16, 0, 0, 0, 0.0f, 0, 0, 0, 0.0f}));
}

// The cases run in order and each depends on what the earlier ones stored: "same size" repeats
// "size", and "row height 1" finds the 1 that row height 0 was raised to.
TEST_F(ListBoxFunctionsTest, SettersKeepTheirLimitsAndMarkOnlyAChange) {
  struct SListSetterCase {
    const char* what;
    std::function<void()> call;
    bool changes;
  };
  const SListSetterCase cases[] = {
      {"size", [&] { Call("SetListBoxSize", h.Args().Int(10).Int(120).Int(90)); }, true},
      {"same size", [&] { Call("SetListBoxSize", h.Args().Int(10).Int(120).Int(90)); }, false},
      {"negative width", [&] { Call("SetListBoxSize", h.Args().Int(10).Int(-1).Int(100)); }, false},
      {"negative height", [&] { Call("SetListBoxSize", h.Args().Int(10).Int(100).Int(-1)); }, false},
      {"row height 0", [&] { Call("SetListBoxRowHeight", h.Args().Int(10).Int(0)); }, true},
      {"row height -4", [&] { Call("SetListBoxRowHeight", h.Args().Int(10).Int(-4)); }, false},
      {"row height 1", [&] { Call("SetListBoxRowHeight", h.Args().Int(10).Int(1)); }, false},
      {"margin", [&] { Call("SetListBoxMargin", h.Args().Int(10).Int(8).Int(5)); }, true},
      {"same margin", [&] { Call("SetListBoxMargin", h.Args().Int(10).Int(8).Int(5)); }, false},
      {"CG", [&] { Call("SetListBoxCGName", h.Args().Int(10).String("bg")); }, true},
      {"same CG", [&] { Call("SetListBoxCGName", h.Args().Int(10).String("bg")); }, false},
      {"same font", [&] { SetWidgetFont("SetListBoxFont", 10, {0, 16, 0, 0, 0, 0.0f, 0, 0, 0, 0.0f}); }, false},
      {"font", [&] { SetWidgetFont("SetListBoxFont", 10, {1, 20, 300, 2, 3, 1.5f, -4, 5, 6, 2.0f}); }, true},
      {"same font clamped", [&] { SetWidgetFont("SetListBoxFont", 10, {1, 20, 256, 2, 3, 1.5f, -1, 5, 6, 2.0f}); },
       false},
      {"scroll position", [&] { Call("SetListBoxScrollPos", h.Args().Int(10).Int(3)); }, true},
      {"same scroll position", [&] { Call("SetListBoxScrollPos", h.Args().Int(10).Int(3)); }, false},
  };
  // The mark is cleared before each call, so the expectation only covers that one call.
  for (const SListSetterCase& c : cases) {
    SCOPED_TRACE(c.what);
    List(10).SetChanged(false);
    c.call();
    EXPECT_EQ(List(10).IsChanged(), c.changes);
  }
  // Both negative sizes were refused whole: the other value, 100, was not taken, so 120 x 90
  // stays.
  EXPECT_EQ(List(10).GetWidth(), 120);
  EXPECT_EQ(List(10).GetHeight(), 90);
  // Row height 0 is stored as 1, and -4 is refused, so the end value is 1.
  EXPECT_EQ(Get("GetListBoxRowHeight", 10), 1);
  EXPECT_EQ(Get("GetListBoxMarginX", 10), 8);
  EXPECT_EQ(Get("GetListBoxMarginY", 10), 5);
  EXPECT_EQ(Text("GetListBoxCGName", h.Args().Int(10)), "bg");
  // The font's 300 is held at 255 and its -4 at 0; 256 and -1 clamp to the same values, which is
  // why "same font clamped" marks nothing.
  EXPECT_EQ(WidgetFont("GetListBoxFont", 10), (STestFont{1, 20, 255, 2, 3, 1.5f, 0, 5, 6, 2.0f}));
  EXPECT_EQ(WidgetFont("GetListBoxFont", 10, 0), STestFont{});
}

// The box's scroll bar holds the position within the rows that do not fit
// (20 items, 9 rows of 16 in 150 pixels: 0..11); the box answers the
// position as the script gave it until a frame update takes the bar's.
TEST_F(ListBoxFunctionsTest, TheScrollPositionIsKeptAsGivenWhileTheBarClampsIt) {
  // Twenty rows of 16 pixels against the 150-pixel height give the 9 shown rows the bar is
  // asserted to hold.
  for (int i = 0; i < 20; ++i)
    Add(10, "row " + std::to_string(i));
  ListView(10).Update(16, {}, 0, 0);  // the bar takes the rows
  const CGUIScrollbarModel& bar = ListView(10).Scrollbar().Model();
  ASSERT_EQ(bar.GetTotal(), 20);
  ASSERT_EQ(bar.GetDisplay(), 9);
  // Each pair is the position given and the position the bar holds: 500 is held at 11 (20 - 9) and
  // -7 at 0, while the getter still answers 500 and -7.
  const std::pair<int32_t, int32_t> cases[] = {{5, 5}, {500, 11}, {-7, 0}, {11, 11}};
  for (const auto& [given, held] : cases) {
    SCOPED_TRACE(given);
    Call("SetListBoxScrollPos", h.Args().Int(10).Int(given));
    EXPECT_EQ(Get("GetListBoxScrollPos", 10), given);
    EXPECT_EQ(bar.GetScrollPos(), held);
  }
}

TEST_F(ListBoxFunctionsTest, ItemEditsKeepToTheListAndLeaveTheSelectionAsDocumented) {
  // The inserts trace as: a b c, then front a b c (-3 goes to the front), then front a b c back
  // (99 goes to the end), then front a 中 b c back, and SetListBoxItem at 1 turns a into A.
  AddItems(10, {"a", "b", "c"});
  Call("InsertListBoxItem", h.Args().Int(10).Int(-3).String("front"));
  Call("InsertListBoxItem", h.Args().Int(10).Int(99).String("back"));
  Call("InsertListBoxItem", h.Args().Int(10).Int(2).String(SJIS("中")));
  Call("SetListBoxItem", h.Args().Int(10).Int(1).String("A"));
  List(10).SetChanged(false);
  // Both indexes lie outside the six items, so neither the set nor the remove changes anything and
  // the mark stays clear.
  for (int32_t outside : {-1, 6}) {
    Call("SetListBoxItem", h.Args().Int(10).Int(outside).String("none"));
    Remove(10, outside);
  }
  EXPECT_FALSE(List(10).IsChanged());
  EXPECT_EQ(List(10).GetItems(), (std::vector<std::string>{"front", "A", SJIS("中"), "b", "c", "back"}));
  EXPECT_EQ(Get("GetListBoxItemCount", 10), 6);
  EXPECT_EQ(Item(10, -1), "");
  EXPECT_EQ(Item(10, 6), "");
  EXPECT_EQ(Item(10, 2), SJIS("中"));

  // A removal selects the item before it, whatever was selected; at 0
  // nothing is selected.
  struct SRemoveCase {
    int32_t selected;
    int32_t removed;
    int32_t after;
  };
  // On the six items: selecting 3 and removing 0 leaves -1; selecting 0 and removing 4 leaves 3;
  // no selection and removing 2 leaves 1. The selection is always the removed index minus one.
  const SRemoveCase removals[] = {{3, 0, -1}, {0, 4, 3}, {-1, 2, 1}};
  for (const SRemoveCase& c : removals) {
    SCOPED_TRACE(c.removed);
    Select(10, c.selected);
    const int32_t count = Get("GetListBoxItemCount", 10);
    List(10).SetChanged(false);
    Remove(10, c.removed);
    EXPECT_TRUE(List(10).IsChanged());
    EXPECT_EQ(Get("GetListBoxItemCount", 10), count - 1);
    EXPECT_EQ(Get("GetListBoxSelectedIndex", 10), c.after);
  }
  // Clearing keeps a selection and a cursor that no longer name an item.
  Select(10, 2);
  List(10).SetChanged(false);
  Call("ClearListBoxItems", h.Args().Int(10));
  EXPECT_TRUE(List(10).IsChanged());
  EXPECT_EQ(Get("GetListBoxItemCount", 10), 0);
  EXPECT_EQ(Get("GetListBoxSelectedIndex", 10), 2);
  EXPECT_EQ(Get("GetListBoxCursorIndex", 10), 2);
  // The cursor index still answers 2, but with no item there the cursor item is empty.
  EXPECT_EQ(Text("GetListBoxCursorItem", h.Args().Int(10)), "");
}

// The selection is the index limited to the items, the cursor the index as
// given; each call tells the script Selected with the selection stored.
TEST_F(ListBoxFunctionsTest, SelectingLimitsTheSelectionKeepsTheCursorAndTellsTheScript) {
  AddItems(10, {"x", "y", "z"});
  // The messages left by the adds are drained first, so each case sees only the message from its
  // own select.
  DrainMessages();
  struct SSelectCase {
    int32_t index;
    int32_t selection;
    std::string cursorItem;
  };
  // Index 10 on three items selects 2, the last item, but the cursor stays 10 and names no item.
  // The repeated 1 checks that selecting the same item again still sends Selected. An index of -5
  // selects nothing.
  const SSelectCase cases[] = {{10, 2, ""}, {1, 1, "y"}, {1, 1, "y"}, {-5, -1, ""}, {0, 0, "x"}};
  for (const SSelectCase& c : cases) {
    SCOPED_TRACE(c.index);
    Select(10, c.index);
    EXPECT_EQ(Get("GetListBoxSelectedIndex", 10), c.selection);
    EXPECT_EQ(Get("GetListBoxCursorIndex", 10), c.index);
    EXPECT_EQ(Text("GetListBoxCursorItem", h.Args().Int(10)), c.cursorItem);
    // The script reads the message id and its first integer argument, which carries the stored
    // selection, not the index that was passed.
    ASSERT_EQ(Int("GetMessageEventID"), kEventSelected);
    EXPECT_EQ(Int("GetMessageArgInt", h.Args().Int(0)), c.selection);
    EXPECT_EQ(DrainMessages(), (ListMessages{{10, kEventSelected}}));
  }
  // On an empty list nothing can be selected.
  Select(11, 0);
  EXPECT_EQ(Get("GetListBoxSelectedIndex", 11), -1);
  EXPECT_EQ(Get("GetListBoxCursorIndex", 11), 0);
}

TEST_F(ListBoxFunctionsTest, AnotherViewIsReplacedByAFreshListBox) {
  // Setting a check box text gives parts 5 a check box view, which the next line confirms.
  Call("SetCheckBoxText", h.Args().Int(5).String("c"));
  ASSERT_EQ(ViewCode(5), kPartsTypeCheckBox);
  // A list box getter on that check box replaces the view with a fresh list box, which answers the
  // default row height 16 and no selection.
  EXPECT_EQ(Get("GetListBoxRowHeight", 5), 16);
  EXPECT_EQ(ViewCode(5), kPartsTypeListBox);
  EXPECT_EQ(Get("GetListBoxSelectedIndex", 5), -1);

  // Numbers below 1 name no box. The setters and the select change nothing, and the getters answer
  // 0, except the cursor, which answers -1, and the item, which is empty.
  for (int32_t parts : {0, -2}) {
    Add(parts, "x");
    Select(parts, 0);
    Call("SetListBoxRowHeight", h.Args().Int(parts).Int(5));
    EXPECT_EQ(Get("GetListBoxItemCount", parts), 0);
    EXPECT_EQ(Get("GetListBoxRowHeight", parts), 0);
    EXPECT_EQ(Get("GetListBoxCursorIndex", parts), -1);
    EXPECT_EQ(Get("GetListBoxSelectedIndex", parts), 0);
    EXPECT_EQ(Item(parts, 0), "");
    EXPECT_EQ(WidgetFont("GetListBoxFont", parts), STestFont{});
  }
  // No Selected message was sent for parts 0 or -2.
  EXPECT_TRUE(DrainMessages().empty());
}

}  // namespace
}  // namespace partstest
