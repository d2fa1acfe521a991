// What the "PartsEngine" function listing generates, through the shared
// typed rows (vm/hll/hllrow.h): for each row of
//
//   X(index, Name, result kind, argument kinds...)
//
// (partsfunctions.h) the library row {"Name", handler}, the argument reading
// and result writing of that handler, the row's signature entry and the
// declaration of its body: the handler calls
//
//   result type  script::Name(parameter types...)
//
// in namespace partsengine::script, declared from the listing
// (partsbodies.h): a body whose parameters differ from the listed kinds does
// not compile.  Parameter and result types per kind: scriptargs.h.
#pragma once

#include <cstddef>
#include <cstdint>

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
};

// The function type of a row's body.
template <EScriptKind R, EScriptKind... A>
using ScriptFunction = qeb43vm::HLLFunction<SPartsRowTraits, R, A...>;

template <EScriptKind R, EScriptKind... A>
using CScriptRow = qeb43vm::CHLLRow<SPartsRowTraits, R, A...>;

// A row's signature, as the listing gives it.
using SScriptSignature = qeb43vm::SHLLSignature<SPartsRowTraits>;

}  // namespace partsengine

// ---------------------------------------------------------------------------
// Expansions of one listing row.

// clang-format off
#define TAZRE_PARTS_LIBRARY_ROW(index, name, result, ...) \
  TAZRE_HLL_ROW(::partsengine::SPartsRowTraits, ::partsengine::script, name, result __VA_OPT__(, ) __VA_ARGS__),

#define TAZRE_PARTS_SIGNATURE(index, name, result, ...) \
  TAZRE_HLL_SIGNATURE(::partsengine::SPartsRowTraits, index, name, result __VA_OPT__(, ) __VA_ARGS__),

#define TAZRE_PARTS_INDEX(index, name, result, ...) index,

// In namespace partsengine::script: declares the body of a row.
#define TAZRE_PARTS_DECLARE_BODY(index, name, result, ...) \
  TAZRE_HLL_DECLARE_BODY(::partsengine::SPartsRowTraits, name, result __VA_OPT__(, ) __VA_ARGS__)
// clang-format on
