// Type descriptors of script values: the type codes the machine knows, what
// each code is (value, page reference, slot reference, array, option ...),
// how many 32-bit words a value takes, and the descriptor record the program
// image keeps for every variable, member, argument and return type.
// The value operations by type live beside the page heap, not here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interfaces/idebugfile.h"

namespace qeb43vm {

class CProgramReader;

// Type codes.  Gaps are codes the machine does not know as variable types.
enum ETypeCode : int32_t {
  kTypeNone = -1,
  kTypeVoid = 0,  // also the placeholder after a multi-word value
  kTypeInt = 10,
  kTypeFloat = 11,
  kTypeString = 12,
  kTypeStruct = 13,
  kTypeRefInt = 18,
  kTypeRefFloat = 19,
  kTypeRefString = 20,
  kTypeRefStruct = 21,
  kTypeBool = 47,
  kTypeRefBool = 51,
  kTypeDelegate = 63,
  kTypeRefDelegate = 67,
  kTypeGeneric = 74,     // native arguments only: a value of any type
  kTypeGenericRef = 75,  // native arguments only: a reference of any type
  kTypeArray = 79,
  kTypeRefArray = 80,
  kTypeWrap = 82,    // T&: a reference to a T-typed place
  kTypeOption = 86,  // T?
  kTypeRefOption = 87,
  kTypeRefStructSlot = 89,
  kTypeEnum = 92,
  kTypeRefEnum = 93,
  kTypeMethod = 95,         // native arguments only: function and object
  kTypeStructTarget = 100,  // struct-named value, only as a wrap's target
};

bool IsValueType(int32_t code);
bool IsPageRefType(int32_t code);
bool IsSlotRefType(int32_t code);
bool IsRefType(int32_t code);

// Codes whose descriptor carries a sub-type (array element, wrap target,
// option inner type); a descriptor of such a code always has one.
bool NeedsSubType(int32_t code);
// The reference code of a wrap of `target` (10 -> 18, 11 -> 19 ...), or -1.
int32_t RefCodeOf(int32_t target);

class CObjType final : public IDebugFileObjType {
public:
  // Depth limit of nested sub-types accepted from a program file.
  static constexpr int kMaxDepth = 32;

  CObjType() = default;
  explicit CObjType(int32_t code) : m_code(code) {}
  CObjType(int32_t code, int32_t index) : m_code(code), m_index(index) {}
  CObjType(const CObjType&) = default;
  CObjType(CObjType&&) noexcept = default;
  CObjType& operator=(const CObjType&) = default;
  CObjType& operator=(CObjType&&) noexcept = default;

  // A wrap (code 82) of a copy of `target`.
  static CObjType MakeWrap(const CObjType& target);

  int32_t GetType() const override { return m_code; }
  std::string GetTypeName() const override;
  int32_t GetSubTypeCount() const override { return static_cast<int32_t>(m_subTypes.size()); }
  const IDebugFileObjType* GetSubType(int32_t index) const override;

  int32_t GetCode() const { return m_code; }
  int32_t GetIndex() const { return m_index; }
  void SetIndex(int32_t index) { m_index = index; }
  const std::vector<CObjType>& GetSubTypes() const { return m_subTypes; }
  void AddSubType(const CObjType& type) { m_subTypes.push_back(type); }
  // Null when there is none.
  const CObjType* GetFirstSubType() const { return m_subTypes.empty() ? nullptr : &m_subTypes[0]; }

  // "int", "ref Point", "array<float>", "int?", "float&" ...
  std::string ToText() const;

  // Words the value occupies; 0 for codes that are no variable type, -1 for a
  // wrap of a target that cannot be referenced.
  int32_t GetWordCount() const;
  int32_t GetArrayDepth() const;
  int32_t GetOptionDepth() const;
  int32_t GetBaseCode() const;
  int32_t GetArrayBaseCode() const;
  // The wrap's reference code; -1 for any other descriptor.
  int32_t GetRefCode() const;

  // Program-file form: int32 code, int32 index, int32 n, n descriptors.
  // False on a short stream, a negative count, nesting deeper than kMaxDepth
  // or a code that needs a sub-type and has none.
  bool ReadProgram(CProgramReader& reader, int depth = 0);

  bool operator==(const CObjType& other) const;
  bool operator!=(const CObjType& other) const { return !(*this == other); }

private:
  int32_t m_code = kTypeNone;
  int32_t m_index = -1;
  std::vector<CObjType> m_subTypes;
};

}  // namespace qeb43vm
