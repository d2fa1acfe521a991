// Views of the reference and array arguments a native library function
// receives, by kind: an int, bool, float or string variable named by a
// reference, and an array of int, float or string elements passed by
// reference.
//
// Script programs are outside input: a program may declare any type for any
// argument and pass references that name no variable.  Every view looks its
// variable up again on each access (a write never lands in storage the call
// moved or freed); a reference that names no variable reads 0, false, 0.0
// or "" and skips writes; an array is used only within its length and only
// when its elements are of the kind (any other array counts as missing).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class IString;

namespace qeb43vm {

class CHLLArg;
class IVMArray;

// ---------------------------------------------------------------------------
// References.  Exists: the argument names a variable of the kind.

class CHLLRefInt {
public:
  explicit CHLLRefInt(const qeb43vm::CHLLArg& arg) : m_arg(&arg) {}
  bool Exists() const;
  int32_t Get() const;
  void Set(int32_t value) const;

private:
  const qeb43vm::CHLLArg* m_arg;
};

class CHLLRefBool {
public:
  explicit CHLLRefBool(const qeb43vm::CHLLArg& arg) : m_arg(&arg) {}
  bool Exists() const;
  bool Get() const;
  // Stores 1 or 0.
  void Set(bool value) const;

private:
  const qeb43vm::CHLLArg* m_arg;
};

class CHLLRefFloat {
public:
  explicit CHLLRefFloat(const qeb43vm::CHLLArg& arg) : m_arg(&arg) {}
  bool Exists() const;
  float Get() const;
  void Set(float value) const;

private:
  const qeb43vm::CHLLArg* m_arg;
};

class CHLLRefString {
public:
  explicit CHLLRefString(const qeb43vm::CHLLArg& arg) : m_arg(&arg) {}
  bool Exists() const;
  std::string Get() const;
  void Set(const std::string& text) const;

private:
  IString* Page() const;

  const qeb43vm::CHLLArg* m_arg;
};

// ---------------------------------------------------------------------------
// Arrays passed by reference, of int, float or string elements.

template <typename T>
class CHLLArray {
public:
  explicit CHLLArray(const qeb43vm::CHLLArg& arg) : m_arg(&arg) {}

  // The argument names an array of this element kind.
  bool Exists() const { return Page() != nullptr; }
  // 0 when missing.
  int32_t Count() const;
  // False when missing or shorter: a function that needs n elements treats
  // a short array as a missing one.
  bool HasAtLeast(int32_t count) const { return Exists() && Count() >= count; }
  // The element; 0, 0.0 or "" outside the array or when missing.
  T At(int32_t index) const;
  // At most `limit` elements from the first (all when limit is negative).
  std::vector<T> Values(int32_t limit = -1) const;
  // Writes one element inside the array; false outside it or when missing.
  bool SetAt(int32_t index, const T& value) const;
  // Resizes the array to the values' count and writes them in order; false
  // when missing, when the array cannot take them or an element write fails.
  bool Assign(const std::vector<T>& values) const;
  // Resizes to `count` elements, keeping the first ones; false when missing,
  // for a negative count or when refused.
  bool Resize(int32_t count) const;

private:
  qeb43vm::IVMArray* Page() const;

  const qeb43vm::CHLLArg* m_arg;
};

using CHLLIntArray = CHLLArray<int32_t>;
using CHLLFloatArray = CHLLArray<float>;
using CHLLStringArray = CHLLArray<std::string>;

extern template class CHLLArray<int32_t>;
extern template class CHLLArray<float>;
extern template class CHLLArray<std::string>;

}  // namespace qeb43vm
