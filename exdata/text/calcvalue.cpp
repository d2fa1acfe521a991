/*
 * Evaluates integer and float expressions from a token list in two passes.
 * CReversePolishNotation::Convert reorders the infix tokens into postfix order with an operator
 * stack, merging paired < or > into shifts and marking prefix -, ~ and type words as unary;
 * Evaluate then runs that output over a stack of CCalcValue and needs a successful Convert first.
 * Each CCalcValue carries both an int and a float form plus a type: add, subtract, multiply and
 * divide use float math when either side is float and wrapping 32-bit integer math otherwise,
 * while modulo, bitwise and shift operators use the int forms.
 */
#include "exdata/text/calcvalue.h"

#include <cerrno>
#include <cstdlib>

#include "exdata/definedata.h"

namespace exfile {

namespace {

// Keeps the low 32 bits through unsigned conversions: 4294967297 becomes 1 and 2147483648 becomes
// -2147483648.
int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

bool AnyFloat(const CCalcValue& a, const CCalcValue& b) {
  return a.Type() == CCalcValue::kFloat || b.Type() == CCalcValue::kFloat;
}

}  // namespace

CCalcValue CCalcValue::FromInt(int32_t value) {
  CCalcValue v;
  v.m_type = kInt;
  v.m_int = value;
  // Both forms are kept so an int can join float arithmetic without converting at the point of
  // use.
  v.m_real = static_cast<float>(value);
  return v;
}

CCalcValue CCalcValue::FromFloat(float value) {
  CCalcValue v;
  v.m_type = kFloat;
  v.m_real = value;
  // The int form is what modulo, bitwise and shift operators use when given a float.
  v.m_int = TruncateFloat(value);
  return v;
}

// Numbers read as the C library's "%d" and "%f" conversions do: an integer
// too large for 32 bits keeps its low 32 bits.
CCalcValue CCalcValue::Parse(const CToken& token) {
  const std::string& text = token.Text();
  if (CToken::IsIntegerText(text))
    return FromInt(Wrap(std::strtoll(text.c_str(), nullptr, 10)));
  if (CToken::IsDecimalText(text)) {
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    // Something must have been converted; otherwise the text is tested against true and false.
    if (end != text.c_str())
      return FromFloat(value);
  }
  if (text == "true")
    return FromInt(1);
  if (text == "false")
    return FromInt(0);
  return CCalcValue();
}

bool CCalcValue::ApplyCast(const std::string& word) {
  if (word == "int") {
    *this = FromInt(m_int);
    return true;
  }
  if (word == "float") {
    *this = FromFloat(m_real);
    return true;
  }
  // An empty word is accepted and changes nothing; any other word is refused.
  return word.empty();
}

CCalcValue CCalcValue::Negated() const {
  if (m_type == kFloat)
    return FromFloat(-m_real);
  // Widened first, so negating the minimum integer wraps back to itself.
  if (m_type == kInt)
    return FromInt(Wrap(-int64_t{m_int}));
  return *this;
}

// Uses the int form even for a float, and the result is always an int.
CCalcValue CCalcValue::Complemented() const { return FromInt(~m_int); }

CCalcValue CCalcValue::Add(const CCalcValue& a, const CCalcValue& b) {
  // Without a float the int64 sum is wrapped, so 2147483647 + 1 gives -2147483648.
  return AnyFloat(a, b) ? FromFloat(a.m_real + b.m_real) : FromInt(Wrap(int64_t{a.m_int} + b.m_int));
}

CCalcValue CCalcValue::Sub(const CCalcValue& a, const CCalcValue& b) {
  return AnyFloat(a, b) ? FromFloat(a.m_real - b.m_real) : FromInt(Wrap(int64_t{a.m_int} - b.m_int));
}

CCalcValue CCalcValue::Mul(const CCalcValue& a, const CCalcValue& b) {
  // 65536 * 65536 is 4294967296 in 64 bits and wraps to 0.
  return AnyFloat(a, b) ? FromFloat(a.m_real * b.m_real) : FromInt(Wrap(int64_t{a.m_int} * b.m_int));
}

// The caller has refused a zero divisor.  The minimum integer divided by -1
// wraps to itself.
CCalcValue CCalcValue::Div(const CCalcValue& a, const CCalcValue& b) {
  if (AnyFloat(a, b))
    return FromFloat(a.m_real / b.m_real);
  // Integer division truncates toward zero: -7 / 2 gives -3.
  return FromInt(b.m_int == 0 ? 0 : Wrap(int64_t{a.m_int} / b.m_int));
}

// The remainder of the minimum integer by -1 is 0.
CCalcValue CCalcValue::Mod(const CCalcValue& a, const CCalcValue& b) {
  // Always integer, even for floats; the sign follows the dividend: -7 % 2 gives -1.
  return FromInt(b.m_int == 0 ? 0 : Wrap(int64_t{a.m_int} % b.m_int));
}

CCalcValue CCalcValue::And(const CCalcValue& a, const CCalcValue& b) { return FromInt(a.m_int & b.m_int); }
CCalcValue CCalcValue::Or(const CCalcValue& a, const CCalcValue& b) { return FromInt(a.m_int | b.m_int); }
CCalcValue CCalcValue::Xor(const CCalcValue& a, const CCalcValue& b) { return FromInt(a.m_int ^ b.m_int); }

CCalcValue CCalcValue::ShiftLeft(const CCalcValue& a, const CCalcValue& b) {
  // The count is masked to 0..31, so shifting by 33 shifts by 1; shifting as unsigned lets bits
  // leave the top without overflow.
  return FromInt(static_cast<int32_t>(static_cast<uint32_t>(a.m_int) << (static_cast<uint32_t>(b.m_int) & 31)));
}

CCalcValue CCalcValue::ShiftRight(const CCalcValue& a, const CCalcValue& b) {
  // Shifts the signed int form with the count masked to 0..31; -8 >> 1 gives -4 under C++20's
  // arithmetic shift.
  return FromInt(a.m_int >> (static_cast<uint32_t>(b.m_int) & 31));
}

// ===========================================================================
// CReversePolishNotation
// ===========================================================================

bool CReversePolishNotation::Convert(const std::vector<CToken>& tokens) {
  m_output.clear();
  m_stack.clear();
  m_previousKind = kTokenEnd;
  // Stays false until the whole list converts, so a failed Convert makes Evaluate refuse.
  m_valid = false;
  for (CToken token : tokens) {
    const int kind = token.Kind();
    // An end token anywhere in the list fails the conversion.
    if (kind == kTokenEnd)
      return false;
    const int previous = m_previousKind;
    m_previousKind = kind;
    // Two adjacent < or > tokens make one shift: 1 < < 2 becomes 1 2 <<, while a lone 1 < 2 leaves
    // 1 2, which Evaluate refuses with two values left.
    if (kind == kTokenLess || kind == kTokenGreater) {
      if (previous != kind)
        continue;  // a lone one is dropped
      token.SetKind(kind == kTokenLess ? kTokenShiftLeft : kTokenShiftRight);
      token.SetText(kind == kTokenLess ? "<<" : ">>");
      m_previousKind = token.Kind();
    } else if ((kind == kTokenTypeWord || kind == kTokenPlus || kind == kTokenMinus || kind == kTokenTilde) &&
               previous != kTokenNumber && previous != kTokenCloseParen) {
      // Unary plus is dropped; the others go straight onto the stack, keeping their text for
      // Evaluate.
      if (kind != kTokenPlus) {
        token.SetKind(kTokenUnary);
        m_stack.push_back(std::move(token));
      }
      continue;
    }
    if (token.Is(kTokenNumber)) {
      m_output.push_back(std::move(token));
    } else if (token.Is(kTokenCloseParen)) {
      // Without a matching ( this empties the whole stack into the output.
      while (!m_stack.empty() && !m_stack.back().Is(kTokenOpenParen)) {
        m_output.push_back(std::move(m_stack.back()));
        m_stack.pop_back();
      }
      if (!m_stack.empty())
        m_stack.pop_back();  // the "("
    } else if (token.Is(kTokenOpenParen)) {
      m_stack.push_back(std::move(token));
    } else {
      const int level = token.GetPriority();
      // Popping equal priorities makes operators left-associative: 8 - 3 - 2 gives 8 3 - 2 - and
      // so 3.
      while (!m_stack.empty() && !m_stack.back().Is(kTokenOpenParen) && m_stack.back().GetPriority() >= level) {
        m_output.push_back(std::move(m_stack.back()));
        m_stack.pop_back();
      }
      m_stack.push_back(std::move(token));
    }
  }
  while (!m_stack.empty()) {
    m_output.push_back(std::move(m_stack.back()));
    m_stack.pop_back();
  }
  m_valid = true;
  return true;
}

bool CReversePolishNotation::Evaluate(CCalcValue& out) const {
  if (!m_valid)
    return false;
  std::vector<CCalcValue> values;
  for (const CToken& token : m_output) {
    if (token.Is(kTokenNumber)) {
      values.push_back(CCalcValue::Parse(token));
      continue;
    }
    if (token.Is(kTokenUnary)) {
      // A unary operator with no value under it is skipped.
      if (values.empty())
        continue;
      CCalcValue& top = values.back();
      if (token.IsText("-"))
        top = top.Negated();
      else if (token.IsText("~"))
        top = top.Complemented();
      else if (token.IsText("int") || token.IsText("float"))
        top.ApplyCast(token.Text());
      continue;
    }
    // A binary operator needs two values; 1 + alone fails here.
    if (values.size() < 2)
      return false;
    const CCalcValue right = values.back();
    values.pop_back();
    const CCalcValue left = values.back();
    values.pop_back();
    const bool divides = token.Is(kTokenSlash) || token.Is(kTokenPercent);
    // Division is refused only when both forms of the divisor are zero.
    if (divides && right.Int() == 0 && right.Real() == 0.0f)
      return false;
    // Modulo uses the int form alone, so a zero int form is refused even when the float form is
    // not zero.
    if (token.Is(kTokenPercent) && right.Int() == 0)
      return false;
    switch (token.Kind()) {
      case kTokenAsterisk:
        values.push_back(CCalcValue::Mul(left, right));
        break;
      case kTokenSlash:
        values.push_back(CCalcValue::Div(left, right));
        break;
      case kTokenPlus:
        values.push_back(CCalcValue::Add(left, right));
        break;
      case kTokenMinus:
        values.push_back(CCalcValue::Sub(left, right));
        break;
      case kTokenShiftLeft:
        values.push_back(CCalcValue::ShiftLeft(left, right));
        break;
      case kTokenShiftRight:
        values.push_back(CCalcValue::ShiftRight(left, right));
        break;
      case kTokenPercent:
        values.push_back(CCalcValue::Mod(left, right));
        break;
      case kTokenAmpersand:
        values.push_back(CCalcValue::And(left, right));
        break;
      case kTokenBar:
        values.push_back(CCalcValue::Or(left, right));
        break;
      case kTokenCaret:
        values.push_back(CCalcValue::Xor(left, right));
        break;
      default:
        break;  // any other operator yields no value
    }
  }
  // Exactly one value must remain; 1 2 leaves two and fails.
  if (values.size() != 1)
    return false;
  out = values.front();
  return true;
}

}  // namespace exfile
