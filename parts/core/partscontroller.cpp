#include "parts/core/partscontroller.h"

#include "parts/core/component.h"
#include "parts/core/partsview.h"

namespace partsengine {

CPartsController::CPartsController(CGUIPartsView* view) : m_view(view) {
  m_subject.SetSender(this);
  m_subject.SetSource(this);
}

bool CPartsController::GetEventSource(SEventSource& out) const {
  CGUIComponent* component = m_view ? m_view->GetComponent() : nullptr;
  return component && component->GetEventSource(out);
}

}  // namespace partsengine
