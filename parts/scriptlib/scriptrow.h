// What the "PartsEngine" function listing generates, through the shared
// typed rows (vm/hll/hllrow.h): for each row of
//
//   X(index, marker, Name, result kind, argument kinds...)
//
// (partsfunctions.h) the library row {"Name", handler}, the argument reading
// and result writing of that handler, the row's signature entry and, for a
// row whose body is written, the declaration of that body.
//
// The marker is WAITING while the row's family is not written: the handler
// reads the arguments and answers what the row answers when there is no
// parts, view or data to work on (noparts.h), writing no reference.  A
// written row is marked BUILT and calls
//
//   result type  script::Name(parameter types...)
//
// in namespace partsengine::script, declared from the listing
// (partsbodies.h): a body whose parameters differ from the listed kinds does
// not compile.  Parameter and result types per kind: scriptargs.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "parts/scriptlib/noparts.h"
#include "parts/scriptlib/scriptargs.h"
#include "vm/hll/hllrow.h"
#include "vm/hll/hlltable.h"

namespace partsengine {

// The most arguments a row takes.
inline constexpr size_t kMaxScriptArguments = 15;

// The library's record for the shared row template.
struct SPartsRowTraits {
  using Kind = EScriptKind;
  static constexpr size_t kMaxArguments = kMaxScriptArguments;
  static constexpr qeb43vm::EHLLKind Base(Kind kind) { return kind; }
  static constexpr int32_t ResultTypeCode(Kind kind) { return partsengine::ResultTypeCode(kind); }

  // A waiting row's answer: its no-parts value.
  template <int32_t Index, Kind R>
  static qeb43vm::CHLLValue Failure(qeb43vm::HLLArgs) {
    if constexpr (R == kInt)
      return qeb43vm::CHLLValue::ConstructInt(NoPartsInt(Index));
    else if constexpr (R == kBool)
      return qeb43vm::CHLLValue::ConstructBool(NoPartsBool(Index));
    else if constexpr (R == kFloat)
      return qeb43vm::CHLLValue::ConstructFloat(NoPartsFloat(Index));
    else
      return qeb43vm::CHLLValue::ConstructString(std::string());
  }
};

// The function type of a row's body.
template <EScriptKind R, EScriptKind... A>
using ScriptFunction = qeb43vm::HLLFunction<SPartsRowTraits, R, A...>;

template <int32_t Index, EScriptKind R, EScriptKind... A>
using CScriptRow = qeb43vm::CHLLRow<SPartsRowTraits, Index, R, A...>;

// A row's signature, as the listing gives it.
using SScriptSignature = qeb43vm::SHLLSignature<SPartsRowTraits>;

}  // namespace partsengine

// ---------------------------------------------------------------------------
// Expansions of one listing row; `marker` selects WAITING or BUILT.

// clang-format off
#define TAZRE_PARTS_LIBRARY_ROW(index, marker, name, result, ...) \
  TAZRE_PARTS_LIBRARY_ROW_##marker(index, name, result __VA_OPT__(, ) __VA_ARGS__),
#define TAZRE_PARTS_LIBRARY_ROW_WAITING(index, name, result, ...) \
  TAZRE_HLL_ROW_WAITING(::partsengine::SPartsRowTraits, index, name, result __VA_OPT__(, ) __VA_ARGS__)
#define TAZRE_PARTS_LIBRARY_ROW_BUILT(index, name, result, ...) \
  TAZRE_HLL_ROW_BUILT(::partsengine::SPartsRowTraits, ::partsengine::script, index, name, result __VA_OPT__(, ) __VA_ARGS__)

#define TAZRE_PARTS_SIGNATURE(index, marker, name, result, ...) \
  TAZRE_HLL_SIGNATURE(::partsengine::SPartsRowTraits, index, name, result, TAZRE_PARTS_IS_WAITING_##marker, __VA_ARGS__),
#define TAZRE_PARTS_IS_WAITING_WAITING true
#define TAZRE_PARTS_IS_WAITING_BUILT false

#define TAZRE_PARTS_INDEX(index, marker, name, result, ...) index,

// In namespace partsengine::script: declares the body of a BUILT row.
#define TAZRE_PARTS_DECLARE_BODY(index, marker, name, result, ...) \
  TAZRE_PARTS_DECLARE_BODY_##marker(name, result __VA_OPT__(, ) __VA_ARGS__)
#define TAZRE_PARTS_DECLARE_BODY_WAITING(name, result, ...)
#define TAZRE_PARTS_DECLARE_BODY_BUILT(name, result, ...) \
  TAZRE_HLL_DECLARE_BODY(::partsengine::SPartsRowTraits, name, result __VA_OPT__(, ) __VA_ARGS__)
// clang-format on
