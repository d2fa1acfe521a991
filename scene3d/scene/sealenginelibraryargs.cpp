#include "scene3d/scene/sealenginelibraryargs.h"

#include <cstring>
#include <iterator>

#include "base/istring.h"
#include "vm/pages/hllvalue.h"
#include "vm/pages/vminterfaces.h"

namespace sealengine {

const char* SealArgumentKindText(ESealKind kind) {
  static const char* const kSealArgumentTexts[] = {
      "void",      "int",        "bool",           "float",          "string",
      "int",       "int",        "ref int",        "ref bool",       "ref float",
      "ref string", "ref array<int>", "ref array<float>", "ref array<string>"};
  const size_t at = size_t(kind);
  return at < std::size(kSealArgumentTexts) ? kSealArgumentTexts[at] : "";
}

const char* SealResultKindText(ESealKind kind) {
  return kind == ESealKind::StringArray ? "array<string>" : SealArgumentKindText(kind);
}

// ---------------------------------------------------------------------------
bool CSealRefInt::Exists() const { return m_arg->GetRefIntPtr() != nullptr; }

int32_t CSealRefInt::Get() const {
  const int32_t* slot = m_arg->GetRefIntPtr();
  return slot ? *slot : 0;
}

void CSealRefInt::Set(int32_t value) const {
  if (int32_t* slot = m_arg->GetRefIntPtr())
    *slot = value;
}

bool CSealRefBool::Exists() const { return m_arg->GetRefBoolPtr() != nullptr; }

bool CSealRefBool::Get() const {
  const int32_t* slot = m_arg->GetRefBoolPtr();
  return slot && *slot != 0;
}

void CSealRefBool::Set(bool value) const {
  if (int32_t* slot = m_arg->GetRefBoolPtr())
    *slot = value ? 1 : 0;
}

// A float slot is a 32-bit word of the variable list; it is copied, not
// dereferenced as a float.
bool CSealRefFloat::Exists() const { return m_arg->GetRefFloatPtr() != nullptr; }

float CSealRefFloat::Get() const {
  float value = 0.0f;
  if (const float* slot = m_arg->GetRefFloatPtr())
    std::memcpy(&value, slot, sizeof value);
  return value;
}

void CSealRefFloat::Set(float value) const {
  if (float* slot = m_arg->GetRefFloatPtr())
    std::memcpy(slot, &value, sizeof value);
}

IString* CSealRefString::Page() const { return m_arg->GetStringPage(); }

bool CSealRefString::Exists() const { return Page() != nullptr; }

std::string CSealRefString::Get() const {
  IString* page = Page();
  const char* text = page ? page->c_str() : nullptr;
  return text ? text : "";
}

void CSealRefString::Set(const std::string& text) const {
  if (IString* page = Page())
    page->Set(text.c_str());
}

// ---------------------------------------------------------------------------
namespace {

// What an array of each element kind holds and how its elements are reached.
template <typename T>
struct SSealElement;

template <>
struct SSealElement<int32_t> {
  // int, bool and enum elements all hold one int word.
  static bool Accepts(int32_t code) { return code == 10 || code == 47 || code == 92; }
  static int32_t Read(qeb43vm::IVMArray& array, int32_t index) {
    const int32_t* element = array.GetIntPointer(index);
    return element ? *element : 0;
  }
  static bool Write(qeb43vm::IVMArray& array, int32_t index, int32_t value) { return array.SetInt(index, value); }
};

template <>
struct SSealElement<float> {
  static bool Accepts(int32_t code) { return code == 11; }
  static float Read(qeb43vm::IVMArray& array, int32_t index) {
    float value = 0.0f;
    if (const float* element = array.GetFloatPointer(index))
      std::memcpy(&value, element, sizeof value);
    return value;
  }
  static bool Write(qeb43vm::IVMArray& array, int32_t index, float value) { return array.SetFloat(index, value); }
};

template <>
struct SSealElement<std::string> {
  static bool Accepts(int32_t code) { return code == 12 || code == 20; }
  static std::string Read(qeb43vm::IVMArray& array, int32_t index) {
    IString* element = array.GetString(index);
    const char* text = element ? element->c_str() : nullptr;
    return text ? text : "";
  }
  static bool Write(qeb43vm::IVMArray& array, int32_t index, const std::string& value) {
    return array.SetString(index, value.c_str());
  }
};

}  // namespace

template <typename T>
qeb43vm::IVMArray* CSealArray<T>::Page() const {
  qeb43vm::IVMArray* array = m_arg->GetVarListPage();
  return array && SSealElement<T>::Accepts(array->GetElementTypeCode()) ? array : nullptr;
}

template <typename T>
int32_t CSealArray<T>::Count() const {
  qeb43vm::IVMArray* array = Page();
  const int32_t count = array ? array->Numof() : 0;
  return count > 0 ? count : 0;
}

// Indices are tested here first: the array reports an access outside it to
// the user, and a script's bad index is no error of the engine.
template <typename T>
T CSealArray<T>::At(int32_t index) const {
  qeb43vm::IVMArray* array = Page();
  if (!array || index < 0 || index >= array->Numof())
    return T{};
  return SSealElement<T>::Read(*array, index);
}

template <typename T>
std::vector<T> CSealArray<T>::Values(int32_t limit) const {
  std::vector<T> values;
  qeb43vm::IVMArray* array = Page();
  if (!array)
    return values;
  int32_t count = array->Numof();
  if (limit >= 0 && count > limit)
    count = limit;
  values.reserve(size_t(count > 0 ? count : 0));
  for (int32_t i = 0; i < count; ++i)
    values.push_back(SSealElement<T>::Read(*array, i));
  return values;
}

template <typename T>
bool CSealArray<T>::SetAt(int32_t index, const T& value) const {
  qeb43vm::IVMArray* array = Page();
  if (!array || index < 0 || index >= array->Numof())
    return false;
  return SSealElement<T>::Write(*array, index, value);
}

template <typename T>
bool CSealArray<T>::Assign(const std::vector<T>& values) const {
  qeb43vm::IVMArray* array = Page();
  if (!array || values.size() > size_t(INT32_MAX) || !array->Resize(int32_t(values.size())))
    return false;
  for (size_t i = 0; i < values.size(); ++i) {
    if (!SSealElement<T>::Write(*array, int32_t(i), values[i]))
      return false;
  }
  return true;
}

template <typename T>
bool CSealArray<T>::Resize(int32_t count) const {
  qeb43vm::IVMArray* array = Page();
  return array && count >= 0 && array->Resize(count);
}

template class CSealArray<int32_t>;
template class CSealArray<float>;
template class CSealArray<std::string>;

}  // namespace sealengine
