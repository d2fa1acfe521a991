// What the function listing generates: for each row of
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

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "parts/scriptlib/noparts.h"
#include "parts/scriptlib/scriptargs.h"
#include "vm/hll/hlltable.h"

namespace partsengine {

// The most arguments a row takes.
inline constexpr size_t kMaxScriptArguments = 15;

// ---------------------------------------------------------------------------
// Parameter and result types by kind.

template <EScriptKind K>
struct SScriptParameter;
template <>
struct SScriptParameter<kInt> {
  using Type = int32_t;
  static Type Read(const qeb43vm::CHLLArg& arg) { return arg.GetInt(); }
};
template <>
struct SScriptParameter<kBool> {
  using Type = bool;
  static Type Read(const qeb43vm::CHLLArg& arg) { return arg.GetBool(); }
};
template <>
struct SScriptParameter<kFloat> {
  using Type = float;
  static Type Read(const qeb43vm::CHLLArg& arg) { return arg.GetFloat(); }
};
template <>
struct SScriptParameter<kString> {
  using Type = const std::string&;
  static std::string Read(const qeb43vm::CHLLArg& arg) { return arg.GetString(); }
};

// The views are made on the record; what they name is looked up on use.
template <typename View>
struct SScriptView {
  using Type = View;
  static View Read(const qeb43vm::CHLLArg& arg) { return View(arg); }
};
template <>
struct SScriptParameter<kRefInt> : SScriptView<CRefInt> {};
template <>
struct SScriptParameter<kRefBool> : SScriptView<CRefBool> {};
template <>
struct SScriptParameter<kRefFloat> : SScriptView<CRefFloat> {};
template <>
struct SScriptParameter<kRefString> : SScriptView<CRefString> {};
template <>
struct SScriptParameter<kIntArray> : SScriptView<CIntArray> {};
template <>
struct SScriptParameter<kFloatArray> : SScriptView<CFloatArray> {};
template <>
struct SScriptParameter<kStringArray> : SScriptView<CStringArray> {};

template <EScriptKind K>
struct SScriptResult;
template <>
struct SScriptResult<kVoid> {
  using Type = void;
};
template <>
struct SScriptResult<kInt> {
  using Type = int32_t;
  static qeb43vm::CHLLValue Make(int32_t value) { return qeb43vm::CHLLValue::ConstructInt(value); }
  static int32_t NoParts(int32_t index) { return NoPartsInt(index); }
};
template <>
struct SScriptResult<kBool> {
  using Type = bool;
  static qeb43vm::CHLLValue Make(bool value) { return qeb43vm::CHLLValue::ConstructBool(value); }
  static bool NoParts(int32_t index) { return NoPartsBool(index); }
};
template <>
struct SScriptResult<kFloat> {
  using Type = float;
  static qeb43vm::CHLLValue Make(float value) { return qeb43vm::CHLLValue::ConstructFloat(value); }
  static float NoParts(int32_t index) { return NoPartsFloat(index); }
};
template <>
struct SScriptResult<kString> {
  using Type = std::string;
  // A new string page with a copy of the text (none when no page can be made).
  static qeb43vm::CHLLValue Make(const std::string& text) { return qeb43vm::CHLLValue::ConstructString(text); }
  static std::string NoParts(int32_t) { return std::string(); }
};

// The function type of a row's body.
template <EScriptKind R, EScriptKind... A>
using ScriptFunction = typename SScriptResult<R>::Type(typename SScriptParameter<A>::Type...);

// ---------------------------------------------------------------------------
// One row: reads argument k as the k-th listed kind, in place (only strings
// are copied), and writes the result of the listed kind.

template <int32_t Index, EScriptKind R, EScriptKind... A>
class CScriptRow {
  static_assert(ResultTypeCode(R) >= 0, "a result is void, int, bool, float or string");
  static_assert(sizeof...(A) <= kMaxScriptArguments, "raise kMaxScriptArguments");
  static_assert(((A != kVoid) && ...), "void is no argument kind");

public:
  // A written row: reads the arguments, runs the body, writes its result.
  template <ScriptFunction<R, A...>* Body>
  static qeb43vm::CHLLValue Call(qeb43vm::HLLArgs args) {
    return Run<Body>(args, std::make_index_sequence<sizeof...(A)>{});
  }

  // A row whose family is not written: the arguments are read and left
  // unused, and the row answers its no-parts value.
  static qeb43vm::CHLLValue Waiting(qeb43vm::HLLArgs args) {
    Probe(args, std::make_index_sequence<sizeof...(A)>{});
    if constexpr (R == kVoid)
      return qeb43vm::CHLLValue::ConstructVoid();
    else
      return SScriptResult<R>::Make(SScriptResult<R>::NoParts(Index));
  }

private:
  template <ScriptFunction<R, A...>* Body, size_t... I>
  static qeb43vm::CHLLValue Run(qeb43vm::HLLArgs args, std::index_sequence<I...>) {
    if constexpr (R == kVoid) {
      Body(SScriptParameter<A>::Read(qeb43vm::ArgAt(args, I))...);
      return qeb43vm::CHLLValue::ConstructVoid();
    } else {
      return SScriptResult<R>::Make(Body(SScriptParameter<A>::Read(qeb43vm::ArgAt(args, I))...));
    }
  }

  template <size_t... I>
  static void Probe(qeb43vm::HLLArgs args, std::index_sequence<I...>) {
    (ProbeOne(SScriptParameter<A>::Read(qeb43vm::ArgAt(args, I))), ...);
  }
  template <typename T>
  static void ProbeOne(const T& value) {
    if constexpr (requires { value.Exists(); })
      static_cast<void>(value.Exists());
  }
};

// ---------------------------------------------------------------------------
// A row's signature, as the listing gives it.

struct SScriptSignature {
  int32_t index = -1;
  const char* name = "";
  EScriptKind result = kVoid;
  uint8_t argumentCount = 0;
  std::array<EScriptKind, kMaxScriptArguments> arguments{};
  bool waiting = true;
};

constexpr SScriptSignature MakeScriptSignature(int32_t index, const char* name, EScriptKind result, bool waiting,
                                               std::initializer_list<EScriptKind> arguments) {
  SScriptSignature signature;
  signature.index = index;
  signature.name = name;
  signature.result = result;
  signature.waiting = waiting;
  for (EScriptKind kind : arguments) {
    if (signature.argumentCount < kMaxScriptArguments)
      signature.arguments[signature.argumentCount++] = kind;
  }
  return signature;
}

}  // namespace partsengine

// ---------------------------------------------------------------------------
// Expansions of one listing row; `marker` selects WAITING or BUILT.

// clang-format off
#define TAZRE_PARTS_LIBRARY_ROW(index, marker, name, result, ...) \
  TAZRE_PARTS_LIBRARY_ROW_##marker(index, name, result __VA_OPT__(, ) __VA_ARGS__),
#define TAZRE_PARTS_LIBRARY_ROW_WAITING(index, name, result, ...) \
  qeb43vm::SHLLRow { #name, &::partsengine::CScriptRow<index, result __VA_OPT__(, ) __VA_ARGS__>::Waiting }
#define TAZRE_PARTS_LIBRARY_ROW_BUILT(index, name, result, ...)                                          \
  qeb43vm::SHLLRow {                                                                                     \
    #name, &::partsengine::CScriptRow<index, result __VA_OPT__(, ) __VA_ARGS__>::template Call<           \
               &::partsengine::script::name>                                                             \
  }

#define TAZRE_PARTS_SIGNATURE(index, marker, name, result, ...) \
  ::partsengine::MakeScriptSignature(index, #name, result, TAZRE_PARTS_IS_WAITING_##marker, {__VA_ARGS__}),
#define TAZRE_PARTS_IS_WAITING_WAITING true
#define TAZRE_PARTS_IS_WAITING_BUILT false

#define TAZRE_PARTS_INDEX(index, marker, name, result, ...) index,

// In namespace partsengine::script: declares the body of a BUILT row.
#define TAZRE_PARTS_DECLARE_BODY(index, marker, name, result, ...) \
  TAZRE_PARTS_DECLARE_BODY_##marker(name, result __VA_OPT__(, ) __VA_ARGS__)
#define TAZRE_PARTS_DECLARE_BODY_WAITING(name, result, ...)
#define TAZRE_PARTS_DECLARE_BODY_BUILT(name, result, ...) \
  ::partsengine::ScriptFunction<result __VA_OPT__(, ) __VA_ARGS__> name;
// clang-format on
