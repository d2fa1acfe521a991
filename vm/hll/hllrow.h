// Typed rows for script libraries written as one listing.
//
// A library of many functions lists each once,
//
//   X(index, Name, result kind, argument kinds...)
//
// and the listing generates the table rows {"Name", handler} (hlltable.h),
// the argument reading and result writing of each handler, the signature of
// each row and the declaration of each body
//
//   result type  <library>::script::Name(parameter types...)
//
// so a body whose parameters differ from the listed kinds does not compile.
// This header holds the machinery every such library shares: the kinds of
// values a row reads and answers, the row template, the signature record.
// A library adds a small traits record naming its kind type (the shared
// kinds, plus kinds of its own that read as one of them, such as a scene or
// instance number read as an int) and its argument limit.
//
//   kind         body parameter        script side
//   Void         (result only)         type 0, no value
//   Int          int32_t               int (10)
//   Bool         bool                  bool (47)
//   Float        float                 float (11)
//   String       const std::string&    string (12), a copy of the text
//   RefInt       CHLLRefInt            ref int (also a bool or enum slot)
//   RefBool      CHLLRefBool           ref bool
//   RefFloat     CHLLRefFloat          ref float
//   RefString    CHLLRefString         ref string
//   IntArray     CHLLIntArray          array<int>, by reference
//   FloatArray   CHLLFloatArray        array<float>, by reference
//   StringArray  CHLLStringArray       array<string>, by reference; as a
//                                      result, a new array (79)
//
// Script programs are outside input: a program may declare any type for
// any argument and pass references that name no variable.  The reference
// and array views (hllargs.h) look their variable up again on each access.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "vm/hll/dispatcher.h"
#include "vm/hll/hllargs.h"
#include "vm/hll/hlltable.h"

namespace qeb43vm {

enum class EHLLKind : uint8_t {
  Void,
  Int,
  Bool,
  Float,
  String,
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
constexpr int32_t HLLResultTypeCode(EHLLKind kind) {
  switch (kind) {
    case EHLLKind::Void:
      return 0;
    case EHLLKind::Int:
      return 10;
    case EHLLKind::Bool:
      return 47;
    case EHLLKind::Float:
      return 11;
    case EHLLKind::String:
      return 12;
    case EHLLKind::StringArray:
      return 79;
    default:
      return -1;
  }
}

// The kind as a result declaration writes it: "int", "ref float",
// "array<string>".
const char* HLLKindText(EHLLKind kind);
// The kind as an argument declaration writes it: arrays pass by reference
// ("ref array<int>"), everything else as HLLKindText.
const char* HLLArgumentKindText(EHLLKind kind);

// ---------------------------------------------------------------------------
// Parameter and result types by kind.

template <EHLLKind K>
struct SHLLParameter;
// A plain int or float argument, the kinds a compiled call passes, is read
// from its stored word here; every other kind converts in the record.
template <>
struct SHLLParameter<EHLLKind::Int> {
  using Type = int32_t;
  static Type Read(const CHLLArg& arg) { return arg.GetTypeCode() == kTypeInt ? arg.GetValue() : arg.GetInt(); }
};
template <>
struct SHLLParameter<EHLLKind::Bool> {
  using Type = bool;
  static Type Read(const CHLLArg& arg) { return arg.GetBool(); }
};
template <>
struct SHLLParameter<EHLLKind::Float> {
  using Type = float;
  static Type Read(const CHLLArg& arg) {
    return arg.GetTypeCode() == kTypeFloat ? std::bit_cast<float>(arg.GetValue()) : arg.GetFloat();
  }
};
template <>
struct SHLLParameter<EHLLKind::String> {
  using Type = const std::string&;
  static std::string Read(const CHLLArg& arg) { return arg.GetString(); }
};

// The views are made on the record; what they name is looked up on use.
template <typename View>
struct SHLLView {
  using Type = View;
  static View Read(const CHLLArg& arg) { return View(arg); }
};
template <>
struct SHLLParameter<EHLLKind::RefInt> : SHLLView<CHLLRefInt> {};
template <>
struct SHLLParameter<EHLLKind::RefBool> : SHLLView<CHLLRefBool> {};
template <>
struct SHLLParameter<EHLLKind::RefFloat> : SHLLView<CHLLRefFloat> {};
template <>
struct SHLLParameter<EHLLKind::RefString> : SHLLView<CHLLRefString> {};
template <>
struct SHLLParameter<EHLLKind::IntArray> : SHLLView<CHLLIntArray> {};
template <>
struct SHLLParameter<EHLLKind::FloatArray> : SHLLView<CHLLFloatArray> {};
template <>
struct SHLLParameter<EHLLKind::StringArray> : SHLLView<CHLLStringArray> {};

template <EHLLKind K>
struct SHLLResult;
template <>
struct SHLLResult<EHLLKind::Void> {
  using Type = void;
};
template <>
struct SHLLResult<EHLLKind::Int> {
  using Type = int32_t;
  static CHLLValue Make(int32_t value) { return CHLLValue::ConstructInt(value); }
};
template <>
struct SHLLResult<EHLLKind::Bool> {
  using Type = bool;
  static CHLLValue Make(bool value) { return CHLLValue::ConstructBool(value); }
};
template <>
struct SHLLResult<EHLLKind::Float> {
  using Type = float;
  static CHLLValue Make(float value) { return CHLLValue::ConstructFloat(value); }
};
template <>
struct SHLLResult<EHLLKind::String> {
  using Type = std::string;
  // A new string page with a copy of the text (none when no page can be made).
  static CHLLValue Make(const std::string& text) { return CHLLValue::ConstructString(text); }
};
template <>
struct SHLLResult<EHLLKind::StringArray> {
  using Type = std::vector<std::string>;
  // A new array page of new string pages.
  static CHLLValue Make(const std::vector<std::string>& texts) { return CHLLValue::ConstructStringArray(texts); }
};

// The function type of a row's body, for the kinds of a library (Traits).
template <typename Traits, typename Traits::Kind R, typename Traits::Kind... A>
using HLLFunction = typename SHLLResult<Traits::Base(R)>::Type(typename SHLLParameter<Traits::Base(A)>::Type...);

// ---------------------------------------------------------------------------
// One row: reads argument k as the k-th listed kind, in place (only strings
// are copied), and writes the result of the listed kind.
//
// Traits, the library's record:
//   using Kind = ...;                          the listing's kind type
//   static constexpr size_t kMaxArguments;     the most arguments a row takes
//   static constexpr EHLLKind Base(Kind);      the shared kind a kind reads as
//   static constexpr int32_t ResultTypeCode(Kind);   -1: not a result kind

template <typename Traits, typename Traits::Kind R, typename Traits::Kind... A>
class CHLLRow {
  static_assert(Traits::ResultTypeCode(R) >= 0, "not a result kind of this library");
  static_assert(sizeof...(A) <= Traits::kMaxArguments, "raise the library's kMaxArguments");
  static_assert(((Traits::Base(A) != EHLLKind::Void) && ...), "void is no argument kind");

public:
  // Reads the arguments, runs the body, writes its result.
  template <HLLFunction<Traits, R, A...>* Body>
  static CHLLValue Call(HLLArgs args) {
    return Run<Body>(args, std::make_index_sequence<sizeof...(A)>{});
  }

private:
  template <HLLFunction<Traits, R, A...>* Body, size_t... I>
  static CHLLValue Run(HLLArgs args, std::index_sequence<I...>) {
    if constexpr (Traits::Base(R) == EHLLKind::Void) {
      Body(SHLLParameter<Traits::Base(A)>::Read(ArgAt(args, I))...);
      return CHLLValue::ConstructVoid();
    } else {
      return SHLLResult<Traits::Base(R)>::Make(Body(SHLLParameter<Traits::Base(A)>::Read(ArgAt(args, I))...));
    }
  }
};

// ---------------------------------------------------------------------------
// A row's signature, as the listing gives it.

template <typename Traits>
struct SHLLSignature {
  using Kind = typename Traits::Kind;
  int32_t index = -1;
  const char* name = "";
  Kind result = Kind{};
  uint8_t argumentCount = 0;
  std::array<Kind, Traits::kMaxArguments> arguments{};
};

template <typename Traits>
constexpr SHLLSignature<Traits> MakeSignature(int32_t index, const char* name, typename Traits::Kind result,
                                              std::initializer_list<typename Traits::Kind> arguments) {
  SHLLSignature<Traits> signature;
  signature.index = index;
  signature.name = name;
  signature.result = result;
  for (typename Traits::Kind kind : arguments) {
    if (signature.argumentCount < Traits::kMaxArguments)
      signature.arguments[signature.argumentCount++] = kind;
  }
  return signature;
}

}  // namespace qeb43vm

// ---------------------------------------------------------------------------
// Expansions of one listing row, for a library's own row macros.  `Traits`
// is the library's traits record, `bodies` the namespace of its bodies;
// kinds are passed as the library writes them (its macro prefixes them when
// the listing writes them bare).

// clang-format off
#define TAZRE_HLL_ROW(Traits, bodies, name, result, ...)                                             \
  qeb43vm::SHLLRow {                                                                                       \
    #name, &::qeb43vm::CHLLRow<Traits, result __VA_OPT__(, ) __VA_ARGS__>::template Call<&bodies::name> \
  }
#define TAZRE_HLL_SIGNATURE(Traits, index, name, result, ...) \
  ::qeb43vm::MakeSignature<Traits>(index, #name, result, {__VA_ARGS__})
#define TAZRE_HLL_DECLARE_BODY(Traits, name, result, ...) \
  ::qeb43vm::HLLFunction<Traits, result __VA_OPT__(, ) __VA_ARGS__> name;

// TAZRE_HLL_FOR_EACH(F, a, b, c) is F(a), F(b), F(c): up to 15 arguments.
#define TAZRE_HLL_FOR_EACH(F, ...) __VA_OPT__(TAZRE_HLL_FE_PICK(__VA_ARGS__, TAZRE_HLL_FE15, TAZRE_HLL_FE14,     \
  TAZRE_HLL_FE13, TAZRE_HLL_FE12, TAZRE_HLL_FE11, TAZRE_HLL_FE10, TAZRE_HLL_FE9, TAZRE_HLL_FE8, TAZRE_HLL_FE7,   \
  TAZRE_HLL_FE6, TAZRE_HLL_FE5, TAZRE_HLL_FE4, TAZRE_HLL_FE3, TAZRE_HLL_FE2, TAZRE_HLL_FE1)(F, __VA_ARGS__))
#define TAZRE_HLL_FE_PICK(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, name, ...) name
#define TAZRE_HLL_FE1(F, a) F(a)
#define TAZRE_HLL_FE2(F, a, ...) F(a), TAZRE_HLL_FE1(F, __VA_ARGS__)
#define TAZRE_HLL_FE3(F, a, ...) F(a), TAZRE_HLL_FE2(F, __VA_ARGS__)
#define TAZRE_HLL_FE4(F, a, ...) F(a), TAZRE_HLL_FE3(F, __VA_ARGS__)
#define TAZRE_HLL_FE5(F, a, ...) F(a), TAZRE_HLL_FE4(F, __VA_ARGS__)
#define TAZRE_HLL_FE6(F, a, ...) F(a), TAZRE_HLL_FE5(F, __VA_ARGS__)
#define TAZRE_HLL_FE7(F, a, ...) F(a), TAZRE_HLL_FE6(F, __VA_ARGS__)
#define TAZRE_HLL_FE8(F, a, ...) F(a), TAZRE_HLL_FE7(F, __VA_ARGS__)
#define TAZRE_HLL_FE9(F, a, ...) F(a), TAZRE_HLL_FE8(F, __VA_ARGS__)
#define TAZRE_HLL_FE10(F, a, ...) F(a), TAZRE_HLL_FE9(F, __VA_ARGS__)
#define TAZRE_HLL_FE11(F, a, ...) F(a), TAZRE_HLL_FE10(F, __VA_ARGS__)
#define TAZRE_HLL_FE12(F, a, ...) F(a), TAZRE_HLL_FE11(F, __VA_ARGS__)
#define TAZRE_HLL_FE13(F, a, ...) F(a), TAZRE_HLL_FE12(F, __VA_ARGS__)
#define TAZRE_HLL_FE14(F, a, ...) F(a), TAZRE_HLL_FE13(F, __VA_ARGS__)
#define TAZRE_HLL_FE15(F, a, ...) F(a), TAZRE_HLL_FE14(F, __VA_ARGS__)
// clang-format on
