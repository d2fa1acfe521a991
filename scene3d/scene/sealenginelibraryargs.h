// The values a "SealEngine" function receives and answers, by kind.
//
// The function listing (sealenginerows.h) names every argument and result by
// one of the kinds below; the row template (sealenginelibraryrow.h) reads
// each argument record as the parameter type of its kind and turns the
// body's answer into the result record.
//
//   kind         body parameter        script side
//   Void         (result only)         type 0, no value
//   Int          int32_t               int (10)
//   Bool         bool                  bool (47)
//   Float        float                 float (11)
//   String       const std::string&    string (12), a copy of the text
//   Scene        int32_t               int: a scene number S
//   Instance     int32_t               int: an instance number I
//   RefInt       CSealRefInt           ref int
//   RefBool      CSealRefBool          ref bool
//   RefFloat     CSealRefFloat         ref float
//   RefString    CSealRefString        ref string
//   IntArray     CSealIntArray         array<int>, by reference
//   FloatArray   CSealFloatArray       array<float>, by reference
//   StringArray  CSealStringArray      array<string>, by reference; as a
//                                      result, a new array (79)
//
// Script programs are outside input: a program may declare any type for any
// argument and pass references that name no variable.  Every reference and
// array view looks its variable up again on each access (a write never lands
// in storage the call moved or freed); a reference that names no variable
// reads 0, false, 0.0 or "" and skips writes, each write on its own; an
// array is used only within its length and only when its elements are of
// the kind (any other array counts as missing).
//
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/math3d.h"
#include "vm/hll/hllargs.h"

namespace sealengine {

enum class ESealKind : uint8_t {
  Void,
  Int,
  Bool,
  Float,
  String,
  Scene,
  Instance,
  RefInt,
  RefBool,
  RefFloat,
  RefString,
  IntArray,
  FloatArray,
  StringArray,
};

// The result record's type code of a result kind (void 0, int 10, bool 47,
// float 11, string 12, array of strings 79); -1 for a kind no function
// answers.
constexpr int32_t SealResultTypeCode(ESealKind kind) {
  switch (kind) {
    case ESealKind::Void:
      return 0;
    case ESealKind::Int:
      return 10;
    case ESealKind::Bool:
      return 47;
    case ESealKind::Float:
      return 11;
    case ESealKind::String:
      return 12;
    case ESealKind::StringArray:
      return 79;
    default:
      return -1;
  }
}

// The kind as a declaration writes an argument of it: "int" (scene and
// instance numbers too), "ref float", "ref array<int>".  A result kind is
// written without "ref" (SealResultKindText).
const char* SealArgumentKindText(ESealKind kind);
const char* SealResultKindText(ESealKind kind);

// ---------------------------------------------------------------------------
// References and arrays (vm/hll/hllargs.h).

using CSealRefInt = qeb43vm::CHLLRefInt;
using CSealRefBool = qeb43vm::CHLLRefBool;
using CSealRefFloat = qeb43vm::CHLLRefFloat;
using CSealRefString = qeb43vm::CHLLRefString;
template <typename T>
using CSealArray = qeb43vm::CHLLArray<T>;
using CSealIntArray = qeb43vm::CHLLIntArray;
using CSealFloatArray = qeb43vm::CHLLFloatArray;
using CSealStringArray = qeb43vm::CHLLStringArray;

// Three float references (a position, a direction, a colour): each
// component is written on its own, a missing one skipped.
struct SSealFloatRefs3 {
  CSealRefFloat x;
  CSealRefFloat y;
  CSealRefFloat z;

  void Write(const math3d::S3D& value) const {
    x.Set(value.x);
    y.Set(value.y);
    z.Set(value.z);
  }
  void Write(float a, float b, float c) const { Write(math3d::S3D{a, b, c}); }
  math3d::S3D Read() const { return math3d::S3D{x.Get(), y.Get(), z.Get()}; }
};

}  // namespace sealengine
