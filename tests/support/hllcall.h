// What the tests of typed-row libraries ("PartsEngine", "SealEngine") share
// around the dispatcher harness: argument types as a program declares them,
// readers of what a call left in the script's variables, and the look-up of
// a row by name in a library's signatures.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "tests/support/hllharness.h"
#include "vm/pages/arraypage.h"
#include "vm/pages/objtype.h"

namespace hllharness {

// "ref array<T>", the form script arrays are passed in.
inline qeb43vm::CObjType RefArrayOf(int32_t elementCode) {
  qeb43vm::CObjType type(qeb43vm::kTypeRefArray);
  type.AddSubType(qeb43vm::CObjType(elementCode));
  return type;
}

inline qeb43vm::CObjType RefStringType() { return qeb43vm::CObjType(qeb43vm::kTypeRefString); }

// A reference that names no variable.
inline SSlot NoVariable() { return SSlot{-1, 0}; }

inline float SlotFloat(const CHLLHarness& h, SSlot slot) {
  const int32_t word = h.ReadSlot(slot);
  float value = 0.0f;
  std::memcpy(&value, &word, sizeof value);
  return value;
}

// A float array page the test holds one reference to.
inline int32_t NewFloatArray(CHLLHarness& h, const std::vector<float>& values) {
  const int32_t page = h.Pages().CreateArray(qeb43vm::CObjType(qeb43vm::kTypeFloat));
  qeb43vm::CArrayPage* array = h.Pages().GetArrayPage(page);
  if (!values.empty())
    array->AllocElements(int32_t(values.size()), false);
  for (size_t i = 0; i < values.size(); ++i)
    array->SetFloat(int32_t(i), values[i]);
  return page;
}

inline std::vector<int32_t> IntElements(CHLLHarness& h, int32_t page) {
  std::vector<int32_t> values;
  qeb43vm::CArrayPage* array = h.Pages().GetArrayPage(page);
  for (int32_t i = 0; array && i < array->Numof(); ++i) {
    const int32_t* element = array->GetIntPointer(i);
    values.push_back(element ? *element : 0);
  }
  return values;
}

inline std::vector<float> FloatElements(CHLLHarness& h, int32_t page) {
  std::vector<float> values;
  qeb43vm::CArrayPage* array = h.Pages().GetArrayPage(page);
  for (int32_t i = 0; array && i < array->Numof(); ++i) {
    const float* element = array->GetFloatPointer(i);
    float value = 0.0f;
    if (element)
      std::memcpy(&value, element, sizeof value);
    values.push_back(value);
  }
  return values;
}

// The index of the row named `name` among a library's signatures; -1 when
// none is.
template <typename Signature>
int32_t RowIndexOf(std::span<const Signature> rows, std::string_view name) {
  for (const Signature& row : rows) {
    if (name == row.name)
      return row.index;
  }
  return -1;
}

}  // namespace hllharness
