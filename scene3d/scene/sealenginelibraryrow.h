// What the "SealEngine" listing generates, through the shared typed rows
// (vm/hll/hllrow.h): for each row of
//
//   X(number, marker, Name, result kind, argument kinds...)
//
// (sealenginerows.h) the library row {"Name", handler}, the argument reading
// and result writing of that handler, the row's signature entry and, for a
// row whose body is written, the declaration of that body.
//
// The marker is WAITING while the row's family is not written: the handler
// reads the arguments, writes no reference and answers the row's failure
// value, the value a function answers when its scene or instance does not
// exist.  A written row is marked BUILT and calls
//
//   result type  script::Name(parameter types...)
//
// in namespace sealengine::script, declared from the listing
// (sealenginelibrarybodies.h): a body whose parameters differ from the
// listed kinds does not compile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scene3d/scene/sealenginelibraryargs.h"
#include "vm/hll/hllrow.h"
#include "vm/hll/hlltable.h"

namespace sealengine {

// The most arguments a row takes.
inline constexpr size_t kMaxSealArguments = 12;

// The function whose failure value depends on its arguments: the easing
// curve answers its input t (argument 4) unchanged.
inline constexpr int32_t kSealEvaluateCurveFunction = 244;

// ---------------------------------------------------------------------------
// Failure values: what a function answers when its scene or instance does
// not exist (also what a row whose family is not written answers).  bool
// false, string "", array of strings empty, void no value, and:

// int: -1 for the allocator and the getters whose "none" is -1 (link,
// motion track, collider type and bone, object materials, draw, shadow and
// light option 1 modes, render option C); 0 otherwise.
constexpr int32_t SealFailureInt(int32_t function) {
  switch (function) {
    case 7:    // CreateInstance
    case 73:   // GetLink
    case 79:   // FindMotionTrack
    case 96:   // GetColliderType
    case 100:  // GetColliderBone
    case 113:  // GetObjectMaterial1
    case 114:  // GetObjectMaterial2
    case 186:  // GetDrawMode
    case 197:  // GetShadowMode
    case 198:  // GetLightOption1
    case 208:  // GetRenderOptionC
      return -1;
    default:
      return 0;
  }
}

// float: 1.0 for the scale getters (a missing instance has unit scale);
// 0.0 otherwise.
constexpr float SealFailureFloat(int32_t function) { return function >= 25 && function <= 27 ? 1.0f : 0.0f; }

// ---------------------------------------------------------------------------
// The library's record for the shared row template.

struct SSealRowTraits {
  using Kind = ESealKind;
  static constexpr size_t kMaxArguments = kMaxSealArguments;
  static constexpr qeb43vm::EHLLKind Base(Kind kind) { return SealBaseKind(kind); }
  static constexpr int32_t ResultTypeCode(Kind kind) { return SealResultTypeCode(kind); }

  // A waiting row's answer: its failure value.
  template <int32_t Index, Kind R>
  static qeb43vm::CHLLValue Failure(qeb43vm::HLLArgs args) {
    if constexpr (Index == kSealEvaluateCurveFunction) {
      static_assert(R == ESealKind::Float, "the curve takes x1, y1, x2, y2, t");
      return qeb43vm::CHLLValue::ConstructFloat(qeb43vm::ArgAt(args, 4).GetFloat());
    } else if constexpr (R == ESealKind::Int) {
      return qeb43vm::CHLLValue::ConstructInt(SealFailureInt(Index));
    } else if constexpr (R == ESealKind::Bool) {
      return qeb43vm::CHLLValue::ConstructBool(false);
    } else if constexpr (R == ESealKind::Float) {
      return qeb43vm::CHLLValue::ConstructFloat(SealFailureFloat(Index));
    } else if constexpr (R == ESealKind::String) {
      return qeb43vm::CHLLValue::ConstructString(std::string());
    } else {
      static_assert(R == ESealKind::StringArray);
      return qeb43vm::CHLLValue::ConstructStringArray(std::vector<std::string>());
    }
  }
};

// The function type of a row's body.
template <ESealKind R, ESealKind... A>
using SealFunction = qeb43vm::HLLFunction<SSealRowTraits, R, A...>;

template <int32_t Index, ESealKind R, ESealKind... A>
using CSealRow = qeb43vm::CHLLRow<SSealRowTraits, Index, R, A...>;

// A row's signature, as the listing gives it.
using SSealSignature = qeb43vm::SHLLSignature<SSealRowTraits>;

}  // namespace sealengine

// ---------------------------------------------------------------------------
// Expansions of one listing row; `marker` selects WAITING or BUILT.  Kinds
// are written bare in the listing (Int, RefFloat ...).

// clang-format off
#define TAZRE_SEAL_KIND(k) ::sealengine::ESealKind::k

#define TAZRE_SEALENGINE_ROW(index, marker, name, result, ...) \
  TAZRE_SEALENGINE_ROW_##marker(index, name, result __VA_OPT__(, ) __VA_ARGS__),
#define TAZRE_SEALENGINE_ROW_WAITING(index, name, result, ...)                                           \
  TAZRE_HLL_ROW_WAITING(::sealengine::SSealRowTraits, index, name, TAZRE_SEAL_KIND(result) __VA_OPT__(, ) \
                        TAZRE_HLL_FOR_EACH(TAZRE_SEAL_KIND, __VA_ARGS__))
#define TAZRE_SEALENGINE_ROW_BUILT(index, name, result, ...)                                      \
  TAZRE_HLL_ROW_BUILT(::sealengine::SSealRowTraits, ::sealengine::script, index, name,            \
                      TAZRE_SEAL_KIND(result) __VA_OPT__(, ) TAZRE_HLL_FOR_EACH(TAZRE_SEAL_KIND, __VA_ARGS__))

#define TAZRE_SEALENGINE_SIGNATURE(index, marker, name, result, ...)                                     \
  TAZRE_HLL_SIGNATURE(::sealengine::SSealRowTraits, index, name, TAZRE_SEAL_KIND(result),                \
                      TAZRE_SEAL_IS_WAITING_##marker, TAZRE_HLL_FOR_EACH(TAZRE_SEAL_KIND, __VA_ARGS__)),
#define TAZRE_SEAL_IS_WAITING_WAITING true
#define TAZRE_SEAL_IS_WAITING_BUILT false

#define TAZRE_SEALENGINE_INDEX(index, marker, name, result, ...) index,

// In namespace sealengine::script: declares the body of a BUILT row.
#define TAZRE_SEALENGINE_DECLARE_BODY(index, marker, name, result, ...) \
  TAZRE_SEALENGINE_DECLARE_BODY_##marker(name, result __VA_OPT__(, ) __VA_ARGS__)
#define TAZRE_SEALENGINE_DECLARE_BODY_WAITING(name, result, ...)
#define TAZRE_SEALENGINE_DECLARE_BODY_BUILT(name, result, ...)                          \
  TAZRE_HLL_DECLARE_BODY(::sealengine::SSealRowTraits, name, TAZRE_SEAL_KIND(result) __VA_OPT__(, ) \
                         TAZRE_HLL_FOR_EACH(TAZRE_SEAL_KIND, __VA_ARGS__))
// clang-format on
