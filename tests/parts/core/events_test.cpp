// Event records and the values they hand to the message queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parts/core/events.h"

namespace {

using namespace partsengine;
using V = CGUIMessageVariable;

// A value as "kind:text", so a table can state kinds and values at once.
std::vector<std::string> Describe(const IEventArgs& args) {
  // Each value becomes its kind number, a colon, then its ToText form.
  std::vector<std::string> out;
  for (const V& value : args.ToMessageVariables())
    out.push_back(std::to_string(value.type) + ":" + value.ToText());
  return out;
}

// The table pins each record's event identifier, from 0 up to 30 in this order, and the values it
// hands on. Kind 1 carries the integers and kind 3 the flags.
TEST(Events, EveryRecordGivesItsValuesInOrder) {
  // What a record hands on: its identifier and its values.
  struct SSeen {
    int32_t type;
    std::vector<std::string> values;
  };
  struct SCase {
    SSeen seen;
    int32_t type;
    std::vector<std::string> values;
  };
  auto make = [](const IEventArgs& args) { return SSeen{args.GetEventType(), Describe(args)}; };
  // Some records add values not passed in: the double click adds a 1, and the drag end adds a
  // flag.
  SCase cases[] = {
      {make(SMouseEnterEventArgs(1, 2)), 0, {"1:1", "1:2"}},
      {make(SMouseMoveEventArgs(3, 4)), 1, {"1:3", "1:4"}},
      {make(SMouseLeaveEventArgs(5, 6)), 2, {"1:5", "1:6"}},
      {make(SMouseWheelEventArgs(2, 0)), 3, {"1:2", "1:0"}},
      {make(SMouseClickEventArgs(10, 20, 4)), 4, {"1:10", "1:20", "1:4"}},
      {make(SMouseDoubleClickEventArgs(7, 8)), 5, {"1:7", "1:8", "1:1"}},
      {make(SMouseOnCursorEventArgs(1, 2, 150)), 6, {"1:1", "1:2", "1:150"}},
      {make(SDragBeginEventArgs(2)), 7, {"1:2"}},
      // The end and released flags never reach the script.
      {make(SDragingEventArgs(1, 2, 3, 4, 1, true, true)), 8, {"1:1", "1:2", "1:3", "1:4", "1:1"}},
      {make(SDraggedEventArgs(99, 5, 6)), 9, {"1:99", "1:5", "1:6"}},
      {make(SDragEndEventArgs(1, true, true)), 10, {"1:1", "3:1"}},
      {make(SDropEnterEventArgs(12)), 11, {"1:12"}},
      {make(SDropOnEventArgs(12, 3, 4)), 12, {"1:12", "1:3", "1:4"}},
      {make(SDroppedEventArgs(12, 3, 4)), 13, {"1:12", "1:3", "1:4"}},
      {make(SDropLeaveEventArgs(12)), 14, {"1:12"}},
      {make(SKeyTriggerEventArgs(13)), 15, {"1:13"}},
      {make(SKeyDownEventArgs(32)), 16, {"1:32"}},
      {make(SKeyPressEventArgs(37)), 17, {"1:37"}},
      {make(SKeyUpEventArgs(27)), 18, {"1:27"}},
      {make(SFocusEventArgs()), 19, {}},
      {make(SLostFocusEventArgs()), 20, {}},
      {make(SScrollEventArgs(30, 100)), 21, {"1:30", "1:100"}},
      {make(SChangedEventArgs()), 22, {}},
      {make(SChangedFlgEventArgs(false)), 23, {"3:0"}},
      {make(SCreatedEventArgs()), 24, {}},
      {make(SSelectedEventArgs(-1)), 25, {"1:-1"}},
      {make(SFixedEventArgs()), 26, {}},
      {make(SSwipeBeginEventArgs()), 27, {}},
      {make(SSwipingEventArgs(0, 0, 10, -10, true)), 28, {"1:0", "1:0", "1:10", "1:-10", "3:1"}},
      {make(SSwipeEndEventArgs()), 29, {}},
      {make(SClosingEventArgs()), 30, {}},
  };
  for (const SCase& c : cases) {
    EXPECT_EQ(c.seen.type, c.type);
    EXPECT_EQ(c.seen.values, c.values) << c.type;
  }
}

// Only the defined identifiers have names. A number past the last one, or below zero, gives a null
// pointer instead of a string.
TEST(Events, NamesCoverTheIdentifiersOnly) {
  ASSERT_NE(GetEventName(kEventMouseEnter), nullptr);
  EXPECT_EQ(*GetEventName(kEventMouseEnter), "MouseEnter");
  EXPECT_EQ(*GetEventName(kEventDraging), "Draging");
  EXPECT_EQ(*GetEventName(kEventClosing), "Closing");
  EXPECT_EQ(GetEventName(31), nullptr);
  EXPECT_EQ(GetEventName(-1), nullptr);
}

// A fresh value is an integer zero with every other field empty. Its text form follows its kind:
// floats print with six decimals and flags as 1 or 0.
TEST(Events, ValuesDefaultToIntZeroAndPrintByKind) {
  const V fresh;
  EXPECT_EQ(fresh.type, V::kInt);
  EXPECT_EQ(fresh.intValue, 0);
  EXPECT_EQ(fresh.floatValue, 0.0f);
  EXPECT_FALSE(fresh.boolValue);
  EXPECT_EQ(fresh.stringValue, "");

  V other = V::String("x");
  // Setting an unknown kind on a string value gives empty text, so ToText goes by the kind and not
  // by which field holds content.
  other.type = 9;
  const struct {
    V value;
    std::string text;
  } cases[] = {
      {V::Int(-12), "-12"},  {V::Float(1.5f), "1.500000"}, {V::Bool(true), "1"},
      {V::Bool(false), "0"}, {V::String("abc"), "abc"},    {other, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.value.ToText(), c.text);
}

}  // namespace
