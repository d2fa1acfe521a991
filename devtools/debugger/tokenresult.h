// A value of the debugger's expression language: what every token of a
// watch or condition expression evaluates to, and what a script variable
// read out of the paused machine becomes.
//
// The type code says which field is meant.  Codes are the machine's plus the
// evaluator's own results: 2 int, 3 float, 4 string, 48 bool, 91 enum
// constant, 35 NULL (always invalid).
//   int-like   2 10 18, enum 91 92 93, bool 47 48 51
//   float      3 11 19
//   string     4 12 20
//   reference  18 19 20 21 51 67 80 87 89 93
//   struct     13 21        array 78 79 80
// Operations look only at the operands' kinds, never at their valid flags:
// an operand whose type is set but whose read failed takes part with its
// numbers at 0.  Nothing reports an error; every combination that cannot be
// computed gives the invalid value (type -1, page and slot -1, valid false).
//
// Reading the machine: a value is read from a page and slot according to its
// type code, with struct members, array elements and option or wrapped
// contents below it.  Structs and arrays at depth kMaxReadDepth or more stay
// unread (valid, with no members), and one read from the top creates at most
// kMaxReadValues values: a read that would need more fails, so a huge array
// in the machine cannot exhaust memory.  Type records nest at most
// kMaxTypeDepth levels.  Nothing here writes to the machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devtools/debugger/evaluationcontext.h"

class IDebugFileVarSource;

namespace qeb43vm {
class IDebugFileObjType;
}

namespace qvanalysis {

inline constexpr int kMaxReadDepth = 4;
inline constexpr int kMaxReadValues = 1 << 18;
inline constexpr int kMaxTypeDepth = 64;

// The type of a value: code (-1 none), name (struct, delegate or enum) and
// element types (element 0: an array's element, a wrap's target, an option's
// inner type).
struct STypeRecord {
  int32_t code = -1;
  std::string name;
  std::vector<STypeRecord> elements;

  // Code, name and element 0 (only the first element is taken), nested at
  // most kMaxTypeDepth levels; a null descriptor gives the empty record.
  static STypeRecord From(const qeb43vm::IDebugFileObjType* type);
  // Element 0, or null.
  const STypeRecord* Element() const { return elements.empty() ? nullptr : &elements[0]; }

  // The display name: "int", "ref Point", "array<float>", "int?", "float&"
  // ...; "???" for codes without one.
  std::string GetText() const;
  // Page slots a variable of this type takes; 0 for types that take none.
  int GetSlotCount() const;
};

class CTokenResult {
public:
  // Where a variable value came from.
  enum EScope : int32_t { kGlobal = 0, kLocal = 1, kConstant = 2, kMember = 3 };

  // The invalid value.
  CTokenResult() = default;

  static CTokenResult Null();
  static CTokenResult MakeInt(int32_t value);
  static CTokenResult MakeFloat(float value);
  static CTokenResult MakeBool(bool value);
  static CTokenResult MakeString(std::string value);
  // The variable of that name in the paused machine (FindVariable); the
  // name is kept even when nothing is found.
  static CTokenResult FromName(const std::string& name, const SEvaluationContext& context);
  // A declaration of the debug information (LoadFromVarSource).
  static CTokenResult FromVarSource(IDebugFileVarSource& declaration, const SEvaluationContext& context);

  // Back to the invalid value (name, members and all).
  void Reset();

  // --- kinds -----------------------------------------------------------------
  bool IsValid() const { return m_valid; }
  int32_t GetCode() const { return m_type.code; }
  bool IsBool() const;
  bool IsIntLike() const;
  bool IsFloat() const;
  bool IsString() const;
  bool IsReference() const;
  bool IsStruct() const;
  bool IsArray() const;

  // --- conversions -----------------------------------------------------------
  // Int-like: the integer; float: truncated toward zero (NaN gives 0, values
  // beyond 32 bits the nearest end); string: read as "%d" reads it (0 when
  // it holds no number, saturated); anything else 0.
  int32_t AsInt() const;
  float AsFloat() const;
  // "true"/"false", "%f", the string, "%d"; empty for other kinds.
  std::string ToText() const;

  // --- operations --------------------------------------------------------------
  CTokenResult Add(const CTokenResult& right) const;
  CTokenResult Subtract(const CTokenResult& right) const;
  CTokenResult Multiply(const CTokenResult& right) const;
  // Integer division by 0, and the smallest integer divided by -1, are
  // invalid (they would stop the program).
  CTokenResult Divide(const CTokenResult& right) const;
  // Int-like % int-like (the same two cases invalid); a string on the left
  // is a format filled with the right operand by the script's "%".
  CTokenResult Modulus(const CTokenResult& right) const;
  CTokenResult LeftShift(const CTokenResult& right) const;
  CTokenResult RightShift(const CTokenResult& right) const;
  CTokenResult Equal(const CTokenResult& right) const;
  CTokenResult NotEqual(const CTokenResult& right) const;
  CTokenResult Less(const CTokenResult& right) const;
  CTokenResult LessEqual(const CTokenResult& right) const;
  CTokenResult Greater(const CTokenResult& right) const;
  CTokenResult GreaterEqual(const CTokenResult& right) const;
  CTokenResult LogicalAnd(const CTokenResult& right) const;
  CTokenResult LogicalOr(const CTokenResult& right) const;
  CTokenResult BitAnd(const CTokenResult& right) const;
  CTokenResult BitOr(const CTokenResult& right) const;
  // The exclusive or of "^".
  CTokenResult BitNot(const CTokenResult& right) const;
  CTokenResult Plus() const;
  CTokenResult Negate() const;
  CTokenResult LogicalNot() const;
  CTokenResult Complement() const;
  // The cast to a value type code: 10 int, 11 float, 12 string, 47 bool.
  CTokenResult CastTo(int32_t code) const;
  // Whether this reference and `right` can be compared; `equal` tells
  // whether they refer to the same place (a reference that refers to
  // nothing equals NULL).
  bool RefEquals(const CTokenResult& right, bool& equal) const;

  // --- the machine's variables -------------------------------------------------
  // Resolves a name: the innermost call frame's locals, then the members of
  // its object, outward frame by frame, then the globals.
  bool FindVariable(const std::string& name, const SEvaluationContext& context);
  bool LoadFromVarSource(IDebugFileVarSource& declaration, const SEvaluationContext& context);
  // Reads the variable at page and slot by the type code set before.
  bool ReadValue(int32_t page, int32_t slot, const SEvaluationContext& context, int depth);

  // --- texts -------------------------------------------------------------------
  // The display text; structs and arrays deeper than maxLevel show "{...}".
  std::string GetValueText(int maxLevel, int level) const;
  // "<scope> <type> <name> = <value>" for the tool.
  std::string GetDescription() const;

  // --- fields ------------------------------------------------------------------
  int32_t GetScope() const { return m_scope; }
  const STypeRecord& GetType() const { return m_type; }
  void SetType(const STypeRecord& type) { m_type = type; }
  const std::string& GetName() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }
  int32_t GetPage() const { return m_page; }
  int32_t GetSlot() const { return m_slot; }
  int32_t GetInt() const { return m_int; }
  float GetFloat() const { return m_float; }
  const std::string& GetString() const { return m_string; }
  const std::vector<CTokenResult>& GetMembers() const { return m_members; }
  // The first member of that name, or null.
  const CTokenResult* FindMember(const std::string& name) const;

private:
  // What one read from the top may still create.
  struct SReadBudget {
    int remaining = kMaxReadValues;
  };

  void ClearValue();
  bool ReadAt(int32_t page, int32_t slot, const SEvaluationContext& context, int depth, SReadBudget& budget);
  bool ReadStructMembers(int32_t structPage, const SEvaluationContext& context, int depth, SReadBudget& budget);
  bool ReadArrayElements(int32_t arrayPage, const SEvaluationContext& context, int depth, SReadBudget& budget);
  bool ReadOption(int32_t page, int32_t slot, const SEvaluationContext& context, int depth, SReadBudget& budget);
  bool ReadSingleMember(const STypeRecord* type, int32_t page, int32_t slot, const SEvaluationContext& context,
                        int depth, SReadBudget& budget);
  std::string GetStructText(int maxLevel, int level) const;
  std::string GetArrayText(int maxLevel, int level) const;

  int32_t m_scope = kGlobal;
  STypeRecord m_type;
  std::string m_name;
  int32_t m_page = -1;
  int32_t m_slot = -1;
  int32_t m_int = 0;
  float m_float = 0.0f;
  std::string m_string;
  std::vector<CTokenResult> m_members;
  bool m_valid = false;
};

}  // namespace qvanalysis
