// The values a "SealEngine" function receives and answers, by kind.
//
// The function listing (sealenginerows.h) names every argument and result by
// one of the kinds below: the shared kinds of the typed rows
// (vm/hll/hllrow.h) and two of the library's own, a scene and an instance
// number, which read as ints.  The row template reads each argument record
// as the parameter type of its kind and turns the body's answer into the
// result record (sealenginelibraryrow.h).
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
#include "vm/hll/hllrow.h"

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

// The shared kind a kind reads and answers as: a scene or instance number
// is an int.
constexpr qeb43vm::EHLLKind SealBaseKind(ESealKind kind) {
  switch (kind) {
    case ESealKind::Void:
      return qeb43vm::EHLLKind::Void;
    case ESealKind::Int:
    case ESealKind::Scene:
    case ESealKind::Instance:
      return qeb43vm::EHLLKind::Int;
    case ESealKind::Bool:
      return qeb43vm::EHLLKind::Bool;
    case ESealKind::Float:
      return qeb43vm::EHLLKind::Float;
    case ESealKind::String:
      return qeb43vm::EHLLKind::String;
    case ESealKind::RefInt:
      return qeb43vm::EHLLKind::RefInt;
    case ESealKind::RefBool:
      return qeb43vm::EHLLKind::RefBool;
    case ESealKind::RefFloat:
      return qeb43vm::EHLLKind::RefFloat;
    case ESealKind::RefString:
      return qeb43vm::EHLLKind::RefString;
    case ESealKind::IntArray:
      return qeb43vm::EHLLKind::IntArray;
    case ESealKind::FloatArray:
      return qeb43vm::EHLLKind::FloatArray;
    case ESealKind::StringArray:
      return qeb43vm::EHLLKind::StringArray;
  }
  return qeb43vm::EHLLKind::Void;
}

// The result record's type code of a result kind (void 0, int 10, bool 47,
// float 11, string 12, array of strings 79); -1 for a kind no function
// answers (scene and instance numbers are arguments only).
constexpr int32_t SealResultTypeCode(ESealKind kind) {
  if (kind == ESealKind::Scene || kind == ESealKind::Instance)
    return -1;
  return qeb43vm::HLLResultTypeCode(SealBaseKind(kind));
}

// The kind as a declaration writes an argument of it: "int" (scene and
// instance numbers too), "ref float", "ref array<int>".  A result kind is
// written without "ref" (SealResultKindText).
inline const char* SealArgumentKindText(ESealKind kind) { return qeb43vm::HLLArgumentKindText(SealBaseKind(kind)); }
inline const char* SealResultKindText(ESealKind kind) { return qeb43vm::HLLKindText(SealBaseKind(kind)); }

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
