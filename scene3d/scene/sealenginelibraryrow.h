// What the "SealEngine" listing generates: for each row of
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

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "scene3d/scene/sealenginelibraryargs.h"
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
// Parameter and result types by kind.

template <ESealKind K>
struct SSealParameter;
// A plain int or float argument, the kinds a compiled call passes, is read
// from its stored word here; every other kind converts in the record.
template <>
struct SSealParameter<ESealKind::Int> {
  using Type = int32_t;
  static Type Read(const qeb43vm::CHLLArg& arg) {
    return arg.GetTypeCode() == qeb43vm::kTypeInt ? arg.GetValue() : arg.GetInt();
  }
};
template <>
struct SSealParameter<ESealKind::Scene> : SSealParameter<ESealKind::Int> {};
template <>
struct SSealParameter<ESealKind::Instance> : SSealParameter<ESealKind::Int> {};
template <>
struct SSealParameter<ESealKind::Bool> {
  using Type = bool;
  static Type Read(const qeb43vm::CHLLArg& arg) { return arg.GetBool(); }
};
template <>
struct SSealParameter<ESealKind::Float> {
  using Type = float;
  static Type Read(const qeb43vm::CHLLArg& arg) {
    return arg.GetTypeCode() == qeb43vm::kTypeFloat ? std::bit_cast<float>(arg.GetValue()) : arg.GetFloat();
  }
};
template <>
struct SSealParameter<ESealKind::String> {
  using Type = const std::string&;
  static std::string Read(const qeb43vm::CHLLArg& arg) { return arg.GetString(); }
};

// The views are made on the record; what they name is looked up on use.
template <typename View>
struct SSealView {
  using Type = View;
  static View Read(const qeb43vm::CHLLArg& arg) { return View(arg); }
};
template <>
struct SSealParameter<ESealKind::RefInt> : SSealView<CSealRefInt> {};
template <>
struct SSealParameter<ESealKind::RefBool> : SSealView<CSealRefBool> {};
template <>
struct SSealParameter<ESealKind::RefFloat> : SSealView<CSealRefFloat> {};
template <>
struct SSealParameter<ESealKind::RefString> : SSealView<CSealRefString> {};
template <>
struct SSealParameter<ESealKind::IntArray> : SSealView<CSealIntArray> {};
template <>
struct SSealParameter<ESealKind::FloatArray> : SSealView<CSealFloatArray> {};
template <>
struct SSealParameter<ESealKind::StringArray> : SSealView<CSealStringArray> {};

template <ESealKind K>
struct SSealResult;
template <>
struct SSealResult<ESealKind::Void> {
  using Type = void;
};
template <>
struct SSealResult<ESealKind::Int> {
  using Type = int32_t;
  static qeb43vm::CHLLValue Make(int32_t value) { return qeb43vm::CHLLValue::ConstructInt(value); }
  static int32_t Failure(int32_t function) { return SealFailureInt(function); }
};
template <>
struct SSealResult<ESealKind::Bool> {
  using Type = bool;
  static qeb43vm::CHLLValue Make(bool value) { return qeb43vm::CHLLValue::ConstructBool(value); }
  static bool Failure(int32_t) { return false; }
};
template <>
struct SSealResult<ESealKind::Float> {
  using Type = float;
  static qeb43vm::CHLLValue Make(float value) { return qeb43vm::CHLLValue::ConstructFloat(value); }
  static float Failure(int32_t function) { return SealFailureFloat(function); }
};
template <>
struct SSealResult<ESealKind::String> {
  using Type = std::string;
  // A new string page with a copy of the text.
  static qeb43vm::CHLLValue Make(const std::string& text) { return qeb43vm::CHLLValue::ConstructString(text); }
  static std::string Failure(int32_t) { return std::string(); }
};
template <>
struct SSealResult<ESealKind::StringArray> {
  using Type = std::vector<std::string>;
  // A new array page of new string pages.
  static qeb43vm::CHLLValue Make(const std::vector<std::string>& texts) {
    return qeb43vm::CHLLValue::ConstructStringArray(texts);
  }
  static std::vector<std::string> Failure(int32_t) { return {}; }
};

// The function type of a row's body.
template <ESealKind R, ESealKind... A>
using SealFunction = typename SSealResult<R>::Type(typename SSealParameter<A>::Type...);

// ---------------------------------------------------------------------------
// One row: reads argument k as the k-th listed kind, in place (only strings
// are copied), and writes the result of the listed kind.

template <int32_t Index, ESealKind R, ESealKind... A>
class CSealRow {
  static_assert(SealResultTypeCode(R) >= 0, "a result is void, int, bool, float, string or array<string>");
  static_assert(sizeof...(A) <= kMaxSealArguments, "raise kMaxSealArguments");
  static_assert(((A != ESealKind::Void) && ...), "void is no argument kind");

public:
  // A written row: reads the arguments, runs the body, writes its result.
  template <SealFunction<R, A...>* Body>
  static qeb43vm::CHLLValue Call(qeb43vm::HLLArgs args) {
    return Run<Body>(args, std::make_index_sequence<sizeof...(A)>{});
  }

  // A row whose family is not written: the arguments are read and left
  // unused, and the row answers its failure value.
  static qeb43vm::CHLLValue Waiting(qeb43vm::HLLArgs args) {
    Probe(args, std::make_index_sequence<sizeof...(A)>{});
    if constexpr (R == ESealKind::Void) {
      return qeb43vm::CHLLValue::ConstructVoid();
    } else if constexpr (Index == kSealEvaluateCurveFunction) {
      static_assert(R == ESealKind::Float && sizeof...(A) == 5, "the curve takes x1, y1, x2, y2, t");
      return qeb43vm::CHLLValue::ConstructFloat(qeb43vm::ArgAt(args, 4).GetFloat());
    } else {
      return SSealResult<R>::Make(SSealResult<R>::Failure(Index));
    }
  }

private:
  template <SealFunction<R, A...>* Body, size_t... I>
  static qeb43vm::CHLLValue Run(qeb43vm::HLLArgs args, std::index_sequence<I...>) {
    if constexpr (R == ESealKind::Void) {
      Body(SSealParameter<A>::Read(qeb43vm::ArgAt(args, I))...);
      return qeb43vm::CHLLValue::ConstructVoid();
    } else {
      return SSealResult<R>::Make(Body(SSealParameter<A>::Read(qeb43vm::ArgAt(args, I))...));
    }
  }

  template <size_t... I>
  static void Probe(qeb43vm::HLLArgs args, std::index_sequence<I...>) {
    (ProbeOne(SSealParameter<A>::Read(qeb43vm::ArgAt(args, I))), ...);
  }
  template <typename T>
  static void ProbeOne(const T& value) {
    if constexpr (requires { value.Exists(); })
      static_cast<void>(value.Exists());
  }
};

// ---------------------------------------------------------------------------
// A row's signature, as the listing gives it.

struct SSealSignature {
  int32_t index = -1;
  const char* name = "";
  ESealKind result = ESealKind::Void;
  uint8_t argumentCount = 0;
  std::array<ESealKind, kMaxSealArguments> arguments{};
  bool waiting = true;
};

constexpr SSealSignature MakeSealSignature(int32_t index, const char* name, ESealKind result, bool waiting,
                                           std::initializer_list<ESealKind> arguments) {
  SSealSignature signature;
  signature.index = index;
  signature.name = name;
  signature.result = result;
  signature.waiting = waiting;
  for (ESealKind kind : arguments) {
    if (signature.argumentCount < kMaxSealArguments)
      signature.arguments[signature.argumentCount++] = kind;
  }
  return signature;
}

}  // namespace sealengine

// ---------------------------------------------------------------------------
// Expansions of one listing row; `marker` selects WAITING or BUILT.  Kinds
// are written bare in the listing (Int, RefFloat ...).

// clang-format off
#define TAZRE_SEAL_KIND(k) ::sealengine::ESealKind::k

#define TAZRE_SEALENGINE_ROW(index, marker, name, result, ...) \
  TAZRE_SEALENGINE_ROW_##marker(index, name, result __VA_OPT__(, ) __VA_ARGS__),
#define TAZRE_SEALENGINE_ROW_WAITING(index, name, result, ...)                                    \
  qeb43vm::SHLLRow {                                                                               \
    #name, &::sealengine::CSealRow<index, TAZRE_SEAL_KIND(result) __VA_OPT__(, )                    \
                                   TAZRE_SEAL_FOR_EACH(TAZRE_SEAL_KIND, __VA_ARGS__)>::Waiting     \
  }
#define TAZRE_SEALENGINE_ROW_BUILT(index, name, result, ...)                                      \
  qeb43vm::SHLLRow {                                                                               \
    #name, &::sealengine::CSealRow<index, TAZRE_SEAL_KIND(result) __VA_OPT__(, )                    \
                                   TAZRE_SEAL_FOR_EACH(TAZRE_SEAL_KIND, __VA_ARGS__)>::template Call< \
               &::sealengine::script::name>                                                        \
  }

#define TAZRE_SEALENGINE_SIGNATURE(index, marker, name, result, ...)                               \
  ::sealengine::MakeSealSignature(index, #name, TAZRE_SEAL_KIND(result), TAZRE_SEAL_IS_WAITING_##marker, \
                                  {TAZRE_SEAL_FOR_EACH(TAZRE_SEAL_KIND, __VA_ARGS__)}),
#define TAZRE_SEAL_IS_WAITING_WAITING true
#define TAZRE_SEAL_IS_WAITING_BUILT false

#define TAZRE_SEALENGINE_INDEX(index, marker, name, result, ...) index,

// In namespace sealengine::script: declares the body of a BUILT row.
#define TAZRE_SEALENGINE_DECLARE_BODY(index, marker, name, result, ...) \
  TAZRE_SEALENGINE_DECLARE_BODY_##marker(name, result __VA_OPT__(, ) __VA_ARGS__)
#define TAZRE_SEALENGINE_DECLARE_BODY_WAITING(name, result, ...)
#define TAZRE_SEALENGINE_DECLARE_BODY_BUILT(name, result, ...)                                     \
  ::sealengine::SealFunction<TAZRE_SEAL_KIND(result) __VA_OPT__(, )                                 \
                             TAZRE_SEAL_FOR_EACH(TAZRE_SEAL_KIND, __VA_ARGS__)> name;

// TAZRE_SEAL_FOR_EACH(F, a, b, c) is F(a), F(b), F(c): up to 12 arguments.
#define TAZRE_SEAL_FOR_EACH(F, ...) __VA_OPT__(TAZRE_SEAL_FE_PICK(__VA_ARGS__, TAZRE_SEAL_FE12, TAZRE_SEAL_FE11, \
  TAZRE_SEAL_FE10, TAZRE_SEAL_FE9, TAZRE_SEAL_FE8, TAZRE_SEAL_FE7, TAZRE_SEAL_FE6, TAZRE_SEAL_FE5, TAZRE_SEAL_FE4, \
  TAZRE_SEAL_FE3, TAZRE_SEAL_FE2, TAZRE_SEAL_FE1)(F, __VA_ARGS__))
#define TAZRE_SEAL_FE_PICK(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, name, ...) name
#define TAZRE_SEAL_FE1(F, a) F(a)
#define TAZRE_SEAL_FE2(F, a, ...) F(a), TAZRE_SEAL_FE1(F, __VA_ARGS__)
#define TAZRE_SEAL_FE3(F, a, ...) F(a), TAZRE_SEAL_FE2(F, __VA_ARGS__)
#define TAZRE_SEAL_FE4(F, a, ...) F(a), TAZRE_SEAL_FE3(F, __VA_ARGS__)
#define TAZRE_SEAL_FE5(F, a, ...) F(a), TAZRE_SEAL_FE4(F, __VA_ARGS__)
#define TAZRE_SEAL_FE6(F, a, ...) F(a), TAZRE_SEAL_FE5(F, __VA_ARGS__)
#define TAZRE_SEAL_FE7(F, a, ...) F(a), TAZRE_SEAL_FE6(F, __VA_ARGS__)
#define TAZRE_SEAL_FE8(F, a, ...) F(a), TAZRE_SEAL_FE7(F, __VA_ARGS__)
#define TAZRE_SEAL_FE9(F, a, ...) F(a), TAZRE_SEAL_FE8(F, __VA_ARGS__)
#define TAZRE_SEAL_FE10(F, a, ...) F(a), TAZRE_SEAL_FE9(F, __VA_ARGS__)
#define TAZRE_SEAL_FE11(F, a, ...) F(a), TAZRE_SEAL_FE10(F, __VA_ARGS__)
#define TAZRE_SEAL_FE12(F, a, ...) F(a), TAZRE_SEAL_FE11(F, __VA_ARGS__)
// clang-format on
