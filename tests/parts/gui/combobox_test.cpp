// The combo box: the field as built, opening and closing the list by
// injected clicks, keys, wheel and focus, the choice that reaches the
// field's text and the script, the list placed below or above the field,
// the script operations mirrored into the list box, the open list on top of
// every other parts' input and sprites, and the record, dump and EX reading
// that apply the model to the list box again.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/fileimage.h"
#include "exdata/exreaderwrappers.h"
#include "parts/core/component.h"
#include "parts/core/partsview.h"
#include "parts/core/spritecontext.h"
#include "parts/gui/button.h"
#include "parts/gui/combobox.h"
#include "parts/gui/listbox.h"
#include "parts/gui/scrollbar.h"
#include "parts/sprites/textsprite.h"
#include "tests/parts/core/fakeinput.h"
#include "tests/parts/partstest.h"
#include "tests/support/listrecordwriter.h"
#include "tests/support/partsscreen.h"

namespace {

using namespace partsengine;
using partstest::ToSJIS;

// Collects the value of each selected event raised on the combo box, in order, and ignores every
// other event type. Take hands back what was gathered and leaves the list empty, so each check
// sees only the events raised since the previous Take.
class CComboBoxLog final : public IEventObserver {
public:
  void OnEvent(IEventSender*, const IEventArgs& args) override {
    if (args.GetEventType() == kEventSelected)
      selected.push_back(static_cast<const SSelectedEventArgs&>(args).value);
  }
  std::vector<int32_t> Take() {
    std::vector<int32_t> taken;
    taken.swap(selected);
    return taken;
  }
  std::vector<int32_t> selected;
};

// Builds combo boxes in a registry over a 640x480 screen with fake input. MakeCombo subscribes the
// shared log, so the log must be unsubscribed before a component goes away. TearDown does this for
// numbers 7, 8 and 9, and the looping tests do it themselves before RemoveComponents.
class ComboBoxTest : public testing::Test {
protected:
  std::shared_ptr<CGUIComponent> MakeCombo(int32_t items, int32_t number = 7) {
    auto parts = registry.GetOrCreateComponent(number);
    parts->SetType(kPartsTypeComboBox, 1);
    parts->Model().x = 50;
    parts->Model().y = 20;
    CGUIComboBoxView& view = ViewOf(*parts);
    for (int32_t i = 0; i < items; ++i)
      view.AddItem("item" + std::to_string(i));
    parts->AddObserver(&log);
    return parts;
  }
  // The static_cast is valid only for a component whose type was set to kPartsTypeComboBox, as
  // MakeCombo does.
  static CGUIComboBoxView& ViewOf(CGUIComponent& parts) { return *static_cast<CGUIComboBoxView*>(parts.GetView()); }
  void Update(CGUIComponent& parts) { parts.Update(16, 16, drawState, 0, 0); }
  // Returns the subject of a part's controller. Notifying it injects input as though that part
  // received it, with no hit testing, which is why most clicks here pass (0, 0).
  static CEventSubject& InputOf(CGUIComponent& part) { return part.GetPartsView()->GetController()->Subject(); }
  // The arrow is a button, and its face part owns the controller that takes clicks, so injected
  // arrow clicks go to the face.
  static CEventSubject& ArrowInput(CGUIComboBoxView& view) {
    return InputOf(static_cast<CGUIButtonView*>(view.Arrow().GetView())->Face());
  }
  static std::string FieldText(CGUIComboBoxView& view) {
    return view.TextPart().GetPartsView()->GetTextSprite(1)->GetText();
  }
  // Unsubscribes the log from every component number the tests use and skips numbers that are no
  // longer registered.
  void TearDown() override {
    for (int32_t number : {7, 8, 9})
      if (auto parts = registry.FindComponent(number))
        parts->RemoveObserver(&log);
  }

  testsupport::CPartsScreen screen{640, 480};
  partstest::CFakeInput input{screen.System()};
  SSpriteContext context;
  CPartsListTable registry{nullptr, &context};
  SPartsDrawState drawState;
  CComboBoxLog log;
};

TEST_F(ComboBoxTest, TheFieldAsBuilt) {
  struct SCase {
    int32_t fontSize, height, expected;
  } cases[] = {{16, 16, 12}, {15, 16, 11}, {16, 24, 20}};
  for (const SCase& c : cases) {
    auto parts = MakeCombo(0);
    CGUIComboBoxView& view = ViewOf(*parts);
    textsurface::CTextSurfaceProperty font = view.Model().GetFontProperty();
    font.fontSize = c.fontSize;
    view.Model().SetFontProperty(font);
    view.Model().SetSize(200, c.height);
    view.Model().SetText("shown");
    Update(*parts);
    const CTextSprite* text = view.TextPart().GetPartsView()->GetTextSprite(1);
    EXPECT_EQ(text->GetTextDecoration().property.fontSize, c.expected) << c.fontSize << "/" << c.height;
    // With a width of 200, the 16-wide arrow sits at x 184. The background is therefore 200 - 16 =
    // 184 wide, and the text, placed at x 8, gets 184 - 8 = 176.
    EXPECT_EQ(text->GetTextRect().size.width, 176);
    EXPECT_EQ(FieldText(view), "shown");
    EXPECT_EQ(view.Background().GetView()->GetWidth(1), 184);
    EXPECT_EQ(view.Background().GetView()->GetHeight(1), c.height);
    EXPECT_EQ(view.Arrow().GetViewType(), kPartsTypeButton);
    EXPECT_EQ(view.Arrow().GetView()->GetWidth(1), 16);
    EXPECT_EQ(view.Arrow().GetView()->GetHeight(1), c.height);
    EXPECT_EQ(view.Arrow().Model().x, 184.0f);
    EXPECT_EQ(view.TextPart().Model().x, 8.0f);
    EXPECT_EQ(view.TextPart().Model().y, 2.0f);
    EXPECT_FALSE(view.IsListOpen());
    EXPECT_FALSE(view.ListPart().inheritClip);
    // Unsubscribes the log and removes number 7, so the next case's MakeCombo builds a fresh combo
    // box rather than reusing this one.
    parts->RemoveObserver(&log);
    registry.RemoveComponents({7});
  }
}

TEST_F(ComboBoxTest, ClicksKeysAndFocusOpenAndCloseTheList) {
  // An empty combo box does not open.
  auto empty = MakeCombo(0, 8);
  ArrowInput(ViewOf(*empty)).Notify(SMouseClickEventArgs(0, 0, 1));
  EXPECT_FALSE(ViewOf(*empty).IsListOpen());
  EXPECT_TRUE(log.Take().empty());

  auto parts = MakeCombo(5);
  CGUIComboBoxView& view = ViewOf(*parts);
  view.Select(1);
  EXPECT_EQ(log.Take(), std::vector<int32_t>{1});
  Update(*parts);
  // The arrow opens it (telling the selection again), the field closes it.
  ArrowInput(view).Notify(SMouseClickEventArgs(0, 0, 1));
  EXPECT_TRUE(view.IsListOpen());
  // Opening the list raises the current selection again, even though it has not changed.
  EXPECT_EQ(log.Take(), std::vector<int32_t>{1});
  InputOf(view.Background()).Notify(SMouseClickEventArgs(0, 0, 1));
  EXPECT_FALSE(view.IsListOpen());
  // The field opens it, Escape closes it.
  InputOf(view.Background()).Notify(SMouseClickEventArgs(0, 0, 1));
  EXPECT_TRUE(view.IsListOpen());
  InputOf(view.Background()).Notify(SKeyTriggerEventArgs(27));
  EXPECT_FALSE(view.IsListOpen());
  log.Take();

  // Down on a closed list opens it with the cursor on the selection, which
  // does not move; down again moves the cursor; Enter chooses it.
  InputOf(view.Background()).Notify(SKeyPressEventArgs(40));
  EXPECT_TRUE(view.IsListOpen());
  EXPECT_EQ(view.ListBox().GetCursor(), 1);
  EXPECT_EQ(view.Model().GetSelection(), 1);
  // The cursor moves 1 to 2 to 3 and back to 2. Cursor moves choose nothing, so the log stays
  // empty until Enter.
  InputOf(view.Background()).Notify(SKeyPressEventArgs(40));
  InputOf(view.Background()).Notify(SKeyPressEventArgs(40));
  InputOf(view.Background()).Notify(SKeyPressEventArgs(38));
  EXPECT_EQ(view.ListBox().GetCursor(), 2);
  EXPECT_TRUE(log.Take().empty());
  // Enter takes the cursor row as the selection, closes the list, raises selected with 2 and sets
  // the model text to that item.
  InputOf(view.Background()).Notify(SKeyTriggerEventArgs(13));
  EXPECT_FALSE(view.IsListOpen());
  EXPECT_EQ(log.Take(), std::vector<int32_t>{2});
  EXPECT_EQ(view.Model().GetSelection(), 2);
  EXPECT_EQ(view.Model().GetText(), "item2");
  Update(*parts);
  EXPECT_EQ(FieldText(view), "item2");
  // Enter on a closed list does nothing.
  InputOf(view.Background()).Notify(SKeyTriggerEventArgs(13));
  EXPECT_TRUE(log.Take().empty());

  // Up on a closed list opens it too; losing the focus closes it.
  InputOf(view.Background()).Notify(SKeyPressEventArgs(38));
  EXPECT_TRUE(view.IsListOpen());
  EXPECT_EQ(view.ListBox().GetCursor(), 2);
  parts->RaiseLostFocus();
  EXPECT_FALSE(view.IsListOpen());

  // A click on an open list's row chooses that item.
  ArrowInput(view).Notify(SMouseClickEventArgs(0, 0, 1));
  ASSERT_TRUE(view.IsListOpen());
  // The list part is updated before its screen position is read, so the click below is computed
  // from the laid-out list.
  Update(*parts);
  Update(*parts);
  log.Take();
  CGUIComponent& list = view.ListPart();
  const int lx = int(list.GetScreenX());
  const int ly = int(list.GetScreenY());
  // Rows are 16 high here, so y = top + 16 * 4 + 3 lands 3 pixels into the fifth row, which is
  // index 4. The x offset of 5 keeps the click inside the list.
  InputOf(view.ListBox().Background()).Notify(SMouseClickEventArgs(lx + 5, ly + 16 * 4 + 3, 1));
  EXPECT_EQ(log.Take(), std::vector<int32_t>{4});
  EXPECT_FALSE(view.IsListOpen());
  EXPECT_EQ(view.Model().GetText(), "item4");
}

TEST_F(ComboBoxTest, TheWheelOnAClosedListSelectsByNotches) {
  auto parts = MakeCombo(4);
  CGUIComboBoxView& view = ViewOf(*parts);
  view.Select(0);
  log.Take();
  struct SCase {
    int32_t forward, backward, selected;
  } cases[] = {{2, 1, 0}, {0, 2, 2}, {0, 5, 3}, {1, 0, 2}};
  for (const SCase& c : cases) {
    InputOf(view.Background()).Notify(SMouseWheelEventArgs(c.forward, c.backward));
    EXPECT_EQ(log.Take(), std::vector<int32_t>{c.selected}) << c.forward << "," << c.backward;
    EXPECT_EQ(view.Model().GetSelection(), c.selected);
    EXPECT_EQ(view.Model().GetText(), "item" + std::to_string(c.selected));
  }
  // On an open list the wheel scrolls the list and selects nothing.
  ArrowInput(view).Notify(SMouseClickEventArgs(0, 0, 1));
  log.Take();
  // The same backward notch that moved the selection while closed leaves it at 2 once the list is
  // open.
  InputOf(view.Background()).Notify(SMouseWheelEventArgs(0, 1));
  EXPECT_TRUE(log.Take().empty());
  EXPECT_EQ(view.Model().GetSelection(), 2);
}

TEST_F(ComboBoxTest, TheListOpensBelowOrAboveTheField) {
  struct SCase {
    float y;
    int32_t listHeight;
    uint8_t originMode;
    float listY;
  } cases[] = {{20, 150, 1, 16}, {400, 150, 7, 0}, {300, 150, 1, 16}, {330, 150, 7, 0}, {400, 60, 1, 16}};
  for (const SCase& c : cases) {
    auto parts = MakeCombo(3);
    CGUIComboBoxView& view = ViewOf(*parts);
    parts->Model().y = c.y;
    view.Model().SetListHeight(c.listHeight);
    // The check reads the list placement after two updates.
    Update(*parts);
    Update(*parts);
    EXPECT_EQ(view.ListPart().Model().originMode, c.originMode) << c.y << " " << c.listHeight;
    EXPECT_EQ(view.ListPart().Model().y, c.listY) << c.y << " " << c.listHeight;
    EXPECT_EQ(view.ListBox().Model().GetHeight(), c.listHeight);
    parts->RemoveObserver(&log);
    registry.RemoveComponents({7});
  }
}

TEST_F(ComboBoxTest, ScriptOperationsAreMirroredIntoTheList) {
  auto parts = MakeCombo(5);
  CGUIComboBoxView& view = ViewOf(*parts);
  CGUIListBoxModel& list = view.ListBox().Model();
  view.Select(2);
  // Removing the selected item 2 moves the selection to 1 in both the combo model and the list box
  // model.
  view.RemoveItem(2);
  EXPECT_EQ(view.Model().GetSelection(), 1);
  EXPECT_EQ(list.GetSelection(), 1);
  // A negative index inserts at the front, as the check that item 0 is "first" confirms.
  view.InsertItem(-4, "first");
  view.SetItem(1, "second");
  view.SetItem(9, "none");
  EXPECT_EQ(view.Model().GetItems(), list.GetItems());
  EXPECT_EQ(view.Model().GetItem(0), "first");
  // An index past the end reads as an empty string.
  EXPECT_EQ(view.Model().GetItem(99), "");
  log.Take();
  // The items are now first, second, item1, item3, item4, so index 10 clamps to 4. That selects
  // "item4" and raises selected once with 4.
  view.Select(10);
  EXPECT_EQ(view.Model().GetSelection(), 4);
  EXPECT_EQ(view.Model().GetText(), "item4");
  EXPECT_EQ(log.Take(), std::vector<int32_t>{4});
  // Clearing the items empties both lists but leaves the selection index at 4.
  view.ClearItems();
  EXPECT_EQ(view.Model().GetItemCount(), 0);
  EXPECT_EQ(list.GetItemCount(), 0);
  EXPECT_EQ(view.Model().GetSelection(), 4);

  // The list's settings reach the list box at the next rebuild; the row
  // height below 2 is 1.
  view.SetListRowHeight(0);
  EXPECT_EQ(view.Model().GetListRowHeight(), 1);
  view.Model().SetListMargin(3, 4);
  view.Model().SetListCharSpacing(6);
  for (int32_t i = 0; i < 40; ++i)
    view.AddItem(std::to_string(i));
  // These settings are made on the combo model; the list box is checked only after the update that
  // rebuilds it.
  view.SetListRowHeight(20);
  Update(*parts);
  EXPECT_EQ(list.GetRowHeight(), 20);
  EXPECT_EQ(list.GetMarginX(), 3);
  EXPECT_EQ(list.GetCharSpacing(), 6);
  // The list's scroll position flows back into the combo box's model.
  view.SetListScrollPos(7);
  EXPECT_EQ(view.Model().GetListScrollPos(), 7);
  // This sets the position on the list box's own scroll bar, bypassing the combo box. After the
  // list opens and updates, the combo model reads back whatever the list box holds.
  view.ListBox().Scrollbar().Model().SetScrollPos(12);
  ArrowInput(view).Notify(SMouseClickEventArgs(0, 0, 1));
  Update(*parts);
  Update(*parts);
  EXPECT_EQ(view.Model().GetListScrollPos(), view.ListBox().Model().GetScrollPos());
}

TEST_F(ComboBoxTest, TheOpenListIsCollectedAfterEveryOtherParts) {
  auto parts = MakeCombo(3);
  CGUIComboBoxView& view = ViewOf(*parts);
  Update(*parts);
  LLPartsList drawn;
  view.CollectDrawParts(drawn, true);
  // The check expects three drawn parts whether the list is closed or open; the open list is not
  // among them.
  EXPECT_EQ(drawn.size(), 3u);
  LLPartsList top;
  view.CollectTopDrawParts(top);
  EXPECT_TRUE(top.empty());

  ArrowInput(view).Notify(SMouseClickEventArgs(0, 0, 1));
  Update(*parts);
  drawn.clear();
  view.CollectDrawParts(drawn, true);
  EXPECT_EQ(drawn.size(), 3u);
  view.CollectTopDrawParts(top);
  ASSERT_FALSE(top.empty());
  // The open list box's background is collected only as a top part, so it is drawn after every
  // other part rather than in the combo box's own order.
  EXPECT_EQ(top.front(), view.ListBox().Background().GetPartsView()->GetLLParts());
  EXPECT_TRUE(std::find(drawn.begin(), drawn.end(), top.front()) == drawn.end());

  PartsControllerList first, second;
  view.CollectControllers(first, second, false);
  EXPECT_EQ(first.size(), 3u);  // background, text, arrow face
  ASSERT_FALSE(second.empty());
  // The list box's controller comes in the second controller list, after the three controllers of
  // the field's own sub-parts.
  EXPECT_EQ(second.front(), view.ListBox().Background().GetPartsView()->GetController());
}

TEST_F(ComboBoxTest, TheRecordAppliesTheModelToTheList) {
  listrecordwriter::SComboBoxRecord record;
  record.width = 150;
  record.text = "kept";
  record.font.size = 15;
  record.listRowHeight = 0;
  record.listHeight = 90;
  record.listMarginX = 5;
  record.listScrollPos = 1;
  record.listFont.size = 13;
  record.listFont.colour[2] = 77;
  record.items = {"a", "b", "c", "d"};
  record.selection = 2;
  record.listCharSpacing = 2;
  const listrecordwriter::Bytes bytes = listrecordwriter::WriteComboBoxRecord(record);
  auto parts = MakeCombo(0);
  CGUIComboBoxView& view = ViewOf(*parts);
  fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
  // Loading must consume the record exactly; IsAtEnd checks that no bytes are left over.
  ASSERT_TRUE(view.Load(kPartsDataVersion, reader));
  EXPECT_TRUE(reader.IsAtEnd());
  EXPECT_EQ(view.Model().GetText(), "kept");
  EXPECT_EQ(view.Model().GetSelection(), 2);
  const CGUIListBoxModel& list = view.ListBox().Model();
  EXPECT_EQ(list.GetItems(), view.Model().GetItems());
  EXPECT_EQ(list.GetSelection(), 2);
  EXPECT_EQ(list.GetRowHeight(), 1);
  EXPECT_EQ(list.GetHeight(), 90);
  EXPECT_EQ(list.GetWidth(), 150);
  EXPECT_EQ(list.GetMarginX(), 5);
  EXPECT_EQ(list.GetFontProperty().fontSize, 13);
  EXPECT_EQ(list.GetFontProperty().color.b, 77);
  EXPECT_EQ(list.GetCharSpacing(), 2);
  EXPECT_FALSE(view.IsListOpen());
  fileimage::CFileImageMaker saved;
  view.Save(saved);
  // Saving right after the load must give back the same bytes, so every field is round-tripped.
  EXPECT_EQ(saved.GetBytes(), bytes);
  // Every prefix shorter than the full record, including the empty one, must fail to load into a
  // fresh model.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    CGUIComboBoxModel model;
    fileimage::CFileImageAnalyser shortReader(bytes.data(), cut);
    EXPECT_FALSE(model.Load(kPartsDataVersion, shortReader)) << cut;
  }
}

TEST_F(ComboBoxTest, TheDumpAndTheEXSelection) {
  CGUIComboBoxModel model;
  std::string empty;
  // A model with no items writes no list contents line in its dump.
  model.Dump("", empty);
  EXPECT_EQ(empty.find(ToSJIS("リストボックスリスト内容")), std::string::npos);

  auto parts = MakeCombo(3);
  CGUIComboBoxView& view = ViewOf(*parts);
  view.Select(1);
  view.Model().SetListMargin(1, 9);
  std::string dump;
  view.Model().Dump("*\t", dump);
  EXPECT_NE(dump.find(ToSJIS("リストボックスリスト内容 = [\"item0\", \"item1\", \"item2\", ]\r\n")), std::string::npos)
      << dump;
  EXPECT_NE(dump.find(ToSJIS("テキスト = \"item1\"")), std::string::npos);
  // The node name "C" is prepended so the dump lines, written with the "*\t" prefix, read back as
  // the children of node C.
  const auto tree = partstest::ReadEXText("C\r\n" + dump);
  ASSERT_TRUE(tree);
  auto read = MakeCombo(0, 8);
  ASSERT_TRUE(ViewOf(*read).ReadEX(0, 0, common::CEXTreeReader(tree->GetNode("C")), PartsNumberOf()));
  fileimage::CFileImageMaker a, b;
  view.Save(a);
  ViewOf(*read).Save(b);
  // Comparing saved bytes checks that the EX reading restores the same model that was dumped, item
  // list and margins included.
  EXPECT_EQ(a.GetBytes(), b.GetBytes());

  // Without a selection key: item 0 when there are items, else none.
  struct SCase {
    const char* text;
    int32_t selection;
  } cases[] = {
      {"C\r\n*\tリストボックスリスト内容 = [\"x\", \"y\", ]\r\n", 0},
      {"C\r\n*\tテキスト = \"t\"\r\n", -1},
  };
  for (const SCase& c : cases) {
    const auto bare = partstest::ReadEXText(ToSJIS(c.text));
    ASSERT_TRUE(bare) << c.text;
    // Each case uses a fresh number 9 and removes it afterwards, so the cases do not share state.
    auto parts9 = MakeCombo(0, 9);
    CGUIComboBoxView& nine = ViewOf(*parts9);
    ASSERT_TRUE(nine.ReadEX(0, 0, common::CEXTreeReader(bare->GetNode("C")), PartsNumberOf()));
    EXPECT_EQ(nine.Model().GetSelection(), c.selection) << c.text;
    EXPECT_EQ(nine.ListBox().Model().GetSelection(), c.selection) << c.text;
    parts9->RemoveObserver(&log);
    registry.RemoveComponents({9});
  }
}

}  // namespace
