/*
 * Groups the widget sub-parts made by AddComponent (each numbered 1, owned by the set's owner) and
 * observes their events. m_hover runs parallel to m_children, holding each child's latest
 * on-cursor milliseconds or -1 when the child is not hovered. OnEvent records mouse events there,
 * drops enter, focus and created events, and passes all other events on through the set's own
 * subject. UpdateMouseOver, called each frame, turns the hover entries into one enter, on-cursor
 * and leave sequence for the whole set. The remaining methods forward calls to each child's view.
 */
#include "parts/core/componentset.h"

#include <algorithm>

#include "interfaces/imainsystem.h"
#include "interfaces/iwindowservices.h"
#include "parts/core/component.h"

namespace partsengine {

CComponentSet::CComponentSet(SSpriteContext* context, CPartsListTable* registry, CGUIComponent* owner)
    : m_context(context), m_registry(registry), m_owner(owner) {}

CComponentSet::~CComponentSet() {
  // Unsubscribing keeps a child that someone else still holds from notifying a set that no longer
  // exists.
  for (const std::shared_ptr<CGUIComponent>& child : m_children)
    child->RemoveObserver(this);
}

CGUIComponent* CComponentSet::AddComponent() {
  auto child = std::make_shared<CGUIComponent>(1, m_registry, m_context, m_owner);
  child->AddObserver(this);
  m_children.push_back(child);
  // The new child starts unhovered; this keeps m_hover the same length as m_children.
  m_hover.push_back(-1);
  return child.get();
}

void CComponentSet::RemoveComponent(CGUIComponent* component) {
  auto found = std::find_if(m_children.begin(), m_children.end(),
                            [&](const std::shared_ptr<CGUIComponent>& c) { return c.get() == component; });
  if (found == m_children.end())
    return;
  // The hover entry is erased at the child's index before the child, while found is still valid,
  // so both lists stay aligned.
  m_hover.erase(m_hover.begin() + (found - m_children.begin()));
  (*found)->RemoveObserver(this);
  m_children.erase(found);
}

int32_t CComponentSet::IndexOfSender(const IEventSender* sender) const {
  for (size_t i = 0; i < m_children.size(); ++i) {
    // A child is matched by the address of its event subject.
    if (static_cast<const IEventSender*>(&m_children[i]->Subject()) == sender)
      return int32_t(i);
  }
  return -1;
}

void CComponentSet::OnEvent(IEventSender* sender, const IEventArgs& args) {
  switch (args.GetEventType()) {
    case kEventMouseEnter:
    case kEventFocus:
    case kEventLostFocus:
    case kEventCreated:
      return;
    case kEventMouseLeave: {
      const int32_t index = IndexOfSender(sender);
      if (index < 0)
        return;
      int32_t& entry = m_hover[size_t(index)];
      if (entry != -1) {
        // The time a child was hovered is kept in the set's running total, so moving from one
        // child to another does not restart the count. For example, a total of 0 and an entry of
        // 250 give 250. A total of -1 means no enter has been raised yet, so the total starts from
        // the entry.
        m_hoverTotal = m_hoverTotal == -1 ? entry : m_hoverTotal + entry;
        entry = -1;
      }
      return;
    }
    case kEventMouseOnCursor: {
      const int32_t index = IndexOfSender(sender);
      if (index >= 0)
        m_hover[size_t(index)] = static_cast<const SMouseOnCursorEventArgs&>(args).milliseconds;
      return;
    }
    default:
      m_subject.Notify(args, sender);
  }
}

bool CComponentSet::IsAnyPartHovered() const {
  return std::any_of(m_hover.begin(), m_hover.end(), [](int32_t entry) { return entry != -1; });
}

void CComponentSet::UpdateMouseOver() {
  // The set counts as hovered while any child has an entry other than -1.
  const bool hovered = std::any_of(m_hover.begin(), m_hover.end(), [](int32_t entry) { return entry != -1; });
  // Nothing to raise: the cursor is not asked for (every widget does this
  // each frame).
  if (!hovered && m_hoverTotal == -1)
    return;
  int x = 0, y = 0;
  if (auto* device = common::Query<IInputDevice>(mainsystem::GetMainSystem()))
    device->GetCursorPos(&x, &y);
  if (hovered) {
    if (m_hoverTotal == -1) {
      m_hoverTotal = 0;
      SMouseEnterEventArgs enter(x, y);
      m_subject.Notify(enter);
    }
    // The total is summed in 64 bits and capped at INT32_MAX. For example, a running total of 250
    // and entries 100 and -1 report 350 ms.
    int64_t total = m_hoverTotal;
    for (int32_t entry : m_hover) {
      if (entry > 0)
        total += entry;
    }
    SMouseOnCursorEventArgs onCursor(x, y, int32_t(std::min<int64_t>(total, INT32_MAX)));
    m_subject.Notify(onCursor);
    return;
  }
  // No child is hovered and an enter was raised earlier, so one leave ends the sequence and resets
  // the total.
  if (m_hoverTotal != -1) {
    m_hoverTotal = -1;
    SMouseLeaveEventArgs leave(x, y);
    m_subject.Notify(leave);
  }
}

bool CComponentSet::HasFocus() const {
  return std::any_of(m_children.begin(), m_children.end(), [](const std::shared_ptr<CGUIComponent>& child) {
    CGUIView* view = child->GetView();
    return view && view->IsFocused();
  });
}

// A null target matches no child, so every view loses focus.
void CComponentSet::ClearFocus() { SetFocusTo(nullptr); }

void CComponentSet::SetFocusTo(const CGUIComponent* component) {
  for (const std::shared_ptr<CGUIComponent>& child : m_children) {
    if (CGUIView* view = child->GetView())
      view->SetFocus(child.get() == component);
  }
}

void CComponentSet::UpdateAll(int32_t elapsed, const SPartsDrawState& state, int32_t widthChange,
                              int32_t heightChange) {
  for (size_t i = 0; i < m_children.size(); ++i) {
    // The copy keeps the child alive if its update removes it from the set. The loop also rereads
    // the size on each pass. The same elapsed value is passed as both the plain and the boosted
    // time.
    std::shared_ptr<CGUIComponent> child = m_children[i];
    child->Update(elapsed, elapsed, state, widthChange, heightChange);
  }
}

void CComponentSet::CollectControllers(PartsControllerList& first, PartsControllerList& second, bool toSecond) {
  for (const std::shared_ptr<CGUIComponent>& child : m_children) {
    if (CGUIView* view = child->GetView())
      view->CollectControllers(first, second, toSecond);
  }
}

void CComponentSet::CollectDrawParts(LLPartsList& list, bool collect) {
  for (const std::shared_ptr<CGUIComponent>& child : m_children) {
    const CGUIModel& model = child->Model();
    // Hidden children, children hidden in the editor and fully transparent children add nothing to
    // the draw list.
    if (!model.shown || !model.shownInEditor || model.alpha == 0)
      continue;
    if (CGUIView* view = child->GetView())
      view->CollectDrawParts(list, collect);
  }
}

void CComponentSet::CollectTopDrawParts(LLPartsList& list) {
  for (const std::shared_ptr<CGUIComponent>& child : m_children) {
    const CGUIModel& model = child->Model();
    if (!model.shown || !model.shownInEditor || model.alpha == 0)
      continue;
    if (CGUIView* view = child->GetView())
      view->CollectTopDrawParts(list);
  }
}

bool CComponentSet::HitTest(int32_t x, int32_t y, int32_t state) {
  for (const std::shared_ptr<CGUIComponent>& child : m_children) {
    CGUIView* view = child->GetView();
    if (view && view->HitTest(x, y, state))
      return true;
  }
  return false;
}

void CComponentSet::SuspendTextures() {
  for (const std::shared_ptr<CGUIComponent>& child : m_children) {
    // The model flag is set even when the child has no view.
    child->Model().textureSuspend = true;
    if (CGUIView* view = child->GetView())
      view->SuspendTextures();
  }
}

void CComponentSet::ResumeTextures() {
  for (const std::shared_ptr<CGUIComponent>& child : m_children) {
    child->Model().textureSuspend = false;
    if (CGUIView* view = child->GetView())
      view->ResumeTextures();
  }
}

void CComponentSet::ForEach(const std::function<void(CGUIComponent&)>& function) {
  for (size_t i = 0; i < m_children.size(); ++i) {
    // The copy keeps the child alive while the function runs, even if the function removes it from
    // the set.
    std::shared_ptr<CGUIComponent> child = m_children[i];
    function(*child);
  }
}

}  // namespace partsengine
