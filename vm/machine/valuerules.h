// The machine's integer and float rules: what every arithmetic, bit, shift,
// comparison and conversion instruction computes.  The plain instruction
// handlers, the fused sequences and the instruction bodies outside the loop
// all compute through these functions, so a rule is written once.
//
//   - ints are 32-bit two's complement and wrap (no overflow traps);
//   - division and remainder by 0 give 0; -2147483648 / -1 gives
//     -2147483648 and its remainder 0, without a report;
//   - shift counts are taken mod 32; right shifts fill with the sign;
//   - floats are IEEE single values carried as their bit patterns; a float
//     division by 0.0 (either sign) gives 0.0; negation flips the sign bit;
//   - float to int truncates toward zero; NaN and values outside the int
//     range give -2147483648.
#pragma once

#include <bit>
#include <climits>
#include <cstdint>

#include "vm/machine/opcodes.h"

namespace qeb43vm::rules {

inline float AsFloat(int32_t w) { return std::bit_cast<float>(w); }
inline int32_t AsWord(float f) { return std::bit_cast<int32_t>(f); }

// --- ints -------------------------------------------------------------------
inline int32_t Plus(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t Minus(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
inline int32_t Multiplies(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
inline int32_t BitAnd(int32_t a, int32_t b) { return a & b; }
inline int32_t BitOr(int32_t a, int32_t b) { return a | b; }
inline int32_t BitXor(int32_t a, int32_t b) { return a ^ b; }
inline int32_t BitNot(int32_t v) { return ~v; }
inline int32_t Negate(int32_t v) { return int32_t(0u - uint32_t(v)); }
inline int32_t Not(int32_t v) { return v == 0 ? 1 : 0; }
inline int32_t ToBool(int32_t v) { return v != 0 ? 1 : 0; }

// The one division whose quotient does not fit an int: it gives
// -2147483648 and the remainder 0, as any other arithmetic, without a report.
inline bool DivisionOverflows(int32_t a, int32_t b) { return a == INT32_MIN && b == -1; }
inline int32_t Divides(int32_t a, int32_t b) {
  if (b == 0)
    return 0;
  if (DivisionOverflows(a, b))
    return INT32_MIN;
  return a / b;
}
inline int32_t Modulus(int32_t a, int32_t b) {
  if (b == 0 || DivisionOverflows(a, b))
    return 0;
  return a % b;
}

inline int32_t ShiftLeft(int32_t a, int32_t b) { return int32_t(uint32_t(a) << (uint32_t(b) & 31u)); }
inline int32_t ShiftRight(int32_t a, int32_t b) { return a >> (uint32_t(b) & 31u); }

// The six int comparisons: the instruction, the rule's name, the operator.
#define TAZRE_INT_COMPARISONS(X)       \
  X(IntLess, Less, <)                  \
  X(IntGreater, Greater, >)            \
  X(IntLessEqual, LessEqual, <=)       \
  X(IntGreaterEqual, GreaterEqual, >=) \
  X(IntNotEqual, NotEqual, !=)         \
  X(IntEqual, Equal, ==)
#define TAZRE_INT_COMPARE_RULE(opcode, rule, op) \
  inline bool rule(int32_t a, int32_t b) { return a op b; }
TAZRE_INT_COMPARISONS(TAZRE_INT_COMPARE_RULE)
#undef TAZRE_INT_COMPARE_RULE

// The comparison that holds exactly when `opcode`'s does not (Less <->
// GreaterEqual, Greater <-> LessEqual, NotEqual <-> Equal); -1 for an
// opcode that is no int comparison.
constexpr int OppositeComparison(int opcode) {
  switch (opcode) {
    case IntLess:
      return IntGreaterEqual;
    case IntGreaterEqual:
      return IntLess;
    case IntGreater:
      return IntLessEqual;
    case IntLessEqual:
      return IntGreater;
    case IntNotEqual:
      return IntEqual;
    case IntEqual:
      return IntNotEqual;
    default:
      return -1;
  }
}

// The new value of an int variable under compound assignment `opcode`
// (IntPlusAssign .. IntRightShiftAssign).  The slot is a plain word.
inline int32_t IntAssign(int opcode, int32_t slot, int32_t b) {
  switch (opcode) {
    case IntPlusAssign:
      return Plus(slot, b);
    case IntMinusAssign:
      return Minus(slot, b);
    case IntMultipliesAssign:
      return Multiplies(slot, b);
    case IntDividesAssign:
      return Divides(slot, b);
    case IntModulusAssign:
      return Modulus(slot, b);
    case IntBitAndAssign:
      return BitAnd(slot, b);
    case IntBitOrAssign:
      return BitOr(slot, b);
    case IntBitXorAssign:
      return BitXor(slot, b);
    case IntLeftShiftAssign:
      return ShiftLeft(slot, b);
    case IntRightShiftAssign:
      return ShiftRight(slot, b);
    default:
      return slot;
  }
}
inline bool IsDivisionAssign(int opcode) { return opcode == IntDividesAssign || opcode == IntModulusAssign; }

// Equality of two two-word values: PairNotEqual treats two values whose
// first words are both -1 as equal whatever their second words.
inline int32_t PairEqual(int32_t a1, int32_t a2, int32_t b1, int32_t b2) { return a1 == b1 && a2 == b2 ? 1 : 0; }
inline int32_t PairNotEqual(int32_t a1, int32_t a2, int32_t b1, int32_t b2) {
  return a1 != b1 || (a1 != -1 && a2 != b2) ? 1 : 0;
}

// --- floats (words in, words out) ----------------------------------------------
inline int32_t FloatNegate(int32_t v) { return int32_t(uint32_t(v) ^ 0x80000000u); }
inline int32_t FloatPlus(int32_t a, int32_t b) { return AsWord(AsFloat(a) + AsFloat(b)); }
inline int32_t FloatMinus(int32_t a, int32_t b) { return AsWord(AsFloat(a) - AsFloat(b)); }
inline int32_t FloatMultiplies(int32_t a, int32_t b) { return AsWord(AsFloat(a) * AsFloat(b)); }
inline int32_t FloatDivides(int32_t a, int32_t b) {
  const float d = AsFloat(b);
  return d == 0.0f ? AsWord(0.0f) : AsWord(AsFloat(a) / d);
}
// Ordered comparisons are false when either side is NaN; NotEqual is true.
inline int32_t FloatLess(int32_t a, int32_t b) { return AsFloat(a) < AsFloat(b) ? 1 : 0; }
inline int32_t FloatGreater(int32_t a, int32_t b) { return AsFloat(a) > AsFloat(b) ? 1 : 0; }
inline int32_t FloatLessEqual(int32_t a, int32_t b) { return AsFloat(a) <= AsFloat(b) ? 1 : 0; }
inline int32_t FloatGreaterEqual(int32_t a, int32_t b) { return AsFloat(a) >= AsFloat(b) ? 1 : 0; }
inline int32_t FloatNotEqual(int32_t a, int32_t b) { return AsFloat(a) != AsFloat(b) ? 1 : 0; }
inline int32_t FloatEqual(int32_t a, int32_t b) { return AsFloat(a) == AsFloat(b) ? 1 : 0; }

inline int32_t FloatToInt(int32_t w) {
  const float f = AsFloat(w);
  if (!(f > -2147483904.0f && f < 2147483648.0f))  // NaN and outside the int range
    return INT32_MIN;
  return int32_t(f);
}
inline int32_t IntToFloat(int32_t v) { return AsWord(float(v)); }

// The new value of a float variable under compound assignment `opcode`
// (FloatPlusAssign .. FloatDividesAssign).
inline int32_t FloatAssign(int opcode, int32_t slot, int32_t b) {
  switch (opcode) {
    case FloatPlusAssign:
      return FloatPlus(slot, b);
    case FloatMinusAssign:
      return FloatMinus(slot, b);
    case FloatMultipliesAssign:
      return FloatMultiplies(slot, b);
    case FloatDividesAssign:
      return FloatDivides(slot, b);
    default:
      return slot;
  }
}

}  // namespace qeb43vm::rules
