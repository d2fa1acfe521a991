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

#include "vm/hll/hllargs.h"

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
// References and arrays (vm/hll/hllargs.h).

using CRefInt = qeb43vm::CHLLRefInt;
using CRefBool = qeb43vm::CHLLRefBool;
using CRefFloat = qeb43vm::CHLLRefFloat;
using CRefString = qeb43vm::CHLLRefString;
template <typename T>
using CScriptArray = qeb43vm::CHLLArray<T>;
using CIntArray = qeb43vm::CHLLIntArray;
using CFloatArray = qeb43vm::CHLLFloatArray;
using CStringArray = qeb43vm::CHLLStringArray;

}  // namespace partsengine
