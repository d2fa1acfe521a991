// "PartsEngine" combo box functions (widget code 6), with the list box's
// character spacing (code 5) ahead of them.  Each takes the parts' view of
// its code (a parts with another view gets a fresh one first); a number
// below 1 names no widget: setters do nothing, getters answer 0, false or
// "".  Every setter stores and marks the widget for a
// rebuild at the next frame update only when a value differs.
//
// The combo box keeps its own copy of the items and of the list settings;
// the item functions and the selection change the combo box first, then its
// drop-down list box, which keeps a copy of its own.  The list's remaining
// settings reach the list box when the combo box rebuilds.
#include "parts/core/partsnumber.h"
#include "parts/gui/combobox.h"
#include "parts/gui/listbox.h"
#include "parts/scriptlib/partsbodies.h"
#include "parts/scriptlib/scriptvalues.h"
#include "parts/scriptlib/widgetaccess.h"

namespace partsengine::script {
namespace {

constexpr CWidgetAccess<CGUIComboBoxView> kComboBox(kPartsTypeComboBox);
// The list box model behind rows 400 and 401.
constexpr CWidgetAccess<CGUIListBoxView> kCharSpacingListBox(kPartsTypeListBox);

}  // namespace

// ---- the list box's character spacing ------------------------------------------------

void SetListBoxCharSpacing(int32_t parts, int32_t spacing) {
  if (CGUIListBoxModel* model = kCharSpacingListBox.Model(parts))
    model->SetCharSpacing(spacing);
}

int32_t GetListBoxCharSpacing(int32_t parts) {
  const CGUIListBoxModel* model = kCharSpacingListBox.Model(parts);
  return model ? model->GetCharSpacing() : 0;
}

// ---- the field ---------------------------------------------------------------------

void SetComboBoxSize(int32_t parts, int32_t width, int32_t height) {
  if (CGUIComboBoxModel* model = kComboBox.Model(parts))
    model->SetSize(width, height);
}

void SetComboBoxMargin(int32_t parts, int32_t x, int32_t y) {
  if (CGUIComboBoxModel* model = kComboBox.Model(parts))
    model->SetMargin(x, y);
}

int32_t GetComboBoxMarginX(int32_t parts) {
  return kComboBox.Read(parts, 0, [](const CGUIComboBoxModel& m) { return m.GetMarginX(); });
}
int32_t GetComboBoxMarginY(int32_t parts) {
  return kComboBox.Read(parts, 0, [](const CGUIComboBoxModel& m) { return m.GetMarginY(); });
}

void SetComboBoxCGName(int32_t parts, const std::string& name) {
  if (CGUIComboBoxModel* model = kComboBox.Model(parts))
    model->SetCGName(name);
}

std::string GetComboBoxCGName(int32_t parts) {
  return kComboBox.Read(parts, std::string(), [](const CGUIComboBoxModel& m) { return m.GetCGName(); });
}

// The field's text; a choice in the list replaces it.
void SetComboBoxText(int32_t parts, const std::string& text) {
  if (CGUIComboBoxModel* model = kComboBox.Model(parts))
    model->SetText(text);
}

std::string GetComboBoxText(int32_t parts) {
  return kComboBox.Read(parts, std::string(), [](const CGUIComboBoxModel& m) { return m.GetText(); });
}

// The font's colours are clamped to 0..255.
void SetComboBoxFont(int32_t parts, int32_t type, int32_t size, int32_t red, int32_t green, int32_t blue, float weight,
                     int32_t edgeRed, int32_t edgeGreen, int32_t edgeBlue, float edgeWidth) {
  if (CGUIComboBoxModel* model = kComboBox.Model(parts))
    model->SetFontProperty(
        MakeTextProperty(type, size, red, green, blue, weight, edgeRed, edgeGreen, edgeBlue, edgeWidth));
}

// Nothing written unless all ten references name variables.
void GetComboBoxFont(int32_t parts, CRefInt type, CRefInt size, CRefInt red, CRefInt green, CRefInt blue,
                     CRefFloat weight, CRefInt edgeRed, CRefInt edgeGreen, CRefInt edgeBlue, CRefFloat edgeWidth) {
  if (const CGUIComboBoxModel* model = kComboBox.Model(parts))
    SFontRefs{type, size, red, green, blue, weight, edgeRed, edgeGreen, edgeBlue, edgeWidth}.WriteAllOrNothing(
        model->GetFontProperty());
}

void SetComboBoxCharSpacing(int32_t parts, int32_t spacing) {
  if (CGUIComboBoxModel* model = kComboBox.Model(parts))
    model->SetCharSpacing(spacing);
}

int32_t GetComboBoxCharSpacing(int32_t parts) {
  return kComboBox.Read(parts, 0, [](const CGUIComboBoxModel& m) { return m.GetCharSpacing(); });
}

// ---- the drop-down list's settings ----------------------------------------------------

// The open list's height in pixels; a negative height is ignored.
void SetComboBoxListSize(int32_t parts, int32_t size) {
  if (size < 0)
    return;
  if (CGUIComboBoxModel* model = kComboBox.Model(parts))
    model->SetListHeight(size);
}

// Heights below 1 are stored as 1.
void SetComboBoxListRowHeight(int32_t parts, int32_t height) {
  if (CGUIComboBoxView* view = kComboBox.View(parts))
    view->SetListRowHeight(height);
}

int32_t GetComboBoxListSize(int32_t parts) {
  return kComboBox.Read(parts, 0, [](const CGUIComboBoxModel& m) { return m.GetListHeight(); });
}

int32_t GetComboBoxListRowHeight(int32_t parts) {
  return kComboBox.Read(parts, 0, [](const CGUIComboBoxModel& m) { return m.GetListRowHeight(); });
}

void SetComboBoxListMargin(int32_t parts, int32_t x, int32_t y) {
  if (CGUIComboBoxModel* model = kComboBox.Model(parts))
    model->SetListMargin(x, y);
}

int32_t GetComboBoxListMarginX(int32_t parts) {
  return kComboBox.Read(parts, 0, [](const CGUIComboBoxModel& m) { return m.GetListMarginX(); });
}
int32_t GetComboBoxListMarginY(int32_t parts) {
  return kComboBox.Read(parts, 0, [](const CGUIComboBoxModel& m) { return m.GetListMarginY(); });
}

// Stored as given; the list box then scrolls there, its scroll bar keeping
// the position within its range.
void SetComboBoxListScrollPos(int32_t parts, int32_t position) {
  if (CGUIComboBoxView* view = kComboBox.View(parts))
    view->SetListScrollPos(position);
}

// The stored position; a frame update takes the list box's own.
int32_t GetComboBoxListScrollPos(int32_t parts) {
  return kComboBox.Read(parts, 0, [](const CGUIComboBoxModel& m) { return m.GetListScrollPos(); });
}

void SetComboBoxListFont(int32_t parts, int32_t type, int32_t size, int32_t red, int32_t green, int32_t blue,
                         float weight, int32_t edgeRed, int32_t edgeGreen, int32_t edgeBlue, float edgeWidth) {
  if (CGUIComboBoxModel* model = kComboBox.Model(parts))
    model->SetListFontProperty(
        MakeTextProperty(type, size, red, green, blue, weight, edgeRed, edgeGreen, edgeBlue, edgeWidth));
}

void GetComboBoxListFont(int32_t parts, CRefInt type, CRefInt size, CRefInt red, CRefInt green, CRefInt blue,
                         CRefFloat weight, CRefInt edgeRed, CRefInt edgeGreen, CRefInt edgeBlue, CRefFloat edgeWidth) {
  if (const CGUIComboBoxModel* model = kComboBox.Model(parts))
    SFontRefs{type, size, red, green, blue, weight, edgeRed, edgeGreen, edgeBlue, edgeWidth}.WriteAllOrNothing(
        model->GetListFontProperty());
}

void SetComboBoxListCharSpacing(int32_t parts, int32_t spacing) {
  if (CGUIComboBoxModel* model = kComboBox.Model(parts))
    model->SetListCharSpacing(spacing);
}

int32_t GetComboBoxListCharSpacing(int32_t parts) {
  return kComboBox.Read(parts, 0, [](const CGUIComboBoxModel& m) { return m.GetListCharSpacing(); });
}

// Open: the list box sub-part is both shown and shown in the editor.
bool IsComboBoxListShown(int32_t parts) {
  const CGUIComboBoxView* view = kComboBox.View(parts);
  return view != nullptr && view->IsListOpen();
}

// ---- items and selection ---------------------------------------------------------------

void AddComboBoxItem(int32_t parts, const std::string& text) {
  if (CGUIComboBoxView* view = kComboBox.View(parts))
    view->AddItem(text);
}

// Before the index limited to 0..count; the selection stays.
void InsertComboBoxItem(int32_t parts, int32_t index, const std::string& text) {
  if (CGUIComboBoxView* view = kComboBox.View(parts))
    view->InsertItem(index, text);
}

// Nothing outside 0..count - 1.
void SetComboBoxItem(int32_t parts, int32_t index, const std::string& text) {
  if (CGUIComboBoxView* view = kComboBox.View(parts))
    view->SetItem(index, text);
}

int32_t GetComboBoxItemCount(int32_t parts) {
  return kComboBox.Read(parts, 0, [](const CGUIComboBoxModel& m) { return m.GetItemCount(); });
}

// "" outside 0..count - 1.
std::string GetComboBoxItem(int32_t parts, int32_t index) {
  return kComboBox.Read(parts, std::string(), [index](const CGUIComboBoxModel& m) { return m.GetItem(index); });
}

// Nothing outside 0..count - 1; otherwise the item before the removed one
// becomes the selection (none for the first).
void RemoveComboBoxItem(int32_t parts, int32_t index) {
  if (CGUIComboBoxView* view = kComboBox.View(parts))
    view->RemoveItem(index);
}

// All items go; the selection index stays as it was.
void ClearComboBoxItems(int32_t parts) {
  if (CGUIComboBoxView* view = kComboBox.View(parts))
    view->ClearItems();
}

// The selection limited to -1..count - 1 in the combo box, then in the list
// box, which keeps the index as given for its cursor and tells the script
// Selected with its new selection, also for a negative index.
void SelectComboBoxItem(int32_t parts, int32_t index) {
  if (CGUIComboBoxView* view = kComboBox.View(parts))
    view->Select(index);
}

// -1: none selected.
int32_t GetComboBoxSelectedIndex(int32_t parts) {
  return kComboBox.Read(parts, 0, [](const CGUIComboBoxModel& m) { return m.GetSelection(); });
}

}  // namespace partsengine::script
