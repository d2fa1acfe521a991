// "PartsEngine" list box functions (widget code 5): the box's size, row
// height, margin, CG, scroll position, items, font, selection and the view's
// cursor.  Each takes the parts' list box view (a parts with another view
// gets a new list box first, 200 x 150 with rows of 16 and no items); a
// number below 1 names no box: setters do nothing, getters answer 0, "" or
// -1 for the cursor.  The plain setters store and mark the box for a rebuild
// at the next frame update only when a value differs; the item edits mark
// it whenever they change the list.
#include "parts/core/partsnumber.h"
#include "parts/gui/listbox.h"
#include "parts/scriptlib/partsbodies.h"
#include "parts/scriptlib/scriptvalues.h"
#include "parts/scriptlib/widgetaccess.h"

namespace partsengine::script {
namespace {

constexpr CWidgetAccess<CGUIListBoxView> kListBox(kPartsTypeListBox);

}  // namespace

// A negative width or height leaves the size as it is.
void SetListBoxSize(int32_t parts, int32_t width, int32_t height) {
  if (width < 0 || height < 0)
    return;
  kListBox.Change(parts, [&](CGUIListBoxModel& m) { m.SetSize(width, height); });
}

// Rows are at least 1 pixel high.
void SetListBoxRowHeight(int32_t parts, int32_t height) {
  kListBox.Change(parts, [&](CGUIListBoxModel& m) { m.SetRowHeight(height < 1 ? 1 : height); });
}
int32_t GetListBoxRowHeight(int32_t parts) {
  return kListBox.Read(parts, 0, [](const CGUIListBoxModel& m) { return m.GetRowHeight(); });
}

void SetListBoxMargin(int32_t parts, int32_t x, int32_t y) {
  kListBox.Change(parts, [&](CGUIListBoxModel& m) { m.SetMargin(x, y); });
}
int32_t GetListBoxMarginX(int32_t parts) {
  return kListBox.Read(parts, 0, [](const CGUIListBoxModel& m) { return m.GetMarginX(); });
}
int32_t GetListBoxMarginY(int32_t parts) {
  return kListBox.Read(parts, 0, [](const CGUIListBoxModel& m) { return m.GetMarginY(); });
}

void SetListBoxCGName(int32_t parts, const std::string& name) {
  kListBox.Change(parts, [&](CGUIListBoxModel& m) { m.SetCGName(name); });
}
std::string GetListBoxCGName(int32_t parts) {
  return kListBox.Read(parts, std::string(), [](const CGUIListBoxModel& m) { return m.GetCGName(); });
}

// The box's scroll bar takes the position within its range; the box keeps
// the position as given (read back by the getter) until the next shown
// frame update takes the bar's.
void SetListBoxScrollPos(int32_t parts, int32_t position) {
  if (CGUIListBoxView* view = kListBox.View(parts))
    view->SetScrollPos(position);
}
int32_t GetListBoxScrollPos(int32_t parts) {
  return kListBox.Read(parts, 0, [](const CGUIListBoxModel& m) { return m.GetScrollPos(); });
}

// ---- items ----------------------------------------------------------------------------

void AddListBoxItem(int32_t parts, const std::string& text) {
  kListBox.Change(parts, [&](CGUIListBoxModel& m) { m.AddItem(text); });
}

// Before the index limited to 0..count: a negative index inserts first, one
// past the end appends.  The selection index stays as it was.
void InsertListBoxItem(int32_t parts, int32_t index, const std::string& text) {
  kListBox.Change(parts, [&](CGUIListBoxModel& m) { m.InsertItem(index, text); });
}

// Nothing for an index that names no item.
void SetListBoxItem(int32_t parts, int32_t index, const std::string& text) {
  kListBox.Change(parts, [&](CGUIListBoxModel& m) { m.SetItem(index, text); });
}

int32_t GetListBoxItemCount(int32_t parts) {
  return kListBox.Read(parts, 0, [](const CGUIListBoxModel& m) { return m.GetItemCount(); });
}

// "" for an index that names no item.
std::string GetListBoxItem(int32_t parts, int32_t index) {
  return kListBox.Read(parts, std::string(), [&](const CGUIListBoxModel& m) { return m.GetItem(index); });
}

// Nothing for an index that names no item; otherwise the item goes and the
// item before it (none for the first) becomes the selection, whatever was
// selected.
void RemoveListBoxItem(int32_t parts, int32_t index) {
  kListBox.Change(parts, [&](CGUIListBoxModel& m) { m.RemoveItem(index); });
}

// The selection and the cursor stay as they were, even though they no
// longer name an item.
void ClearListBoxItems(int32_t parts) {
  kListBox.Change(parts, [](CGUIListBoxModel& m) { m.ClearItems(); });
}

// ---- cursor, font, selection -----------------------------------------------------------

int32_t GetListBoxCursorIndex(int32_t parts) {
  const CGUIListBoxView* view = kListBox.View(parts);
  return view ? view->GetCursor() : -1;
}

// "" while the cursor names no item.
std::string GetListBoxCursorItem(int32_t parts) {
  const CGUIListBoxView* view = kListBox.View(parts);
  return view ? view->GetCursorItem() : std::string();
}

// The font's colours are clamped to 0..255.
void SetListBoxFont(int32_t parts, int32_t type, int32_t size, int32_t red, int32_t green, int32_t blue, float weight,
                    int32_t edgeRed, int32_t edgeGreen, int32_t edgeBlue, float edgeWidth) {
  kListBox.Change(parts, [&](CGUIListBoxModel& m) {
    m.SetFontProperty(MakeTextProperty(type, size, red, green, blue, weight, edgeRed, edgeGreen, edgeBlue, edgeWidth));
  });
}

// Nothing written unless all ten references name variables.
void GetListBoxFont(int32_t parts, CRefInt type, CRefInt size, CRefInt red, CRefInt green, CRefInt blue,
                    CRefFloat weight, CRefInt edgeRed, CRefInt edgeGreen, CRefInt edgeBlue, CRefFloat edgeWidth) {
  if (const CGUIListBoxModel* model = kListBox.Model(parts))
    SFontRefs{type, size, red, green, blue, weight, edgeRed, edgeGreen, edgeBlue, edgeWidth}.WriteAllOrNothing(
        model->GetFontProperty());
}

// The selection becomes the index limited to the items (past the end the
// last item, below 0 or in an empty list none: -1), the cursor the index as
// given, and the box scrolls to the selection at the next shown update.
// Selected goes to the script with the selection stored, also when it did
// not change.
void SelectListBoxItem(int32_t parts, int32_t index) {
  if (CGUIListBoxView* view = kListBox.View(parts))
    view->SelectAndNotify(index);
}

// -1: no item selected.
int32_t GetListBoxSelectedIndex(int32_t parts) {
  return kListBox.Read(parts, 0, [](const CGUIListBoxModel& m) { return m.GetSelection(); });
}

}  // namespace partsengine::script
