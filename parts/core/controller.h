// A layer of parts: a root parts under which the layer's parts hang, an
// auxiliary parts, and the layer's focused parts.  Both layer parts carry
// the system lock and point back at their controller; that is what makes
// them layer parts.
#pragma once

#include <cstdint>
#include <memory>

namespace partsengine {

class CGUIComponent;
class CPartsListTable;
class IEventObserver;

class CGUIController {
public:
  // Makes both parts layer parts of this controller.
  CGUIController(std::shared_ptr<CGUIComponent> auxiliary, std::shared_ptr<CGUIComponent> root,
                 CPartsListTable* registry, IEventObserver* observer);
  CGUIController(const CGUIController&) = delete;
  CGUIController& operator=(const CGUIController&) = delete;
  // Removes every descendant of the root from the registry, then the root
  // and the auxiliary parts.
  virtual ~CGUIController();

  // When the component's view has the focus, its subtree's focus is
  // cleared and it raises LostFocus; a remembered focus on it is dropped.
  void ReleaseFocus(CGUIComponent& component);
  // The number of the focused parts at the last refresh; 0 when none.
  int32_t GetActiveComponentNumber() const;

  CGUIComponent* GetRoot() const { return m_root.get(); }
  CGUIComponent* GetAuxiliary() const { return m_auxiliary.get(); }
  int32_t GetRootNumber() const;

private:
  std::shared_ptr<CGUIComponent> m_root;
  CPartsListTable* m_registry;
  std::shared_ptr<CGUIComponent> m_auxiliary;
  std::weak_ptr<CGUIComponent> m_focus;
};

}  // namespace partsengine
