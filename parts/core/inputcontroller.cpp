/*
 * Runs one layer's input each frame: pointer, three mouse buttons, wheel and keys. Update rebuilds
 * the list of parts controllers, raises layer-wide key, wheel, move and click events on m_subject,
 * and then settles press targets, drags, drops, swipes, hover and focus. The held references
 * (left, middle, right, drop target, swipe holder) are shared pointers that use the base parts'
 * controller m_none for "nothing held". Hit tests walk m_list from its end, so the topmost parts
 * comes first, and a blocking hit hides every parts under it. A forced end of a hold sets the
 * release latch, and pointer handling then pauses until every button is up.
 */
#include "parts/core/inputcontroller.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "base/fileimage.h"
#include "base/sjis.h"
#include "exdata/mainexfile.h"
#include "parts/core/component.h"
#include "parts/core/inputsource.h"
#include "parts/core/partscontroller.h"
#include "parts/core/partsview.h"
#include "scriptlibs/system/systemservice.h"

namespace partsengine {
namespace {

// Button values passed to IsInputKeyDown and carried in click, drag and drag-end events; each is a
// distinct power of two.
constexpr int32_t kInputLeftButton = 1;
constexpr int32_t kInputRightButton = 2;
constexpr int32_t kInputMiddleButton = 4;
// Indexes of the drag begun flags.
constexpr int32_t kDragFlagLeft = 0;
// The index order differs from the button values: middle is index 1 but button value 4, right is
// index 2 but button value 2.
constexpr int32_t kDragFlagMiddle = 1;
constexpr int32_t kDragFlagRight = 2;

// The events the layer subject lets through.
constexpr int32_t kLayerEventsPassed[] = {kEventMouseMove,  kEventMouseWheel, kEventMouseClick, kEventMouseDoubleClick,
                                          kEventDragged,    kEventKeyTrigger, kEventKeyDown,    kEventKeyPress,
                                          kEventKeyUp,      kEventClosing};

// Only event arguments are converted; every stored position stays in window pixels.
int32_t ToViewCoordinate(int32_t windowCoordinate) { return systemservice::WindowToViewInt(windowCoordinate); }

// Widened to int64 so that even INT32_MIN coordinates cannot overflow; for example (0,0) to (3,-4)
// gives 3 + 4 = 7.
int64_t InputManhattanDistance(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  return std::llabs(int64_t{x0} - x1) + std::llabs(int64_t{y0} - y1);
}

// The key string is built once. Without a reader list the default of 10 is used, and a stored
// value below 1 also falls back to 10, so the threshold is always at least 1.
int32_t ReadSwipeStartWidth() {
  static const std::string key = SJIS("Ｅ＿スワイプ開始幅");
  const common::CInterfacePtr<IEXReaderList> list = mainexfile::GetMainEXReaderList();
  const int32_t width = list ? list->GetInt(key.c_str(), CGUIInputController::kDefaultSwipeStartWidth)
                             : CGUIInputController::kDefaultSwipeStartWidth;
  return width < 1 ? CGUIInputController::kDefaultSwipeStartWidth : width;
}

// Null when the controller has no component, so every caller checks the model before using it.
CGUIModel* InputModelOf(const CPartsController& controller) {
  CGUIComponent* component = controller.GetComponent();
  return component ? &component->Model() : nullptr;
}

// Shown: visible in its drawing state with alpha above 0.
bool IsControllerShown(const CPartsController& controller) {
  const CGUIComponent* component = controller.GetComponent();
  if (!component)
    return false;
  const SPartsDrawState& state = component->GetDrawState();
  return state.shown != 0 && state.alpha > 0;
}

// The cheap view and shown checks come first, so HitTest runs only on a visible parts.
bool IsControllerHit(const CPartsController& controller, int32_t x, int32_t y) {
  CGUIPartsView* view = controller.GetView();
  return view && IsControllerShown(controller) && view->HitTest(x, y, 1);
}

}  // namespace

// The sender is set to null. Every event type is masked first and then only the layer's list is
// unmasked, so other event types raised on this subject are masked. InitialReset runs before
// BindBaseParts because BindBaseParts later overwrites the held references with the real m_none.
CGUIInputController::CGUIInputController(std::shared_ptr<CGUIComponent> baseParts)
    : m_baseParts(std::move(baseParts)) {
  m_subject.SetSender(nullptr);
  for (int32_t type = 0; type < kEventTypeCount; ++type)
    m_subject.SetMasked(type, true);
  for (int32_t type : kLayerEventsPassed)
    m_subject.SetMasked(type, false);
  InitialReset();
  BindBaseParts();
}

CGUIInputController::~CGUIInputController() = default;

// Leaves the button-down flags, the saved model position and the on-screen flag as they are. It
// rereads the swipe start width, so Load also picks up the current setting.
void CGUIInputController::InitialReset() {
  m_enabled = false;
  m_leftHeld = m_middleHeld = m_rightHeld = m_dropTarget = m_swipeHolder = m_none;
  m_clickedNumber = 0;
  m_lastX = m_lastY = 0;
  m_leftPressX = m_leftPressY = m_middlePressX = m_middlePressY = 0;
  m_rightPressX = m_rightPressY = m_swipePressX = m_swipePressY = 0;
  m_releaseLatch = false;
  m_leftThresholdPassed = false;
  m_layerDoubleClick.Reset();
  m_swipeStartWidth = ReadSwipeStartWidth();
}

// The base parts gets z 0 and accepts clicks, so FindPressTarget can always fall back to it.
// clickReport is false, so a click on it never sets m_clickedNumber. Without base parts or a view,
// m_none stays empty and the held references stay null.
void CGUIInputController::BindBaseParts() {
  if (!m_baseParts)
    return;
  CGUIPartsView* view = m_baseParts->GetPartsView();
  if (!view)
    return;
  m_none = view->GetController();
  m_baseParts->Model().z = 0;
  view->clickReport = false;
  m_baseParts->Model().clickAllowed = true;
  SizeBaseParts();
  m_baseParts->Update(0, 0, SPartsDrawState(), 0, 0);
  m_leftHeld = m_middleHeld = m_rightHeld = m_dropTarget = m_swipeHolder = m_none;
}

// The view type is checked before the static_cast. Update calls this every frame, so the base
// parts follows changes in the client size.
void CGUIInputController::SizeBaseParts() {
  if (!m_baseParts)
    return;
  CGUIView* view = m_baseParts->GetView();
  if (!view || view->GetViewType() != CGUIPartsView::kViewType)
    return;
  // The base parts keeps the drawing state it was bound with (scale 1, not
  // the layer's display scale), so its rectangle is measured in window
  // pixels: the whole client area at every display scale.
  static_cast<CGUIPartsView*>(view)->SetDetectionRectSize(systemservice::GetWindowClientWidth(),
                                                          systemservice::GetWindowClientHeight(), 1);
}

// Raises no events and calls no controller's Reset. The button flags are read from the current
// state, so a left button held through the reset gives m_leftDown true and no leftPressed edge on
// the next Update.
void CGUIInputController::ResetKeepingButtons() {
  m_leftHeld = m_middleHeld = m_rightHeld = m_dropTarget = m_swipeHolder = m_none;
  m_clickedNumber = 0;
  m_lastX = m_lastY = 0;
  m_leftPressX = m_leftPressY = m_middlePressX = m_middlePressY = 0;
  m_rightPressX = m_rightPressY = m_swipePressX = m_swipePressY = 0;
  m_savedX = m_savedY = 0.0f;
  m_pointerOnScreen = false;
  m_leftThresholdPassed = false;
  m_releaseLatch = false;
  m_layerDoubleClick.Reset();
  m_leftDown = IsInputKeyDown(kInputLeftButton);
  m_rightDown = IsInputKeyDown(kInputRightButton);
  m_middleDown = IsInputKeyDown(kInputMiddleButton);
}

// Every key m_keys releases gets a KeyUp on the layer subject. Setting the button flags to false
// makes a button still held produce a press edge on the next Update. Every non-null reference is
// Reset before it becomes m_none, and this includes m_none itself when a reference holds it.
void CGUIInputController::ClearAll() {
  std::vector<int32_t> released;
  m_keys.ReleaseAll(released);
  for (int32_t key : released) {
    SKeyUpEventArgs args(key);
    m_subject.Notify(args);
  }
  m_leftDown = m_rightDown = m_middleDown = false;
  for (ControllerPtr* held : {&m_leftHeld, &m_middleHeld, &m_rightHeld, &m_dropTarget, &m_swipeHolder}) {
    if (*held)
      (*held)->Reset();
    *held = m_none;
  }
  m_clickedNumber = 0;
  m_lastX = m_lastY = 0;
  m_leftPressX = m_leftPressY = 0;
  m_swipePressX = m_swipePressY = 0;
  m_savedX = m_savedY = 0.0f;
  m_releaseLatch = false;
  m_leftThresholdPassed = false;
  m_layerDoubleClick.Reset();
}

// m_list holds no null entries, because BuildControllerList erases them.
void CGUIInputController::ReleaseFaces() {
  for (const ControllerPtr& controller : m_list)
    controller->ReleaseFace();
}

// Two bytes and two int32 values, in the order Load reads them.
void CGUIInputController::Save(fileimage::CFileImageMaker& writer) const {
  writer.WriteU8(m_enabled ? 1 : 0);
  writer.WriteU8(m_pointerOnScreen ? 1 : 0);
  writer.WriteInt32(m_lastX);
  writer.WriteInt32(m_lastY);
}

// InitialReset runs first, so a short record leaves the controller disabled. x and y are read into
// locals, so m_lastX and m_lastY stay 0 on failure. A byte counts as true only when it is exactly
// 1.
bool CGUIInputController::Load(fileimage::CFileImageAnalyser& reader) {
  InitialReset();
  uint8_t enabled = 0, onScreen = 0;
  int32_t x = 0, y = 0;
  if (!reader.ReadU8(enabled) || !reader.ReadU8(onScreen) || !reader.ReadInt32(x) || !reader.ReadInt32(y))
    return false;
  m_enabled = enabled == 1;
  m_pointerOnScreen = onScreen == 1;
  m_lastX = x;
  m_lastY = y;
  return true;
}

// ===========================================================================
// The controller list
// ===========================================================================

void CGUIInputController::BuildControllerList(const std::vector<SSortKey*>& components) {
  // m_none goes in first, so it is the bottom entry and the last one reached by every walk that
  // starts at the top. Null keys, disabled models and components without a view add nothing.
  m_list.clear();
  m_unusedList.clear();
  if (m_none)
    m_list.push_back(m_none);
  for (const SSortKey* key : components) {
    CGUIComponent* component = key ? key->component : nullptr;
    if (!component || !component->Model().enabled)
      continue;
    const common::CInterfacePtr<CGUIView> view = component->GetViewRef();
    if (!view)
      continue;
    view->CollectControllers(m_list, m_unusedList, false);
  }
  // Controllers a view asked to put last (an open drop-down list) come
  // after all others, so they are the first to take the pointer.
  m_list.insert(m_list.end(), m_unusedList.begin(), m_unusedList.end());
  // A view may hand in an empty slot; nothing below expects one.
  m_list.erase(std::remove(m_list.begin(), m_list.end(), nullptr), m_list.end());
  // The extra list is only scratch space during the build.
  m_unusedList.clear();
}

// Linear search that compares the shared pointers by address.
bool CGUIInputController::IsListed(const ControllerPtr& controller) const {
  return std::find(m_list.begin(), m_list.end(), controller) != m_list.end();
}

// Changes the reference silently, with no event. A null reference also becomes m_none unless
// m_none is itself empty.
void CGUIInputController::DropUnlisted(ControllerPtr& reference) {
  if (reference != m_none && !IsListed(reference))
    reference = m_none;
}

// ===========================================================================
// One frame
// ===========================================================================

void CGUIInputController::RaiseLayerKeys(const std::vector<int32_t>& triggered, const std::vector<int32_t>& released,
                                         const std::vector<int32_t>& held, const std::vector<int32_t>& keyPresses) {
  // Events are raised in the order trigger, down, press, up, which differs from the parameter
  // order.
  for (int32_t key : triggered) {
    SKeyTriggerEventArgs args(key);
    m_subject.Notify(args);
  }
  for (int32_t key : held) {
    SKeyDownEventArgs args(key);
    m_subject.Notify(args);
  }
  for (int32_t key : keyPresses) {
    SKeyPressEventArgs args(key);
    m_subject.Notify(args);
  }
  for (int32_t key : released) {
    SKeyUpEventArgs args(key);
    m_subject.Notify(args);
  }
}

// The numbered comments follow the order of the steps; changing that order changes which events
// see which state.
void CGUIInputController::Update(int32_t elapsed, const std::vector<SSortKey*>& components) {
  // 1.
  if (!m_enabled)
    return;
  // 2, 3, 4.
  SizeBaseParts();
  // The list is rebuilt before DropUnlisted. A reference to a parts that left the layer or was
  // disabled becomes none before anything below uses it.
  BuildControllerList(components);
  for (ControllerPtr* held : {&m_leftHeld, &m_middleHeld, &m_rightHeld, &m_dropTarget, &m_swipeHolder})
    DropUnlisted(*held);
  // 5.
  for (const ControllerPtr& controller : m_list)
    controller->BeginUpdate(elapsed);
  // The double-click timer advances every enabled frame, whether or not a click happens.
  m_layerDoubleClick.AddElapsed(elapsed);
  // 6.
  {
    std::vector<int32_t> triggered, released, held, keyPresses;
    m_keys.AddElapsed(elapsed);
    m_keys.Update(triggered, released, held, keyPresses);
    RaiseLayerKeys(triggered, released, held, keyPresses);
  }
  // 7.
  m_clickedNumber = 0;
  // 8. The pointer; off the screen it stays where it was last seen.
  int32_t x = 0, y = 0;
  const bool onScreen = ReadInputPointer(x, y);
  if (!onScreen) {
    x = m_lastX;
    y = m_lastY;
  }
  // m_lastX changes only in step 21, so a pointer that comes back on screen at a new place counts
  // as moved.
  const bool moved = x != m_lastX || y != m_lastY;
  // 9.
  const bool leftDown = IsInputKeyDown(kInputLeftButton);
  const bool rightDown = IsInputKeyDown(kInputRightButton);
  const bool middleDown = IsInputKeyDown(kInputMiddleButton);
  // Edges against the previous frame's flags; a button held through the whole frame is neither
  // pressed nor released.
  const bool leftPressed = leftDown && !m_leftDown, leftReleased = !leftDown && m_leftDown;
  const bool rightPressed = rightDown && !m_rightDown, rightReleased = !rightDown && m_rightDown;
  const bool middlePressed = middleDown && !m_middleDown, middleReleased = !middleDown && m_middleDown;
  m_leftDown = leftDown;
  m_rightDown = rightDown;
  m_middleDown = middleDown;
  // 10.
  int32_t forward = 0, backward = 0;
  ReadInputWheel(forward, backward);
  if (forward != 0 || backward != 0) {
    SMouseWheelEventArgs args(forward, backward);
    m_subject.Notify(args);
  }
  // 11.
  if (onScreen) {
    const int32_t viewX = ToViewCoordinate(x), viewY = ToViewCoordinate(y);
    if (moved) {
      SMouseMoveEventArgs args(viewX, viewY);
      m_subject.Notify(args);
    }
    if (leftReleased) {
      SMouseClickEventArgs args(viewX, viewY, kInputLeftButton);
      m_subject.Notify(args);
      // Only the left button feeds the layer double-click worker.
      m_layerDoubleClick.OnClick(viewX, viewY);
    }
    if (rightReleased) {
      SMouseClickEventArgs args(viewX, viewY, kInputRightButton);
      m_subject.Notify(args);
    }
    if (middleReleased) {
      SMouseClickEventArgs args(viewX, viewY, kInputMiddleButton);
      m_subject.Notify(args);
    }
  }
  // 12.
  ControllerPtr focused = m_none;
  // The focused controller is the first one with the flag, scanning bottom first; without one,
  // focus starts empty.
  for (const ControllerPtr& controller : m_list) {
    if (controller->focused) {
      focused = controller;
      break;
    }
  }
  // Kept so that step 20 can release the keys of a controller that lost focus this frame.
  const ControllerPtr previousFocus = focused;
  // 13. A new press cancels the holds of the other buttons.
  if (rightPressed || middlePressed)
    ForceEndLeft(false);
  if (leftPressed || rightPressed)
    ForceEndOther(m_middleHeld, kDragFlagMiddle, kInputMiddleButton, m_middlePressX, m_middlePressY, false);
  if (leftPressed || middlePressed)
    ForceEndOther(m_rightHeld, kDragFlagRight, kInputRightButton, m_rightPressX, m_rightPressY, false);
  // 14. A release off the screen ends its hold as forced.
  if (!onScreen) {
    if (leftReleased)
      ForceEndLeft(true);
    if (middleReleased)
      ForceEndOther(m_middleHeld, kDragFlagMiddle, kInputMiddleButton, m_middlePressX, m_middlePressY, true);
    if (rightReleased)
      ForceEndOther(m_rightHeld, kDragFlagRight, kInputRightButton, m_rightPressX, m_rightPressY, true);
  }
  // 15.
  if (!leftDown && !rightDown && !middleDown)
    m_releaseLatch = false;
  // 16.
  if (SwipeStep(elapsed, x, y, leftDown, moved) && m_swipeHolder && !m_swipeHolder->focused) {
    if (focused)
      focused->LoseFocus();
    m_swipeHolder->GainFocus();
    focused = m_swipeHolder;
  }
  // 17.
  const bool swipeHoldsPointer =
      m_swipeHolder && m_swipeHolder != m_none && m_swipeHolder->swipeBegun && !m_swipeHolder->IsGliding();
  if (!m_releaseLatch && !swipeHoldsPointer) {
    if (onScreen) {
      focused = PointerStep(x, y, focused, leftPressed || middlePressed || rightPressed, leftPressed, middlePressed,
                            rightPressed, leftDown, middleDown, rightDown, moved);
    } else {
      // Off screen, the drop target hears DragOut with the left-held parts, or null when none is
      // held. The left-held parts gets CursorOut only when it has focus.
      if (m_dropTarget)
        m_dropTarget->DragOut(m_leftHeld != m_none ? m_leftHeld.get() : nullptr);
      if (m_leftHeld && m_leftHeld == focused)
        m_leftHeld->CursorOut();
    }
  }
  // 18.
  if (forward != 0 || backward != 0)
    RouteWheel(x, y, forward, backward, focused);
  // 19, 20.
  if (focused)
    focused->UpdateKeys();
  // The new focus updates its keys before the old one releases its keys.
  if (previousFocus && focused != previousFocus)
    previousFocus->ReleaseKeys();
  // 21.
  if (onScreen && m_pointerOnScreen) {
    m_lastX = x;
    m_lastY = y;
  }
  m_pointerOnScreen = onScreen;
  // 22.
  for (const ControllerPtr& controller : m_list) {
    if (!controller->clicked)
      continue;
    CGUIPartsView* view = controller->GetView();
    if (view && view->clickReport)
      m_clickedNumber = controller->GetEventNumber();
    break;
  }
}

// Picks the topmost parts that accepts the wheel and is hit; opaque parts above it do not block.
// Otherwise the focused parts is used. The layer subject has already heard this wheel in step 10.
void CGUIInputController::RouteWheel(int32_t x, int32_t y, int32_t forward, int32_t backward,
                                     const ControllerPtr& focused) {
  ControllerPtr target;
  for (auto it = m_list.rbegin(); it != m_list.rend(); ++it) {
    CGUIComponent* component = (*it)->GetComponent();
    if (component && component->AcceptsWheel() && IsControllerHit(**it, x, y)) {
      target = *it;
      break;
    }
  }
  if (!target)
    target = focused;
  if (!target)
    return;
  SMouseWheelEventArgs args(forward, backward);
  target->Subject().Notify(args);
}

// ===========================================================================
// Targeting
// ===========================================================================

template <class FHit, class FMiss>
void CGUIInputController::HitPass(int32_t x, int32_t y, FHit hit, FMiss miss, const CPartsController* excluded) {
  // Walks top first, skipping excluded. Each other controller gets exactly one of hit or miss, and
  // after the first blocking hit every controller below gets miss. For example, with [none, A, B]
  // all under the pointer, a B that passes the pointer through gives hits to B and A; if A blocks,
  // none gets miss.
  bool blocked = false;
  for (size_t i = m_list.size(); i-- > 0;) {
    const ControllerPtr controller = m_list[i];
    if (controller.get() == excluded)
      continue;
    if (!blocked && IsControllerHit(*controller, x, y)) {
      hit(controller);
      // A pass-through parts lets the hit fall through, unless it glides.
      const CGUIModel* model = InputModelOf(*controller);
      if (controller->IsGliding() || !model || !model->pointerPassesThrough)
        blocked = true;
    } else {
      miss(controller);
    }
  }
}

// A parts that passes the pointer through, does not allow clicks and is not gliding is skipped, so
// the press falls to the parts under it. Null is returned when nothing is hit, which happens
// without base parts.
CGUIInputController::ControllerPtr CGUIInputController::FindPressTarget(int32_t x, int32_t y) {
  for (auto it = m_list.rbegin(); it != m_list.rend(); ++it) {
    const CGUIModel* model = InputModelOf(**it);
    if (!model)
      continue;
    const bool acceptsPress = model->clickAllowed || (*it)->IsGliding() || !model->pointerPassesThrough;
    if (acceptsPress && IsControllerHit(**it, x, y))
      return *it;
  }
  return nullptr;
}

CGUIInputController::ControllerPtr CGUIInputController::PointerStep(int32_t x, int32_t y,
                                                                     const ControllerPtr& focused, bool anyPressed,
                                                                     bool leftPressed, bool middlePressed,
                                                                     bool rightPressed, bool leftDown,
                                                                     bool middleDown, bool rightDown, bool moved) {
  ControllerPtr result = focused;
  // With no new press, each button that is now up ends its hold normally.
  if (!anyPressed) {
    if (!leftDown) {
      ReleaseLeft(x, y);
      m_leftThresholdPassed = false;
    }
    if (!middleDown)
      ReleaseOther(m_middleHeld, kDragFlagMiddle, kInputMiddleButton, m_middlePressX, m_middlePressY);
    if (!rightDown)
      ReleaseOther(m_rightHeld, kDragFlagRight, kInputRightButton, m_rightPressX, m_rightPressY);
  } else {
    // A new press clears all three holds without drag-end events, because step 13 has already
    // force-ended the holds of the other buttons. A press that hits nothing leaves the focus
    // empty.
    m_leftHeld = m_middleHeld = m_rightHeld = m_none;
    result = m_none;
    if (ControllerPtr target = FindPressTarget(x, y)) {
      if (leftPressed) {
        m_leftHeld = target;
        if (const CGUIModel* model = InputModelOf(*target)) {
          m_savedX = model->x;
          m_savedY = model->y;
        }
        m_leftPressX = x;
        m_leftPressY = y;
      } else if (middlePressed) {
        m_middleHeld = target;
        m_middlePressX = x;
        m_middlePressY = y;
      } else if (rightPressed) {
        m_rightHeld = target;
        m_rightPressX = x;
        m_rightPressY = y;
      }
      result = target;
      // A press on any parts drops the current swipe holder, ending its swipe first.
      if (m_swipeHolder != m_none) {
        if (m_swipeHolder)
          m_swipeHolder->EndSwipe();
        m_swipeHolder = m_none;
      }
    }
    if (result != focused) {
      if (focused)
        focused->LoseFocus();
      if (result)
        result->GainFocus();
    }
  }
  // The swipe candidate.
  if (!leftPressed) {
    if (!leftDown && m_swipeHolder && !m_swipeHolder->swipeBegun)
      m_swipeHolder = m_none;
  } else {
    ControllerPtr candidate;
    // The candidate is overwritten on each hit, so the lowest swipeable parts above the first
    // blocker wins.
    HitPass(
        x, y,
        [&](const ControllerPtr& c) {
          const CGUIModel* model = InputModelOf(*c);
          if (model && model->swipeMode != 0)
            candidate = c;
        },
        [](const ControllerPtr&) {}, nullptr);
    if (candidate && candidate != m_swipeHolder) {
      if (m_swipeHolder != m_none) {
        if (m_swipeHolder)
          m_swipeHolder->EndSwipe();
        m_swipeHolder = m_none;
      }
      const CGUIModel* model = InputModelOf(*candidate);
      // A mode 4 candidate is not held here. Once the width is passed, SwipeStep can pick it.
      if (model && model->swipeMode != 4) {
        m_swipeHolder = candidate;
        m_swipePressX = x;
        m_swipePressY = y;
      }
    }
  }
  // The left drag starts once the pointer has moved the swipe start width.
  if (!m_leftThresholdPassed && leftDown)
    m_leftThresholdPassed = InputManhattanDistance(x, y, m_leftPressX, m_leftPressY) >= m_swipeStartWidth;
  // Dragging needs the left-held parts to be the focus returned this frame, movement, and the
  // threshold passed.
  if (m_leftHeld && m_leftHeld != m_none && m_leftHeld == result && moved && m_leftThresholdPassed) {
    const ControllerPtr held = m_leftHeld;
    if (CGUIModel* model = InputModelOf(*held); model && model->drag) {
      // For example, with a saved x of 20, a press at x 100 and the pointer at x 130, the model x
      // becomes 50.
      model->x = m_savedX + static_cast<float>(int64_t{x} - m_leftPressX);
      model->y = m_savedY + static_cast<float>(int64_t{y} - m_leftPressY);
    }
    held->Drag(m_leftPressX, m_leftPressY, x, y, held->dragBegun[kDragFlagLeft], kInputLeftButton, false, false);
    // The drop target ends as the lowest hit of the pass; the dragged parts is excluded, so it is
    // never its own target.
    m_dropTarget = m_none;
    HitPass(
        x, y,
        [&](const ControllerPtr& c) {
          c->DragOver(x, y, held.get());
          m_dropTarget = c;
        },
        [&](const ControllerPtr& c) { c->DragOut(held.get()); }, held.get());
  }
  // Middle and right drags need no threshold; any movement is reported.
  if (m_middleHeld && m_middleHeld != m_none && moved) {
    const ControllerPtr held = m_middleHeld;
    held->Drag(m_middlePressX, m_middlePressY, x, y, held->dragBegun[kDragFlagMiddle], kInputMiddleButton, false,
               false);
  }
  if (m_rightHeld && m_rightHeld != m_none && moved) {
    const ControllerPtr held = m_rightHeld;
    held->Drag(m_rightPressX, m_rightPressY, x, y, held->dragBegun[kDragFlagRight], kInputRightButton, false, false);
  }
  // Hover.
  HitPass(
      x, y, [](const ControllerPtr& c) { c->CursorOver(); }, [](const ControllerPtr& c) { c->CursorOut(); }, nullptr);
  return result;
}

// The target gets Drop before its DragOut. After that, every listed controller hears DragOut.
// DragEnd goes only to a parts whose drag began.
void CGUIInputController::ReleaseLeft(int32_t x, int32_t y) {
  const ControllerPtr held = m_leftHeld;
  // A reference equal to none holds no parts.
  CPartsController* dragged = held != m_none ? held.get() : nullptr;
  if (const ControllerPtr target = m_dropTarget) {
    target->Drop(x, y, dragged);
    target->DragOut(dragged);
  }
  if (held && held != m_none) {
    for (size_t i = m_list.size(); i-- > 0;)
      m_list[i]->DragOut(held.get());
    if (held->dragBegun[kDragFlagLeft]) {
      SDragEndEventArgs args(kInputLeftButton, false, false);
      held->Subject().Notify(args);
    }
    held->dragBegun[kDragFlagLeft] = false;
  }
  m_leftHeld = m_none;
  m_dropTarget = m_none;
}

// Does nothing for none. Clears the press position along with the hold.
void CGUIInputController::ReleaseOther(ControllerPtr& held, int32_t index, int32_t button, int32_t& pressX,
                                       int32_t& pressY) {
  if (!held || held == m_none)
    return;
  const ControllerPtr parts = held;
  if (parts->dragBegun[index]) {
    SDragEndEventArgs args(button, false, false);
    parts->Subject().Notify(args);
  }
  parts->dragBegun[index] = false;
  held = m_none;
  pressX = pressY = 0;
}

// Puts a draggable model back at its saved position and reports a zero-length drag flagged as
// ended. DragEnd is sent even when no drag began. released is true when the button was let go off
// screen and false when another button pressed. The latch then holds until every button is up.
void CGUIInputController::ForceEndLeft(bool released) {
  if (!m_leftHeld || m_leftHeld == m_none)
    return;
  const ControllerPtr held = m_leftHeld;
  if (CGUIModel* model = InputModelOf(*held); model && model->drag) {
    model->x = m_savedX;
    model->y = m_savedY;
  }
  held->Drag(m_leftPressX, m_leftPressY, m_leftPressX, m_leftPressY, held->dragBegun[kDragFlagLeft],
             kInputLeftButton, true, released);
  SDragEndEventArgs args(kInputLeftButton, true, released);
  held->Subject().Notify(args);
  held->dragBegun[kDragFlagLeft] = false;
  if (const ControllerPtr target = m_dropTarget)
    target->DragOut(held.get());
  m_leftHeld = m_none;
  m_dropTarget = m_none;
  m_leftPressX = m_leftPressY = 0;
  m_savedX = m_savedY = 0.0f;
  m_releaseLatch = true;
  m_leftThresholdPassed = false;
}

// Works like ForceEndLeft but with no model position to restore and no drop target.
void CGUIInputController::ForceEndOther(ControllerPtr& held, int32_t index, int32_t button, int32_t& pressX,
                                        int32_t& pressY, bool released) {
  if (!held || held == m_none)
    return;
  const ControllerPtr parts = held;
  parts->Drag(pressX, pressY, pressX, pressY, parts->dragBegun[index], button, true, released);
  SDragEndEventArgs args(button, true, released);
  parts->Subject().Notify(args);
  parts->dragBegun[index] = false;
  held = m_none;
  pressX = pressY = 0;
  m_releaseLatch = true;
}

// The member reads none before the parts handles the end.
void CGUIInputController::EndSwipe() {
  if (!m_swipeHolder || m_swipeHolder == m_none)
    return;
  const ControllerPtr holder = m_swipeHolder;
  m_swipeHolder = m_none;
  holder->EndSwipe();
}

CPartsController* CGUIInputController::GetSwipeTarget() const {
  return m_swipeHolder && m_swipeHolder != m_none ? m_swipeHolder.get() : nullptr;
}

// Before a swipe begins, it waits until the Manhattan distance from the swipe press reaches the
// width. Ties count as vertical: dx 6 and dy 6 give 12 ≥ 10, which is vertical. The holder is then
// chosen again as the lowest hit whose mode fits: 1 or 4 fits any direction, 2 fits vertical, 3
// fits horizontal.
bool CGUIInputController::SwipeStep(int32_t elapsed, int32_t x, int32_t y, bool leftDown, bool moved) {
  if (!m_swipeHolder || m_swipeHolder == m_none)
    return false;
  if (!m_swipeHolder->swipeBegun) {
    const int64_t dx = std::llabs(int64_t{x} - m_swipePressX);
    const int64_t dy = std::llabs(int64_t{y} - m_swipePressY);
    if (dx + dy < m_swipeStartWidth)
      return false;
    const bool vertical = dy >= dx;
    m_swipeHolder = m_none;
    HitPass(
        x, y,
        [&](const ControllerPtr& c) {
          const CGUIModel* model = InputModelOf(*c);
          const int32_t mode = model ? model->swipeMode : 0;
          if (mode == 1 || (mode == 2 && vertical) || (mode == 3 && !vertical) || mode == 4)
            m_swipeHolder = c;
        },
        [](const ControllerPtr&) {}, nullptr);
    if (!m_swipeHolder || m_swipeHolder == m_none)
      return false;
  }
  const ControllerPtr holder = m_swipeHolder;
  // A false return from Swipe ends the swipe and lets the holder go.
  if (!holder->Swipe(elapsed, m_leftPressX, m_leftPressY, x, y, leftDown, moved)) {
    holder->EndSwipe();
    m_swipeHolder = m_none;
    return false;
  }
  // Runs only while the holder is not yet focused; Update gives it focus after this returns true.
  if (!holder->focused && holder->swipeBegun && !holder->IsGliding()) {
    // Every other parts loses the pointer while the swipe runs.
    HitPass(
        INT32_MIN, INT32_MIN, [](const ControllerPtr&) {}, [](const ControllerPtr& c) { c->CursorOut(); },
        holder.get());
  }
  return true;
}

}  // namespace partsengine
