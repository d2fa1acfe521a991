#include "parts/core/controller.h"

#include <vector>

#include "parts/core/component.h"

namespace partsengine {

CGUIController::CGUIController(std::shared_ptr<CGUIComponent> auxiliary, std::shared_ptr<CGUIComponent> root,
                               CPartsListTable* registry, IEventObserver*)
    : m_root(std::move(root)), m_registry(registry), m_auxiliary(std::move(auxiliary)) {
  if (m_root)
    m_root->MakeLayerParts(this);
  if (m_auxiliary)
    m_auxiliary->MakeLayerParts(this);
}

CGUIController::~CGUIController() {
  if (m_registry && m_root) {
    std::vector<int32_t> numbers;
    m_root->CollectNumbers(numbers);
    m_registry->RemoveComponents(numbers);
    m_registry->RemoveComponents({m_root->GetNumber()});
    if (m_auxiliary)
      m_registry->RemoveComponents({m_auxiliary->GetNumber()});
  }
  m_focus.reset();
  // Whoever still holds the layer parts holds ordinary parts from now on.
  if (m_root)
    m_root->MakeLayerParts(nullptr);
  if (m_auxiliary)
    m_auxiliary->MakeLayerParts(nullptr);
}

void CGUIController::ReleaseFocus(CGUIComponent& component) {
  CGUIView* view = component.GetView();
  if (view && view->IsFocused()) {
    component.ClearFocusInTree();
    component.RaiseLostFocus();
  }
  // A parts on its way out can no longer be locked: its weak reference has
  // expired, and it is forgotten the same way.
  std::shared_ptr<CGUIComponent> focus = m_focus.lock();
  if (!focus || focus.get() == &component)
    m_focus.reset();
}

int32_t CGUIController::GetActiveComponentNumber() const {
  std::shared_ptr<CGUIComponent> focus = m_focus.lock();
  return focus ? focus->GetNumber() : 0;
}

int32_t CGUIController::GetRootNumber() const { return m_root ? m_root->GetNumber() : 0; }

}  // namespace partsengine
