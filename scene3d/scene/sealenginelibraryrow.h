// What the "SealEngine" listing generates, through the shared typed rows
// (vm/hll/hllrow.h): for each row of
//
//   X(number, Name, result kind, argument kinds...)
//
// (sealenginerows.h) the library row {"Name", handler}, the argument reading
// and result writing of that handler, the row's signature entry and the
// declaration of its body: the handler calls
//
//   result type  script::Name(parameter types...)
//
// in namespace sealengine::script, declared from the listing
// (sealenginelibrarybodies.h): a body whose parameters differ from the
// listed kinds does not compile.
#pragma once

#include <cstddef>
#include <cstdint>

#include "scene3d/scene/sealenginelibraryargs.h"
#include "vm/hll/hllrow.h"
#include "vm/hll/hlltable.h"

namespace sealengine {

// The most arguments a row takes.
inline constexpr size_t kMaxSealArguments = 12;

// ---------------------------------------------------------------------------
// The library's record for the shared row template.

struct SSealRowTraits {
  using Kind = ESealKind;
  static constexpr size_t kMaxArguments = kMaxSealArguments;
  static constexpr qeb43vm::EHLLKind Base(Kind kind) { return SealBaseKind(kind); }
  static constexpr int32_t ResultTypeCode(Kind kind) { return SealResultTypeCode(kind); }
};

// The function type of a row's body.
template <ESealKind R, ESealKind... A>
using SealFunction = qeb43vm::HLLFunction<SSealRowTraits, R, A...>;

template <ESealKind R, ESealKind... A>
using CSealRow = qeb43vm::CHLLRow<SSealRowTraits, R, A...>;

// A row's signature, as the listing gives it.
using SSealSignature = qeb43vm::SHLLSignature<SSealRowTraits>;

}  // namespace sealengine

// ---------------------------------------------------------------------------
// Expansions of one listing row.  Kinds are written bare in the listing
// (Int, RefFloat ...).

// clang-format off
#define TAZRE_SEAL_KIND(k) ::sealengine::ESealKind::k

#define TAZRE_SEALENGINE_ROW(index, name, result, ...)                                            \
  TAZRE_HLL_ROW(::sealengine::SSealRowTraits, ::sealengine::script, name,                 \
                TAZRE_SEAL_KIND(result) __VA_OPT__(, ) TAZRE_HLL_FOR_EACH(TAZRE_SEAL_KIND, __VA_ARGS__)),

#define TAZRE_SEALENGINE_SIGNATURE(index, name, result, ...)                                      \
  TAZRE_HLL_SIGNATURE(::sealengine::SSealRowTraits, index, name,                                  \
                      TAZRE_SEAL_KIND(result) __VA_OPT__(, ) TAZRE_HLL_FOR_EACH(TAZRE_SEAL_KIND, __VA_ARGS__)),

#define TAZRE_SEALENGINE_INDEX(index, name, result, ...) index,

// In namespace sealengine::script: declares the body of a row.
#define TAZRE_SEALENGINE_DECLARE_BODY(index, name, result, ...)                                   \
  TAZRE_HLL_DECLARE_BODY(::sealengine::SSealRowTraits, name, TAZRE_SEAL_KIND(result) __VA_OPT__(, ) \
                         TAZRE_HLL_FOR_EACH(TAZRE_SEAL_KIND, __VA_ARGS__))
// clang-format on
