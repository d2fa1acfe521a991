// CPartsController: the input state of one parts view, steered by its
// layer's input controller (parts/core/inputcontroller.h), which decides each
// update which parts the pointer is over, which one holds a button, which
// one is a drop target, which one is swiped and which one has the focus.
// The parts controller keeps what belongs to the one parts (pointer over it
// and for how long, focus, held keys, drag and swipe progress) and raises
// the parts' events on its own subject, which the view observes.
//
// Positions handed in are window coordinates; every position written into
// an event is first divided by the display scale (view coordinates).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "parts/core/eventsubject.h"
#include "parts/core/key.h"

namespace partsengine {

class CGUIComponent;
class CGUIPartsView;

class CPartsController : public IEventSender {
public:
  static constexpr int32_t kNoInertia = -1;
  static constexpr size_t kMaxSwipeSamples = 5;

  struct SSwipeSample {
    int32_t timeStep = 0;  // milliseconds
    int32_t x = 0;
    int32_t y = 0;
  };

  explicit CPartsController(CGUIPartsView* view);
  CPartsController(const CPartsController&) = delete;
  CPartsController& operator=(const CPartsController&) = delete;
  virtual ~CPartsController() = default;

  CEventSubject& Subject() { return m_subject; }
  CGUIPartsView* GetView() const { return m_view; }
  // The view is going away: the controller answers for no parts any more.
  void DetachView() { m_view = nullptr; }
  // The view's component; null without one.
  CGUIComponent* GetComponent() const;
  // The number events name this parts by: its top owning parts'.
  int32_t GetEventNumber() const;
  // The view's parts.
  bool GetEventSource(SEventSource& out) const override;

  // Clears every state without raising an event; the double-click counter
  // is kept.
  void Reset();

  // ---- hover -------------------------------------------------------------------------
  // The pointer is over this parts and not hidden by a parts above it.
  void CursorOver();
  void CursorOut();
  // The pointer and the left button let go of this parts at once (input is
  // going off): a hovered parts gets MouseLeave, and a parts shown hovered,
  // pressed or as a drop target shows its normal state again.
  void ReleaseFace();

  // ---- drag and drop ---------------------------------------------------------------
  // `begun` is one of the three drag begun flags.
  void Drag(int32_t startX, int32_t startY, int32_t x, int32_t y, bool& begun, int32_t button, bool end,
            bool released);
  // `dragged`: the dragged parts' controller, may be null.
  void DragOver(int32_t x, int32_t y, CPartsController* dragged);
  void Drop(int32_t x, int32_t y, CPartsController* dragged);
  void DragOut(CPartsController* dragged);

  // ---- swipe ---------------------------------------------------------------------------
  // One step of a swipe; false when this parts does not swipe or its glide
  // has stopped (the caller then ends the swipe).
  bool Swipe(int32_t elapsed, int32_t startX, int32_t startY, int32_t x, int32_t y, bool stillDown, bool report);
  void BeginSwipe();
  bool StepSwipeInertia(int32_t elapsed, int32_t startX, int32_t startY);
  void EndSwipe();
  bool IsGliding() const { return inertiaTime >= 0; }

  // ---- keys and focus ----------------------------------------------------------------
  // Each update of the focused parts.
  void UpdateKeys();
  // The parts loses the focus: every held key comes up.
  void ReleaseKeys();
  void KeyUp(int32_t key);
  void GainFocus();
  void LoseFocus();

  // Adds elapsed to the time under the pointer, the keys' timer and the
  // double-click counter, and clears the clicked flag.
  void BeginUpdate(int32_t elapsed);

  CKey& Keys() { return m_keys; }
  CPartsDoubleClickWorker& DoubleClick() { return m_doubleClick; }
  const std::vector<SSwipeSample>& SwipeSamples() const { return m_samples; }

  // The state the layer's input controller reads and writes.
  bool pressed = false;  // the left button went down on this parts and is still down
  bool clicked = false;  // clicked with the left button in this update
  bool over = false;
  int32_t timeUnderPointer = 0;  // milliseconds
  bool focused = false;
  int32_t lastPointerX = 0;
  int32_t lastPointerY = 0;
  bool swipeBegun = false;
  int32_t inertiaOriginX = 0;
  int32_t inertiaOriginY = 0;
  float velocityX = 0.0f;  // window pixels per millisecond
  float velocityY = 0.0f;
  int32_t inertiaTime = kNoInertia;  // milliseconds of glide; -1 while none runs
  bool dragBegun[3] = {false, false, false};  // left, middle, right
  bool dropHover = false;

private:
  void SetViewState(int32_t state);
  // The model's switches; all clear without a component.
  bool ClickAllowed() const;
  int32_t SwipeMode() const;

  CGUIPartsView* m_view;
  CKey m_keys;
  std::vector<SSwipeSample> m_samples;
  CEventSubject m_subject;
  CPartsDoubleClickWorker m_doubleClick{&m_subject};
};

// The glide's distance factor after t milliseconds: the velocity times this
// is how far a released swipe has moved on.
float SwipeGlideFactor(int64_t t);

}  // namespace partsengine
