/*
 * Implements the shared widget view. Events from the sub-parts reach this view through the
 * component set's subject, pass through OnEvent to the view's own subject, and from there go to
 * the owning component. Focus, widths, heights and placement all work from the set's sub-parts and
 * from the size GetSize gives for state 1.
 */
#include "parts/gui/widgetview.h"

#include "parts/core/component.h"
#include "parts/core/partsview.h"
#include "parts/core/sprite.h"

namespace partsengine {

void GetWidgetOriginOffset(int32_t originMode, int32_t width, int32_t height, int32_t& x, int32_t& y) {
  x = GetAnchorOffsetX(originMode, width);
  y = GetAnchorOffsetY(originMode, height);
}

CGUIWidgetView::CGUIWidgetView(int32_t type, SSpriteContext* context, CPartsListTable* registry, CGUIComponent& owner,
                               std::initializer_list<int32_t> masked)
    : m_set(context, registry, &owner), m_type(type), m_owner(&owner), m_context(context) {
  // The masks are set before any observer is attached, so a masked event is held back from the
  // start.
  for (int32_t event : masked)
    m_subject.SetMasked(event, true);
  m_subject.SetSource(&owner);
  m_set.Subject().AddObserver(this);
  m_subject.AddObserver(&owner);
}

// Detaches from the set's subject so that the set no longer calls back into a destroyed view.
CGUIWidgetView::~CGUIWidgetView() { m_set.Subject().RemoveObserver(this); }

void CGUIWidgetView::OnEvent(IEventSender*, const IEventArgs& args) { m_subject.Notify(args); }

void CGUIWidgetView::SetFocus(bool on) {
  if (!on) {
    m_set.ClearFocus();
    return;
  }
  CGUIComponent* first = nullptr;
  // ForEach visits every sub-part but keeps only the first, so an empty set passes null to
  // SetFocusTo.
  m_set.ForEach([&](CGUIComponent& part) {
    if (first == nullptr)
      first = &part;
  });
  m_set.SetFocusTo(first);
}

// The state argument is ignored: width and height both come from GetSize for state 1.
int32_t CGUIWidgetView::GetWidth(int32_t) const {
  int32_t width = 0, height = 0;
  GetSize(width, height, 1);
  return width;
}

int32_t CGUIWidgetView::GetHeight(int32_t) const {
  int32_t width = 0, height = 0;
  GetSize(width, height, 1);
  return height;
}

CGUIComponent* CGUIWidgetView::AddSubPart() {
  CGUIComponent* part = m_set.AddComponent();
  part->SetType(kPartsTypeLowLevel, 1);
  return part;
}

CGUIPartsView& CGUIWidgetView::PartsViewOf(CGUIComponent& part) { return *part.GetPartsView(); }

void CGUIWidgetView::NotifyCreated() {
  // Once sent, Created goes nowhere.
  if (m_subject.IsCreatedSent())
    return;
  SCreatedEventArgs created;
  m_subject.Notify(created);
}

void CGUIWidgetView::PlaceAtOrigin(CGUIComponent& part) {
  int32_t x = 0, y = 0;
  // The offset is computed from the widget's current state-1 size.
  GetWidgetOriginOffset(m_owner->Model().originMode, GetWidth(1), GetHeight(1), x, y);
  part.Model().x = float(x);
  part.Model().y = float(y);
}

}  // namespace partsengine
