// The built-in comparison rules of the Array library and the script
// callbacks that stand in for them.
//
// A rule is chosen once per call from the array's element type: ints and
// enums compare as signed 32-bit words, bools as their stored word (and as
// truth values where equality is asked), floats with the float operators
// (so NaN is never before, after or equal to anything), texts by unsigned
// bytes.  Other element types have no rule: choosing one shows the
// purpose's message, and the rule then answers false or 0.
//
// The rule functions read elements straight from the array's words, so
// they may be used only while no script code runs and for indices inside
// the array.  Callbacks read elements afresh at every question: the script
// they run may change the array, and a question about an element the array
// no longer holds is not asked.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vm/pages/hllvalue.h"

namespace qeb43vm {
class CArrayPage;
}

namespace arraylib {

enum class ERule { None, Int, Bool, Float, Text };

// What a rule is chosen for; each purpose names its own message.
enum class EPurpose { Sort, Search, Compare, EraseEach };

ERule ChooseRule(qeb43vm::CArrayPage& array, EPurpose purpose);

// A value compared against elements: read once from a call argument with
// the conversion of the rule, or from an element.
struct SRuleValue {
  int32_t word = 0;   // Int and Bool: the int conversion
  bool flag = false;  // Bool: the bool conversion
  float number = 0.0f;
  std::string text;
};

SRuleValue ArgumentValue(ERule rule, const qeb43vm::CHLLArg& arg);
// Element `index` of this array (inside it; no message).
SRuleValue ElementValue(ERule rule, qeb43vm::CArrayPage& array, int32_t index);
// Element `index` of another array, read with the getter of the rule's
// element type (which shows its message when that array differs).
SRuleValue OtherElementValue(ERule rule, qeb43vm::CArrayPage& other, int32_t index);

// "x comes before y": the sorting, Min and Max rule.
bool Before(ERule rule, qeb43vm::CArrayPage& array, int32_t x, int32_t y);
// The Find rule: the element equals the value.
bool EqualsValue(ERule rule, qeb43vm::CArrayPage& array, int32_t index, const SRuleValue& value);
// The bisection rule: negative, 0 or positive as the element lies before,
// at or after the value.
int32_t Position(ERule rule, qeb43vm::CArrayPage& array, int32_t index, const SRuleValue& value);
// The equal-elements rule (Equal, EraseEach, Unique).
bool SameElement(ERule rule, qeb43vm::CArrayPage& array, int32_t index, const SRuleValue& other);

// ---------------------------------------------------------------------------
// A callback argument: a method value of the script.  Any other argument
// runs nothing and answers false or 0.
class CCallback {
public:
  explicit CCallback(const qeb43vm::CHLLArg& arg) : m_arg(arg) {}

  // Condition and position: one element; ordering and pairing: two.
  bool Condition(qeb43vm::CArrayPage& array, int32_t index) const;
  int32_t Position(qeb43vm::CArrayPage& array, int32_t index) const;
  bool Pair(qeb43vm::CArrayPage& first, int32_t i, qeb43vm::CArrayPage& second, int32_t j) const;

private:
  // Runs the script with the elements' values; false when it did not run.
  bool Ask(qeb43vm::CArrayPage& first, int32_t i, qeb43vm::CArrayPage* second, int32_t j,
           qeb43vm::CHLLArg& answer) const;

  const qeb43vm::CHLLArg& m_arg;
  // Reused from question to question; empty between them.
  mutable std::vector<qeb43vm::CHLLValue> m_values;
};

}  // namespace arraylib
