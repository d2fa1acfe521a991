/*
 * Implements the Array library's comparison rules and the script callbacks that stand in for them.
 * ChooseRule maps the array's element type code to a rule once per call. ArgumentValue,
 * ElementValue or OtherElementValue then turn the value being compared into an SRuleValue, and
 * Before, EqualsValue, Position and SameElement test array elements against it under that same
 * rule. The private helpers read an element's single word directly: as a raw int, as float bits,
 * or as a string page number resolved through the native page table. CCallback instead hands
 * element values to a script method and converts the method's answer.
 */
#include "scriptlibs/builtin/arrayrules.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/sjis.h"
#include "scriptlibs/builtin/arrayelements.h"
#include "vm/pages/arraypage.h"
#include "vm/pages/pagetable.h"
#include "vm/pages/stringpage.h"

namespace arraylib {

using qeb43vm::CArrayPage;
using qeb43vm::CHLLArg;
using qeb43vm::CHLLValue;

namespace {

// Every type that has a rule stores one 32-bit word per element, so the first word is the whole
// element.
int32_t Word(CArrayPage& array, int32_t index) { return array.ElementWords(index)[0]; }

float Number(CArrayPage& array, int32_t index) {
  float value;
  // memcpy reinterprets the stored bits as a float without breaking aliasing rules.
  std::memcpy(&value, array.ElementWords(index), sizeof(value));
  return value;
}

std::string_view Text(CArrayPage& array, int32_t index) {
  qeb43vm::CPageTable* table = qeb43vm::GetNativePageTable();
  // The word is a string page number; with no page table or no such page the text is empty, so a
  // missing string compares like "".
  const qeb43vm::CStringPage* text = table ? table->GetStringPage(Word(array, index)) : nullptr;
  return text ? std::string_view(text->Text(), size_t(text->TextLength())) : std::string_view();
}

// Unsigned bytes over the shorter length, then the shorter text first.
int32_t CompareTexts(std::string_view a, std::string_view b) {
  const size_t common = std::min(a.size(), b.size());
  // With no common bytes the order is 0 and length alone decides: "ab" against "abc" has common 2,
  // memcmp 0, then the shorter length gives -1.
  const int order = common ? std::memcmp(a.data(), b.data(), common) : 0;
  if (order != 0)
    return order < 0 ? -1 : 1;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int32_t CompareInts(int32_t a, int32_t b) { return a < b ? -1 : a > b ? 1 : 0; }

}  // namespace

ERule ChooseRule(CArrayPage& array, EPurpose purpose) {
  // Enums share the int rule, so they compare as signed words.
  const int32_t code = ElementCode(array);
  switch (code) {
    case qeb43vm::kTypeInt:
    case qeb43vm::kTypeEnum:
      return ERule::Int;
    case qeb43vm::kTypeBool:
      return ERule::Bool;
    case qeb43vm::kTypeFloat:
      return ERule::Float;
    case qeb43vm::kTypeString:
      return ERule::Text;
    default:
      break;
  }
  // Only element types without a rule reach here, and the message is shown at every such choice.
  switch (purpose) {
    case EPurpose::Sort:
      ShowTypeMessage(SJIS("配列ソート出来ない型【 %d 】です"), code);
      break;
    case EPurpose::Compare:
      ShowTypeMessage(SJIS("配列比較出来ない型【 %d 】です"), code);
      break;
    case EPurpose::Search:
    case EPurpose::EraseEach:
      ShowTypeMessage(SJIS("配列検索出来ない型【 %d 】です"), code);
      break;
  }
  return ERule::None;
}

SRuleValue ArgumentValue(ERule rule, const CHLLArg& arg) {
  SRuleValue value;
  switch (rule) {
    case ERule::Int:
      value.word = arg.GetInt();
      break;
    case ERule::Bool:
      value.word = arg.GetInt();
      // Bool keeps both conversions: the word orders elements in Before and Position, the flag
      // serves equality as a truth value.
      value.flag = arg.GetBool();
      break;
    case ERule::Float:
      value.number = arg.GetFloat();
      break;
    case ERule::Text:
      // The text is copied into the value's own string, so it stays valid after the argument is
      // gone.
      arg.GetString(value.text);
      break;
    case ERule::None:
      break;
  }
  return value;
}

SRuleValue ElementValue(ERule rule, CArrayPage& array, int32_t index) {
  SRuleValue value;
  switch (rule) {
    case ERule::Int:
    case ERule::Bool:
      value.word = Word(array, index);
      // The flag is word != 0, so stored words 2 and 1 are equal as bools but differ in ordering.
      value.flag = value.word != 0;
      break;
    case ERule::Float:
      value.number = Number(array, index);
      break;
    case ERule::Text:
      value.text = Text(array, index);
      break;
    case ERule::None:
      break;
  }
  return value;
}

SRuleValue OtherElementValue(ERule rule, CArrayPage& other, int32_t index) {
  SRuleValue value;
  switch (rule) {
    case ERule::Int:
    case ERule::Bool:
      // The other array is read through the typed getters rather than raw words, since its element
      // type may differ.
      value.word = GetIntElement(other, index);
      value.flag = value.word != 0;
      break;
    case ERule::Float:
      value.number = GetFloatElement(other, index);
      break;
    case ERule::Text:
      value.text = GetTextElement(other, index);
      break;
    case ERule::None:
      break;
  }
  return value;
}

bool Before(ERule rule, CArrayPage& array, int32_t x, int32_t y) {
  switch (rule) {
    case ERule::Int:
    case ERule::Bool:
      return Word(array, x) < Word(array, y);
    case ERule::Float:
      return Number(array, x) < Number(array, y);
    case ERule::Text: {
      // Up to the first zero byte, as unsigned bytes.
      qeb43vm::CPageTable* table = qeb43vm::GetNativePageTable();
      const qeb43vm::CStringPage* a = table ? table->GetStringPage(Word(array, x)) : nullptr;
      const qeb43vm::CStringPage* b = table ? table->GetStringPage(Word(array, y)) : nullptr;
      // strcmp stops at the first zero byte, whereas Position compares full lengths through
      // CompareTexts.
      return std::strcmp(a ? a->Text() : "", b ? b->Text() : "") < 0;
    }
    case ERule::None:
      return false;
  }
  return false;
}

bool EqualsValue(ERule rule, CArrayPage& array, int32_t index, const SRuleValue& value) {
  switch (rule) {
    case ERule::Int:
      return Word(array, index) == value.word;
    case ERule::Bool:
      // For example, a stored 2 matches an argument of true, although its word differs from 1.
      return (Word(array, index) != 0) == value.flag;
    case ERule::Float:
      // Float equality, so NaN matches nothing and 0.0 matches -0.0.
      return Number(array, index) == value.number;
    case ERule::Text:
      return Text(array, index) == value.text;
    case ERule::None:
      return false;
  }
  return false;
}

int32_t Position(ERule rule, CArrayPage& array, int32_t index, const SRuleValue& value) {
  switch (rule) {
    case ERule::Int:
    case ERule::Bool:
      return CompareInts(Word(array, index), value.word);
    case ERule::Float: {
      const float element = Number(array, index);
      // A NaN on either side makes both tests false, so the answer is 0 ("at the value").
      return element < value.number ? -1 : element > value.number ? 1 : 0;
    }
    case ERule::Text:
      return CompareTexts(Text(array, index), value.text);
    case ERule::None:
      return 0;
  }
  return 0;
}

bool SameElement(ERule rule, CArrayPage& array, int32_t index, const SRuleValue& other) {
  switch (rule) {
    case ERule::Int:
      return Word(array, index) == other.word;
    case ERule::Bool:
      return (Word(array, index) != 0) == other.flag;
    case ERule::Float:
      return Number(array, index) == other.number;
    case ERule::Text:
      return Text(array, index) == other.text;
    case ERule::None:
      return false;
  }
  return false;
}

// ---------------------------------------------------------------------------
bool CCallback::Ask(CArrayPage& first, int32_t i, CArrayPage* second, int32_t j, CHLLArg& answer) const {
  // Any non-method argument returns false, which makes Condition false and Position 0.
  if (m_arg.GetTypeCode() != qeb43vm::kTypeMethod)
    return false;
  // The values are released (and bound ones written back) before the
  // caller reads the answer or the array again.
  m_values.resize(second ? 2 : 1);
  // The second element is read only when the first was made, through the short-circuit.
  const bool made = MakeElementValue(first, i, m_values[0]) && (!second || MakeElementValue(*second, j, m_values[1]));
  if (made)
    answer = m_arg.InvokeMethod(m_values);
  m_values.clear();
  return made;
}

bool CCallback::Condition(CArrayPage& array, int32_t index) const {
  CHLLArg answer;
  return Ask(array, index, nullptr, 0, answer) && answer.GetBool();
}

int32_t CCallback::Position(CArrayPage& array, int32_t index) const {
  CHLLArg answer;
  // When the script did not run the answer is 0, which bisection treats as a match.
  return Ask(array, index, nullptr, 0, answer) ? answer.GetInt() : 0;
}

bool CCallback::Pair(CArrayPage& first, int32_t i, CArrayPage& second, int32_t j) const {
  CHLLArg answer;
  // False both when the script did not run and when it answered false.
  return Ask(first, i, &second, j, answer) && answer.GetBool();
}

}  // namespace arraylib
