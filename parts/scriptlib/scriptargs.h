// The values a "PartsEngine" function receives and answers, by kind: the
// shared kinds of the typed rows (vm/hll/hllrow.h), named as the function
// listing (partsfunctions.h) writes them.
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
#include "vm/hll/hllrow.h"

namespace partsengine {

using EScriptKind = qeb43vm::EHLLKind;
inline constexpr EScriptKind kVoid = EScriptKind::Void;
inline constexpr EScriptKind kInt = EScriptKind::Int;
inline constexpr EScriptKind kBool = EScriptKind::Bool;
inline constexpr EScriptKind kFloat = EScriptKind::Float;
inline constexpr EScriptKind kString = EScriptKind::String;
inline constexpr EScriptKind kRefInt = EScriptKind::RefInt;
inline constexpr EScriptKind kRefBool = EScriptKind::RefBool;
inline constexpr EScriptKind kRefFloat = EScriptKind::RefFloat;
inline constexpr EScriptKind kRefString = EScriptKind::RefString;
inline constexpr EScriptKind kIntArray = EScriptKind::IntArray;
inline constexpr EScriptKind kFloatArray = EScriptKind::FloatArray;
inline constexpr EScriptKind kStringArray = EScriptKind::StringArray;

// The result record's type code of a result kind (void 0, int 10, bool 47,
// float 11, string 12); -1 for a kind no function answers.
constexpr int32_t ResultTypeCode(EScriptKind kind) {
  return kind == kStringArray ? -1 : qeb43vm::HLLResultTypeCode(kind);
}
// The kind as a declaration writes it: "int", "ref float", "array<string>".
inline const char* ScriptKindText(EScriptKind kind) { return qeb43vm::HLLKindText(kind); }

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
