// The sub-parts of one GUI control.  A widget view owns one set; the set
// makes the control's sub-parts (number 1, the control's component as
// owner), owns them, observes them, forwards their events to the control's
// view, turns the hover of the sub-parts into one hover of the whole
// control, and passes the view operations on to every sub-part.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "parts/core/eventsubject.h"
#include "parts/core/view.h"

namespace partsengine {

class CGUIComponent;
class CPartsListTable;
struct SPartsDrawState;
struct SSpriteContext;

class CComponentSet : public IEventObserver {
public:
  CComponentSet(SSpriteContext* context, CPartsListTable* registry, CGUIComponent* owner);
  CComponentSet(const CComponentSet&) = delete;
  CComponentSet& operator=(const CComponentSet&) = delete;
  virtual ~CComponentSet();

  // A new sub-part, observed by the set; the set keeps it.
  CGUIComponent* AddComponent();
  // Nothing when it is not one of the set's.
  void RemoveComponent(CGUIComponent* component);

  // MouseEnter, Focus, LostFocus and Created of sub-parts are dropped;
  // MouseLeave and MouseOnCursor feed the hover; every other event goes on
  // through the set's subject with the sub-part as sender.
  void OnEvent(IEventSender* sender, const IEventArgs& args) override;
  // Raises the control's own MouseEnter, MouseOnCursor and MouseLeave from
  // the sub-parts' hover, at the input device's cursor position.
  void UpdateMouseOver();

  bool HasFocus() const;
  void ClearFocus();
  // Focus on the given sub-part, off on every other.
  void SetFocusTo(const CGUIComponent* component);
  void UpdateAll(int32_t elapsed, const SPartsDrawState& state, int32_t widthChange, int32_t heightChange);
  void CollectControllers(PartsControllerList& first, PartsControllerList& second, bool toSecond);
  void CollectDrawParts(LLPartsList& list, bool collect);
  void CollectTopDrawParts(LLPartsList& list);
  bool HitTest(int32_t x, int32_t y, int32_t state);
  void SuspendTextures();
  void ResumeTextures();
  void ForEach(const std::function<void(CGUIComponent&)>& function);

  CEventSubject& Subject() { return m_subject; }
  size_t GetCount() const { return m_children.size(); }
  int32_t GetHoverTime() const { return m_hoverTotal; }
  // A sub-part has reported the mouse over it since it last reported it gone.
  bool IsAnyPartHovered() const;

private:
  // The index of the child whose subject is the sender; -1 for none.
  int32_t IndexOfSender(const IEventSender* sender) const;

  CEventSubject m_subject;
  std::vector<std::shared_ptr<CGUIComponent>> m_children;
  int32_t m_hoverTotal = -1;
  std::vector<int32_t> m_hover;
  SSpriteContext* m_context;
  CPartsListTable* m_registry;
  CGUIComponent* m_owner;
};

}  // namespace partsengine
