// The input state of one parts view, as far as the view and the layer's
// update read it: the event subject on which the parts' input events are
// raised (the view observes it), and the focus and pointer-over flags.  The
// input controller of the layer steers it.
#pragma once

#include <cstdint>

#include "parts/core/eventsubject.h"

namespace partsengine {

class CGUIPartsView;

class CPartsController : public IEventSender {
public:
  explicit CPartsController(CGUIPartsView* view);
  CPartsController(const CPartsController&) = delete;
  CPartsController& operator=(const CPartsController&) = delete;
  virtual ~CPartsController() = default;

  CEventSubject& Subject() { return m_subject; }
  CGUIPartsView* GetView() const { return m_view; }
  // The view's parts.
  bool GetEventSource(SEventSource& out) const override;

  bool pressed = false;
  bool clicked = false;
  bool over = false;
  int32_t timeUnderPointer = 0;
  bool focused = false;

private:
  CGUIPartsView* m_view;
  CEventSubject m_subject;
};

}  // namespace partsengine
