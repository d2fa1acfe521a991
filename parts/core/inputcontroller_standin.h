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

#include "base/fileimage.h"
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
  // The layer's record in the parts data: enabled (byte), pointer on screen
  // (byte), last x and y (int32, window coordinates).  Load starts from a
  // full reset with input disabled; a byte is true only when it is 1.
  bool Save(fileimage::CFileImageMaker& writer) const {
    writer.WriteU8(m_enabled ? 1 : 0);
    writer.WriteU8(m_pointerOnScreen ? 1 : 0);
    writer.WriteInt32(m_lastX);
    writer.WriteInt32(m_lastY);
    return true;
  }
  bool Load(fileimage::CFileImageAnalyser& reader) {
    FullReset();
    m_enabled = false;
    uint8_t enabled = 0;
    uint8_t onScreen = 0;
    if (!reader.ReadU8(enabled) || !reader.ReadU8(onScreen) || !reader.ReadInt32(m_lastX) ||
        !reader.ReadInt32(m_lastY))
      return false;
    m_enabled = enabled == 1;
    m_pointerOnScreen = onScreen == 1;
    return true;
  }
  // The parts the pointer last hit (a widget's own number for its
  // sub-parts); 0 until one is hit.
  int32_t GetHitNumber() const { return m_hitNumber; }

private:
  std::shared_ptr<CGUIComponent> m_baseParts;
  CEventSubject m_subject;
  bool m_enabled = false;
  int32_t m_hitNumber = 0;
  bool m_pointerOnScreen = false;
  int32_t m_lastX = 0;
  int32_t m_lastY = 0;
};

}  // namespace partsengine
