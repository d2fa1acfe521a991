// "PartsEngine" panel, form, form group and user component functions.
// Every function gives the parts (made when missing) the view of its widget
// first, replacing a view of another kind; a number below 1 makes setters
// do nothing, getters answer 0, false or "" and reference getters write
// nothing.  A setter marks the model changed only when a value differs,
// unless its comment says otherwise; the widget applies a changed model at
// its next update.
#include "parts/core/partsnumber.h"
#include "parts/gui/form.h"
#include "parts/gui/formgroup.h"
#include "parts/gui/panel.h"
#include "parts/gui/scrollbar.h"
#include "parts/gui/usercomponent.h"
#include "parts/scriptlib/partsbodies.h"
#include "parts/scriptlib/widgetaccess.h"

namespace partsengine::script {
namespace {

constexpr CWidgetAccess<CGUIPanelView> kPanel(kPartsTypePanel);
constexpr CWidgetAccess<CGUIFormView> kForm(kPartsTypeForm);
constexpr CWidgetAccess<CGUIFormGroupView> kFormGroup(kPartsTypeFormGroup);
constexpr CWidgetAccess<CGUIUserComponentView> kUserComponent(kPartsTypeUserComponent);

int32_t PanelField(int32_t parts, int32_t (CGUIPanelModel::*get)(int32_t) const, int32_t index) {
  return kPanel.Read(parts, 0, [&](const CGUIPanelModel& m) { return (m.*get)(index); });
}

// One fade band: a value other than the stored one is stored, below 1 as 0.
void SetPanelGradient(int32_t parts, int32_t side, int32_t value) {
  if (CGUIPanelView* panel = kPanel.View(parts))
    panel->Model().SetGradient(side, value);
}

// The form's scroll bar child of that direction, kept a scroll bar of it;
// null without a form.
CGUIScrollbarView* FormScrollbarOf(int32_t parts, bool vertical) {
  CGUIFormView* form = kForm.View(parts);
  if (!form)
    return nullptr;
  return vertical ? &form->VerticalScrollbar() : &form->HorizontalScrollbar();
}
void SetFormScrollPos(int32_t parts, bool vertical, int32_t pos) {
  if (CGUIScrollbarView* bar = FormScrollbarOf(parts, vertical))
    bar->Model().SetScrollPos(pos);
}
int32_t GetFormScrollPos(int32_t parts, bool vertical) {
  const CGUIScrollbarView* bar = FormScrollbarOf(parts, vertical);
  return bar ? bar->Model().GetScrollPos() : 0;
}
// The linked parts' length along the bar while the link names an existing
// parts with a view, else the stored amount.
int32_t GetFormScrollTotal(int32_t parts, bool vertical) {
  const CGUIScrollbarView* bar = FormScrollbarOf(parts, vertical);
  return bar ? bar->GetTotal() : 0;
}
int32_t GetFormScrollVisible(int32_t parts, bool vertical) {
  const CGUIScrollbarView* bar = FormScrollbarOf(parts, vertical);
  return bar ? bar->GetDisplay() : 0;
}

}  // namespace

// ---- panel -------------------------------------------------------------------------------

void SetPanelSize(int32_t parts, int32_t width, int32_t height) {
  if (CGUIPanelView* panel = kPanel.View(parts))
    panel->Model().SetSize(width, height);
}

// Stored unclamped; all four when any differs.
void SetPanelColor(int32_t parts, int32_t red, int32_t green, int32_t blue, int32_t alpha) {
  if (CGUIPanelView* panel = kPanel.View(parts))
    panel->Model().SetColor(red, green, blue, alpha);
}
int32_t GetPanelColorR(int32_t parts) { return PanelField(parts, &CGUIPanelModel::GetColor, 0); }
int32_t GetPanelColorG(int32_t parts) { return PanelField(parts, &CGUIPanelModel::GetColor, 1); }
int32_t GetPanelColorB(int32_t parts) { return PanelField(parts, &CGUIPanelModel::GetColor, 2); }
int32_t GetPanelColorA(int32_t parts) { return PanelField(parts, &CGUIPanelModel::GetColor, 3); }

// The fade bands: 1 top, 2 bottom, 3 left, 4 right.
void SetPanelAlphaGradation1(int32_t parts, int32_t value) { SetPanelGradient(parts, 0, value); }
void SetPanelAlphaGradation2(int32_t parts, int32_t value) { SetPanelGradient(parts, 1, value); }
void SetPanelAlphaGradation3(int32_t parts, int32_t value) { SetPanelGradient(parts, 2, value); }
void SetPanelAlphaGradation4(int32_t parts, int32_t value) { SetPanelGradient(parts, 3, value); }
int32_t GetPanelAlphaGradation1(int32_t parts) { return PanelField(parts, &CGUIPanelModel::GetGradient, 0); }
int32_t GetPanelAlphaGradation2(int32_t parts) { return PanelField(parts, &CGUIPanelModel::GetGradient, 1); }
int32_t GetPanelAlphaGradation3(int32_t parts) { return PanelField(parts, &CGUIPanelModel::GetGradient, 2); }
int32_t GetPanelAlphaGradation4(int32_t parts) { return PanelField(parts, &CGUIPanelModel::GetGradient, 3); }

// ---- form: closing -------------------------------------------------------------------------

// The form's next update raises Closing and the one after hides the form.
// No changed mark: nothing is rebuilt for it.
void CloseForm(int32_t parts) {
  kForm.Change(parts, [](CGUIFormModel& m) { m.SetCloseStep(1); });
}
// Before the next update: no Closing; between Closing and the hiding: the
// form stays shown.
void CancelFormClose(int32_t parts) {
  kForm.Change(parts, [](CGUIFormModel& m) { m.SetCloseStep(0); });
}

// ---- form: size --------------------------------------------------------------------------

// Clamped between the minimum and the maximum size.
void SetFormSize(int32_t parts, int32_t width, int32_t height) {
  if (CGUIFormView* form = kForm.View(parts))
    form->SetSizeClamped(width, height);
}
// At least 50 by 24 and at most the maximum; the size is clamped again.
void SetFormMinSize(int32_t parts, int32_t width, int32_t height) {
  kForm.Change(parts, [&](CGUIFormModel& m) { m.SetMinimumSize(width, height); });
}
int32_t GetFormMinWidth(int32_t parts) {
  return kForm.Read(parts, 0, [](const CGUIFormModel& m) { return m.GetMinimumWidth(); });
}
int32_t GetFormMinHeight(int32_t parts) {
  return kForm.Read(parts, 0, [](const CGUIFormModel& m) { return m.GetMinimumHeight(); });
}
// At most 2000 each way and at least the minimum; the size is clamped again.
void SetFormMaxSize(int32_t parts, int32_t width, int32_t height) {
  kForm.Change(parts, [&](CGUIFormModel& m) { m.SetMaximumSize(width, height); });
}
int32_t GetFormMaxWidth(int32_t parts) {
  return kForm.Read(parts, 0, [](const CGUIFormModel& m) { return m.GetMaximumWidth(); });
}
int32_t GetFormMaxHeight(int32_t parts) {
  return kForm.Read(parts, 0, [](const CGUIFormModel& m) { return m.GetMaximumHeight(); });
}

// Whether the edges resize the form; no changed mark.
void SetFormResizable(int32_t parts, bool resizable) {
  kForm.Change(parts, [&](CGUIFormModel& m) { m.SetResizeAllowed(resizable); });
}
bool IsFormResizable(int32_t parts) {
  return kForm.Read(parts, false, [](const CGUIFormModel& m) { return m.IsResizeAllowed(); });
}

// ---- form: caption and colours ------------------------------------------------------------

void SetFormTitleBarExtra(int32_t parts, int32_t value) {
  kForm.Change(parts, [&](CGUIFormModel& m) { m.SetTitleBarExtra(value); });
}
int32_t GetFormTitleBarExtra(int32_t parts) {
  return kForm.Read(parts, 0, [](const CGUIFormModel& m) { return m.GetTitleBarExtra(); });
}

void SetFormIcon(int32_t parts, const std::string& name) {
  kForm.Change(parts, [&](CGUIFormModel& m) { m.SetIconName(name); });
}
std::string GetFormIcon(int32_t parts) {
  return kForm.Read(parts, std::string(), [](const CGUIFormModel& m) { return m.GetIconName(); });
}
void SetFormTitle(int32_t parts, const std::string& title) {
  kForm.Change(parts, [&](CGUIFormModel& m) { m.SetTitle(title); });
}
std::string GetFormTitle(int32_t parts) {
  return kForm.Read(parts, std::string(), [](const CGUIFormModel& m) { return m.GetTitle(); });
}

// Stored unclamped; all three when any differs.
void SetFormCaptionColor(int32_t parts, int32_t red, int32_t green, int32_t blue) {
  kForm.Change(parts, [&](CGUIFormModel& m) { m.SetCaptionColor(red, green, blue); });
}
int32_t GetFormCaptionColorR(int32_t parts) {
  return kForm.Read(parts, 0, [](const CGUIFormModel& m) { return m.GetCaptionColor(0); });
}
int32_t GetFormCaptionColorG(int32_t parts) {
  return kForm.Read(parts, 0, [](const CGUIFormModel& m) { return m.GetCaptionColor(1); });
}
int32_t GetFormCaptionColorB(int32_t parts) {
  return kForm.Read(parts, 0, [](const CGUIFormModel& m) { return m.GetCaptionColor(2); });
}
void SetFormClientColor(int32_t parts, int32_t red, int32_t green, int32_t blue) {
  kForm.Change(parts, [&](CGUIFormModel& m) { m.SetClientColor(red, green, blue); });
}
int32_t GetFormClientColorR(int32_t parts) {
  return kForm.Read(parts, 0, [](const CGUIFormModel& m) { return m.GetClientColor(0); });
}
int32_t GetFormClientColorG(int32_t parts) {
  return kForm.Read(parts, 0, [](const CGUIFormModel& m) { return m.GetClientColor(1); });
}
int32_t GetFormClientColorB(int32_t parts) {
  return kForm.Read(parts, 0, [](const CGUIFormModel& m) { return m.GetClientColor(2); });
}

// Folding keeps the height to restore; unfolding gives it back.
void SetFormFolded(int32_t parts, bool folded) {
  kForm.Change(parts, [&](CGUIFormModel& m) { m.SetFolded(folded); });
}
bool IsFormFolded(int32_t parts) {
  return kForm.Read(parts, false, [](const CGUIFormModel& m) { return m.IsFolded(); });
}

void SetFormCloseButtonEnabled(int32_t parts, bool enabled) {
  kForm.Change(parts, [&](CGUIFormModel& m) { m.SetCloseButtonEnabled(enabled); });
}
bool IsFormCloseButtonEnabled(int32_t parts) {
  return kForm.Read(parts, false, [](const CGUIFormModel& m) { return m.IsCloseButtonEnabled(); });
}

// ---- form: scroll bars ---------------------------------------------------------------------

// Clamped to 0..(total - visible) by the bar.
void SetFormVScrollPos(int32_t parts, int32_t pos) { SetFormScrollPos(parts, true, pos); }
int32_t GetFormVScrollPos(int32_t parts) { return GetFormScrollPos(parts, true); }
int32_t GetFormVScrollTotal(int32_t parts) { return GetFormScrollTotal(parts, true); }
int32_t GetFormVScrollVisible(int32_t parts) { return GetFormScrollVisible(parts, true); }
void SetFormHScrollPos(int32_t parts, int32_t pos) { SetFormScrollPos(parts, false, pos); }
int32_t GetFormHScrollPos(int32_t parts) { return GetFormScrollPos(parts, false); }
int32_t GetFormHScrollTotal(int32_t parts) { return GetFormScrollTotal(parts, false); }
int32_t GetFormHScrollVisible(int32_t parts) { return GetFormScrollVisible(parts, false); }

// ---- form group ------------------------------------------------------------------------------
// A group is one docked cluster of forms: its member lists are its columns
// (parts numbers, top to bottom) and its four flags pin it to the screen's
// top, bottom, left and right edge.

int32_t GetFormGroupCount(int32_t parts) {
  return kFormGroup.Read(parts, 0, [](const CGUIFormGroupModel& m) { return m.GetEntryCount(); });
}

// All false for a group outside the list; a reference that names no
// variable is skipped.
void GetFormGroupFlags(int32_t parts, int32_t group, CRefBool top, CRefBool bottom, CRefBool left, CRefBool right) {
  const CGUIFormGroupView* view = kFormGroup.View(parts);
  if (!view)
    return;
  bool flags[4] = {false, false, false, false};
  view->Model().GetEntryFlags(group, flags[0], flags[1], flags[2], flags[3]);
  top.Set(flags[0]);
  bottom.Set(flags[1]);
  left.Set(flags[2]);
  right.Set(flags[3]);
}

// 0 for any index outside the lists.
int32_t GetFormGroupListCount(int32_t parts, int32_t group) {
  return kFormGroup.Read(parts, 0, [&](const CGUIFormGroupModel& m) { return m.GetColumnCount(group); });
}
int32_t GetFormGroupListLength(int32_t parts, int32_t group, int32_t list) {
  return kFormGroup.Read(parts, 0, [&](const CGUIFormGroupModel& m) { return m.GetMemberCount(group, list); });
}
int32_t GetFormGroupMember(int32_t parts, int32_t group, int32_t list, int32_t index) {
  return kFormGroup.Read(parts, 0, [&](const CGUIFormGroupModel& m) { return m.GetMember(group, list, index); });
}

void ClearFormGroups(int32_t parts) {
  if (CGUIFormGroupView* view = kFormGroup.View(parts))
    view->Model().Entries().clear();
}

// Top and bottom: bottom wins; left and right: right wins.  Nothing for a
// group outside the list.
void SetFormGroupFlags(int32_t parts, int32_t group, bool top, bool bottom, bool left, bool right) {
  if (CGUIFormGroupView* view = kFormGroup.View(parts))
    view->Model().SetEntryFlags(group, top, bottom, left, right);
}

// The group's member lists are emptied; the group and its flags stay.
void ClearFormGroup(int32_t parts, int32_t group) {
  CGUIFormGroupView* view = kFormGroup.View(parts);
  if (!view || group < 0 || group >= view->Model().GetEntryCount())
    return;
  view->Model().Entries()[size_t(group)].columns.clear();
}

// For a group inside the list the member first leaves its place (a list it
// empties goes, and a group it empties, so later groups move down); then,
// when the group index still names a group with that list, it joins the
// end of the list.
void AddFormGroupMember(int32_t parts, int32_t group, int32_t list, int32_t member) {
  if (CGUIFormGroupView* view = kFormGroup.View(parts))
    view->Model().AddMember(group, list, member);
}

// ---- user component --------------------------------------------------------------------------

// No changed mark: the name drives nothing that is drawn.
void SetUserComponentName(int32_t parts, const std::string& name) {
  if (CGUIUserComponentView* view = kUserComponent.View(parts))
    view->Model().SetName(name);
}
std::string GetUserComponentName(int32_t parts) {
  return kUserComponent.Read(parts, std::string(), [](const CGUIUserComponentModel& m) { return m.GetName(); });
}

// Made when missing, replaced otherwise.
void SetUserComponentData(int32_t parts, const std::string& key, const std::string& value) {
  if (CGUIUserComponentView* view = kUserComponent.View(parts))
    view->Model().SetData(key, value);
}
// "" for a key never set (which is not added).
std::string GetUserComponentData(int32_t parts, const std::string& key) {
  return kUserComponent.Read(parts, std::string(), [&](const CGUIUserComponentModel& m) { return m.GetData(key); });
}

}  // namespace partsengine::script
