/*
 * Implements the message values and converts the argument records into lists of them. Each factory
 * sets the type tag that names the one meaningful member, and ToText renders a value by that tag.
 * Each record's ToMessageVariables lists its fields as ints or bools in a fixed order, and an
 * observer that keeps the vector receives them in that order.
 */
#include "parts/core/events.h"

#include "base/globals/globals.h"
#include "base/utility.h"

namespace partsengine {

// Fails the build when the identifier list and the global name table differ in size, which
// GetEventName relies on to give every identifier a name.
static_assert(kEventTypeCount == globals::kPartsEventCount);

const std::string* GetEventName(int32_t type) { return globals::PartsEventName(type); }

// ===========================================================================
// CGUIMessageVariable
// ===========================================================================

CGUIMessageVariable CGUIMessageVariable::Int(int32_t value) {
  // The type stays at its default, kInt, so only the value needs setting.
  CGUIMessageVariable v;
  v.intValue = value;
  return v;
}

CGUIMessageVariable CGUIMessageVariable::Float(float value) {
  CGUIMessageVariable v;
  v.type = kFloat;
  v.floatValue = value;
  return v;
}

CGUIMessageVariable CGUIMessageVariable::Bool(bool value) {
  CGUIMessageVariable v;
  v.type = kBool;
  v.boolValue = value;
  return v;
}

CGUIMessageVariable CGUIMessageVariable::String(std::string value) {
  CGUIMessageVariable v;
  v.type = kString;
  v.stringValue = std::move(value);
  return v;
}

std::string CGUIMessageVariable::ToText() const {
  switch (type) {
    case kInt:
      return common::IntToString(intValue);
    case kFloat:
      return common::FloatToString(floatValue);
    case kBool:
      // A bool prints as 1 or 0, never as true or false.
      return boolValue ? "1" : "0";
    case kString:
      return stringValue;
    // type is a public field and may hold any number; any value other than the four kinds gives an
    // empty text.
    default:
      return {};
  }
}

// ===========================================================================
// Records
// ===========================================================================

namespace {

using V = CGUIMessageVariable;

}  // namespace

MessageValues SMouseEnterEventArgs::ToMessageVariables() const { return {V::Int(x), V::Int(y)}; }
MessageValues SMouseMoveEventArgs::ToMessageVariables() const { return {V::Int(x), V::Int(y)}; }
MessageValues SMouseLeaveEventArgs::ToMessageVariables() const { return {V::Int(x), V::Int(y)}; }
// Forward notches come first, then backward ones.
MessageValues SMouseWheelEventArgs::ToMessageVariables() const { return {V::Int(forward), V::Int(backward)}; }
MessageValues SMouseClickEventArgs::ToMessageVariables() const { return {V::Int(x), V::Int(y), V::Int(button)}; }
// button is always 1 here, from its member default, so the script gets three values, as for a
// single click.
MessageValues SMouseDoubleClickEventArgs::ToMessageVariables() const {
  return {V::Int(x), V::Int(y), V::Int(button)};
}
MessageValues SMouseOnCursorEventArgs::ToMessageVariables() const {
  return {V::Int(x), V::Int(y), V::Int(milliseconds)};
}

MessageValues SDragBeginEventArgs::ToMessageVariables() const { return {V::Int(button)}; }
// Start point, then current point, then button; end and released stay out of the vector.
MessageValues SDragingEventArgs::ToMessageVariables() const {
  return {V::Int(startX), V::Int(startY), V::Int(x), V::Int(y), V::Int(button)};
}
MessageValues SDraggedEventArgs::ToMessageVariables() const { return {V::Int(target), V::Int(x), V::Int(y)}; }
// released stays out; the vector holds an int followed by a bool.
MessageValues SDragEndEventArgs::ToMessageVariables() const { return {V::Int(button), V::Bool(forced)}; }
MessageValues SDropEnterEventArgs::ToMessageVariables() const { return {V::Int(dragged)}; }
MessageValues SDropOnEventArgs::ToMessageVariables() const { return {V::Int(dragged), V::Int(x), V::Int(y)}; }
MessageValues SDroppedEventArgs::ToMessageVariables() const { return {V::Int(dragged), V::Int(x), V::Int(y)}; }
MessageValues SDropLeaveEventArgs::ToMessageVariables() const { return {V::Int(dragged)}; }

MessageValues SKeyTriggerEventArgs::ToMessageVariables() const { return {V::Int(key)}; }
MessageValues SKeyDownEventArgs::ToMessageVariables() const { return {V::Int(key)}; }
MessageValues SKeyPressEventArgs::ToMessageVariables() const { return {V::Int(key)}; }
MessageValues SKeyUpEventArgs::ToMessageVariables() const { return {V::Int(key)}; }

MessageValues SScrollEventArgs::ToMessageVariables() const { return {V::Int(position), V::Int(largest)}; }
MessageValues SChangedFlgEventArgs::ToMessageVariables() const { return {V::Bool(flag)}; }
MessageValues SSelectedEventArgs::ToMessageVariables() const { return {V::Int(value)}; }

// inertia goes last as a bool, after the two points.
MessageValues SSwipingEventArgs::ToMessageVariables() const {
  return {V::Int(startX), V::Int(startY), V::Int(x), V::Int(y), V::Bool(inertia)};
}

}  // namespace partsengine
