// CGUIInputController: the input of one layer.  While its layer is the
// active one and it is enabled, the layer runs its Update once per frame
// with the layer's parts in drawing order.  It reads the pointer, the three
// mouse buttons, the wheel and the 80 keys, raises layer-wide events on its
// own subject (which the scene's message queue observes) and steers the
// parts controllers of the layer's parts: which parts the pointer is over,
// which one took a button press and holds it for dragging, which one is
// the drop target, which one is swiped and which one has the focus.
//
// The layer's base parts lies under every other parts and is hit
// everywhere, so it takes every pointer action no other parts takes; its
// controller ("none") stands for "no parts" in every held reference.  Held
// references are plain references into the layer's parts: one whose parts
// has left the layer is dropped silently at the next update.
//
// Positions are kept in window coordinates; events carry view coordinates.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "parts/core/eventsubject.h"
#include "parts/core/key.h"
#include "parts/core/view.h"

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace partsengine {

class CGUIComponent;
class CPartsController;
struct SSortKey;

class CGUIInputController : public IEventSender {
public:
  static constexpr int32_t kDefaultSwipeStartWidth = 10;

  // baseParts: the layer's auxiliary parts (may be empty).
  explicit CGUIInputController(std::shared_ptr<CGUIComponent> baseParts);
  CGUIInputController(const CGUIInputController&) = delete;
  CGUIInputController& operator=(const CGUIInputController&) = delete;
  virtual ~CGUIInputController();

  // One frame: elapsed milliseconds and the layer's parts in drawing order,
  // bottom first.  Nothing while disabled.
  void Update(int32_t elapsed, const std::vector<SSortKey*>& components);
  // Lets go of every held parts without an event; the mouse buttons held
  // now count as already seen, so a button held across the reset does not
  // press anew.
  void ResetKeepingButtons();
  // Releases the layer's keys (KeyUp for each), resets the held parts and
  // forgets the button states.
  void ClearAll();
  // Every parts of the last update that shows the pointer over it or a
  // button held on it lets go (CPartsController::ReleaseFace).
  void ReleaseFaces();

  // The script's end of a swipe: a running swipe of the swipe target ends
  // (SwipeEnd to its parts) and the target is let go.  Nothing without one.
  void EndSwipe();
  // The parts whose swipe is followed; null when none.
  CPartsController* GetSwipeTarget() const;

  // The record in the parts data: enabled, pointer on screen, last x, last y.
  void Save(fileimage::CFileImageMaker& writer) const;
  // Resets as construction does, then reads the record; false when short.
  bool Load(fileimage::CFileImageAnalyser& reader);

  CEventSubject& Subject() { return m_subject; }
  bool IsEnabled() const { return m_enabled; }
  void SetEnabled(bool enabled) { m_enabled = enabled; }
  // The parts clicked with the left button in the last update (a widget's
  // own number for its sub-parts); 0 when none or the base parts.
  int32_t GetClickedPartsNumber() const { return m_clickedNumber; }
  int32_t GetSwipeStartWidth() const { return m_swipeStartWidth; }
  bool IsReleaseLatched() const { return m_releaseLatch; }
  // The base parts' controller; empty without base parts.
  const std::shared_ptr<CPartsController>& GetNone() const { return m_none; }

private:
  using ControllerPtr = std::shared_ptr<CPartsController>;

  void InitialReset();
  void BindBaseParts();
  void SizeBaseParts();
  void BuildControllerList(const std::vector<SSortKey*>& components);
  bool IsListed(const ControllerPtr& controller) const;
  void DropUnlisted(ControllerPtr& reference);
  void RaiseLayerKeys(const std::vector<int32_t>& triggered, const std::vector<int32_t>& released,
                      const std::vector<int32_t>& held, const std::vector<int32_t>& keyPresses);

  // ---- targeting ---------------------------------------------------------------------
  template <class FHit, class FMiss>
  void HitPass(int32_t x, int32_t y, FHit hit, FMiss miss, const CPartsController* excluded);
  ControllerPtr FindPressTarget(int32_t x, int32_t y);
  ControllerPtr PointerStep(int32_t x, int32_t y, const ControllerPtr& focused, bool anyPressed, bool leftPressed,
                            bool middlePressed, bool rightPressed, bool leftDown, bool middleDown, bool rightDown,
                            bool moved);
  void ReleaseLeft(int32_t x, int32_t y);
  void ReleaseOther(ControllerPtr& held, int32_t index, int32_t button, int32_t& pressX, int32_t& pressY);
  void ForceEndLeft(bool released);
  void ForceEndOther(ControllerPtr& held, int32_t index, int32_t button, int32_t& pressX, int32_t& pressY,
                     bool released);
  bool SwipeStep(int32_t elapsed, int32_t x, int32_t y, bool leftDown, bool moved);
  void RouteWheel(int32_t x, int32_t y, int32_t forward, int32_t backward, const ControllerPtr& focused);

  std::shared_ptr<CGUIComponent> m_baseParts;
  ControllerPtr m_none;
  int32_t m_clickedNumber = 0;
  int32_t m_lastX = 0;
  int32_t m_lastY = 0;
  int32_t m_leftPressX = 0, m_leftPressY = 0;
  int32_t m_middlePressX = 0, m_middlePressY = 0;
  int32_t m_rightPressX = 0, m_rightPressY = 0;
  int32_t m_swipePressX = 0, m_swipePressY = 0;
  bool m_leftDown = false;
  bool m_rightDown = false;
  bool m_middleDown = false;
  bool m_pointerOnScreen = false;
  bool m_leftThresholdPassed = false;
  CKey m_keys;
  ControllerPtr m_leftHeld;
  ControllerPtr m_middleHeld;
  ControllerPtr m_rightHeld;
  float m_savedX = 0.0f;
  float m_savedY = 0.0f;
  bool m_releaseLatch = false;
  ControllerPtr m_dropTarget;
  ControllerPtr m_swipeHolder;
  int32_t m_swipeStartWidth = kDefaultSwipeStartWidth;
  bool m_enabled = false;
  CEventSubject m_subject;
  CPartsDoubleClickWorker m_layerDoubleClick{&m_subject};
  // This update's controllers, bottom first, none first; reused.
  PartsControllerList m_list;
  PartsControllerList m_unusedList;
};

}  // namespace partsengine
