/*
 * Turns the decisions of a layer's input controller into this parts' events and view states.
 * Hover, drag and drop, swipe, and key and focus handling each change the public flags and raise
 * events on m_subject. View state 1 is set when the pointer leaves, 2 when it hovers and 3 when it
 * hovers pressed. Swipes record pointer samples while the button is down; on release they switch
 * to a glide that runs for as long as StepSwipeInertia still moves the parts. BeginUpdate runs
 * once per update and clears the per-update clicked flag.
 */
#include "parts/core/partscontroller.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "parts/core/component.h"
#include "parts/core/inputsource.h"
#include "parts/core/llparts.h"
#include "parts/core/partsview.h"
#include "parts/surface/projection.h"
#include "scriptlibs/system/systemservice.h"

namespace partsengine {
namespace {

// Key codes as CKey reports them: only the left button drives pressed and double clicks, while
// right and middle give clicks only.
constexpr int32_t kControllerLeftButton = 1;
constexpr int32_t kControllerRightButton = 2;
constexpr int32_t kControllerMiddleButton = 4;

int32_t PartsControllerToView(int32_t windowCoordinate) { return systemservice::WindowToViewInt(windowCoordinate); }

// The sum is taken in 64 bits and then clamped: INT32_MAX + 5 gives INT32_MAX.
int32_t AddClampedInt32(int64_t a, int64_t b) {
  return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX));
}

}  // namespace

float SwipeGlideFactor(int64_t t) {
  // Each millisecond the glide slows by 0.997; the factor is the distance
  // covered so far in units of the release velocity.
  return (std::pow(0.997f, static_cast<float>(t + 1)) - 1.0f) * -333.331f;
}

CPartsController::CPartsController(CGUIPartsView* view) : m_view(view) {
  // Events raised on the subject name this controller as both sender and source.
  m_subject.SetSender(this);
  m_subject.SetSource(this);
}

CGUIComponent* CPartsController::GetComponent() const { return m_view ? m_view->GetComponent() : nullptr; }

int32_t CPartsController::GetEventNumber() const {
  const CGUIComponent* component = GetComponent();
  return component ? component->GetTopOwnerNumber() : 0;
}

bool CPartsController::GetEventSource(SEventSource& out) const {
  CGUIComponent* component = GetComponent();
  return component && component->GetEventSource(out);
}

bool CPartsController::ClickAllowed() const {
  const CGUIComponent* component = GetComponent();
  return component && component->Model().clickAllowed;
}

int32_t CPartsController::SwipeMode() const {
  const CGUIComponent* component = GetComponent();
  return component ? component->Model().swipeMode : 0;
}

void CPartsController::SetViewState(int32_t state) {
  if (m_view)
    m_view->SetState(state);
}

// inertiaTime goes back to kNoInertia, so IsGliding is false afterwards.
void CPartsController::Reset() {
  pressed = false;
  clicked = false;
  m_keys.ClearStates();
  over = false;
  timeUnderPointer = 0;
  focused = false;
  lastPointerX = 0;
  lastPointerY = 0;
  swipeBegun = false;
  inertiaOriginX = 0;
  inertiaOriginY = 0;
  m_samples.clear();
  velocityX = 0.0f;
  velocityY = 0.0f;
  inertiaTime = kNoInertia;
  dragBegun[0] = dragBegun[1] = dragBegun[2] = false;
  dropHover = false;
}

void CPartsController::BeginUpdate(int32_t elapsed) {
  timeUnderPointer = AddElapsedTime(timeUnderPointer, elapsed, INT32_MAX);
  m_keys.AddElapsed(elapsed);
  m_doubleClick.AddElapsed(elapsed);
  // clicked holds only for the update in which KeyUp set it.
  clicked = false;
}

// ===========================================================================
// Hover
// ===========================================================================

void CPartsController::CursorOver() {
  int32_t x = 0, y = 0;
  if (ReadInputPointer(x, y)) {
    const int32_t viewX = PartsControllerToView(x), viewY = PartsControllerToView(y);
    // On entry MouseEnter and the sound come first, and the timer is reset, so the next OnCursor
    // reports 0 ms.
    if (!over) {
      SMouseEnterEventArgs enter(viewX, viewY);
      m_subject.Notify(enter);
      if (m_view)
        m_view->PlayOnCursorSound();
      timeUnderPointer = 0;
    }
    SetViewState(pressed ? 3 : 2);
    SMouseOnCursorEventArgs onCursor(viewX, viewY, timeUnderPointer);
    m_subject.Notify(onCursor);
    // The last position is kept in window coordinates, so MouseMove fires only when the window
    // position changes.
    if (x != lastPointerX || y != lastPointerY) {
      SMouseMoveEventArgs move(viewX, viewY);
      m_subject.Notify(move);
      lastPointerX = x;
      lastPointerY = y;
    }
  }
  // over is set even when the pointer cannot be read, so no events are raised in that case.
  over = true;
}

void CPartsController::CursorOut() {
  // A drop target keeps its hover until the dragged parts leaves it.
  if (dropHover)
    return;
  // Only a parts that was hovered gets MouseLeave; the state is set to 1 either way.
  if (over) {
    int32_t x = 0, y = 0;
    ReadInputPointer(x, y);
    SMouseLeaveEventArgs leave(PartsControllerToView(x), PartsControllerToView(y));
    m_subject.Notify(leave);
  }
  SetViewState(1);
  over = false;
}

void CPartsController::ReleaseFace() {
  if (!over && !pressed && !dropHover)
    return;
  // dropHover must be cleared first, or CursorOut would return without leaving.
  pressed = false;
  dropHover = false;
  CursorOut();
}

// ===========================================================================
// Drag and drop
// ===========================================================================

void CPartsController::Drag(int32_t startX, int32_t startY, int32_t x, int32_t y, bool& begun, int32_t button,
                            bool end, bool released) {
  // DragBegin is raised once per flag, before the first Draging of that drag.
  if (!begun) {
    SDragBeginEventArgs beginArgs(button);
    m_subject.Notify(beginArgs);
  }
  SDragingEventArgs args(PartsControllerToView(startX), PartsControllerToView(startY), PartsControllerToView(x), PartsControllerToView(y), button, end, released);
  m_subject.Notify(args);
  begun = true;
}

void CPartsController::DragOver(int32_t x, int32_t y, CPartsController* dragged) {
  if (dragged) {
    const int32_t number = dragged->GetEventNumber();
    // The first call raises DropEnter, and later calls raise DropOn with the position; a null
    // dragged still marks the hover.
    if (dropHover) {
      SDropOnEventArgs args(number, PartsControllerToView(x), PartsControllerToView(y));
      m_subject.Notify(args);
    } else {
      SDropEnterEventArgs args(number);
      m_subject.Notify(args);
    }
  }
  dropHover = true;
  CursorOver();
}

void CPartsController::Drop(int32_t x, int32_t y, CPartsController* dragged) {
  if (!dropHover || !dragged)
    return;
  // Each side is told of the other: the target gets the dragged parts' number, and the dragged
  // parts gets the target's number.
  SDroppedEventArgs dropped(dragged->GetEventNumber(), PartsControllerToView(x), PartsControllerToView(y));
  m_subject.Notify(dropped);
  SDraggedEventArgs draggedArgs(GetEventNumber(), PartsControllerToView(x), PartsControllerToView(y));
  dragged->Subject().Notify(draggedArgs);
}

void CPartsController::DragOut(CPartsController* dragged) {
  if (dropHover && dragged) {
    SDropLeaveEventArgs args(dragged->GetEventNumber());
    m_subject.Notify(args);
  }
  const bool wasHovered = dropHover;
  // dropHover is cleared before CursorOut, which otherwise returns at once.
  dropHover = false;
  if (wasHovered)
    CursorOut();
}

// ===========================================================================
// Swipe
// ===========================================================================

bool CPartsController::Swipe(int32_t elapsed, int32_t startX, int32_t startY, int32_t x, int32_t y, bool stillDown,
                             bool report) {
  const int32_t mode = SwipeMode();
  // Mode 0 (none) and mode 4 (chooses but never swipes) report false, so the caller ends the
  // swipe.
  if (mode == 0 || mode == 4)
    return false;
  if (!swipeBegun)
    BeginSwipe();
  // Once gliding, the pointer positions passed in are ignored.
  if (inertiaTime >= 0)
    return StepSwipeInertia(elapsed, startX, startY);
  if (report) {
    SSwipingEventArgs args(PartsControllerToView(startX), PartsControllerToView(startY), PartsControllerToView(x), PartsControllerToView(y), false);
    m_subject.Notify(args);
  }
  m_samples.push_back(SSwipeSample{elapsed, x, y});
  if (stillDown) {
    // While the button is down, at most kMaxSwipeSamples samples are kept; the release sample is
    // appended untrimmed, so the glide may see one more.
    if (m_samples.size() > kMaxSwipeSamples)
      m_samples.erase(m_samples.begin());
    return true;
  }
  // The finger was lifted: the glide takes the fastest step of the last
  // samples (a later step wins a tie).  A step of no time has no speed.
  inertiaTime = 0;
  inertiaOriginX = x;
  inertiaOriginY = y;
  velocityX = 0.0f;
  velocityY = 0.0f;
  float bestSpeed = 0.0f;
  for (size_t i = 1; i < m_samples.size(); ++i) {
    const SSwipeSample& older = m_samples[i - 1];
    const SSwipeSample& newer = m_samples[i];
    if (newer.timeStep == 0)
      continue;
    const float step = static_cast<float>(newer.timeStep);
    // Each sample's time step pairs with the move from the sample before it: x going 10 to 30 in a
    // 16 ms step gives 1.25 px/ms.
    const float vx = static_cast<float>(int64_t{newer.x} - older.x) / step;
    const float vy = static_cast<float>(int64_t{newer.y} - older.y) / step;
    const float speed = vx * vx + vy * vy;
    // The comparison lets a later step of equal speed replace the earlier one.
    if (!(speed < bestSpeed)) {
      velocityX = vx;
      velocityY = vy;
      bestSpeed = speed;
    }
  }
  return true;
}

void CPartsController::BeginSwipe() {
  SSwipeBeginEventArgs args;
  m_subject.Notify(args);
  m_samples.clear();
  swipeBegun = true;
}

bool CPartsController::StepSwipeInertia(int32_t elapsed, int32_t startX, int32_t startY) {
  const int32_t t0 = inertiaTime;
  const float f0 = SwipeGlideFactor(t0);
  // A negative elapsed never takes the glide time below 0.
  inertiaTime = std::max(AddClampedInt32(t0, elapsed), 0);
  const float f1 = SwipeGlideFactor(inertiaTime);
  const int32_t moved0X = FloatToIntSaturated(velocityX * f0);
  const int32_t moved0Y = FloatToIntSaturated(velocityY * f0);
  const int32_t moved1X = FloatToIntSaturated(velocityX * f1);
  const int32_t moved1Y = FloatToIntSaturated(velocityY * f1);
  // Position is the release point plus the glide distance, clamped to the int32 range.
  const int32_t x = AddClampedInt32(moved1X, inertiaOriginX);
  const int32_t y = AddClampedInt32(moved1Y, inertiaOriginY);
  SSwipingEventArgs args(PartsControllerToView(startX), PartsControllerToView(startY), PartsControllerToView(x), PartsControllerToView(y), true);
  m_subject.Notify(args);
  // False once a step moves neither axis by a whole pixel: at 0.001 px/ms the glide never passes
  // 0.33 px, so the first step ends it.
  return moved0X != moved1X || moved0Y != moved1Y;
}

void CPartsController::EndSwipe() {
  if (!swipeBegun)
    return;
  SSwipeEndEventArgs args;
  m_subject.Notify(args);
  m_samples.clear();
  inertiaOriginX = 0;
  inertiaOriginY = 0;
  // Back to no glide, so the next swipe begins fresh.
  inertiaTime = kNoInertia;
  swipeBegun = false;
}

// ===========================================================================
// Keys and focus
// ===========================================================================

void CPartsController::UpdateKeys() {
  std::vector<int32_t> triggered, released, held, keyPresses;
  m_keys.Update(triggered, released, held, keyPresses);
  // Events come in the order trigger, held, press, then release.
  for (int32_t key : triggered) {
    // A left-button trigger over a clickable parts shows it pressed.
    if (key == kControllerLeftButton && over && ClickAllowed()) {
      SetViewState(3);
      pressed = true;
    }
    SKeyTriggerEventArgs args(key);
    m_subject.Notify(args);
  }
  for (int32_t key : held) {
    SKeyDownEventArgs args(key);
    m_subject.Notify(args);
  }
  for (int32_t key : keyPresses) {
    const bool mouseButton =
        key == kControllerLeftButton || key == kControllerRightButton || key == kControllerMiddleButton;
    // Mouse-button presses count only over this parts; other keys count anywhere.
    if (mouseButton && !over)
      continue;
    SKeyPressEventArgs args(key);
    m_subject.Notify(args);
  }
  for (int32_t key : released)
    KeyUp(key);
}

void CPartsController::ReleaseKeys() {
  std::vector<int32_t> released;
  m_keys.ReleaseAll(released);
  for (int32_t key : released)
    KeyUp(key);
}

void CPartsController::KeyUp(int32_t key) {
  int32_t x = 0, y = 0;
  const bool onScreen = ReadInputPointer(x, y);
  if (ClickAllowed()) {
    // A left release always clears pressed; off the parts it shows the normal state, and on it,
    // with the pointer readable, it clicks.
    if (key == kControllerLeftButton) {
      pressed = false;
      if (!over) {
        SetViewState(1);
      } else if (onScreen) {
        const int32_t viewX = PartsControllerToView(x), viewY = PartsControllerToView(y);
        SMouseClickEventArgs click(viewX, viewY, kControllerLeftButton);
        m_subject.Notify(click);
        SetViewState(2);
        if (m_view && m_view->GetLLParts())
          m_view->GetLLParts()->PlayClickSound();
        clicked = true;
        // The view-coordinate click feeds the double-click counter.
        m_doubleClick.OnClick(viewX, viewY);
      }
    } else if ((key == kControllerRightButton || key == kControllerMiddleButton) && over && onScreen) {
      SMouseClickEventArgs click(PartsControllerToView(x), PartsControllerToView(y), key);
      m_subject.Notify(click);
    }
  }
  // KeyUp is raised for every key, whether clicks are allowed or not.
  SKeyUpEventArgs args(key);
  m_subject.Notify(args);
}

void CPartsController::GainFocus() {
  // Repeated calls raise no second Focus event; LoseFocus mirrors this.
  if (focused)
    return;
  SFocusEventArgs args;
  m_subject.Notify(args);
  focused = true;
}

void CPartsController::LoseFocus() {
  if (!focused)
    return;
  SLostFocusEventArgs args;
  m_subject.Notify(args);
  focused = false;
}

}  // namespace partsengine
