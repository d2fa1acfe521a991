// Values and expressions of the EX text language.
//
// A calculation value is an integer or a float and always carries both
// forms: an integer's float form is its value converted, a float's integer
// form its value truncated toward zero.  Integer arithmetic wraps around at
// 32 bits; division by zero is a failed evaluation, never a trap.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "exdata/text/token.h"

namespace exfile {

class CCalcValue {
public:
  enum EType : int { kNone = 0, kInt = 1, kFloat = 2 };

  static CCalcValue FromInt(int32_t value);
  static CCalcValue FromFloat(float value);
  // From a number token's text: an integer, a decimal, "true" (1) or
  // "false" (0); anything else gives type none.
  static CCalcValue Parse(const CToken& token);

  int Type() const { return m_type; }
  int32_t Int() const { return m_int; }
  float Real() const { return m_real; }

  // "int" and "float" change the type (keeping the form of that type); the
  // empty word changes nothing; any other word changes nothing and answers
  // false.
  bool ApplyCast(const std::string& word);
  CCalcValue Negated() const;
  CCalcValue Complemented() const;  // the integer form's bitwise complement

  static CCalcValue Add(const CCalcValue& a, const CCalcValue& b);
  static CCalcValue Sub(const CCalcValue& a, const CCalcValue& b);
  static CCalcValue Mul(const CCalcValue& a, const CCalcValue& b);
  static CCalcValue Div(const CCalcValue& a, const CCalcValue& b);
  // These work on the integer forms and give integers; shift counts are
  // taken modulo 32 and the right shift keeps the sign.
  static CCalcValue Mod(const CCalcValue& a, const CCalcValue& b);
  static CCalcValue And(const CCalcValue& a, const CCalcValue& b);
  static CCalcValue Or(const CCalcValue& a, const CCalcValue& b);
  static CCalcValue Xor(const CCalcValue& a, const CCalcValue& b);
  static CCalcValue ShiftLeft(const CCalcValue& a, const CCalcValue& b);
  static CCalcValue ShiftRight(const CCalcValue& a, const CCalcValue& b);

private:
  int m_type = kNone;
  int32_t m_int = 0;
  float m_real = 0.0f;
};

// Infix tokens to postfix order and evaluation (operator levels: see
// CToken::GetPriority; levels associate to the left; "<" "<" is a left
// shift, ">" ">" a right shift, a lone one is dropped; a type word, "-" or
// "~" not after a number or ")" is a unary operator, a unary "+" is
// dropped).
class CReversePolishNotation {
public:
  CReversePolishNotation() = default;
  virtual ~CReversePolishNotation() = default;

  // False only when an end token is met.
  bool Convert(const std::vector<CToken>& tokens);
  // False when no conversion completed, an operator lacks its operands, a
  // division or remainder by zero is asked, or not exactly one value remains.
  bool Evaluate(CCalcValue& out) const;

private:
  std::vector<CToken> m_output;
  std::vector<CToken> m_stack;
  int m_previousKind = kTokenEnd;
  bool m_valid = false;
};

}  // namespace exfile
