/*
 * Implements the reference and array views over a library call's argument record. Each accessor
 * asks the record for its slot or page again. A null slot, a null page, or an array of another
 * element kind gives a default read and a skipped or failed write. SHLLElement does the
 * per-element reading and writing for int, float and string arrays, and it decides which element
 * type codes a view accepts. Index checks happen in the view before any array call.
 */
#include "vm/hll/hllargs.h"

#include <climits>
#include <cstring>

#include "base/istring.h"
#include "vm/pages/hllvalue.h"
#include "vm/pages/vminterfaces.h"

namespace qeb43vm {

// ---------------------------------------------------------------------------
bool CHLLRefInt::Exists() const { return m_arg->GetRefIntPtr() != nullptr; }

int32_t CHLLRefInt::Get() const {
  const int32_t* slot = m_arg->GetRefIntPtr();
  // A reference that names no variable reads 0.
  return slot ? *slot : 0;
}

void CHLLRefInt::Set(int32_t value) const {
  if (int32_t* slot = m_arg->GetRefIntPtr())
    *slot = value;
}

bool CHLLRefBool::Exists() const { return m_arg->GetRefBoolPtr() != nullptr; }

bool CHLLRefBool::Get() const {
  const int32_t* slot = m_arg->GetRefBoolPtr();
  // Any nonzero word reads true, not only 1.
  return slot && *slot != 0;
}

void CHLLRefBool::Set(bool value) const {
  if (int32_t* slot = m_arg->GetRefBoolPtr())
    *slot = value ? 1 : 0;
}

// A float slot is a 32-bit word of the variable list; it is copied, not
// dereferenced as a float.
bool CHLLRefFloat::Exists() const { return m_arg->GetRefFloatPtr() != nullptr; }

float CHLLRefFloat::Get() const {
  float value = 0.0f;
  if (const float* slot = m_arg->GetRefFloatPtr())
    std::memcpy(&value, slot, sizeof value);
  return value;
}

void CHLLRefFloat::Set(float value) const {
  if (float* slot = m_arg->GetRefFloatPtr())
    std::memcpy(slot, &value, sizeof value);
}

IString* CHLLRefString::Page() const { return m_arg->GetStringPage(); }

bool CHLLRefString::Exists() const { return Page() != nullptr; }

std::string CHLLRefString::Get() const {
  IString* page = Page();
  // A missing page and a page without text both read as the empty string.
  const char* text = page ? page->c_str() : nullptr;
  return text ? text : "";
}

void CHLLRefString::Set(const std::string& text) const {
  if (IString* page = Page())
    page->Set(text.c_str());
}

// ---------------------------------------------------------------------------
namespace {

// What an array of each element kind holds and how its elements are reached.
template <typename T>
struct SHLLElement;

template <>
struct SHLLElement<int32_t> {
  // int, bool and enum elements all hold one int word.
  static bool Accepts(int32_t code) { return code == 10 || code == 47 || code == 92; }
  static int32_t Read(IVMArray& array, int32_t index) {
    const int32_t* element = array.GetIntPointer(index);
    return element ? *element : 0;
  }
  // The array's own result is passed on, so a refused write comes back as false from SetAt and
  // Assign.
  static bool Write(IVMArray& array, int32_t index, int32_t value) { return array.SetInt(index, value); }
};

template <>
struct SHLLElement<float> {
  static bool Accepts(int32_t code) { return code == 11; }
  static float Read(IVMArray& array, int32_t index) {
    float value = 0.0f;
    if (const float* element = array.GetFloatPointer(index))
      std::memcpy(&value, element, sizeof value);
    return value;
  }
  static bool Write(IVMArray& array, int32_t index, float value) { return array.SetFloat(index, value); }
};

template <>
struct SHLLElement<std::string> {
  // Either accepted code is read and written through string pages.
  static bool Accepts(int32_t code) { return code == 12 || code == 20; }
  static std::string Read(IVMArray& array, int32_t index) {
    IString* element = array.GetString(index);
    const char* text = element ? element->c_str() : nullptr;
    return text ? text : "";
  }
  static bool Write(IVMArray& array, int32_t index, const std::string& value) {
    return array.SetString(index, value.c_str());
  }
};

}  // namespace

// An array of another element kind counts as absent, so every accessor below falls to its missing
// case.
template <typename T>
IVMArray* CHLLArray<T>::Page() const {
  IVMArray* array = m_arg->GetVarListPage();
  return array && SHLLElement<T>::Accepts(array->GetElementTypeCode()) ? array : nullptr;
}

template <typename T>
int32_t CHLLArray<T>::Count() const {
  IVMArray* array = Page();
  const int32_t count = array ? array->Numof() : 0;
  // A negative length reported by the array clamps to 0.
  return count > 0 ? count : 0;
}

// Indices are tested here first: the array reports an access outside it to
// the user, and a script's bad index is no error of the engine.
template <typename T>
T CHLLArray<T>::At(int32_t index) const {
  IVMArray* array = Page();
  if (!array || index < 0 || index >= array->Numof())
    return T{};
  return SHLLElement<T>::Read(*array, index);
}

template <typename T>
std::vector<T> CHLLArray<T>::Values(int32_t limit) const {
  std::vector<T> values;
  IVMArray* array = Page();
  if (!array)
    return values;
  int32_t count = array->Numof();
  // A limit of -1 takes all elements; with 10 elements and a limit of 3, only elements 0 to 2 are
  // read.
  if (limit >= 0 && count > limit)
    count = limit;
  // A negative length reserves nothing, and the loop then runs zero times.
  values.reserve(size_t(count > 0 ? count : 0));
  for (int32_t i = 0; i < count; ++i)
    values.push_back(SHLLElement<T>::Read(*array, i));
  return values;
}

template <typename T>
bool CHLLArray<T>::SetAt(int32_t index, const T& value) const {
  IVMArray* array = Page();
  if (!array || index < 0 || index >= array->Numof())
    return false;
  return SHLLElement<T>::Write(*array, index, value);
}

template <typename T>
bool CHLLArray<T>::Assign(const std::vector<T>& values) const {
  IVMArray* array = Page();
  // Counts above INT32_MAX are refused before the int32 cast; a refused resize returns false
  // before any write.
  if (!array || values.size() > size_t(INT32_MAX) || !array->Resize(int32_t(values.size())))
    return false;
  for (size_t i = 0; i < values.size(); ++i) {
    // The first failed write stops the loop, leaving the array resized and the earlier elements
    // written.
    if (!SHLLElement<T>::Write(*array, int32_t(i), values[i]))
      return false;
  }
  return true;
}

template <typename T>
bool CHLLArray<T>::Resize(int32_t count) const {
  IVMArray* array = Page();
  // A negative count is refused before it reaches the array.
  return array && count >= 0 && array->Resize(count);
}

// These three match the extern declarations in the header; no other element type has definitions.
template class CHLLArray<int32_t>;
template class CHLLArray<float>;
template class CHLLArray<std::string>;

}  // namespace qeb43vm
