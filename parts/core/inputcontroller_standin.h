// STAND-IN until the layer input lands: a layer's input controller as far as
// the layer and its stack need one.  It has the enabled flag the stack sets
// and clears, the event subject layer events are raised on (the scene's
// message queue observes it), resets that keep or drop the mouse-button
// states, and an update that reads no input yet.  The input's owner replaces
// this file with the real controller of the same name and interface.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "parts/core/eventsubject.h"

namespace partsengine {

class CGUIComponent;
struct SSortKey;

class CGUIInputController : public IEventSender {
public:
  // baseParts: the layer's auxiliary parts, under every other parts.
  explicit CGUIInputController(std::shared_ptr<CGUIComponent> baseParts) : m_baseParts(std::move(baseParts)) {
    m_subject.SetSender(nullptr);
  }
  CGUIInputController(const CGUIInputController&) = delete;
  CGUIInputController& operator=(const CGUIInputController&) = delete;
  virtual ~CGUIInputController() = default;

  CEventSubject& Subject() { return m_subject; }
  bool IsEnabled() const { return m_enabled; }
  void SetEnabled(bool enabled) { m_enabled = enabled; }
  // Held and hovered parts are let go; the mouse buttons held now count as
  // already seen, so a button held across the reset does not click.
  void Reset(bool keepButtonStates) { (void)keepButtonStates, m_hitNumber = 0; }
  // Everything let go, the button states forgotten too.
  void FullReset() { m_hitNumber = 0; }
  // One frame of input over the layer's parts in drawing order.
  void Update(int32_t elapsed, const std::vector<SSortKey*>& sortedParts) { (void)elapsed, (void)sortedParts; }
  // The parts the pointer last hit (a widget's own number for its
  // sub-parts); 0 until one is hit.
  int32_t GetHitNumber() const { return m_hitNumber; }

private:
  std::shared_ptr<CGUIComponent> m_baseParts;
  CEventSubject m_subject;
  bool m_enabled = false;
  int32_t m_hitNumber = 0;
};

}  // namespace partsengine
