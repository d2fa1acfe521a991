// Type descriptors: predicates, derived values, text form, program-file form.
#include "vm/pages/objtype.h"

#include "vm/pages/typetext.h"
#include "vm/program/ainfile.h"
#include "vm/program/programreader.h"

namespace qeb43vm {

// An enum value counts as a plain value here, beside int, float and bool; RefCodeOf gives its
// reference code as 93.
bool IsValueType(int32_t code) {
  return code == kTypeInt || code == kTypeFloat || code == kTypeBool || code == kTypeEnum;
}

// Codes whose value carries a page number: every code IsRefType accepts plus the owned kinds 12
// (string), 13 (struct), 63 (delegate) and 79 (array); the plain values 10, 11, 47 and 92 are
// absent.
bool IsPageRefType(int32_t code) {
  switch (code) {
    case 12:
    case 13:
    case 18:
    case 19:
    case 20:
    case 21:
    case 51:
    case 63:
    case 67:
    case 79:
    case 80:
    case 82:
    case 87:
    case 89:
    case 93:
      return true;
    default:
      return false;
  }
}

// References that name a place inside a page; apart from 82, these are exactly the codes
// GetWordCount gives two words.
bool IsSlotRefType(int32_t code) {
  switch (code) {
    case 18:
    case 19:
    case 51:
    case 82:
    case 87:
    case 89:
    case 93:
      return true;
    default:
      return false;
  }
}

// IsSlotRefType's codes plus the whole-page references 20, 21, 67 and 80, each of which
// GetWordCount gives one word.
bool IsRefType(int32_t code) {
  switch (code) {
    case 18:
    case 19:
    case 20:
    case 21:
    case 51:
    case 67:
    case 80:
    case 82:
    case 87:
    case 89:
    case 93:
      return true;
    default:
      return false;
  }
}

bool NeedsSubType(int32_t code) {
  return code == kTypeArray || code == kTypeRefArray || code == kTypeWrap || code == kTypeOption ||
         code == kTypeRefOption;
}

// Maps a wrap target to its reference code. A wrap of a wrap stays 82, and the struct-named target
// 100 maps to 89 rather than 21. Example: target 86 gives 87. Codes with no reference form, such
// as 74 or 95, give -1.
int32_t RefCodeOf(int32_t target) {
  switch (target) {
    case 10:
      return 18;
    case 11:
      return 19;
    case 12:
      return 20;
    case 13:
      return 21;
    case 47:
      return 51;
    case 63:
      return 67;
    case 79:
      return 80;
    case 82:
      return 82;
    case 86:
      return 87;
    case 92:
      return 93;
    case 100:
      return 89;
    default:
      return -1;
  }
}

CObjType CObjType::MakeWrap(const CObjType& target) {
  CObjType wrap(kTypeWrap);
  wrap.m_subTypes.push_back(target);
  return wrap;
}

// Looks names up by m_index in the current program image for struct, delegate and enum codes. With
// an image but no entry at that index, the generic word is returned; without an image, or for any
// other code, the result is empty.
std::string CObjType::GetTypeName() const {
  const CAinFile* image = CAinFile::GetCurrent();
  switch (m_code) {
    case 13:
    case 21:
    case 89:
    case 100: {
      const SStruct* s = image ? image->GetStruct(m_index) : nullptr;
      if (s)
        return s->name;
      return image ? "struct" : "";
    }
    case 63:
    case 67: {
      const SFunction* d = image ? image->GetDelegateType(m_index) : nullptr;
      if (d)
        return d->name;
      return image ? "delegate" : "";
    }
    case 92:
    case 93: {
      const std::string* e = image ? image->GetEnumName(m_index) : nullptr;
      if (e)
        return *e;
      return image ? "enum" : "";
    }
    default:
      return "";
  }
}

const IDebugFileObjType* CObjType::GetSubType(int32_t index) const {
  if (index < 0 || index >= GetSubTypeCount())
    return nullptr;
  return &m_subTypes[index];
}

// Codes TypeCodeText cannot name print as unknown_type, as does an element request on a descriptor
// without a sub-type; the element text recurses through the first sub-type.
std::string CObjType::ToText() const {
  STypeTextStyle style;
  style.unknown = "unknown_type";
  style.variableTypesOnly = true;
  style.name = [this](ETypeNameKind) { return GetTypeName(); };
  style.element = [this] {
    const CObjType* sub = GetFirstSubType();
    return sub ? sub->ToText() : std::string("unknown_type");
  };
  return TypeCodeText(m_code, style);
}

int32_t CObjType::GetWordCount() const {
  switch (m_code) {
    case 10:
    case 11:
    case 12:
    case 13:
    case 20:
    case 21:
    case 47:
    case 63:
    case 67:
    case 79:
    case 80:
    case 92:
      return 1;
    case 18:
    case 19:
    case 51:
    case 87:
    case 89:
    case 93:
      return 2;
    // A wrap counts by its target: a target given two words here (10, 11, 47, 82, 86, 92, 100)
    // yields 2, a page-valued target (12, 13, 63, 79) yields 1, and any other target or none
    // yields -1.
    case 82: {
      const CObjType* target = GetFirstSubType();
      if (!target)
        return -1;
      switch (target->m_code) {
        case 10:
        case 11:
        case 47:
        case 82:
        case 86:
        case 92:
        case 100:
          return 2;
        case 12:
        case 13:
        case 63:
        case 79:
          return 1;
        default:
          return -1;
      }
    }
    case 86: {
      const CObjType* inner = GetFirstSubType();
      while (inner && inner->m_code == kTypeOption)
        inner = inner->GetFirstSubType();
      if (!inner)
        return -1;
      const int32_t words = inner->GetWordCount();
      return words < 0 ? -1 : words + 1;
    }
    default:
      return 0;
  }
}

// array<int> gives 0 because int answers -1, and array<array<int>> gives 1; an array without a
// sub-type also gives 0.
int32_t CObjType::GetArrayDepth() const {
  if (m_code != kTypeArray && m_code != kTypeRefArray)
    return -1;
  const CObjType* sub = GetFirstSubType();
  return (sub ? sub->GetArrayDepth() : -1) + 1;
}

int32_t CObjType::GetOptionDepth() const {
  if (m_code != kTypeOption && m_code != kTypeRefOption)
    return -1;
  const CObjType* sub = GetFirstSubType();
  return (sub ? sub->GetOptionDepth() : -1) + 1;
}

// Strips option layers of codes 86 and 87 and reports a wrap as its reference code, so an option
// of int& gives 18.
int32_t CObjType::GetBaseCode() const {
  const CObjType* t = this;
  while ((t->m_code == kTypeOption || t->m_code == kTypeRefOption) && t->GetFirstSubType())
    t = t->GetFirstSubType();
  return t->m_code == kTypeWrap ? t->GetRefCode() : t->m_code;
}

int32_t CObjType::GetArrayBaseCode() const {
  const CObjType* t = this;
  while ((t->m_code == kTypeArray || t->m_code == kTypeRefArray) && t->GetFirstSubType())
    t = t->GetFirstSubType();
  return t->m_code == kTypeWrap ? t->GetRefCode() : t->m_code;
}

int32_t CObjType::GetRefCode() const {
  if (m_code != kTypeWrap)
    return -1;
  const CObjType* target = GetFirstSubType();
  return target ? RefCodeOf(target->m_code) : -1;
}

// Depth counts from 0 at the top, so kMaxDepth + 1 levels are accepted. On failure, code, index
// and the sub-types read so far stay set.
bool CObjType::ReadProgram(CProgramReader& reader, int depth) {
  if (depth > kMaxDepth)
    return false;
  int32_t code, index, count;
  if (!reader.ReadInt32(code) || !reader.ReadInt32(index) || !reader.ReadInt32(count))
    return false;
  if (count < 0)
    return false;
  m_code = code;
  m_index = index;
  m_subTypes.clear();
  // Every descriptor takes at least 12 bytes, so the loop ends with the data.
  for (int32_t i = 0; i < count; ++i) {
    CObjType sub;
    if (!sub.ReadProgram(reader, depth + 1))
      return false;
    m_subTypes.push_back(std::move(sub));
  }
  // A code that needs a sub-type must have read at least one; any further sub-types are kept as
  // read.
  return !NeedsSubType(m_code) || !m_subTypes.empty();
}

// Sub-types are compared deeply, element by element, through the vector's equality.
bool CObjType::operator==(const CObjType& other) const {
  return m_code == other.m_code && m_index == other.m_index && m_subTypes == other.m_subTypes;
}

}  // namespace qeb43vm
