// The list box: item edits and the selection limits, the text size that fits
// a row, the rows, highlights, scroll bar and background as rebuilt, the
// cursor and selection from injected mouse, wheel and click events,
// keyboard mode, the scroll to a new selection, and the record (including
// a row height of 0 and a count larger than the items), dump and EX reading.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/fileimage.h"
#include "exdata/exreaderwrappers.h"
#include "parts/core/component.h"
#include "parts/core/partsview.h"
#include "parts/core/spritecontext.h"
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

// What a list box tells its parts: the Selected indexes and the clicks
// passed on.
class CListBoxLog final : public IEventObserver {
public:
  void OnEvent(IEventSender*, const IEventArgs& args) override {
    if (args.GetEventType() == kEventSelected)
      selected.push_back(static_cast<const SSelectedEventArgs&>(args).value);
    else if (args.GetEventType() == kEventMouseClick)
      ++clicks;
    else if (args.GetEventType() == kEventScroll)
      ++scrolls;
  }
  std::vector<int32_t> selected;
  int clicks = 0;
  int scrolls = 0;
};

std::vector<std::string> ListBoxItems(int count) {
  std::vector<std::string> items;
  for (int i = 0; i < count; ++i)
    items.push_back("item" + std::to_string(i));
  return items;
}

class ListBoxTest : public testing::Test {
protected:
  std::shared_ptr<CGUIComponent> MakeList(int32_t items, int32_t number = 5) {
    auto parts = registry.GetOrCreateComponent(number);
    parts->SetType(kPartsTypeListBox, 1);
    parts->Model().x = 100;
    parts->Model().y = 40;
    ViewOf(*parts).Model().SetItems(ListBoxItems(items));
    return parts;
  }
  static CGUIListBoxView& ViewOf(CGUIComponent& parts) { return *static_cast<CGUIListBoxView*>(parts.GetView()); }
  void Update(CGUIComponent& parts) { parts.Update(16, 16, drawState, 0, 0); }
  static CEventSubject& InputOf(CGUIComponent& part) { return part.GetPartsView()->GetController()->Subject(); }
  static std::string RowText(CGUIComponent& row) { return row.GetPartsView()->GetTextSprite(1)->GetText(); }
  // The mouse over the background at view point (x, y).
  void Hover(CGUIListBoxView& view, int x, int y) {
    input.x = x;
    input.y = y;
    InputOf(view.Background()).Notify(SMouseOnCursorEventArgs(x, y, 1));
  }

  testsupport::CPartsScreen screen{640, 480};
  partstest::CFakeInput input{screen.System()};
  SSpriteContext context;
  CPartsListTable registry{nullptr, &context};
  SPartsDrawState drawState;
};

TEST_F(ListBoxTest, ItemEditsAndTheSelectionLimits) {
  struct SCase {
    const char* what;
    int32_t items;
    int32_t selection;
    void (*edit)(CGUIListBoxModel&);
    std::vector<std::string> expectedItems;
    int32_t expectedSelection;
  } cases[] = {
      {"remove below the selection",
       5,
       1,
       [](CGUIListBoxModel& m) { m.RemoveItem(3); },
       {"item0", "item1", "item2", "item4"},
       2},
      {"remove the first", 3, 2, [](CGUIListBoxModel& m) { m.RemoveItem(0); }, {"item1", "item2"}, -1},
      {"remove out of range", 2, 1, [](CGUIListBoxModel& m) { m.RemoveItem(2); }, {"item0", "item1"}, 1},
      {"select past the end",
       4,
       -1,
       [](CGUIListBoxModel& m) { m.SetSelection(10); },
       {"item0", "item1", "item2", "item3"},
       3},
      {"select below -1",
       4,
       2,
       [](CGUIListBoxModel& m) { m.SetSelection(-5); },
       {"item0", "item1", "item2", "item3"},
       -1},
      {"select in an empty list", 0, -1, [](CGUIListBoxModel& m) { m.SetSelection(0); }, {}, -1},
      {"insert before the front", 2, 0, [](CGUIListBoxModel& m) { m.InsertItem(-3, "x"); }, {"x", "item0", "item1"}, 0},
      {"insert past the end", 2, 0, [](CGUIListBoxModel& m) { m.InsertItem(99, "x"); }, {"item0", "item1", "x"}, 0},
      {"set out of range", 2, 0, [](CGUIListBoxModel& m) { m.SetItem(-1, "x"); }, {"item0", "item1"}, 0},
      {"clear keeps the selection", 3, 2, [](CGUIListBoxModel& m) { m.ClearItems(); }, {}, 2},
  };
  for (const SCase& c : cases) {
    CGUIListBoxModel model;
    model.SetItems(ListBoxItems(c.items));
    model.SetSelection(c.selection);
    c.edit(model);
    EXPECT_EQ(model.GetItems(), c.expectedItems) << c.what;
    EXPECT_EQ(model.GetSelection(), c.expectedSelection) << c.what;
    EXPECT_EQ(model.GetItem(-1), "") << c.what;
    EXPECT_EQ(model.GetItem(model.GetItemCount()), "") << c.what;
  }
  // An equal text still marks the model changed; an equal selection not.
  CGUIListBoxModel model;
  model.SetItems({"a"});
  model.SetSelection(0);
  model.SetChanged(false);
  model.SetSelection(0);
  EXPECT_FALSE(model.IsChanged());
  model.SetItem(0, "a");
  EXPECT_TRUE(model.IsChanged());
  model.SetChanged(false);
  textsurface::CTextSurfaceProperty same = model.GetFontProperty();
  model.SetFontProperty(same);
  EXPECT_FALSE(model.IsChanged());
  same.weight = 1.0f;
  model.SetFontProperty(same);
  EXPECT_TRUE(model.IsChanged());
}

TEST_F(ListBoxTest, TheTextSizeThatFitsARow) {
  struct SCase {
    int32_t size;
    float weight, edge;
    int32_t rowHeight, marginY, expected;
  } cases[] = {
      {16, 0, 0, 16, 2, 12},    // the defaults
      {15, 0, 0, 16, 2, 11},    // an odd size gives one pixel more
      {16, 0, 1.5f, 16, 2, 8},  // the edge rounds up to 2 on each side
      {16, 3, 1, 16, 2, 6},     // the larger of weight and edge
      {1, 0, 5, 16, 2, 9},      // no allowance above the font's size
      {16, 0, 0, 16, 10, -4},   // nothing left for the text
  };
  for (const SCase& c : cases) {
    textsurface::CTextSurfaceProperty font = DefaultListTextProperty();
    font.fontSize = c.size;
    font.weight = c.weight;
    font.edgeWidth = c.edge;
    EXPECT_EQ(FitListTextProperty(font, c.rowHeight, c.marginY).fontSize, c.expected)
        << c.size << " " << c.weight << " " << c.edge;
  }
}

TEST_F(ListBoxTest, RowsHighlightsBarAndBackgroundAsRebuilt) {
  auto parts = MakeList(10);
  CGUIListBoxView& view = ViewOf(*parts);
  // Height 40: the rows, the bar and the background take 64.
  view.Model().SetSize(120, 40);
  Update(*parts);
  ASSERT_EQ(view.Rows().size(), 4u);
  CGUIScrollbarView& bar = view.Scrollbar();
  EXPECT_EQ(bar.Model().GetLength(), 64);
  EXPECT_EQ(bar.Model().GetBreadth(), 16);
  EXPECT_EQ(bar.Model().GetPrevSize(), 16);
  EXPECT_EQ(bar.Model().GetDisplay(), 4);
  EXPECT_EQ(bar.Model().GetTotal(), 10);
  EXPECT_EQ(view.Background().GetView()->GetWidth(1), 104);
  EXPECT_EQ(view.Background().GetView()->GetHeight(1), 64);
  EXPECT_EQ(view.SelectionHighlight().GetView()->GetWidth(1), 104);
  EXPECT_EQ(view.SelectionHighlight().GetView()->GetHeight(1), 16);
  EXPECT_TRUE(view.Background().Model().clickAllowed);
  EXPECT_EQ(view.ScrollbarPart().Model().x, 104.0f);
  // But the shown rows follow the stored height: 40 ÷ 16 = 2.
  EXPECT_EQ(view.GetVisibleRowCount(), 2);
  // Rows at the margins, drawn at size 12 in a 96 x 12 rectangle.
  const CTextSprite* first = view.Rows()[0]->GetPartsView()->GetTextSprite(1);
  EXPECT_EQ(first->GetTextDecoration().property.fontSize, 12);
  EXPECT_EQ(first->GetTextRect().size.width, 96);
  EXPECT_EQ(first->GetTextRect().size.height, 12);
  EXPECT_EQ(RowText(*view.Rows()[0]), "item0");
  EXPECT_EQ(view.Rows()[1]->Model().x, 8.0f);
  EXPECT_EQ(view.Rows()[1]->Model().y, 18.0f);
  EXPECT_TRUE(view.Rows()[1]->Model().pointerPassesThrough);

  // The window moves with the bar; the model follows at the same update and
  // the rows show from the new top.
  bar.Model().SetScrollPos(3);
  Update(*parts);
  EXPECT_EQ(view.Model().GetScrollPos(), 3);
  EXPECT_EQ(RowText(*view.Rows()[0]), "item3");
  // Room for every item: the bar has no range left and the window goes
  // back to the first item.
  view.Model().SetSize(120, 160);
  Update(*parts);
  Update(*parts);
  ASSERT_EQ(view.Rows().size(), 10u);
  EXPECT_EQ(view.Model().GetScrollPos(), 0);
  EXPECT_EQ(RowText(*view.Rows()[9]), "item9");
  // Fewer items, fewer rows.
  view.Model().RemoveItem(9);
  view.Model().RemoveItem(8);
  Update(*parts);
  EXPECT_EQ(view.Rows().size(), 8u);
  EXPECT_EQ(view.ComponentSet().GetCount(), 12u);
}

TEST_F(ListBoxTest, TheMouseMovesTheCursorAndAClickSelects) {
  auto parts = MakeList(10);
  CGUIListBoxView& view = ViewOf(*parts);
  CListBoxLog log;
  parts->AddObserver(&log);
  Update(*parts);
  Update(*parts);
  const int sx = int(parts->GetScreenX());
  const int sy = int(parts->GetScreenY());
  ASSERT_EQ(view.Rows().size(), 9u);

  // Not hovered: no cursor.
  Update(*parts);
  EXPECT_EQ(view.GetCursor(), -1);
  EXPECT_FALSE(view.CursorHighlight().Model().shown);
  Hover(view, sx + 10, sy + 2 * 16 + 5);
  Update(*parts);
  EXPECT_EQ(view.GetCursor(), 2);
  EXPECT_TRUE(view.CursorHighlight().Model().shown);
  EXPECT_EQ(view.CursorHighlight().Model().y, 32.0f);
  // Over the scroll bar the cursor goes.
  Hover(view, sx + 200 - 8, sy + 5);
  Update(*parts);
  EXPECT_EQ(view.GetCursor(), -1);

  struct SClick {
    int dx, dy, button;
    int32_t selected;  // -1: none raised
  } clicks[] = {
      {10, 16 * 4 + 1, 1, 4}, {10, 1, 2, 0}, {10, 16 * 4 + 1, 4, -1}, {190, 10, 1, -1}, {-1, 10, 1, -1},
  };
  for (const SClick& c : clicks) {
    log.selected.clear();
    const int clicksBefore = log.clicks;
    InputOf(view.Background()).Notify(SMouseClickEventArgs(sx + c.dx, sy + c.dy, c.button));
    EXPECT_EQ(log.clicks, clicksBefore + 1) << c.dx << "," << c.dy;
    if (c.selected < 0) {
      EXPECT_TRUE(log.selected.empty()) << c.dx << "," << c.dy;
    } else {
      EXPECT_EQ(log.selected, std::vector<int32_t>{c.selected});
      EXPECT_EQ(view.Model().GetSelection(), c.selected);
    }
  }

  // A short list: a click below the last item selects nothing, and the
  // mouse below the rows takes the cursor away.
  view.Model().SetItems(ListBoxItems(3));
  view.Model().SetSize(200, 64);
  Update(*parts);
  Update(*parts);
  log.selected.clear();
  InputOf(view.Background()).Notify(SMouseClickEventArgs(sx + 10, sy + 16 * 3 + 4, 1));
  EXPECT_TRUE(log.selected.empty());
  Hover(view, sx + 10, sy + 16 + 2);
  Update(*parts);
  EXPECT_EQ(view.GetCursor(), 1);
  input.y = sy + 16 * 3 + 2;
  Update(*parts);
  EXPECT_EQ(view.GetCursor(), -1);

  // The wheel: three items per notch, and the bar's own Scroll stays inside.
  view.Model().SetItems(ListBoxItems(30));
  view.Model().SetSize(200, 150);
  Update(*parts);
  InputOf(view.Background()).Notify(SMouseWheelEventArgs(0, 1));
  Update(*parts);
  EXPECT_EQ(view.Model().GetScrollPos(), 3);
  InputOf(view.Background()).Notify(SMouseWheelEventArgs(5, 1));
  Update(*parts);
  EXPECT_EQ(view.Model().GetScrollPos(), 0);
  EXPECT_EQ(log.scrolls, 0);
  parts->RemoveObserver(&log);
}

TEST_F(ListBoxTest, KeyboardModeAndTheScrollToANewSelection) {
  auto parts = MakeList(20);
  CGUIListBoxView& view = ViewOf(*parts);
  CListBoxLog log;
  parts->AddObserver(&log);
  Update(*parts);
  ASSERT_EQ(view.GetVisibleRowCount(), 9);

  // The cursor is limited, the window follows it, the highlight shows with
  // the mouse elsewhere.
  struct SMove {
    int32_t index, cursor, top;
  } moves[] = {{12, 12, 4}, {99, 19, 11}, {-4, 0, 0}, {8, 8, 0}};
  for (const SMove& m : moves) {
    view.MoveCursor(m.index);
    Update(*parts);
    EXPECT_EQ(view.GetCursor(), m.cursor) << m.index;
    EXPECT_EQ(view.Model().GetScrollPos(), m.top) << m.index;
    EXPECT_TRUE(view.CursorHighlight().Model().shown) << m.index;
  }
  EXPECT_TRUE(view.IsKeyboardMode());
  // A move of the mouse over another sub-part keeps keyboard mode; over the
  // background it ends.
  InputOf(view.SelectionHighlight()).Notify(SMouseMoveEventArgs(0, 0));
  EXPECT_TRUE(view.IsKeyboardMode());
  InputOf(view.Background()).Notify(SMouseMoveEventArgs(0, 0));
  EXPECT_FALSE(view.IsKeyboardMode());
  Update(*parts);
  EXPECT_EQ(view.GetCursor(), -1);

  // SelectAndNotify: the stored selection is told at once, the window moves
  // at the next shown update.
  view.SelectAndNotify(30);
  EXPECT_EQ(log.selected, std::vector<int32_t>{19});
  EXPECT_EQ(view.GetCursor(), 30);
  EXPECT_EQ(view.Model().GetScrollPos(), 0);
  Update(*parts);
  Update(*parts);
  EXPECT_EQ(view.Model().GetScrollPos(), 11);
  EXPECT_TRUE(view.SelectionHighlight().Model().shown);
  EXPECT_EQ(view.SelectionHighlight().Model().y, 8.0f * 16.0f);
  view.SelectAndNotify(2);
  Update(*parts);
  Update(*parts);
  EXPECT_EQ(view.Model().GetScrollPos(), 2);
  // A selection made by the model alone does not move the window.
  view.Model().SetSelection(15);
  Update(*parts);
  Update(*parts);
  EXPECT_EQ(view.Model().GetScrollPos(), 2);
  EXPECT_FALSE(view.SelectionHighlight().Model().shown);
  // The script's scroll position is clamped by the bar at the next update.
  view.SetScrollPos(500);
  EXPECT_EQ(view.Model().GetScrollPos(), 500);
  Update(*parts);
  EXPECT_EQ(view.Model().GetScrollPos(), 11);
  parts->RemoveObserver(&log);
}

TEST_F(ListBoxTest, TheRecordReadsBackWithoutScrollingToTheSelection) {
  listrecordwriter::SListBoxRecord record;
  record.width = 150;
  record.height = 80;
  record.cgName = "back";
  record.scrollPos = 2;
  record.font.size = 15;
  record.font.colour[0] = 10;
  record.font.edge = 1.5f;
  record.items = ListBoxItems(30);
  record.selection = 20;
  record.charSpacing = 3;
  const listrecordwriter::Bytes bytes = listrecordwriter::WriteListBoxRecord(record);
  auto parts = MakeList(0);
  CGUIListBoxView& view = ViewOf(*parts);
  CListBoxLog log;
  parts->AddObserver(&log);
  fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
  ASSERT_TRUE(view.Load(kPartsDataVersion, reader));
  EXPECT_TRUE(reader.IsAtEnd());
  fileimage::CFileImageMaker saved;
  view.Save(saved);
  EXPECT_EQ(saved.GetBytes(), bytes);
  EXPECT_EQ(view.Model().GetFontProperty().color.r, 10);
  EXPECT_EQ(view.Model().GetFontProperty().color.a, 255);
  Update(*parts);
  Update(*parts);
  EXPECT_EQ(view.Model().GetScrollPos(), 2);
  EXPECT_FALSE(view.SelectionHighlight().Model().shown);
  EXPECT_TRUE(log.selected.empty());
  parts->RemoveObserver(&log);

  // Every shorter record fails.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    CGUIListBoxModel model;
    fileimage::CFileImageAnalyser shortReader(bytes.data(), cut);
    EXPECT_FALSE(model.Load(kPartsDataVersion, shortReader)) << cut;
  }
  // A count far beyond the items fails at the end of the record.
  listrecordwriter::SListBoxRecord claiming;
  claiming.items = {"a", "b"};
  claiming.count = 0x7FFFFFFF;
  const listrecordwriter::Bytes many = listrecordwriter::WriteListBoxRecord(claiming);
  CGUIListBoxModel model;
  fileimage::CFileImageAnalyser manyReader(many.data(), many.size());
  EXPECT_FALSE(model.Load(kPartsDataVersion, manyReader));
  // (the two items, the selection's bytes and three empty texts)
  EXPECT_EQ(model.GetItemCount(), 6);
}

TEST_F(ListBoxTest, ARowHeightOf0OrLessCountsAs1) {
  for (int32_t rowHeight : {0, -7}) {
    listrecordwriter::SListBoxRecord record;
    record.rowHeight = rowHeight;
    record.height = 20;
    record.items = ListBoxItems(100);
    const listrecordwriter::Bytes bytes = listrecordwriter::WriteListBoxRecord(record);
    auto parts = MakeList(0, 6 - rowHeight);
    CGUIListBoxView& view = ViewOf(*parts);
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
    ASSERT_TRUE(view.Load(kPartsDataVersion, reader));
    Update(*parts);
    EXPECT_EQ(view.Rows().size(), 64u) << rowHeight;
    EXPECT_EQ(view.GetVisibleRowCount(), 20) << rowHeight;
    const int sx = int(parts->GetScreenX());
    const int sy = int(parts->GetScreenY());
    Hover(view, sx + 10, sy + 7);
    Update(*parts);
    EXPECT_EQ(view.GetCursor(), 7) << rowHeight;
    InputOf(view.Background()).Notify(SMouseClickEventArgs(sx + 10, sy + 9, 1));
    EXPECT_EQ(view.Model().GetSelection(), 9) << rowHeight;
  }
}

TEST_F(ListBoxTest, ALoadedBoxTallerThanTheViewMakesOnlyTheRowsThatCanBeSeen) {
  // Empty items cost a byte each in the record; a row costs a sub-parts.
  // The view is 480 pixels high: 16-pixel rows fill it with 30 rows, and a
  // part row at the top and the bottom makes 32; a row height of 1 makes
  // 482.
  struct SCase {
    int32_t rowHeight;
    int32_t height;
    size_t rows;
    int32_t visible;
  };
  const SCase cases[] = {
      {16, 31 * 16, 31, 31},     // fits the view: every visible row
      {16, 32 * 16, 32, 32},     // as many as the view shows
      {16, 33 * 16, 32, 33},     // one more visible row than the view shows
      {16, 1 << 30, 32, 20000},  // a huge height
      {1, 1 << 30, 482, 20000},
  };
  const std::vector<std::string> items(20000, std::string());
  for (const SCase& c : cases) {
    listrecordwriter::SListBoxRecord record;
    record.rowHeight = c.rowHeight;
    record.height = c.height;
    record.items = items;
    const listrecordwriter::Bytes bytes = listrecordwriter::WriteListBoxRecord(record);
    auto parts = MakeList(0, 7);
    CGUIListBoxView& view = ViewOf(*parts);
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
    ASSERT_TRUE(view.Load(kPartsDataVersion, reader));
    Update(*parts);
    EXPECT_EQ(view.Rows().size(), c.rows) << c.rowHeight << " " << c.height;
    EXPECT_EQ(view.GetVisibleRowCount(), c.visible) << c.rowHeight << " " << c.height;
    EXPECT_EQ(view.Scrollbar().GetDisplay(), c.visible) << "the bar pages by the box's own rows";
    registry.RemoveComponents({7});
  }
}

// A box of 200 rows of 16 (3200 pixels) in a view 480 high: placed far
// above the view's top, or drawn at a quarter of its height, its rows stand
// where the view shows the box, carry the items there, and a click there
// selects the item under it.
TEST_F(ListBoxTest, ATallBoxMakesTheRowsThatCanBeSeenWhereItIsDrawn) {
  struct SCase {
    const char* what;
    float y, scaleY;
    int32_t firstSlot;
    size_t rows;
    int clickY;  // view y
    int32_t selected;
  };
  const SCase cases[] = {
      {"at the view's top", 0.0f, 1.0f, 0, 32, 400, 25},
      {"1000 above the view's top", -1000.0f, 1.0f, 62, 32, 400, 87},
      {"drawn a quarter high", 0.0f, 0.25f, 0, 122, 400, 100},
      {"a quarter high, 200 above", -200.0f, 0.25f, 50, 122, 100, 75},
      {"a quarter high, 400 above", -400.0f, 0.25f, 78, 122, 100, 125},
      {"below the view", 600.0f, 1.0f, 0, 32, 400, -1},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto parts = MakeList(200);
    CGUIListBoxView& view = ViewOf(*parts);
    CListBoxLog log;
    parts->AddObserver(&log);
    view.Model().SetSize(200, 200 * 16);
    parts->Model().x = 0;
    parts->Model().y = c.y;
    parts->Model().scaleY = c.scaleY;
    Update(*parts);
    Update(*parts);
    EXPECT_EQ(view.Rows().size(), c.rows);
    EXPECT_EQ(view.GetFirstRowSlot(), c.firstSlot);
    ASSERT_FALSE(view.Rows().empty());
    EXPECT_EQ(RowText(*view.Rows().front()), "item" + std::to_string(c.firstSlot));
    EXPECT_EQ(view.Rows().front()->Model().y, float(c.firstSlot * 16 + view.Model().GetMarginY()));
    InputOf(view.Background()).Notify(SMouseClickEventArgs(10, c.clickY, 1));
    EXPECT_EQ(log.selected, c.selected < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{c.selected});
    parts->RemoveObserver(&log);
    registry.RemoveComponents({5});
  }
}

TEST_F(ListBoxTest, TheDumpReadsBackAndAnEmptyListHasNoItemLine) {
  CGUIListBoxModel model;
  std::string empty;
  model.Dump("", empty);
  EXPECT_EQ(empty.find(ToSJIS("リスト内容")), std::string::npos);
  EXPECT_NE(empty.find(ToSJIS("選択インデックス = -1")), std::string::npos);

  model.SetItems({"a\"b", ToSJIS("二")});
  model.SetSelection(1);
  model.SetSize(180, 90);
  model.SetRowHeight(20);
  model.SetMargin(4, 3);
  model.SetCGName("bg");
  textsurface::CTextSurfaceProperty font = model.GetFontProperty();
  font.Construct(1, 14, 300, 20, 30, 1.0f, 2.0f, 4, 5, 6);
  model.SetFontProperty(font);
  model.SetCharSpacing(2);
  std::string dump;
  model.Dump("*\t", dump);
  EXPECT_NE(dump.find(ToSJIS("リスト内容 = [\"a\\\"b\", \"二\", ]\r\n")), std::string::npos) << dump;
  EXPECT_NE(dump.find(ToSJIS("フォント色 = [255, 20, 30]")), std::string::npos);
  const auto tree = partstest::ReadEXText("L\r\n" + dump);
  ASSERT_TRUE(tree);
  auto parts = MakeList(0);
  CGUIListBoxView& view = ViewOf(*parts);
  ASSERT_TRUE(view.ReadEX(0, 0, common::CEXTreeReader(tree->GetNode("L")), PartsNumberOf()));
  fileimage::CFileImageMaker a, b;
  model.Save(a);
  view.Model().Save(b);
  EXPECT_EQ(a.GetBytes(), b.GetBytes());

  // Missing keys read as 0 and an empty list.
  const auto bare = partstest::ReadEXText(ToSJIS("L\r\n*\t文字間隔 = 4\r\n"));
  ASSERT_TRUE(bare);
  CGUIListBoxModel read;
  ASSERT_TRUE(read.ReadEX(common::CEXTreeReader(bare->GetNode("L"))));
  EXPECT_EQ(read.GetWidth(), 0);
  EXPECT_EQ(read.GetRowHeight(), 0);
  EXPECT_EQ(read.GetItemCount(), 0);
  EXPECT_EQ(read.GetSelection(), 0);
  EXPECT_EQ(read.GetCharSpacing(), 4);
}

}  // namespace
