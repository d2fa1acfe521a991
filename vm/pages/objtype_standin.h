// TEMPORARY STAND-IN for qeb43vm::CObjType (vm/pages/objtype.h), which is
// being written on another branch.  It carries only what the page heap reads
// of a type descriptor: code, index, sub-types, word count, option depth,
// base code, reference code, equality.  Remove this file and include
// "vm/pages/objtype.h" from vm/pages/heapdeps.h once that header has landed.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace qeb43vm {

// Keeps a type code, an index (-1 when unset) and nested sub-types; every derived value below is
// computed from the code and the first sub-type only.
class CObjType {
public:
  CObjType() = default;
  explicit CObjType(int32_t code, int32_t index = -1) : m_code(code), m_index(index) {}
  CObjType(int32_t code, int32_t index, std::vector<CObjType> subTypes)
      : m_code(code), m_index(index), m_subTypes(std::move(subTypes)) {}

  int32_t GetType() const { return m_code; }
  int32_t GetIndex() const { return m_index; }
  void SetIndex(int32_t index) { m_index = index; }
  int32_t GetSubTypeCount() const { return int32_t(m_subTypes.size()); }
  const CObjType* GetSubType(int32_t i) const {
    return i >= 0 && i < GetSubTypeCount() ? &m_subTypes[size_t(i)] : nullptr;
  }
  const CObjType* GetFirstSubType() const { return GetSubType(0); }
  // Gives mutable access so that nested descriptors can be built in place; growing this vector can
  // invalidate pointers returned by GetSubType.
  std::vector<CObjType>& SubTypes() { return m_subTypes; }

  // Only a wrap (82) with a target has a reference code. Examples: a wrap of 92 gives 93, a wrap
  // of 100 gives 89, and a wrap of 82 stays 82.
  int32_t GetRefCode() const {
    if (m_code != 82 || m_subTypes.empty())
      return -1;
    switch (m_subTypes[0].m_code) {
      case 10: return 18;
      case 11: return 19;
      case 12: return 20;
      case 13: return 21;
      case 47: return 51;
      case 63: return 67;
      case 79: return 80;
      case 82: return 82;
      case 86: return 87;
      case 92: return 93;
      case 100: return 89;
      default: return -1;
    }
  }

  // Plain values and whole-page codes take one word, slot references two, and a wrap counts by its
  // target code.
  int32_t GetWordCount() const {
    switch (m_code) {
      case 10: case 11: case 12: case 13: case 20: case 21: case 47: case 63: case 67:
      case 79: case 80: case 92:
        return 1;
      case 18: case 19: case 51: case 87: case 89: case 93:
        return 2;
      case 82: {
        if (m_subTypes.empty())
          return -1;
        switch (m_subTypes[0].m_code) {
          case 10: case 11: case 47: case 82: case 86: case 92: case 100: return 2;
          case 12: case 13: case 63: case 79: return 1;
          default: return -1;
        }
      }
      // Starts at this descriptor and descends until a non-option code. Example: 86 over 86 over
      // 11 reaches 11 (one word) and gives 2. A chain that ends without a sub-type gives -1.
      case 86: {
        const CObjType* t = this;
        while (t && t->m_code == 86)
          t = t->GetFirstSubType();
        if (!t)
          return -1;
        const int32_t inner = t->GetWordCount();
        return inner < 0 ? -1 : inner + 1;
      }
      default:
        return 0;
    }
  }

  // int? gives 0 because int answers -1; an option without a sub-type also gives 0.
  int32_t GetOptionDepth() const {
    if (m_code != 86 && m_code != 87)
      return -1;
    const CObjType* sub = GetFirstSubType();
    return sub ? sub->GetOptionDepth() + 1 : 0;
  }

  int32_t GetArrayDepth() const {
    if (m_code != 79 && m_code != 80)
      return -1;
    const CObjType* sub = GetFirstSubType();
    return sub ? sub->GetArrayDepth() + 1 : 0;
  }

  // Recurses through option layers, then turns a wrap into its reference code, so an option of
  // float& gives 19.
  int32_t GetBaseCode() const {
    if ((m_code == 86 || m_code == 87) && !m_subTypes.empty())
      return m_subTypes[0].GetBaseCode();
    if (m_code == 82)
      return GetRefCode();
    return m_code;
  }

  int32_t GetArrayBaseCode() const {
    if ((m_code == 79 || m_code == 80) && !m_subTypes.empty())
      return m_subTypes[0].GetArrayBaseCode();
    if (m_code == 82)
      return GetRefCode();
    return m_code;
  }

  // Sub-types are compared deeply through the vector's equality.
  bool operator==(const CObjType& other) const {
    return m_code == other.m_code && m_index == other.m_index && m_subTypes == other.m_subTypes;
  }

private:
  int32_t m_code = -1;
  int32_t m_index = -1;
  std::vector<CObjType> m_subTypes;
};

}  // namespace qeb43vm
