// The list box (parts type 5): a column of text rows showing a window into a
// list of item texts, with a selection highlight on the selected item, a
// cursor highlight on the item under the mouse (or under the keyboard
// cursor), a white or CG background and a vertical scroll bar on its right
// edge.  A click on a row selects it and raises Selected (index); the wheel
// and the scroll bar move the window.  The combo box shows one as its
// drop-down list and drives it through MoveCursor, SelectAndNotify and
// SetScrollPos.
//
// Sub-parts, in order: background, selection highlight, cursor highlight,
// scroll bar, then one text row per row slot that can be on the screen
// where the box is drawn (added and removed as that changes): a box taller
// than the view makes rows for the view's height only, standing on the
// slots the view shows, as many more as the box is drawn smaller.  Scroll,
// Changed and ChangedFlg never leave the view.
//
// A row height below 1 (a record or EX data may hold one) counts as 1 for
// every row computation, as the script setter stores it.
//
// Save block, in order: width, row height, height, margin x, margin y
// (int32); CG name (zero-ended); scroll position (int32); font (type, size,
// colour B, G, R, weight, edge, edge colour B, G, R); item count (int32)
// and the items (zero-ended); selection, character spacing (int32).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interfaces/textsurface.h"
#include "parts/gui/widgetface.h"
#include "parts/gui/widgetview.h"

namespace common {
class CEXTreeReader;
}
namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace partsengine {

template <class Model>
struct SWidgetKey;

class CGUIScrollbarView;

// The width of a list box's scroll bar (and of a combo box's arrow button).
inline constexpr int32_t kListBoxScrollbarWidth = 16;

// The look of a fresh list box's (and combo box's) text: type 0, size 16,
// black, no weight or edge, black edge colour.
textsurface::CTextSurfaceProperty DefaultListTextProperty();

// The text look that fits a line of `lineHeight` pixels with `marginY`
// above and below: the font with its size replaced by lineHeight − 2 ×
// (allowance + marginY) − (1 when the font's size is odd), where the
// allowance is the larger of min(ceil(edge), size) and min(ceil(weight),
// size).  Saturated to the int32 range.
textsurface::CTextSurfaceProperty FitListTextProperty(const textsurface::CTextSurfaceProperty& font, int32_t lineHeight,
                                                      int32_t marginY);

// The items of a record: an int32 count, then that many zero-ended texts,
// read one by one (never reserved by the count); a negative count reads as
// none.  False when the record ends early (the items read stay).
bool ReadListItems(fileimage::CFileImageAnalyser& reader, std::vector<std::string>& items);
void WriteListItems(fileimage::CFileImageMaker& writer, const std::vector<std::string>& items);
// The items of an EX array of strings (none for a missing array).
std::vector<std::string> ReadEXListItems(const common::CEXTreeReader& tree, const std::string& key);
// The dump line "key = [" + "\"item\", " per item + "]"; nothing for no items.
void DumpListItems(const std::string& indent, std::string& out, const std::string& key,
                   const std::vector<std::string>& items);

// What the list box and the combo box keep and set alike: the items and the
// selection, and the face's size, margins, CG name, text look and character
// spacing.
class CListModelBase {
public:
  // ---- items and selection ------------------------------------------------------------
  int32_t GetItemCount() const { return int32_t(m_items.size()); }
  // The empty item outside 0..count − 1.
  const std::string& GetItem(int32_t index) const;
  const std::string& GetEmptyItem() const { return m_emptyItem; }
  const std::vector<std::string>& GetItems() const { return m_items; }
  // Index clamped to 0..count; the selection is not adjusted; changed.
  void InsertItem(int32_t index, const std::string& text);
  // Appended; changed.
  void AddItem(const std::string& text);
  // Nothing outside 0..count − 1; otherwise changed (also for an equal text).
  void SetItem(int32_t index, const std::string& text);
  // Nothing outside 0..count − 1; otherwise removed, then SetSelection
  // (index − 1) whatever was selected; changed.
  void RemoveItem(int32_t index);
  // All items go, the selection stays as it was; changed.
  void ClearItems();
  // The items replaced as they are; changed.
  void SetItems(const std::vector<std::string>& items);
  // Limited to at most count − 1, a negative result −1; changed on a change.
  void SetSelection(int32_t index);
  int32_t GetSelection() const { return m_selection; }

  // ---- geometry and look (changed only when a value differs) --------------------------
  void SetSize(int32_t width, int32_t height) { m_face.SetSize(width, height, m_changed); }
  int32_t GetWidth() const { return m_face.width; }
  int32_t GetHeight() const { return m_face.height; }
  void SetMargin(int32_t x, int32_t y) { m_face.SetMargin(x, y, m_changed); }
  int32_t GetMarginX() const { return m_face.marginX; }
  int32_t GetMarginY() const { return m_face.marginY; }
  void SetCGName(const std::string& name) { m_face.SetCGName(name, m_changed); }
  const std::string& GetCGName() const { return m_face.cgName; }
  // Copied whole when a drawn field differs.
  void SetFontProperty(const textsurface::CTextSurfaceProperty& property) {
    m_face.SetTextProperty(property, m_changed);
  }
  const textsurface::CTextSurfaceProperty& GetFontProperty() const { return m_face.textProperty; }
  void SetCharSpacing(int32_t spacing) { m_face.SetCharSpacing(spacing, m_changed); }
  int32_t GetCharSpacing() const { return m_face.charSpacing; }

  bool IsChanged() const { return m_changed; }
  void SetChanged(bool changed) { m_changed = changed; }

protected:
  // A face of the size, margins 8 and 2, the fresh list text look.
  CListModelBase(int32_t width, int32_t height);
  ~CListModelBase() = default;
  CListModelBase(const CListModelBase&) = default;
  CListModelBase& operator=(const CListModelBase&) = default;

  std::string m_emptyItem;
  SWidgetFace m_face;
  std::vector<std::string> m_items;
  int32_t m_selection = -1;
  bool m_changed = true;
};

class CGUIListBoxModel : public CListModelBase {
public:
  // 200 x 150, rows 16 high.
  CGUIListBoxModel() : CListModelBase(200, 150) {}

  // Stored as given; the script library limits it (below 2 → 1).
  void SetRowHeight(int32_t height);
  int32_t GetRowHeight() const { return m_rowHeight; }
  // The row height as the rows use it: at least 1.
  int32_t GetUsableRowHeight() const { return m_rowHeight < 1 ? 1 : m_rowHeight; }
  void SetScrollPos(int32_t position);
  int32_t GetScrollPos() const { return m_scrollPos; }

  bool Save(fileimage::CFileImageMaker& writer) const;
  // False when the record ends early (the fields read before stay set);
  // changed.
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader);
  bool Dump(const std::string& indent, std::string& out) const;
  // Missing keys read as 0, 0.0 or empty; colours clamped to 0..255; changed.
  bool ReadEX(const common::CEXTreeReader& tree);

private:
  int32_t m_rowHeight = 16;
  int32_t m_scrollPos = 0;

  // The dump's and the EX data's keys.
  static const std::vector<SWidgetKey<CGUIListBoxModel>>& Keys();
};

// Where a list box lies on the screen, in view pixels: the top-left corner
// of its rows and the view pixels one of its own pixels takes across and
// down (negative when it is drawn flipped).
struct SListBoxScreenFrame {
  float left = 0.0f;
  float top = 0.0f;
  float unitX = 1.0f;
  float unitY = 1.0f;
};

class CGUIListBoxView final : public CGUIWidgetView {
public:
  CGUIListBoxView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner);
  bool TakesWheel() const override { return true; }

  // MouseMove from the background ends keyboard mode; the wheel moves the
  // window 3 rows per notch; a left or right click on a row selects it and
  // raises Selected (index) with the click's sender.  Every event is passed
  // on.
  void OnEvent(IEventSender* sender, const IEventArgs& args) override;
  void Update(int32_t elapsed, const SPartsDrawState& state, int32_t extraWidth, int32_t extraHeight) override;
  // (width, height) for every state.
  void GetSize(int32_t& width, int32_t& height, int32_t state) const override;
  bool Save(fileimage::CFileImageMaker& writer) const override { return m_model.Save(writer); }
  // Neither raises Created; the loaded selection is taken as seen (no
  // scrolling to it) and the scroll bar gets the loaded position.
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader) override;
  bool Dump(const std::string& indent, std::string& out, const PartsNameOf&) const override {
    return m_model.Dump(indent, out);
  }
  bool ReadEX(int32_t partsVersion, int32_t activityVersion, const common::CEXTreeReader& tree,
              const PartsNumberOf& numberOf) override;

  // ---- what the script library and the combo box drive ---------------------------------
  // The scroll bar gets the position (clamped there); the model stores it
  // unchanged until the next shown update replaces it by the bar's.
  void SetScrollPos(int32_t position);
  // Keyboard mode on; the cursor limited to 0..count − 1 (0 when empty);
  // the window scrolls to show it.
  void MoveCursor(int32_t index);
  // Scrolls to the new selection at the next shown update; the model's
  // SetSelection; the cursor takes the index as given; Selected (the stored
  // selection) without a sender.
  void SelectAndNotify(int32_t index);
  int32_t GetCursor() const { return m_cursor; }
  // The cursor's item, or the empty item.
  const std::string& GetCursorItem() const { return m_model.GetItem(m_cursor); }
  bool IsKeyboardMode() const { return m_keyboardMode; }
  // The visible rows: min(height ÷ row height, count).
  int32_t GetVisibleRowCount() const;

  CGUIListBoxModel& Model() { return m_model; }
  const CGUIListBoxModel& Model() const { return m_model; }
  CGUIComponent& Background() const { return *m_background; }
  CGUIComponent& SelectionHighlight() const { return *m_selectionHighlight; }
  CGUIComponent& CursorHighlight() const { return *m_cursorHighlight; }
  CGUIComponent& ScrollbarPart() const { return *m_scrollbar; }
  // The scroll bar sub-part's view, made vertical first when it is not.
  CGUIScrollbarView& Scrollbar() const;
  const std::vector<CGUIComponent*>& Rows() const { return m_rows; }
  // The row slot the first of Rows() stands on (0 at the box's top).
  int32_t GetFirstRowSlot() const { return m_firstRow; }
  // The box's row slots: min(max(height, 64) ÷ row height, count).
  int32_t GetRowSlotCount() const;

private:
  ~CGUIListBoxView() override = default;
  void Rebuild(const SPartsDrawState& state);
  void BuildHighlight(CGUIComponent& part, int32_t red, int32_t green, int32_t blue);
  void BuildBackground(int32_t height);
  void UpdateRows(const SPartsDrawState& state);
  SListBoxScreenFrame ScreenFrame(const SPartsDrawState& state) const;
  // Makes a row for each slot that can be seen where the box is drawn and
  // notes the first of those slots.
  void FitRows(const SPartsDrawState& state);
  void StyleRow(CGUIComponent& row);
  // Whether a point in view pixels lies over the rows whose top-left is
  // given, drawn at the frame's scale; `row` is the item there, or -1 past
  // the items.
  bool RowUnder(float x, float y, float left, float top, const SListBoxScreenFrame& frame, int32_t& row) const;
  void ScrollByWheel(const IEventArgs& args);
  void SelectByClick(IEventSender* sender, const IEventArgs& args);

  int32_t m_cursor = -1;
  int32_t m_seenSelection = -1;
  CGUIComponent* m_background;
  CGUIComponent* m_selectionHighlight;
  CGUIComponent* m_cursorHighlight;
  CGUIComponent* m_scrollbar;
  std::vector<CGUIComponent*> m_rows;
  int32_t m_firstRow = 0;
  CGUIListBoxModel m_model;
  bool m_scrollToSelection = false;
  bool m_keyboardMode = false;
};

// A new list box view; the pointer holds its one reference.
CGUIView* CreateListBoxView(SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner);

}  // namespace partsengine
