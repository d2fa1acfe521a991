// Events: what a parts, a layer or a GUI control reports to the script or to
// another parts.  An event is an identifier (0 to 30) with an argument
// record.  A raiser fills the record on its own stack and hands it to an
// event subject, which passes it by reference to every observer; the event
// message queue is one such observer and keeps the record's values as a
// vector of message values, never the record itself.
//
// Coordinates in the records are view coordinates; buttons are the virtual
// key codes of the mouse buttons (1 left, 2 right, 4 middle); a parts number
// is that of the top owning parts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace partsengine {

enum EEventType : int32_t {
  kEventMouseEnter = 0,
  kEventMouseMove = 1,
  kEventMouseLeave = 2,
  kEventMouseWheel = 3,
  kEventMouseClick = 4,
  kEventMouseDoubleClick = 5,
  kEventMouseOnCursor = 6,
  kEventDragBegin = 7,
  kEventDraging = 8,
  kEventDragged = 9,
  kEventDragEnd = 10,
  kEventDropEnter = 11,
  kEventDropOn = 12,
  kEventDropped = 13,
  kEventDropLeave = 14,
  kEventKeyTrigger = 15,
  kEventKeyDown = 16,
  kEventKeyPress = 17,
  kEventKeyUp = 18,
  kEventFocus = 19,
  kEventLostFocus = 20,
  kEventScroll = 21,
  kEventChanged = 22,
  kEventChangedFlg = 23,
  kEventCreated = 24,
  kEventSelected = 25,
  kEventFixed = 26,
  kEventSwipeBegin = 27,
  kEventSwiping = 28,
  kEventSwipeEnd = 29,
  kEventClosing = 30,
};

inline constexpr int32_t kEventTypeCount = 31;

// The name of an identifier ("MouseEnter" to "Closing"); null outside 0 to
// 30.
const std::string* GetEventName(int32_t type);

// ---------------------------------------------------------------------------
// One message value.  Only the member of its kind is meaningful; a new value
// is an int 0.  Event records make ints and bools; floats and strings come
// only from loaded message lists.
// ---------------------------------------------------------------------------
class CGUIMessageVariable {
public:
  static constexpr int32_t kInt = 1;
  static constexpr int32_t kFloat = 2;
  static constexpr int32_t kBool = 3;
  static constexpr int32_t kString = 4;

  CGUIMessageVariable() = default;
  CGUIMessageVariable(const CGUIMessageVariable&) = default;
  CGUIMessageVariable(CGUIMessageVariable&&) = default;
  CGUIMessageVariable& operator=(const CGUIMessageVariable&) = default;
  CGUIMessageVariable& operator=(CGUIMessageVariable&&) = default;
  virtual ~CGUIMessageVariable() = default;

  static CGUIMessageVariable Int(int32_t value);
  static CGUIMessageVariable Float(float value);
  static CGUIMessageVariable Bool(bool value);
  static CGUIMessageVariable String(std::string value);

  // "%d" for an int, "%f" for a float, "%d" of 0 or 1 for a bool, a string
  // as it stands; any other kind is an empty text.
  std::string ToText() const;

  int32_t type = kInt;
  int32_t intValue = 0;
  float floatValue = 0.0f;
  bool boolValue = false;
  std::string stringValue;
};

using MessageValues = std::vector<CGUIMessageVariable>;

// ---------------------------------------------------------------------------
// Argument records.  They live for one notification; an observer that needs
// the values later keeps ToMessageVariables' vector.  Records are never
// deleted through this interface.
// ---------------------------------------------------------------------------
class IEventArgs {
public:
  // One value per message value of the event, in order; empty for events
  // without values.
  virtual MessageValues ToMessageVariables() const = 0;
  virtual int32_t GetEventType() const = 0;

protected:
  ~IEventArgs() = default;
};

// The parts an event names, as its messages record it.
struct SEventSource {
  int32_t number = 0;
  int32_t firstTag = -1;
  int32_t secondTag = -1;
};

// Whatever raises events: components, views, component sets, controllers.
class IEventSender {
public:
  // The number and script tags of the parts the sender stands for (its top
  // owning parts); false when it stands for none, as a layer does.
  virtual bool GetEventSource(SEventSource& out) const {
    (void)out;
    return false;
  }

protected:
  ~IEventSender() = default;
};

class IEventObserver {
public:
  // sender: null when the event has no sending parts.
  virtual void OnEvent(IEventSender* sender, const IEventArgs& args) = 0;

protected:
  ~IEventObserver() = default;
};

// The identifier of a record kind is fixed by its class.
template <int32_t Type>
struct SEventArgsOf : IEventArgs {
  static constexpr int32_t kType = Type;
  int32_t GetEventType() const final { return Type; }

protected:
  ~SEventArgsOf() = default;
};

// ---- records without values -----------------------------------------------------------

template <int32_t Type>
struct SNoValueEventArgs : SEventArgsOf<Type> {
  MessageValues ToMessageVariables() const final { return {}; }
};

struct SFocusEventArgs final : SNoValueEventArgs<kEventFocus> {};
struct SLostFocusEventArgs final : SNoValueEventArgs<kEventLostFocus> {};
struct SChangedEventArgs final : SNoValueEventArgs<kEventChanged> {};
struct SCreatedEventArgs final : SNoValueEventArgs<kEventCreated> {};
struct SFixedEventArgs final : SNoValueEventArgs<kEventFixed> {};
struct SSwipeBeginEventArgs final : SNoValueEventArgs<kEventSwipeBegin> {};
struct SSwipeEndEventArgs final : SNoValueEventArgs<kEventSwipeEnd> {};
struct SClosingEventArgs final : SNoValueEventArgs<kEventClosing> {};

// ---- pointer positions ------------------------------------------------------------------

struct SMouseEnterEventArgs final : SEventArgsOf<kEventMouseEnter> {
  SMouseEnterEventArgs(int32_t x_, int32_t y_) : x(x_), y(y_) {}
  MessageValues ToMessageVariables() const override;
  int32_t x;
  int32_t y;
};

struct SMouseMoveEventArgs final : SEventArgsOf<kEventMouseMove> {
  SMouseMoveEventArgs(int32_t x_, int32_t y_) : x(x_), y(y_) {}
  MessageValues ToMessageVariables() const override;
  int32_t x;
  int32_t y;
};

struct SMouseLeaveEventArgs final : SEventArgsOf<kEventMouseLeave> {
  SMouseLeaveEventArgs(int32_t x_, int32_t y_) : x(x_), y(y_) {}
  MessageValues ToMessageVariables() const override;
  int32_t x;
  int32_t y;
};

struct SMouseWheelEventArgs final : SEventArgsOf<kEventMouseWheel> {
  SMouseWheelEventArgs(int32_t forward_, int32_t backward_) : forward(forward_), backward(backward_) {}
  MessageValues ToMessageVariables() const override;
  int32_t forward;   // notches
  int32_t backward;  // notches
};

struct SMouseClickEventArgs final : SEventArgsOf<kEventMouseClick> {
  SMouseClickEventArgs(int32_t x_, int32_t y_, int32_t button_) : x(x_), y(y_), button(button_) {}
  MessageValues ToMessageVariables() const override;
  int32_t x;
  int32_t y;
  int32_t button;
};

// A double click is always one of the left button.
struct SMouseDoubleClickEventArgs final : SEventArgsOf<kEventMouseDoubleClick> {
  SMouseDoubleClickEventArgs(int32_t x_, int32_t y_) : x(x_), y(y_) {}
  MessageValues ToMessageVariables() const override;
  int32_t x;
  int32_t y;
  int32_t button = 1;
};

struct SMouseOnCursorEventArgs final : SEventArgsOf<kEventMouseOnCursor> {
  SMouseOnCursorEventArgs(int32_t x_, int32_t y_, int32_t milliseconds_) : x(x_), y(y_), milliseconds(milliseconds_) {}
  MessageValues ToMessageVariables() const override;
  int32_t x;
  int32_t y;
  int32_t milliseconds;  // since the cursor entered the parts
};

// ---- dragging ---------------------------------------------------------------------

struct SDragBeginEventArgs final : SEventArgsOf<kEventDragBegin> {
  explicit SDragBeginEventArgs(int32_t button_) : button(button_) {}
  MessageValues ToMessageVariables() const override;
  int32_t button;
};

// end is set only on the final notice of a drag forced to end; released then
// tells whether its button was released (or another one pressed).  Neither
// reaches the script.
struct SDragingEventArgs final : SEventArgsOf<kEventDraging> {
  SDragingEventArgs(int32_t startX_, int32_t startY_, int32_t x_, int32_t y_, int32_t button_, bool end_ = false,
                    bool released_ = false)
      : startX(startX_), startY(startY_), x(x_), y(y_), button(button_), end(end_), released(released_) {}
  MessageValues ToMessageVariables() const override;
  int32_t startX;
  int32_t startY;
  int32_t x;
  int32_t y;
  int32_t button;
  bool end;
  bool released;
};

struct SDraggedEventArgs final : SEventArgsOf<kEventDragged> {
  SDraggedEventArgs(int32_t target_, int32_t x_, int32_t y_) : target(target_), x(x_), y(y_) {}
  MessageValues ToMessageVariables() const override;
  int32_t target;  // the drop target's parts number
  int32_t x;
  int32_t y;
};

// forced: the drag did not end by releasing its button inside the window.
// released does not reach the script.
struct SDragEndEventArgs final : SEventArgsOf<kEventDragEnd> {
  SDragEndEventArgs(int32_t button_, bool forced_, bool released_ = false)
      : button(button_), forced(forced_), released(released_) {}
  MessageValues ToMessageVariables() const override;
  int32_t button;
  bool forced;
  bool released;
};

struct SDropEnterEventArgs final : SEventArgsOf<kEventDropEnter> {
  explicit SDropEnterEventArgs(int32_t dragged_) : dragged(dragged_) {}
  MessageValues ToMessageVariables() const override;
  int32_t dragged;  // the dragged parts number
};

struct SDropOnEventArgs final : SEventArgsOf<kEventDropOn> {
  SDropOnEventArgs(int32_t dragged_, int32_t x_, int32_t y_) : dragged(dragged_), x(x_), y(y_) {}
  MessageValues ToMessageVariables() const override;
  int32_t dragged;
  int32_t x;
  int32_t y;
};

struct SDroppedEventArgs final : SEventArgsOf<kEventDropped> {
  SDroppedEventArgs(int32_t dragged_, int32_t x_, int32_t y_) : dragged(dragged_), x(x_), y(y_) {}
  MessageValues ToMessageVariables() const override;
  int32_t dragged;
  int32_t x;
  int32_t y;
};

struct SDropLeaveEventArgs final : SEventArgsOf<kEventDropLeave> {
  explicit SDropLeaveEventArgs(int32_t dragged_) : dragged(dragged_) {}
  MessageValues ToMessageVariables() const override;
  int32_t dragged;
};

// ---- keys -------------------------------------------------------------------------

struct SKeyTriggerEventArgs final : SEventArgsOf<kEventKeyTrigger> {
  explicit SKeyTriggerEventArgs(int32_t key_) : key(key_) {}
  MessageValues ToMessageVariables() const override;
  int32_t key;  // virtual key code
};

struct SKeyDownEventArgs final : SEventArgsOf<kEventKeyDown> {
  explicit SKeyDownEventArgs(int32_t key_) : key(key_) {}
  MessageValues ToMessageVariables() const override;
  int32_t key;
};

struct SKeyPressEventArgs final : SEventArgsOf<kEventKeyPress> {
  explicit SKeyPressEventArgs(int32_t key_) : key(key_) {}
  MessageValues ToMessageVariables() const override;
  int32_t key;
};

struct SKeyUpEventArgs final : SEventArgsOf<kEventKeyUp> {
  explicit SKeyUpEventArgs(int32_t key_) : key(key_) {}
  MessageValues ToMessageVariables() const override;
  int32_t key;
};

// ---- controls ---------------------------------------------------------------------

struct SScrollEventArgs final : SEventArgsOf<kEventScroll> {
  SScrollEventArgs(int32_t position_, int32_t largest_) : position(position_), largest(largest_) {}
  MessageValues ToMessageVariables() const override;
  int32_t position;
  int32_t largest;
};

struct SChangedFlgEventArgs final : SEventArgsOf<kEventChangedFlg> {
  explicit SChangedFlgEventArgs(bool flag_) : flag(flag_) {}
  MessageValues ToMessageVariables() const override;
  bool flag;
};

struct SSelectedEventArgs final : SEventArgsOf<kEventSelected> {
  explicit SSelectedEventArgs(int32_t value_) : value(value_) {}
  MessageValues ToMessageVariables() const override;
  int32_t value;
};

// ---- swiping ----------------------------------------------------------------------

// inertia: the step was computed after the finger was released.
struct SSwipingEventArgs final : SEventArgsOf<kEventSwiping> {
  SSwipingEventArgs(int32_t startX_, int32_t startY_, int32_t x_, int32_t y_, bool inertia_)
      : startX(startX_), startY(startY_), x(x_), y(y_), inertia(inertia_) {}
  MessageValues ToMessageVariables() const override;
  int32_t startX;
  int32_t startY;
  int32_t x;
  int32_t y;
  bool inertia;
};

}  // namespace partsengine
