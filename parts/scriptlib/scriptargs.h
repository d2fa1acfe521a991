// The values a "PartsEngine" function receives and answers, by kind.
//
// The function listing (partsfunctions.h) names every argument and result by
// one of the kinds below; the row template (scriptrow.h) reads each argument
// record as the parameter type of its kind and turns the body's answer into
// the result record.
//
//   kind          body parameter   script side
//   kVoid         (result only)    type 0, no value
//   kInt          int32_t          int (10)
//   kBool         bool             bool (47)
//   kFloat        float            float (11)
//   kString       const string&    string (12), a copy of the text
//   kRefInt       CRefInt          ref int (also a bool or enum slot)
//   kRefBool      CRefBool         ref bool
//   kRefFloat     CRefFloat        ref float
//   kRefString    CRefString       ref string
//   kIntArray     CIntArray        array<int>, by reference
//   kFloatArray   CFloatArray      array<float>, by reference
//   kStringArray  CStringArray     array<string>, by reference
//
// Script programs are outside input: a program may declare any type for any
// argument and pass references that name no variable.  Every reference and
// array view therefore looks its variable up again on each access (a write
// never lands in storage the call moved or freed), a reference that names
// no variable reads 0, false, 0.0 or "" and skips writes, and an array is
// used only within its length and only when its elements are of the kind
// (any other array counts as missing).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qeb43vm {
class CHLLArg;
class IVMArray;
}  // namespace qeb43vm

class IString;

namespace partsengine {

enum EScriptKind : uint8_t {
  kVoid,
  kInt,
  kBool,
  kFloat,
  kString,
  kRefInt,
  kRefBool,
  kRefFloat,
  kRefString,
  kIntArray,
  kFloatArray,
  kStringArray,
};

// The result record's type code of a result kind (void 0, int 10, bool 47,
// float 11, string 12); -1 for a kind no function answers.
constexpr int32_t ResultTypeCode(EScriptKind kind) {
  switch (kind) {
    case kVoid:
      return 0;
    case kInt:
      return 10;
    case kBool:
      return 47;
    case kFloat:
      return 11;
    case kString:
      return 12;
    default:
      return -1;
  }
}
// The kind as a declaration writes it: "int", "ref float", "array<string>".
const char* ScriptKindText(EScriptKind kind);

// ---------------------------------------------------------------------------
// References.  Exists: the argument names a variable of the kind.

class CRefInt {
public:
  explicit CRefInt(const qeb43vm::CHLLArg& arg) : m_arg(&arg) {}
  bool Exists() const;
  int32_t Get() const;
  void Set(int32_t value) const;

private:
  const qeb43vm::CHLLArg* m_arg;
};

class CRefBool {
public:
  explicit CRefBool(const qeb43vm::CHLLArg& arg) : m_arg(&arg) {}
  bool Exists() const;
  bool Get() const;
  // Stores 1 or 0.
  void Set(bool value) const;

private:
  const qeb43vm::CHLLArg* m_arg;
};

class CRefFloat {
public:
  explicit CRefFloat(const qeb43vm::CHLLArg& arg) : m_arg(&arg) {}
  bool Exists() const;
  float Get() const;
  void Set(float value) const;

private:
  const qeb43vm::CHLLArg* m_arg;
};

class CRefString {
public:
  explicit CRefString(const qeb43vm::CHLLArg& arg) : m_arg(&arg) {}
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
class CScriptArray {
public:
  explicit CScriptArray(const qeb43vm::CHLLArg& arg) : m_arg(&arg) {}

  bool Exists() const { return Page() != nullptr; }
  // 0 when missing.
  int32_t Count() const;
  // False when missing or shorter: a function that needs n elements treats
  // a short array as a missing one.
  bool HasAtLeast(int32_t count) const { return Exists() && Count() >= count; }
  // The element; 0, 0.0 or "" outside the array or when missing.
  T At(int32_t index) const;
  std::vector<T> Values() const;
  // Writes one element inside the array; false outside it or when missing.
  bool SetAt(int32_t index, const T& value) const;
  // Resizes the array to the values' count and writes them in order; false
  // when missing or when the array cannot take them.
  bool Assign(const std::vector<T>& values) const;

private:
  qeb43vm::IVMArray* Page() const;

  const qeb43vm::CHLLArg* m_arg;
};

using CIntArray = CScriptArray<int32_t>;
using CFloatArray = CScriptArray<float>;
using CStringArray = CScriptArray<std::string>;

extern template class CScriptArray<int32_t>;
extern template class CScriptArray<float>;
extern template class CScriptArray<std::string>;

}  // namespace partsengine
