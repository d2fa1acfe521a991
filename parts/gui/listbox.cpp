/*
 * A list box: the model keeps items, a selection, a row height, a scroll position and a face
 * (size, margins, CG name, font, char spacing), which it saves, loads and dumps, and it reads them
 * from EX data. The view draws it with a background, a selection highlight, a cursor highlight, a
 * vertical scroll bar and one text row per slot that can be on the screen. Update applies extra
 * size and rebuilds when the model is marked changed. While shown, it places rows for the scroll
 * bar's position and writes that position back to the model. OnEvent turns clicks, wheel turns and
 * mouse moves into selection, scrolling and cursor mode, then passes every event on.
 */
#include "parts/gui/listbox.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "base/fileimage.h"
#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "parts/construction/constructionsprite.h"
#include "parts/core/component.h"
#include "parts/core/dumpwriter.h"
#include "parts/core/inputsource.h"
#include "parts/core/partsview.h"
#include "parts/gui/scrollbar.h"
#include "parts/gui/widgetfaces.h"
#include "parts/gui/widgetkeys.h"
#include "parts/gui/widgetrecord.h"
#include "parts/sprites/textsprite.h"
#include "parts/surface/drawstate.h"
#include "parts/surface/projection.h"
#include "scriptlibs/system/systemservice.h"

namespace partsengine {

namespace {

// The shortest height the rows, the scroll bar and the background take.
constexpr int32_t kListBoxMinLayoutHeight = 64;
// Rows scrolled per wheel notch in ScrollByWheel: two notches backward move the list down six
// rows.
constexpr int32_t kListBoxWheelRows = 3;
// Alpha that both highlight fills are drawn with in BuildHighlight.
constexpr int32_t kListBoxHighlightAlpha = 200;

// Narrows a 64-bit result to the int32 range, so sums and products of stored sizes pin at
// INT32_MIN or INT32_MAX instead of wrapping.
int32_t SaturateListBoxInt(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// The view height taken when the view's size is unknown.
constexpr int32_t kListBoxUnknownViewHeight = 2048;

// The view height from the system service, taken as kListBoxUnknownViewHeight while it reads 0 or
// less.
int32_t ListBoxViewHeight() {
  const int32_t view = systemservice::GetViewHeight();
  return view > 0 ? view : kListBoxUnknownViewHeight;
}

// The row slots that can be on the screen at once, for `slots` slots whose
// first starts at view y `top` and which follow each other every `pitch`
// view pixels (negative when the box is drawn upside down): a row costs a
// whole sub-parts, so a box taller than the screen (a saved height may be
// anything) makes rows only for these.  A part row at the top and at the
// bottom counts; a row drawn less than a pixel high counts as a pixel.  A
// box drawn without height (or not at all) takes the slots from its top
// as if drawn at its own size.
void ListBoxRowsThatCanBeSeen(int32_t rowHeight, int32_t slots, float top, float pitch, int32_t& first,
                              int32_t& count) {
  const double view = ListBoxViewHeight();
  // Without a usable place on the screen, the count comes from the view height alone, starting at
  // slot 0. A 600-pixel view with 20-pixel rows gives 600/20+2 = 32 slots, at most `slots`.
  if (!std::isfinite(top) || !std::isfinite(pitch) || pitch == 0.0f) {
    first = 0;
    count = std::min(slots, int32_t(view) / rowHeight + 2);
    return;
  }
  // A pitch under one view pixel counts as one, which keeps view / step finite and bounds count by
  // the view height plus the two part rows.
  const double step = std::max(std::fabs(double(pitch)), 1.0);
  count = int32_t(std::min(double(slots), std::floor(view / step) + 2.0));
  // The slot at the screen's top edge (at its bottom edge when flipped).
  const double edge = std::min(-double(top) / double(pitch), (view - double(top)) / double(pitch));
  // Clamped so the window of count slots stays inside 0..slots. With 100 slots and a count of 32,
  // first is at most 68, and an edge before the box (the -5 above) starts at 0.
  const double at = std::clamp(std::floor(edge), 0.0, double(slots - count));
  first = int32_t(at);
}

// The margin limited to 0..half of the size (a negative size limits to 0).
int32_t LimitListBoxMargin(int32_t margin, int32_t size) {
  // For a size of 60 and a margin of 40, half is 30, so the margin becomes 30; an odd size rounds
  // half down.
  const int32_t half = std::max(size / 2, 0);
  return std::clamp(margin, 0, half);
}

// The allowance a weight or an edge takes of a font: min(ceil(value), size),
// never below 0 for a size below 0 (nothing to draw then anyway).
int64_t ListTextAllowance(float value, int32_t size) {
  const double up = std::ceil(double(value));
  // NaN takes no allowance and infinities pin to the int32 range. A value of 1.2 on a 16 font
  // gives 2; 40 on a 16 font gives 16.
  const int64_t whole = std::isnan(up) ? 0 : int64_t(std::clamp(up, double(INT32_MIN), double(INT32_MAX)));
  return std::min<int64_t>(whole, size);
}

}  // namespace

// The text property the list model constructor puts into the face.
textsurface::CTextSurfaceProperty DefaultListTextProperty() {
  textsurface::CTextSurfaceProperty property;
  property.Construct(0, 16, 0, 0, 0, 0.0f, 0.0f, 0, 0, 0);
  return property;
}

textsurface::CTextSurfaceProperty FitListTextProperty(const textsurface::CTextSurfaceProperty& font, int32_t lineHeight,
                                                      int32_t marginY) {
  // The larger of the edge and weight allowances is taken off both above and below the text, along
  // with the row margin.
  const int64_t allowance =
      std::max(ListTextAllowance(font.edgeWidth, font.fontSize), ListTextAllowance(font.weight, font.fontSize));
  // An odd font size costs one more pixel.
  const int64_t odd = (font.fontSize % 2) != 0 ? 1 : 0;
  textsurface::CTextSurfaceProperty fitted = font;
  // Example: row height 24, margin 2, edge 1.5 (allowance 2), weight 0 and font size 16 give 24 -
  // 2*(2+2) - 0 = 16. Small rows can bring the result to 0 or below, and every other font field is
  // copied unchanged.
  fitted.fontSize = SaturateListBoxInt(int64_t(lineHeight) - 2 * (allowance + marginY) - odd);
  return fitted;
}

// Reads an int32 count and then that many C strings into items, which is cleared first. A count of
// 0 or below leaves the list empty, and a failed read returns false with the strings read so far
// kept.
bool ReadListItems(fileimage::CFileImageAnalyser& reader, std::vector<std::string>& items) {
  items.clear();
  int32_t count = 0;
  if (!reader.ReadInt32(count))
    return false;
  for (int32_t i = 0; i < count; ++i) {
    std::string item;
    if (!reader.ReadCString(item))
      return false;
    items.push_back(std::move(item));
  }
  return true;
}

void WriteListItems(fileimage::CFileImageMaker& writer, const std::vector<std::string>& items) {
  // Writes the count saturated to int32, then each item in order, matching what ReadListItems
  // expects.
  writer.WriteInt32(SaturateListBoxInt(int64_t(items.size())));
  for (const std::string& item : items)
    writer.WriteCString(item);
}

// Reads the array under key into strings in array order, passing an empty string as each entry's
// default.
std::vector<std::string> ReadEXListItems(const common::CEXTreeReader& tree, const std::string& key) {
  const common::CEXArrayReader array(tree.GetArray(key));
  std::vector<std::string> items;
  const int count = array.GetCount();
  for (int i = 0; i < count; ++i)
    items.push_back(array.GetString(i, std::string()));
  return items;
}

void DumpListItems(const std::string& indent, std::string& out, const std::string& key,
                   const std::vector<std::string>& items) {
  // An empty list writes no line at all, so the dump leaves the key out.
  if (items.empty())
    return;
  // Each item is quoted and followed by ", ", giving key = ["a", "b", ] on one line for two items.
  std::string line = key + " = [";
  for (const std::string& item : items)
    line += DumpQuotedText(item) + ", ";
  line += "]";
  CDumpWriter(indent, out).WriteLine(line);
}

// ===========================================================================
// The model
// ===========================================================================

CListModelBase::CListModelBase(int32_t width, int32_t height)
    : m_face{.width = width, .height = height, .marginX = 8, .marginY = 2, .textProperty = DefaultListTextProperty()} {}

// An index outside 0..count-1 returns a reference to the model's empty item instead of reading
// past the vector.
const std::string& CListModelBase::GetItem(int32_t index) const {
  if (index < 0 || index >= GetItemCount())
    return m_emptyItem;
  return m_items[size_t(index)];
}

void CListModelBase::InsertItem(int32_t index, const std::string& text) {
  // Out-of-range indexes are clamped: -5 inserts at the front, and anything past the end appends.
  // The selection index is not moved, so it may now name a different item.
  index = std::clamp(index, 0, GetItemCount());
  m_items.insert(m_items.begin() + index, text);
  m_changed = true;
}

void CListModelBase::AddItem(const std::string& text) {
  m_items.push_back(text);
  m_changed = true;
}

void CListModelBase::SetItem(int32_t index, const std::string& text) {
  if (index < 0 || index >= GetItemCount())
    return;
  m_items[size_t(index)] = text;
  m_changed = true;
}

// Only an existing index is removed, and the selection is then set to the item before it, clamped
// by SetSelection. Removing item 0 leaves no selection, whatever was selected before.
void CListModelBase::RemoveItem(int32_t index) {
  if (index < 0 || index >= GetItemCount())
    return;
  m_items.erase(m_items.begin() + index);
  SetSelection(index - 1);
  m_changed = true;
}

void CListModelBase::ClearItems() {
  // The selection is left as stored; GetItem answers the empty item for it.
  m_items.clear();
  m_changed = true;
}

void CListModelBase::SetItems(const std::vector<std::string>& items) {
  m_items = items;
  m_changed = true;
}

void CListModelBase::SetSelection(int32_t index) {
  // Clamped to the last item, and every negative index becomes -1 (no selection). With 5 items, 9
  // becomes 4; with no items, any index becomes -1.
  index = std::min(index, GetItemCount() - 1);
  if (index < 0)
    index = -1;
  SetWidgetField(m_selection, index, m_changed);
}

void CGUIListBoxModel::SetRowHeight(int32_t height) { SetWidgetField(m_rowHeight, height, m_changed); }

void CGUIListBoxModel::SetScrollPos(int32_t position) { SetWidgetField(m_scrollPos, position, m_changed); }

// Field order is the file layout and must match Load: width, row height, height, margin and CG
// name, scroll position, font, items, selection, char spacing.
bool CGUIListBoxModel::Save(fileimage::CFileImageMaker& writer) const {
  writer.WriteInt32(m_face.width);
  writer.WriteInt32(m_rowHeight);
  writer.WriteInt32(m_face.height);
  m_face.Save(writer, {EWidgetFacePiece::kMargin, EWidgetFacePiece::kCGName});
  writer.WriteInt32(m_scrollPos);
  m_face.Save(writer, {EWidgetFacePiece::kFont});
  WriteListItems(writer, m_items);
  writer.WriteInt32(m_selection);
  m_face.Save(writer, {EWidgetFacePiece::kCharSpacing});
  return true;
}

bool CGUIListBoxModel::Load(int32_t, fileimage::CFileImageAnalyser& reader) {
  using P = EWidgetFacePiece;
  // Any failed read stops at once and returns false, leaving the fields read so far overwritten
  // and the changed flag as it was. The version is not consulted.
  if (!reader.ReadInt32(m_face.width) || !reader.ReadInt32(m_rowHeight) || !reader.ReadInt32(m_face.height) ||
      !m_face.Load(reader, {P::kMargin, P::kCGName}) || !reader.ReadInt32(m_scrollPos) ||
      !m_face.Load(reader, {P::kFont}) || !ReadListItems(reader, m_items) || !reader.ReadInt32(m_selection) ||
      !m_face.Load(reader, {P::kCharSpacing}))
    return false;
  // A successful load marks the model changed, so the view's next Update rebuilds.
  m_changed = true;
  return true;
}

const WidgetKeys<CGUIListBoxModel>& CGUIListBoxModel::Keys() {
  using M = CGUIListBoxModel;
  using K = SWidgetKeyRows<M>;
  using F = SWidgetFaceRows<M, &M::m_face>;
  // Built once; this order is the order of the dump's lines and of EX reading. The list contents
  // need a custom key because they are an array rather than one value.
  static const WidgetKeys<M> keys = {
      F::Size(0, 0),
      K::IntKey<&M::m_rowHeight>(SJIS("行の高さ"), 0),
      F::Margin(0, 0),
      F::CGName(),
      K::IntKey<&M::m_scrollPos>(SJIS("スクロール位置"), 0),
      F::Font(0, 0),
      K::IntKey<&M::m_selection>(SJIS("選択インデックス"), 0),
      F::CharSpacing(),
      K::CustomKey(
          SJIS("リスト内容"),
          [](const M& model, CDumpWriter& writer, const SWidgetKey<M>& row, const SWidgetKeyContext&) {
            DumpListItems(writer.GetIndent(), writer.GetOutput(), row.key, model.m_items);
          },
          [](M& model, const common::CEXTreeReader& tree, const SWidgetKey<M>& row, const SWidgetKeyContext&) {
            // EX reading replaces the whole list; the selection is read by its own key and is not
            // checked against the new count here.
            model.m_items = ReadEXListItems(tree, row.key);
          }),
  };
  return keys;
}

bool CGUIListBoxModel::Dump(const std::string& indent, std::string& out) const {
  CDumpWriter writer(indent, out);
  DumpWidgetKeys(Keys(), *this, writer);
  return true;
}

bool CGUIListBoxModel::ReadEX(const common::CEXTreeReader& tree) {
  ReadWidgetKeys(Keys(), *this, tree);
  // Marked changed even when no key was present, so the view rebuilds after any EX read.
  m_changed = true;
  return true;
}

// ===========================================================================
// The view
// ===========================================================================

CGUIView* CreateListBoxView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner) {
  return new CGUIListBoxView(context, registry, owner);
}

// Adds the four fixed sub-parts first: background, selection highlight, cursor highlight, scroll
// bar. Text rows are added later by FitRows.
CGUIListBoxView::CGUIListBoxView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner)
    : CGUIWidgetView(kPartsTypeListBox, context, registry, owner, {kEventScroll, kEventChanged, kEventChangedFlg}),
      m_background(AddSubPart()),
      m_selectionHighlight(AddSubPart()),
      m_cursorHighlight(AddSubPart()),
      m_scrollbar(AddSubPart()) {
  m_scrollbar->SetType(kPartsTypeVScrollbar, 1);
}

CGUIScrollbarView& CGUIListBoxView::Scrollbar() const {
  // The scroll bar sub-part is set back to a vertical scroll bar if its type has changed, before
  // its view is cast to a scroll bar view.
  if (m_scrollbar->GetViewType() != kPartsTypeVScrollbar)
    m_scrollbar->SetType(kPartsTypeVScrollbar, 1);
  return *static_cast<CGUIScrollbarView*>(m_scrollbar->GetView());
}

// The stored size, with no rows or scroll bar measured; the state argument is ignored.
void CGUIListBoxView::GetSize(int32_t& width, int32_t& height, int32_t) const {
  width = m_model.GetWidth();
  height = m_model.GetHeight();
}

int32_t CGUIListBoxView::GetVisibleRowCount() const {
  // Whole rows in the real height, capped by the item count and never below 0. A height of 100
  // with 24-pixel rows gives 4, or 3 with 3 items. This is the scroll window's size, unlike
  // GetRowSlotCount.
  return std::max(std::min(m_model.GetHeight() / m_model.GetUsableRowHeight(), m_model.GetItemCount()), 0);
}

bool CGUIListBoxView::Load(int32_t version, fileimage::CFileImageAnalyser& reader) {
  const bool loaded = m_model.Load(version, reader);
  m_subject.MarkCreatedSent();
  // The loaded selection counts as seen, so UpdateRows does not take it for a new selection. The
  // scroll position is pushed into the scroll bar because UpdateRows reads the bar and writes its
  // position back to the model.
  m_seenSelection = m_model.GetSelection();
  Scrollbar().Model().SetScrollPos(m_model.GetScrollPos());
  return loaded;
}

bool CGUIListBoxView::ReadEX(int32_t, int32_t, const common::CEXTreeReader& tree, const PartsNumberOf&) {
  // Same follow-up as Load, for EX data.
  const bool read = m_model.ReadEX(tree);
  m_subject.MarkCreatedSent();
  m_seenSelection = m_model.GetSelection();
  Scrollbar().Model().SetScrollPos(m_model.GetScrollPos());
  return read;
}

void CGUIListBoxView::SetScrollPos(int32_t position) {
  // Both copies are set, so the next UpdateRows, which reads the bar, keeps the position.
  Scrollbar().Model().SetScrollPos(position);
  m_model.SetScrollPos(position);
}

void CGUIListBoxView::MoveCursor(int32_t index) {
  // Keyboard mode stops the pointer from driving the cursor until a mouse move over the background
  // clears it in OnEvent.
  m_keyboardMode = true;
  // Clamped to 0..count-1; with no items the cursor is 0.
  m_cursor = std::max(std::min(index, m_model.GetItemCount() - 1), 0);
  CGUIScrollbarModel& bar = Scrollbar().Model();
  const int32_t top = bar.GetScrollPos();
  const int32_t visible = GetVisibleRowCount();
  // Scrolls the least needed to show the cursor. With top 10 and 5 visible rows, cursor 17 sets
  // the top to 17-5+1 = 13; cursor 7 sets it to 7.
  if (m_cursor < top)
    bar.SetScrollPos(m_cursor);
  else if (int64_t(m_cursor) >= int64_t(top) + visible)
    bar.SetScrollPos(SaturateListBoxInt(int64_t(m_cursor) - visible + 1));
}

void CGUIListBoxView::SelectAndNotify(int32_t index) {
  // Asks the next UpdateRows to scroll the selection into view. The event carries the selection
  // after SetSelection's clamp, while the cursor takes the index as passed.
  m_scrollToSelection = true;
  m_model.SetSelection(index);
  m_cursor = index;
  SSelectedEventArgs selected(m_model.GetSelection());
  m_subject.Notify(selected);
}

void CGUIListBoxView::Update(int32_t elapsed, const SPartsDrawState& state, int32_t extraWidth, int32_t extraHeight) {
  // The extra size is added to the stored size, saturated, and kept in the model when both results
  // are 0 or more and one of them differs.
  const int32_t width = SaturateListBoxInt(int64_t(m_model.GetWidth()) + extraWidth);
  const int32_t height = SaturateListBoxInt(int64_t(m_model.GetHeight()) + extraHeight);
  if ((width != m_model.GetWidth() || height != m_model.GetHeight()) && width >= 0 && height >= 0)
    m_model.SetSize(width, height);
  m_set.UpdateMouseOver();
  // Rebuild runs before UpdateRows, so rows, highlights and scroll bar are styled before this pass
  // places them; the sub-parts update only after placing.
  if (m_model.IsChanged())
    Rebuild(state);
  if (state.shown)
    UpdateRows(state);
  m_set.UpdateAll(elapsed, state, extraWidth, extraHeight);
  NotifyCreated();
}

int32_t CGUIListBoxView::GetRowSlotCount() const {
  // The layout height is at least kListBoxMinLayoutHeight. A 30-pixel box with 16-pixel rows gets
  // 64/16 = 4 slots (capped by the item count), where GetVisibleRowCount gives 1.
  const int32_t height = std::max(m_model.GetHeight(), kListBoxMinLayoutHeight);
  return std::max(std::min(height / m_model.GetUsableRowHeight(), m_model.GetItemCount()), 0);
}

SListBoxScreenFrame CGUIListBoxView::ScreenFrame(const SPartsDrawState& state) const {
  int32_t ox = 0, oy = 0;
  // The box's top-left after the owner's origin mode, projected through the draw transform into
  // window coordinates and then converted to view units.
  GetWidgetOriginOffset(GetOwner().Model().originMode, m_model.GetWidth(), m_model.GetHeight(), ox, oy);
  SListBoxScreenFrame frame;
  frame.left = float(ox);
  frame.top = float(oy);
  ProjectPartsPoint(frame.left, frame.top, state.transform.halfScreenWidth, state.transform.halfScreenHeight,
                    state.transform.matrix, state.GetProjection());
  frame.left = systemservice::WindowToViewFloat(frame.left);
  frame.top = systemservice::WindowToViewFloat(frame.top);
  // The scales the box is drawn at, every parent's included (rotations
  // left aside): exact, so a box drawn at its own size maps pixel for
  // pixel.
  const SPartsTransform& transform = state.transform;
  frame.unitX = systemservice::WindowToViewFloat(transform.scaleX) * (transform.horizontalFlip ? -1.0f : 1.0f);
  frame.unitY = systemservice::WindowToViewFloat(transform.scaleY) * (transform.verticalFlip ? -1.0f : 1.0f);
  return frame;
}

void CGUIListBoxView::FitRows(const SPartsDrawState& state) {
  const int32_t rowHeight = m_model.GetUsableRowHeight();
  const SListBoxScreenFrame frame = ScreenFrame(state);
  int32_t first = 0, count = 0;
  // The pitch is one row in view pixels, negative when flipped; first and count pick the slots
  // that can be on the screen.
  ListBoxRowsThatCanBeSeen(rowHeight, GetRowSlotCount(), frame.top, frame.unitY * float(rowHeight), first, count);
  m_firstRow = first;
  // With the count unchanged, the rows stay as they are and nothing is restyled here.
  if (count == int32_t(m_rows.size()))
    return;
  const size_t styled = m_rows.size();
  // Rows are added or removed only at the back, so the rows kept keep their order and style.
  while (int32_t(m_rows.size()) < count)
    m_rows.push_back(AddSubPart());
  while (int32_t(m_rows.size()) > count) {
    CGUIComponent* row = m_rows.back();
    m_rows.pop_back();
    m_set.RemoveComponent(row);
  }
  // Only rows added in this call are styled. When rows were removed, styled is past the end and
  // the loop does nothing.
  for (size_t i = styled; i < m_rows.size(); ++i)
    StyleRow(*m_rows[i]);
}

void CGUIListBoxView::StyleRow(CGUIComponent& row) {
  // Rows without a text sprite at index 1 are left unstyled.
  CTextSprite* text = PartsViewOf(row).GetTextSprite(1);
  if (text == nullptr)
    return;
  const int32_t width = m_model.GetWidth();
  const int32_t rowHeight = m_model.GetUsableRowHeight();
  const int32_t height = std::max(m_model.GetHeight(), kListBoxMinLayoutHeight);
  const int32_t mx = LimitListBoxMargin(m_model.GetMarginX(), width);
  const int32_t my = LimitListBoxMargin(m_model.GetMarginY(), height);
  // Only the left margin and the scroll bar come off the width: a 200-wide box with margin 8
  // leaves 192 minus the scroll bar width. The vertical margin comes off both ends of the row:
  // 24-pixel rows with margin 2 leave 20. Negative results are set as 0.
  const int32_t textWidth = SaturateListBoxInt(int64_t(width) - mx - kListBoxScrollbarWidth);
  const int32_t textHeight = SaturateListBoxInt(int64_t(rowHeight) - 2 * int64_t(my));
  text->SetTextProperty(FitListTextProperty(m_model.GetFontProperty(), rowHeight, my));
  text->SetTextRect(0, 0, std::max(textWidth, 0), std::max(textHeight, 0));
}

void CGUIListBoxView::Rebuild(const SPartsDrawState& state) {
  m_model.SetChanged(false);
  const int32_t height = std::max(m_model.GetHeight(), kListBoxMinLayoutHeight);
  // The slot count, used as the scroll bar's display size, is taken before FitRows.
  const int32_t visible = GetRowSlotCount();
  const size_t before = m_rows.size();
  FitRows(state);
  // The rows made just now are styled already.
  for (size_t i = 0; i < std::min(before, m_rows.size()); ++i)
    StyleRow(*m_rows[i]);

  // Both highlights are one row high and as wide as the box left of the scroll bar; they differ
  // only in fill colour.
  BuildHighlight(*m_selectionHighlight, 255, 100, 100);
  BuildHighlight(*m_cursorHighlight, 255, 200, 200);

  CGUIScrollbarView& bar = Scrollbar();
  bar.SetDisplay(visible);
  bar.SetTotal(m_model.GetItemCount());
  CGUIScrollbarModel& barModel = bar.Model();
  // The bar runs the layout height (at least kListBoxMinLayoutHeight) and is
  // kListBoxScrollbarWidth wide, with both arrow ends that size too.
  barModel.SetLength(height);
  barModel.SetBreadth(kListBoxScrollbarWidth);
  barModel.SetPrevSize(kListBoxScrollbarWidth);
  barModel.SetNextSize(kListBoxScrollbarWidth);

  BuildBackground(height);
}

void CGUIListBoxView::BuildHighlight(CGUIComponent& part, int32_t red, int32_t green, int32_t blue) {
  CGUIPartsView& view = PartsViewOf(part);
  // The construction is cleared and built even when the width leaves no room, so a too-narrow box
  // gets an empty highlight.
  ClearConstruction(view, 1);
  const int32_t width = SaturateListBoxInt(int64_t(m_model.GetWidth()) - kListBoxScrollbarWidth);
  const int32_t height = m_model.GetUsableRowHeight();
  if (CConstructionSprite* sprite = GetConstructionSprite(view, 1); sprite != nullptr && width > 0) {
    sprite->AddCreateSurface(width, height);
    sprite->AddFillWithAlpha(width, height, red, green, blue, kListBoxHighlightAlpha);
  }
  BuildConstruction(view, 1);
}

void CGUIListBoxView::BuildBackground(int32_t height) {
  // The background accepts clicks; OnEvent also watches its mouse moves to end keyboard mode.
  m_background->Model().clickAllowed = true;
  CGUIPartsView& view = PartsViewOf(*m_background);
  ClearConstruction(view, 1);
  const std::string& cg = m_model.GetCGName();
  // A CG that exists is drawn as it is. Otherwise a white surface fills the width left of the
  // scroll bar by the layout height, or nothing is drawn when that width is 0 or less.
  if (WidgetCGExists(cg)) {
    ConstructionCreateCGSurface(view, cg, 1);
  } else {
    const int32_t width = SaturateListBoxInt(int64_t(m_model.GetWidth()) - kListBoxScrollbarWidth);
    if (width > 0) {
      ConstructionCreatePixelSurface(view, width, height, 1);
      if (CConstructionSprite* sprite = GetConstructionSprite(view, 1))
        sprite->AddBlendFill(width, height, 255, 255, 255);
    }
  }
  BuildConstruction(view, 1);
}

bool CGUIListBoxView::RowUnder(float x, float y, float left, float top, const SListBoxScreenFrame& frame,
                               int32_t& row) const {
  row = -1;
  // In the box's own pixels.
  x = left + (x - left) / frame.unitX;
  y = top + (y - top) / frame.unitY;
  const int32_t rowHeight = m_model.GetUsableRowHeight();
  const float right = left + float(int64_t(m_model.GetWidth()) - kListBoxScrollbarWidth);
  const float bottom = top + float(int64_t(rowHeight) * int64_t(GetRowSlotCount()));
  // The rows' area spans the width left of the scroll bar and the height of every slot, edges
  // included. Outside it the result is false, with row -1.
  if (!(left <= x && x <= right && top <= y && y <= bottom))
    return false;
  // The truncated slot plus the scroll position: top 100, 20-pixel rows, y 145 and scroll 3 give
  // 2.25+3 = 5.25, so row 5. Past the last item, row stays -1 but the result is still true.
  const float index = (y - top) / float(rowHeight) + float(Scrollbar().Model().GetScrollPos());
  if (index < float(m_model.GetItemCount()))
    row = int32_t(index);
  return true;
}

void CGUIListBoxView::UpdateRows(const SPartsDrawState& state) {
  // Rows are fitted on every shown pass, since the box's place on the screen can change without
  // the model changing.
  FitRows(state);
  CGUIScrollbarView& bar = Scrollbar();
  // The scroll bar's position is the one used; it is copied into the model at the end.
  const int32_t top = bar.Model().GetScrollPos();
  const int32_t rowHeight = m_model.GetUsableRowHeight();
  const int32_t visible = GetVisibleRowCount();
  const int32_t mx = LimitListBoxMargin(m_model.GetMarginX(), m_model.GetWidth());
  // Here the vertical margin is limited by the real height, not by the layout height that StyleRow
  // uses.
  const int32_t my = LimitListBoxMargin(m_model.GetMarginY(), m_model.GetHeight());
  const CGUIModel& owner = GetOwner().Model();
  int32_t ox = 0, oy = 0;
  GetWidgetOriginOffset(owner.originMode, m_model.GetWidth(), m_model.GetHeight(), ox, oy);

  const bool hovered = IsMouseOver();
  // Outside keyboard mode, the cursor follows the pointer, converted from window to view units.
  // Off the rows, or when the pointer is not over the box, it is cleared to -1.
  if (!m_keyboardMode) {
    int32_t row = -1;
    bool overRows = false;
    if (hovered) {
      float sx = 0.0f, sy = 0.0f;
      GetOwner().GetScreenTopLeft(sx, sy, GetOwner().GetDrawState(), 1);
      int32_t mouseX = 0, mouseY = 0;
      ReadInputPointer(mouseX, mouseY);
      overRows = RowUnder(float(systemservice::WindowToViewInt(mouseX)), float(systemservice::WindowToViewInt(mouseY)),
                          sx, sy, ScreenFrame(state), row);
    }
    // Over the rows but past the items the cursor stays where it was.
    if (!overRows)
      m_cursor = -1;
    else if (row >= 0)
      m_cursor = row;
  }
  const int32_t selection = m_model.GetSelection();
  // An index is in the scroll window when top <= index < top + visible, computed in 64 bits.
  const auto inWindow = [&](int32_t index) { return top <= index && int64_t(index) < int64_t(top) + visible; };
  const bool selectionShown = inWindow(selection);
  // The cursor highlight shows only while the box is hovered or in keyboard mode.
  const bool cursorShown = (hovered || m_keyboardMode) && inWindow(m_cursor);

  // Each sub-part takes the owner's mipmap, pointer pass-through and swipe mode. This runs before
  // the highlights and rows set their own pass-through, which would otherwise be overwritten.
  m_set.ForEach([&](CGUIComponent& part) {
    CGUIModel& model = part.Model();
    model.mipmap = owner.mipmap;
    model.pointerPassesThrough = owner.pointerPassesThrough;
    model.swipeMode = owner.swipeMode;
  });

  // Highlights sit at the origin plus (index - top) rows, with no margin: selection 7 at top 5
  // with 20-pixel rows lands at oy + 40.
  auto rowY = [&](int64_t index) { return float(index * rowHeight + oy); };
  if (selectionShown) {
    m_selectionHighlight->Model().x = float(ox);
    m_selectionHighlight->Model().y = rowY(int64_t(selection) - top);
  }
  m_selectionHighlight->Model().pointerPassesThrough = true;
  m_selectionHighlight->Model().shown = selectionShown;
  if (cursorShown) {
    m_cursorHighlight->Model().x = float(ox);
    m_cursorHighlight->Model().y = rowY(int64_t(m_cursor) - top);
  }
  m_cursorHighlight->Model().shown = cursorShown;
  m_cursorHighlight->Model().pointerPassesThrough = true;

  // The scroll bar stands at the box's right edge, inside its width.
  m_scrollbar->Model().x = float(int64_t(ox) + m_model.GetWidth() - kListBoxScrollbarWidth);
  m_scrollbar->Model().y = float(oy);
  m_scrollbar->Model().soundNames[2] = owner.soundNames[2];
  m_scrollbar->Model().soundNames[3] = owner.soundNames[3];

  // Only a selection made through SelectAndNotify and not seen on the last pass scrolls into view,
  // by the same least move as MoveCursor; clicks and model setters do not scroll. The new position
  // applies from the next pass, because this pass keeps top.
  if (m_model.GetSelection() != m_seenSelection && m_scrollToSelection) {
    if (selection < top)
      bar.Model().SetScrollPos(selection);
    else if (int64_t(selection) >= int64_t(top) + visible)
      bar.Model().SetScrollPos(SaturateListBoxInt(int64_t(selection) - visible + 1));
  }
  // Cleared and updated on every pass, so a scroll request acts only on the pass right after it.
  m_scrollToSelection = false;
  m_seenSelection = selection;

  m_background->Model().x = float(ox);
  m_background->Model().y = float(oy);

  // The rows made stand on the slots that can be seen.
  const int32_t count = m_model.GetItemCount();
  for (size_t i = 0; i < m_rows.size(); ++i) {
    CGUIComponent& row = *m_rows[i];
    // Rows exist only for on-screen slots, so row i stands for slot m_firstRow + i and shows item
    // top + slot, or nothing past the last item. Example: first slot 5, row 2, 20-pixel rows,
    // margin 2 and oy 0 place it at y 142, showing item top + 7.
    const int64_t slot = int64_t(m_firstRow) + int64_t(i);
    if (count != 0) {
      const int64_t index = int64_t(top) + slot;
      if (CTextSprite* text = PartsViewOf(row).GetTextSprite(1))
        text->SetText(index < count ? m_model.GetItem(int32_t(index)) : std::string());
    }
    row.Model().x = float(int64_t(mx) + ox);
    row.Model().y = float(slot * rowHeight + oy + my);
    row.Model().pointerPassesThrough = true;
  }

  // Keeps the model's saved and dumped position equal to the bar's, as read at the start of this
  // pass.
  m_model.SetScrollPos(top);
}

void CGUIListBoxView::ScrollByWheel(const IEventArgs& args) {
  const auto& wheel = static_cast<const SMouseWheelEventArgs&>(args);
  CGUIScrollbarModel& bar = Scrollbar().Model();
  // Backward notches scroll down and forward ones up: 2 backward and 0 forward move 6 rows. The
  // result is saturated to int32.
  const int64_t notches = int64_t(wheel.backward) - wheel.forward;
  bar.SetScrollPos(SaturateListBoxInt(int64_t(bar.GetScrollPos()) + notches * kListBoxWheelRows));
}

void CGUIListBoxView::SelectByClick(IEventSender* sender, const IEventArgs& args) {
  const auto& click = static_cast<const SMouseClickEventArgs&>(args);
  // Only buttons 1 and 2 select.
  if (click.button != 1 && click.button != 2)
    return;
  float sx = 0.0f, sy = 0.0f;
  GetOwner().GetScreenOrigin(sx, sy);
  int32_t ox = 0, oy = 0;
  GetWidgetOriginOffset(GetOwner().Model().originMode, m_model.GetWidth(), m_model.GetHeight(), ox, oy);
  const SListBoxScreenFrame frame = ScreenFrame(GetOwner().GetDrawState());
  // The box's top-left on screen: the owner's rounded screen origin plus the origin offset at the
  // draw scale.
  const float left = std::round(sx) + float(ox) * frame.unitX;
  const float top = std::round(sy) + float(oy) * frame.unitY;
  int32_t row = -1;
  // Clicks outside the rows or past the last item change nothing.
  if (!RowUnder(float(click.x), float(click.y), left, top, frame, row) || row < 0)
    return;
  // Sets the selection without asking to scroll to it; the event carries the row clicked and its
  // sender.
  m_model.SetSelection(row);
  m_cursor = row;
  SSelectedEventArgs selected(row);
  m_subject.Notify(selected, sender);
}

void CGUIListBoxView::OnEvent(IEventSender* sender, const IEventArgs& args) {
  switch (args.GetEventType()) {
    case kEventMouseMove:
      // A mouse move over the background ends keyboard mode, so the pointer drives the cursor
      // again.
      if (sender == static_cast<IEventSender*>(&m_background->Subject()))
        m_keyboardMode = false;
      break;
    case kEventMouseWheel:
      ScrollByWheel(args);
      break;
    case kEventMouseClick:
      SelectByClick(sender, args);
      break;
    default:
      break;
  }
  // Every event, handled or not, is passed on to the box's listeners with its original sender.
  m_subject.Notify(args, sender);
}

}  // namespace partsengine
