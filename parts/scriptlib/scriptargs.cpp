#include "parts/scriptlib/scriptargs.h"

#include <cstring>

#include "base/istring.h"
#include "vm/pages/hllvalue.h"
#include "vm/pages/vminterfaces.h"

namespace partsengine {

const char* ScriptKindText(EScriptKind kind) {
  static const char* const kTexts[] = {"void",       "int",        "bool",         "float",
                                       "string",     "ref int",    "ref bool",     "ref float",
                                       "ref string", "array<int>", "array<float>", "array<string>"};
  return kind < std::size(kTexts) ? kTexts[kind] : "";
}

// ---------------------------------------------------------------------------
bool CRefInt::Exists() const { return m_arg->GetRefIntPtr() != nullptr; }

int32_t CRefInt::Get() const {
  const int32_t* slot = m_arg->GetRefIntPtr();
  return slot ? *slot : 0;
}

void CRefInt::Set(int32_t value) const {
  if (int32_t* slot = m_arg->GetRefIntPtr())
    *slot = value;
}

bool CRefBool::Exists() const { return m_arg->GetRefBoolPtr() != nullptr; }

bool CRefBool::Get() const {
  const int32_t* slot = m_arg->GetRefBoolPtr();
  return slot && *slot != 0;
}

void CRefBool::Set(bool value) const {
  if (int32_t* slot = m_arg->GetRefBoolPtr())
    *slot = value ? 1 : 0;
}

// A float slot is a 32-bit word of the variable list; it is copied, not
// dereferenced as a float.
bool CRefFloat::Exists() const { return m_arg->GetRefFloatPtr() != nullptr; }

float CRefFloat::Get() const {
  float value = 0.0f;
  if (const float* slot = m_arg->GetRefFloatPtr())
    std::memcpy(&value, slot, sizeof value);
  return value;
}

void CRefFloat::Set(float value) const {
  if (float* slot = m_arg->GetRefFloatPtr())
    std::memcpy(slot, &value, sizeof value);
}

IString* CRefString::Page() const { return m_arg->GetStringPage(); }

bool CRefString::Exists() const { return Page() != nullptr; }

std::string CRefString::Get() const {
  IString* page = Page();
  const char* text = page ? page->c_str() : nullptr;
  return text ? text : "";
}

void CRefString::Set(const std::string& text) const {
  if (IString* page = Page())
    page->Set(text.c_str());
}

// ---------------------------------------------------------------------------
namespace {

// What an array of each element kind holds and how its elements are reached.
template <typename T>
struct SElement;

template <>
struct SElement<int32_t> {
  // int, bool and enum elements all hold one int word.
  static bool Accepts(int32_t code) { return code == 10 || code == 47 || code == 92; }
  static int32_t Read(qeb43vm::IVMArray& array, int32_t index) {
    const int32_t* element = array.GetIntPointer(index);
    return element ? *element : 0;
  }
  static bool Write(qeb43vm::IVMArray& array, int32_t index, int32_t value) { return array.SetInt(index, value); }
};

template <>
struct SElement<float> {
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
struct SElement<std::string> {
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
qeb43vm::IVMArray* CScriptArray<T>::Page() const {
  qeb43vm::IVMArray* array = m_arg->GetVarListPage();
  return array && SElement<T>::Accepts(array->GetElementTypeCode()) ? array : nullptr;
}

template <typename T>
int32_t CScriptArray<T>::Count() const {
  qeb43vm::IVMArray* array = Page();
  return array ? array->Numof() : 0;
}

// Indices are tested here first: the array reports an access outside it to
// the user, and a script's bad index is no error of the engine.
template <typename T>
T CScriptArray<T>::At(int32_t index) const {
  qeb43vm::IVMArray* array = Page();
  if (!array || index < 0 || index >= array->Numof())
    return T{};
  return SElement<T>::Read(*array, index);
}

template <typename T>
std::vector<T> CScriptArray<T>::Values() const {
  std::vector<T> values;
  qeb43vm::IVMArray* array = Page();
  if (!array)
    return values;
  const int32_t count = array->Numof();
  values.reserve(size_t(count > 0 ? count : 0));
  for (int32_t i = 0; i < count; ++i)
    values.push_back(SElement<T>::Read(*array, i));
  return values;
}

template <typename T>
bool CScriptArray<T>::SetAt(int32_t index, const T& value) const {
  qeb43vm::IVMArray* array = Page();
  if (!array || index < 0 || index >= array->Numof())
    return false;
  return SElement<T>::Write(*array, index, value);
}

template <typename T>
bool CScriptArray<T>::Assign(const std::vector<T>& values) const {
  qeb43vm::IVMArray* array = Page();
  if (!array || values.size() > size_t(INT32_MAX) || !array->Resize(int32_t(values.size())))
    return false;
  for (size_t i = 0; i < values.size(); ++i) {
    if (!SElement<T>::Write(*array, int32_t(i), values[i]))
      return false;
  }
  return true;
}

template class CScriptArray<int32_t>;
template class CScriptArray<float>;
template class CScriptArray<std::string>;

}  // namespace partsengine
