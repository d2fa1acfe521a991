// "PartsEngine" scroll bar functions: the vertical bar (widget code 2) and
// the horizontal bar (code 3) have the same functions under a "V" and an "H"
// name.  Each takes the parts' scroll bar view of its direction (a parts
// with another view, a bar of the other direction included, gets a new bar
// with a fresh model first); a number below 1 names no bar: setters do
// nothing, getters answer 0, 0.0 or "".  Setters store and mark the bar for
// a rebuild at the next frame update only when a value differs; the click
// step is stored without the mark.
#include "parts/core/partsnumber.h"
#include "parts/gui/scrollbar.h"
#include "parts/scriptlib/partsbodies.h"
#include "parts/scriptlib/widgetaccess.h"

namespace partsengine::script {
namespace {

// The scroll bar kind of the direction's code (2 vertical, 3 horizontal).
CWidgetAccess<CGUIScrollbarView> ScrollbarOf(int32_t type) { return CWidgetAccess<CGUIScrollbarView>(type); }

// The size across and along the bar: a vertical bar's width is its
// breadth and its height its length, a horizontal bar's the other way.
void SetScrollbarSizeOf(int32_t parts, int32_t type, int32_t width, int32_t height) {
  if (CGUIScrollbarView* view = ScrollbarOf(type).View(parts))
    view->SetSize(width, height);
}

// A new total or visible amount pulls the position (and the rate) back
// into the new range.
void SetScrollbarTotalOf(int32_t parts, int32_t type, int32_t total) {
  if (CGUIScrollbarView* view = ScrollbarOf(type).View(parts))
    view->SetTotal(total);
}
void SetScrollbarVisibleOf(int32_t parts, int32_t type, int32_t visible) {
  if (CGUIScrollbarView* view = ScrollbarOf(type).View(parts))
    view->SetDisplay(visible);
}

// The linked parts' length along the bar (height for a vertical bar, width
// for a horizontal one) while the link names an existing parts with a view;
// else the stored amount.
int32_t GetScrollbarTotalOf(int32_t parts, int32_t type) {
  const CGUIScrollbarView* view = ScrollbarOf(type).View(parts);
  return view ? view->GetTotal() : 0;
}
int32_t GetScrollbarVisibleOf(int32_t parts, int32_t type) {
  const CGUIScrollbarView* view = ScrollbarOf(type).View(parts);
  return view ? view->GetDisplay() : 0;
}

// A setter of one model field through `set`.
template <class V>
void SetScrollbarField(int32_t parts, int32_t type, void (CGUIScrollbarModel::*set)(V), V value) {
  if (CGUIScrollbarModel* model = ScrollbarOf(type).Model(parts))
    (model->*set)(value);
}

void SetScrollbarName(int32_t parts, int32_t type, void (CGUIScrollbarModel::*set)(const std::string&),
                      const std::string& name) {
  if (CGUIScrollbarModel* model = ScrollbarOf(type).Model(parts))
    (model->*set)(name);
}

template <class T>
T GetScrollbarField(int32_t parts, int32_t type, T (CGUIScrollbarModel::*get)() const) {
  return ScrollbarOf(type).Read(parts, T(), [get](const CGUIScrollbarModel& m) { return (m.*get)(); });
}

std::string GetScrollbarName(int32_t parts, int32_t type, const std::string& (CGUIScrollbarModel::*get)() const) {
  return ScrollbarOf(type).Read(parts, std::string(), [get](const CGUIScrollbarModel& m) { return (m.*get)(); });
}

}  // namespace

using M = CGUIScrollbarModel;

// The bodies of one direction: D is V or H, TYPE its widget code.  Position
// and rate go through the model: the position is clamped to
// 0..max(total − visible, 0) and the rate follows it (1.0 for an empty
// range); a rate is limited to 0..1 and the position follows it.
// clang-format off
#define TAZRE_SCROLLBAR_BODIES(D, TYPE)                                                                                 \
  void Set##D##ScrollbarSize(int32_t parts, int32_t width, int32_t height) {                                           \
    SetScrollbarSizeOf(parts, TYPE, width, height);                                                                    \
  }                                                                                                                    \
  void Set##D##ScrollbarPrevSize(int32_t parts, int32_t size) { SetScrollbarField(parts, TYPE, &CGUIScrollbarModel::SetPrevSize, size); } \
  void Set##D##ScrollbarNextSize(int32_t parts, int32_t size) { SetScrollbarField(parts, TYPE, &CGUIScrollbarModel::SetNextSize, size); } \
  int32_t Get##D##ScrollbarPrevSize(int32_t parts) { return GetScrollbarField(parts, TYPE, &CGUIScrollbarModel::GetPrevSize); }        \
  int32_t Get##D##ScrollbarNextSize(int32_t parts) { return GetScrollbarField(parts, TYPE, &CGUIScrollbarModel::GetNextSize); }        \
  void Set##D##ScrollbarTotal(int32_t parts, int32_t total) { SetScrollbarTotalOf(parts, TYPE, total); }              \
  void Set##D##ScrollbarVisible(int32_t parts, int32_t visible) { SetScrollbarVisibleOf(parts, TYPE, visible); }      \
  void Set##D##ScrollbarPos(int32_t parts, int32_t pos) { SetScrollbarField(parts, TYPE, &CGUIScrollbarModel::SetScrollPos, pos); }    \
  void Set##D##ScrollbarRate(int32_t parts, float rate) { SetScrollbarField(parts, TYPE, &CGUIScrollbarModel::SetScrollRate, rate); }  \
  void Set##D##ScrollbarClickStep(int32_t parts, int32_t step) { SetScrollbarField(parts, TYPE, &CGUIScrollbarModel::SetStep, step); } \
  int32_t Get##D##ScrollbarTotal(int32_t parts) { return GetScrollbarTotalOf(parts, TYPE); }                          \
  int32_t Get##D##ScrollbarVisible(int32_t parts) { return GetScrollbarVisibleOf(parts, TYPE); }                      \
  int32_t Get##D##ScrollbarPos(int32_t parts) { return GetScrollbarField(parts, TYPE, &CGUIScrollbarModel::GetScrollPos); }            \
  float Get##D##ScrollbarRate(int32_t parts) { return GetScrollbarField(parts, TYPE, &CGUIScrollbarModel::GetScrollRate); }            \
  int32_t Get##D##ScrollbarClickStep(int32_t parts) { return GetScrollbarField(parts, TYPE, &CGUIScrollbarModel::GetStep); }           \
  void Set##D##ScrollbarCGName(int32_t parts, const std::string& name) {                                               \
    SetScrollbarName(parts, TYPE, &CGUIScrollbarModel::SetCGName, name);                                                                \
  }                                                                                                                    \
  std::string Get##D##ScrollbarCGName(int32_t parts) { return GetScrollbarName(parts, TYPE, &CGUIScrollbarModel::GetCGName); }         \
  void Set##D##ScrollbarPrevCGName(int32_t parts, const std::string& name) {                                           \
    SetScrollbarName(parts, TYPE, &CGUIScrollbarModel::SetPrevCGName, name);                                                            \
  }                                                                                                                    \
  std::string Get##D##ScrollbarPrevCGName(int32_t parts) { return GetScrollbarName(parts, TYPE, &CGUIScrollbarModel::GetPrevCGName); } \
  void Set##D##ScrollbarNextCGName(int32_t parts, const std::string& name) {                                           \
    SetScrollbarName(parts, TYPE, &CGUIScrollbarModel::SetNextCGName, name);                                                            \
  }                                                                                                                    \
  std::string Get##D##ScrollbarNextCGName(int32_t parts) { return GetScrollbarName(parts, TYPE, &CGUIScrollbarModel::GetNextCGName); } \
  void Set##D##ScrollbarBarCGName(int32_t parts, const std::string& name) {                                            \
    SetScrollbarName(parts, TYPE, &CGUIScrollbarModel::SetBarCGName, name);                                                             \
  }                                                                                                                    \
  std::string Get##D##ScrollbarBarCGName(int32_t parts) { return GetScrollbarName(parts, TYPE, &CGUIScrollbarModel::GetBarCGName); }   \
  void Set##D##ScrollbarBackgroundCGName(int32_t parts, const std::string& name) {                                     \
    SetScrollbarName(parts, TYPE, &CGUIScrollbarModel::SetBackgroundCGName, name);                                                      \
  }                                                                                                                    \
  std::string Get##D##ScrollbarBackgroundCGName(int32_t parts) {                                                       \
    return GetScrollbarName(parts, TYPE, &CGUIScrollbarModel::GetBackgroundCGName);                                                     \
  }                                                                                                                    \
  void Set##D##ScrollbarFlatName(int32_t parts, const std::string& name) {                                             \
    SetScrollbarName(parts, TYPE, &CGUIScrollbarModel::SetFlatName, name);                                                              \
  }                                                                                                                    \
  std::string Get##D##ScrollbarFlatName(int32_t parts) { return GetScrollbarName(parts, TYPE, &CGUIScrollbarModel::GetFlatName); }     \
  void Set##D##ScrollbarPrevFlatName(int32_t parts, const std::string& name) {                                         \
    SetScrollbarName(parts, TYPE, &CGUIScrollbarModel::SetPrevFlatName, name);                                                          \
  }                                                                                                                    \
  std::string Get##D##ScrollbarPrevFlatName(int32_t parts) {                                                           \
    return GetScrollbarName(parts, TYPE, &CGUIScrollbarModel::GetPrevFlatName);                                                         \
  }                                                                                                                    \
  void Set##D##ScrollbarNextFlatName(int32_t parts, const std::string& name) {                                         \
    SetScrollbarName(parts, TYPE, &CGUIScrollbarModel::SetNextFlatName, name);                                                          \
  }                                                                                                                    \
  std::string Get##D##ScrollbarNextFlatName(int32_t parts) {                                                           \
    return GetScrollbarName(parts, TYPE, &CGUIScrollbarModel::GetNextFlatName);                                                         \
  }                                                                                                                    \
  void Set##D##ScrollbarBarFlatName(int32_t parts, const std::string& name) {                                          \
    SetScrollbarName(parts, TYPE, &CGUIScrollbarModel::SetBarFlatName, name);                                                           \
  }                                                                                                                    \
  std::string Get##D##ScrollbarBarFlatName(int32_t parts) { return GetScrollbarName(parts, TYPE, &CGUIScrollbarModel::GetBarFlatName); } \
  void Set##D##ScrollbarBackgroundFlatName(int32_t parts, const std::string& name) {                                   \
    SetScrollbarName(parts, TYPE, &CGUIScrollbarModel::SetBackgroundFlatName, name);                                                    \
  }                                                                                                                    \
  std::string Get##D##ScrollbarBackgroundFlatName(int32_t parts) {                                                     \
    return GetScrollbarName(parts, TYPE, &CGUIScrollbarModel::GetBackgroundFlatName);                                                   \
  }                                                                                                                    \
  void Set##D##ScrollbarTotalLink(int32_t parts, int32_t link) {                                                       \
    SetScrollbarField(parts, TYPE, &CGUIScrollbarModel::SetTotalLink, link);                                                            \
  }                                                                                                                    \
  void Set##D##ScrollbarVisibleLink(int32_t parts, int32_t link) {                                                     \
    SetScrollbarField(parts, TYPE, &CGUIScrollbarModel::SetDisplayLink, link);                                                          \
  }                                                                                                                    \
  int32_t Get##D##ScrollbarTotalLink(int32_t parts) { return GetScrollbarField(parts, TYPE, &CGUIScrollbarModel::GetTotalLink); }      \
  int32_t Get##D##ScrollbarVisibleLink(int32_t parts) { return GetScrollbarField(parts, TYPE, &CGUIScrollbarModel::GetDisplayLink); }
// clang-format on

TAZRE_SCROLLBAR_BODIES(V, kPartsTypeVScrollbar)
TAZRE_SCROLLBAR_BODIES(H, kPartsTypeHScrollbar)

#undef TAZRE_SCROLLBAR_BODIES

}  // namespace partsengine::script
