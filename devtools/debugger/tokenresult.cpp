// Values of the expression language: kinds, conversions and operators.
// Reading values out of the machine and their texts: variables.cpp.
#include "devtools/debugger/tokenresult.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "base/format/format.h"
#include "base/utility.h"
#include "vm/vmservices/valueformat.h"

namespace qvanalysis {

namespace {

// The evaluator's own codes.
constexpr int32_t kIntResult = 2;
constexpr int32_t kFloatResult = 3;
constexpr int32_t kStringResult = 4;
// Null() sets only this code and leaves m_valid false, so NULL is never valid; RefEquals
// recognises a NULL right operand by this code alone.
constexpr int32_t kNullCode = 35;
constexpr int32_t kBoolResult = 48;

// Truncated toward zero; NaN gives 0 and values beyond the 32-bit range the
// nearest end.
int32_t SaturatedInt(float value) {
  // NaN is tested first because every comparison with NaN is false, so it would otherwise reach
  // the cast. 2147483648.0f is exactly 2^31, the first float above INT32_MAX: 3e9f gives INT32_MAX
  // and -2.7f gives -2.
  if (std::isnan(value))
    return 0;
  if (value >= 2147483648.0f)
    return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0f)
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// Converts the unsigned result back bit for bit, so arithmetic done on uint32_t wraps modulo 2^32
// instead of overflowing a signed int: INT32_MAX + 1 becomes INT32_MIN.
int32_t Wrap(uint32_t value) { return static_cast<int32_t>(value); }

// How two operands of an arithmetic operation or comparison are combined.
enum class ENumeric { kInvalid, kFloat, kInt };

// A pair is float when both sides are numbers and at least one is a float; bools and enum
// constants count as int-like. Int 2 with float 0.5 gives kFloat, a bool with an int gives kInt,
// and a string with anything gives kInvalid.
ENumeric NumericKind(const CTokenResult& left, const CTokenResult& right) {
  const bool leftNumber = left.IsIntLike() || left.IsFloat();
  const bool rightNumber = right.IsIntLike() || right.IsFloat();
  if (leftNumber && rightNumber && (left.IsFloat() || right.IsFloat()))
    return ENumeric::kFloat;
  if (left.IsIntLike() && right.IsIntLike())
    return ENumeric::kInt;
  return ENumeric::kInvalid;
}

// One arithmetic operation under the numeric rule.
template <class FloatOp, class IntOp>
CTokenResult Arithmetic(const CTokenResult& left, const CTokenResult& right, FloatOp floatOp, IntOp intOp) {
  // Both operands are converted by AsFloat or AsInt, so int 7 with float 0.5 adds as 7.0f + 0.5f;
  // an int-like with a float always yields a float.
  switch (NumericKind(left, right)) {
    case ENumeric::kFloat:
      return floatOp(left.AsFloat(), right.AsFloat());
    case ENumeric::kInt:
      return intOp(left.AsInt(), right.AsInt());
    case ENumeric::kInvalid:
      break;
  }
  // Any operand that is neither int-like nor float ends here as the invalid value.
  return {};
}

// A comparison: texts when both sides are strings, else the numeric rule.
template <class Compare>
CTokenResult Comparison(const CTokenResult& left, const CTokenResult& right, Compare compare) {
  // A string is never converted for comparison: a string against a number falls to the numeric
  // rule and gives invalid.
  if (left.IsString() && right.IsString())
    return CTokenResult::MakeBool(compare(left.GetString(), right.GetString()));
  switch (NumericKind(left, right)) {
    case ENumeric::kFloat:
      // NaN compares unequal to everything, so Equal gives false and NotEqual true when either
      // side is NaN.
      return CTokenResult::MakeBool(compare(left.AsFloat(), right.AsFloat()));
    case ENumeric::kInt:
      return CTokenResult::MakeBool(compare(left.AsInt(), right.AsInt()));
    case ENumeric::kInvalid:
      break;
  }
  return {};
}

// An operation on two int-like operands only.
template <class IntOp>
CTokenResult Integer(const CTokenResult& left, const CTokenResult& right, IntOp intOp) {
  // Floats are rejected here even though AsInt could convert them: 5.0 & 1 is invalid, not 1.
  if (!left.IsIntLike() || !right.IsIntLike())
    return {};
  return intOp(left.AsInt(), right.AsInt());
}

// Integer division and remainder that would trap give no value.
bool IntDivisionDefined(int32_t left, int32_t right) {
  // INT32_MIN / -1 would be 2^31, which is outside int32_t, and division by zero is undefined;
  // both make the callers' lambdas return the invalid value.
  return right != 0 && !(left == std::numeric_limits<int32_t>::min() && right == -1);
}

}  // namespace

// ===========================================================================
// Construction and kinds

CTokenResult CTokenResult::Null() {
  CTokenResult result;
  result.m_type.code = kNullCode;
  return result;
}

// Each factory starts from the invalid value, so the name stays empty, page and slot stay -1 and
// the scope stays kGlobal.
CTokenResult CTokenResult::MakeInt(int32_t value) {
  CTokenResult result;
  result.m_type.code = kIntResult;
  result.m_int = value;
  result.m_valid = true;
  return result;
}

CTokenResult CTokenResult::MakeFloat(float value) {
  CTokenResult result;
  result.m_type.code = kFloatResult;
  result.m_float = value;
  result.m_valid = true;
  return result;
}

CTokenResult CTokenResult::MakeBool(bool value) {
  CTokenResult result;
  result.m_type.code = kBoolResult;
  // Stored as 0 or 1 in m_int, so a bool takes part in integer arithmetic, comparisons and bit
  // operations with that value.
  result.m_int = value ? 1 : 0;
  result.m_valid = true;
  return result;
}

CTokenResult CTokenResult::MakeString(std::string value) {
  CTokenResult result;
  result.m_type.code = kStringResult;
  result.m_string = std::move(value);
  result.m_valid = true;
  return result;
}

// Assigning a default-constructed value also clears the name, scope and type record, unlike
// ClearValue.
void CTokenResult::Reset() { *this = CTokenResult(); }

// Clears only what a read produced; the type, name and scope are kept, so FindVariable can keep
// the name across its candidates.
void CTokenResult::ClearValue() {
  m_page = -1;
  m_slot = -1;
  m_int = 0;
  m_float = 0.0f;
  m_string.clear();
  m_members.clear();
  m_valid = false;
}

bool CTokenResult::IsBool() const {
  const int32_t code = m_type.code;
  // IsIntLike reaches these codes through its default branch, so every bool is also int-like.
  return code == 47 || code == 48 || code == 51;
}

// Codes 18 and 93 are also references; ReadAt stores their target's value in m_int, which is what
// the integer operations then use.
bool CTokenResult::IsIntLike() const {
  switch (m_type.code) {
    case 2:
    case 10:
    case 18:
    case 91:
    case 92:
    case 93:
      return true;
    default:
      return IsBool();
  }
}

bool CTokenResult::IsFloat() const {
  const int32_t code = m_type.code;
  return code == 3 || code == 11 || code == 19;
}

bool CTokenResult::IsString() const {
  const int32_t code = m_type.code;
  return code == 4 || code == 12 || code == 20;
}

bool CTokenResult::IsReference() const {
  switch (m_type.code) {
    case 18:
    case 19:
    case 20:
    case 21:
    case 51:
    case 67:
    case 80:
    case 87:
    case 89:
    case 93:
      return true;
    default:
      return false;
  }
}

bool CTokenResult::IsStruct() const { return m_type.code == 13 || m_type.code == 21; }

bool CTokenResult::IsArray() const {
  const int32_t code = m_type.code;
  return code == 78 || code == 79 || code == 80;
}

// ===========================================================================
// Conversions

int32_t CTokenResult::AsInt() const {
  // Checked in the order int-like, float, string; a struct, array, NULL or invalid value gives 0.
  if (IsIntLike())
    return m_int;
  if (IsFloat())
    return SaturatedInt(m_float);
  if (IsString())
    return common::ScanIntSaturated(m_string.c_str());
  return 0;
}

float CTokenResult::AsFloat() const {
  if (IsIntLike())
    return static_cast<float>(m_int);
  if (IsFloat())
    return m_float;
  if (IsString()) {
    // strtof reads the longest leading number: "3.5kg" gives 3.5f, while "kg" leaves end at text
    // and gives 0.0f.
    const char* text = m_string.c_str();
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    return end == text ? 0.0f : value;
  }
  return 0.0f;
}

std::string CTokenResult::ToText() const {
  // Bool is tested before int-like because bools are int-like too; otherwise true would print as
  // "1".
  if (IsBool())
    return m_int != 0 ? "true" : "false";
  if (IsFloat())
    return common::FloatToString(m_float);
  if (IsString())
    return m_string;
  if (IsIntLike())
    return common::IntToString(m_int);
  return {};
}

// ===========================================================================
// Binary operations

CTokenResult CTokenResult::Add(const CTokenResult& right) const {
  // Concatenation needs strings on both sides; "a" + 1 falls to the numeric rule and is invalid.
  if (IsString() && right.IsString())
    return MakeString(m_string + right.m_string);
  return Arithmetic(
      *this, right, [](float l, float r) { return MakeFloat(l + r); },
      [](int32_t l, int32_t r) { return MakeInt(Wrap(static_cast<uint32_t>(l) + static_cast<uint32_t>(r))); });
}

CTokenResult CTokenResult::Subtract(const CTokenResult& right) const {
  return Arithmetic(
      *this, right, [](float l, float r) { return MakeFloat(l - r); },
      [](int32_t l, int32_t r) { return MakeInt(Wrap(static_cast<uint32_t>(l) - static_cast<uint32_t>(r))); });
}

CTokenResult CTokenResult::Multiply(const CTokenResult& right) const {
  return Arithmetic(
      *this, right, [](float l, float r) { return MakeFloat(l * r); },
      [](int32_t l, int32_t r) { return MakeInt(Wrap(static_cast<uint32_t>(l) * static_cast<uint32_t>(r))); });
}

CTokenResult CTokenResult::Divide(const CTokenResult& right) const {
  // Float division is not checked at all; only the integer path is guarded by IntDivisionDefined.
  return Arithmetic(
      *this, right, [](float l, float r) { return MakeFloat(l / r); },
      [](int32_t l, int32_t r) { return IntDivisionDefined(l, r) ? MakeInt(l / r) : CTokenResult(); });
}

CTokenResult CTokenResult::Modulus(const CTokenResult& right) const {
  // A string on the left is never treated as a number: with a struct, array or NULL on the right
  // the result is invalid.
  if (IsString()) {
    if (right.IsIntLike())
      return MakeString(qeb43vm::FormatIntValue(m_string, right.AsInt()));
    if (right.IsFloat())
      return MakeString(qeb43vm::FormatFloatValue(m_string, right.AsFloat()));
    if (right.IsString())
      return MakeString(qeb43vm::FormatStringValue(m_string, right.m_string));
    return {};
  }
  // The remainder takes the sign of the left operand: -7 % 3 gives -1.
  return Integer(*this, right,
                 [](int32_t l, int32_t r) { return IntDivisionDefined(l, r) ? MakeInt(l % r) : CTokenResult(); });
}

CTokenResult CTokenResult::LeftShift(const CTokenResult& right) const {
  // The count is masked to 0..31, so 1 << 33 gives 2; shifting the unsigned form keeps a bit
  // moving into the sign defined, so 1 << 31 gives INT32_MIN.
  return Integer(*this, right,
                 [](int32_t l, int32_t r) { return MakeInt(Wrap(static_cast<uint32_t>(l) << (r & 31))); });
}

// Uses the same 0..31 mask as LeftShift: -8 >> 1 gives -4, and a count of 32 acts as 0.
CTokenResult CTokenResult::RightShift(const CTokenResult& right) const {
  // Arithmetic: the sign is kept.
  return Integer(*this, right, [](int32_t l, int32_t r) { return MakeInt(l >> (r & 31)); });
}

CTokenResult CTokenResult::Equal(const CTokenResult& right) const {
  // Two ints, two bools, or an int and a bool compare as integers; true == 1 holds because bools
  // are stored as 1.
  return Comparison(*this, right, [](const auto& l, const auto& r) { return l == r; });
}

CTokenResult CTokenResult::NotEqual(const CTokenResult& right) const {
  return Comparison(*this, right, [](const auto& l, const auto& r) { return l != r; });
}

// Texts compare byte by byte as unsigned bytes (std::char_traits<char>
// orders them so), a proper prefix first.
CTokenResult CTokenResult::Less(const CTokenResult& right) const {
  return Comparison(*this, right, [](const auto& l, const auto& r) { return l < r; });
}

CTokenResult CTokenResult::LessEqual(const CTokenResult& right) const {
  return Comparison(*this, right, [](const auto& l, const auto& r) { return l <= r; });
}

CTokenResult CTokenResult::Greater(const CTokenResult& right) const {
  return Comparison(*this, right, [](const auto& l, const auto& r) { return l > r; });
}

CTokenResult CTokenResult::GreaterEqual(const CTokenResult& right) const {
  return Comparison(*this, right, [](const auto& l, const auto& r) { return l >= r; });
}

CTokenResult CTokenResult::LogicalAnd(const CTokenResult& right) const {
  // Both operands arrive already evaluated, so nothing is short-circuited here, and strings give
  // invalid. 0.5 && 2 is true on the float path, whereas AsInt would have truncated 0.5 to 0.
  return Arithmetic(
      *this, right, [](float l, float r) { return MakeBool(l != 0.0f && r != 0.0f); },
      [](int32_t l, int32_t r) { return MakeBool(l != 0 && r != 0); });
}

CTokenResult CTokenResult::LogicalOr(const CTokenResult& right) const {
  return Arithmetic(
      *this, right, [](float l, float r) { return MakeBool(l != 0.0f || r != 0.0f); },
      [](int32_t l, int32_t r) { return MakeBool(l != 0 || r != 0); });
}

CTokenResult CTokenResult::BitAnd(const CTokenResult& right) const {
  return Integer(*this, right, [](int32_t l, int32_t r) { return MakeInt(l & r); });
}

CTokenResult CTokenResult::BitOr(const CTokenResult& right) const {
  return Integer(*this, right, [](int32_t l, int32_t r) { return MakeInt(l | r); });
}

CTokenResult CTokenResult::BitNot(const CTokenResult& right) const {
  // Computes exclusive or despite the name: 6 and 3 give 5.
  return Integer(*this, right, [](int32_t l, int32_t r) { return MakeInt(l ^ r); });
}

// ===========================================================================
// Unary operations and casts

CTokenResult CTokenResult::Plus() const {
  // Returns a fresh literal: a float keeps code 3, and any int-like value, including bools and
  // enum constants, becomes code 2, so +true is the int 1.
  if (IsFloat())
    return MakeFloat(m_float);
  if (IsIntLike())
    return MakeInt(AsInt());
  return {};
}

CTokenResult CTokenResult::Negate() const {
  // Flipping the sign bit instead of computing -x turns 0.0f into -0.0f and negates infinities and
  // NaN without any arithmetic.
  if (IsFloat()) {
    uint32_t bits;
    std::memcpy(&bits, &m_float, sizeof bits);
    bits ^= 0x80000000u;
    float negated;
    std::memcpy(&negated, &bits, sizeof negated);
    return MakeFloat(negated);
  }
  if (IsIntLike())
    return MakeInt(Wrap(0u - static_cast<uint32_t>(AsInt())));
  return {};
}

CTokenResult CTokenResult::LogicalNot() const {
  // NaN is not equal to 0.0f, so the logical not of NaN is false.
  if (IsFloat())
    return MakeBool(m_float == 0.0f);
  if (IsIntLike())
    return MakeBool(AsInt() == 0);
  return {};
}

CTokenResult CTokenResult::Complement() const {
  // ~0 gives -1; bools become ints, so ~true gives -2.
  if (IsIntLike())
    return MakeInt(~AsInt());
  return {};
}

CTokenResult CTokenResult::CastTo(int32_t code) const {
  // Each target accepts only some source kinds; every other pair, and any code outside these four,
  // gives invalid.
  switch (code) {
    case 10:
      if (IsIntLike() || IsFloat())
        return MakeInt(AsInt());
      break;
    case 11:
      // Bools are excluded from the float cast: casting true to code 11 is invalid, while casting
      // it to code 10 gives 1.
      if ((IsIntLike() && !IsBool()) || IsFloat())
        return MakeFloat(AsFloat());
      break;
    case 12:
      if (IsIntLike() || IsFloat() || IsString())
        return MakeString(ToText());
      break;
    case 47:
      // Only int-like values cast to bool, so a float such as 0.5 cannot; any nonzero integer
      // gives true.
      if (IsIntLike())
        return MakeBool(AsInt() != 0);
      break;
    default:
      break;
  }
  return {};
}

bool CTokenResult::RefEquals(const CTokenResult& right, bool& equal) const {
  // equal is reset first, so it is false whenever false is returned: when this is not a reference,
  // or when this is readable and right is an unreadable non-NULL value.
  equal = false;
  if (!IsReference())
    return false;
  // NULL on the right equals this reference exactly when this reference failed to read, for
  // example when its target page is gone.
  if (right.m_type.code == kNullCode) {
    equal = !m_valid;
    return true;
  }
  // Two unreadable references are equal to each other; an unreadable one never equals a readable
  // one.
  if (!m_valid) {
    equal = !right.m_valid;
    return true;
  }
  if (!right.m_valid)
    return false;
  // Same place means the same target page and slot as ReadAt stored them, not equal target values.
  equal = m_page == right.m_page && m_slot == right.m_slot;
  return true;
}

}  // namespace qvanalysis
