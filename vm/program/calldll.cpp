// One call path per argument count (0 to 26) and result kind, generated from
// a single template: every argument is one 64-bit word, so a function of n
// words is called through the pointer type R(*)(W, ..., W) with n W's.
#include "vm/program/calldll.h"

#include <array>
#include <cstring>
#include <utility>

#include "base/format/format.h"
#include "base/usernotice/usernotice.h"
#include "vm/pages/arraypage.h"
#include "vm/pages/hllvalue.h"
#include "vm/pages/structpage.h"
#include "vm/program/ainfile.h"

namespace qeb43vm {

namespace {

using Word = uint64_t;

// WordParam ignores its index, so a pack I... expands to exactly one Word parameter per index. For
// example, index_sequence<0, 1, 2> gives the pointer type R(*)(Word, Word, Word) and the call
// arguments w[0], w[1], w[2].
template <size_t>
using WordParam = Word;

// kResultKinds sizes each row of the call table. The order of these kinds must match the order of
// the lambdas in PathsFor, because ResultKind's value is used directly as the column index.
enum EResultKind { kVoid, kInteger, kPointer, kFloat, kResultKinds };

// A void call still returns a word, 0, so that every path fits the one CallPath type.
template <size_t... I>
uint64_t CallVoid(void* procedure, const Word* w, std::index_sequence<I...>) {
  reinterpret_cast<void (*)(WordParam<I>...)>(procedure)(w[I]...);
  return 0;
}

template <size_t... I>
uint64_t CallInteger(void* procedure, const Word* w, std::index_sequence<I...>) {
  return reinterpret_cast<Word (*)(WordParam<I>...)>(procedure)(w[I]...);
}

// The returned string pointer travels as its address value in the 64-bit word.
template <size_t... I>
uint64_t CallPointer(void* procedure, const Word* w, std::index_sequence<I...>) {
  return reinterpret_cast<uintptr_t>(reinterpret_cast<const char* (*)(WordParam<I>...)>(procedure)(w[I]...));
}

// The float's bits fill the low 32 bits and the high half is zero. For example, 1.0f becomes
// 0x3F800000.
template <size_t... I>
uint64_t CallFloat(void* procedure, const Word* w, std::index_sequence<I...>) {
  const float value = reinterpret_cast<float (*)(WordParam<I>...)>(procedure)(w[I]...);
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

using CallPath = uint64_t (*)(void*, const Word*);

// Each captureless lambda converts to a CallPath and fixes the arity N at compile time. Row N
// therefore calls the export with exactly N words.
template <size_t N>
constexpr std::array<CallPath, kResultKinds> PathsFor() {
  return {
      [](void* p, const Word* w) { return CallVoid(p, w, std::make_index_sequence<N>()); },
      [](void* p, const Word* w) { return CallInteger(p, w, std::make_index_sequence<N>()); },
      [](void* p, const Word* w) { return CallPointer(p, w, std::make_index_sequence<N>()); },
      [](void* p, const Word* w) { return CallFloat(p, w, std::make_index_sequence<N>()); },
  };
}

template <size_t... N>
constexpr std::array<std::array<CallPath, kResultKinds>, sizeof...(N)> MakeTable(std::index_sequence<N...>) {
  return {PathsFor<N>()...};
}

// There are kMaxArgs + 1 rows, so every count from 0 to 26 has its own row. Row 0 makes a call
// with no arguments.
constexpr auto kCallPaths = MakeTable(std::make_index_sequence<CCallDLL::kMaxArgs + 1>());

// Bool shares the integer path. Any other code gives -1, which DynaCall refuses before it indexes
// the table.
int ResultKind(int32_t returnType) {
  switch (returnType) {
    case kTypeVoid:
      return kVoid;
    case kTypeInt:
    case kTypeBool:
      return kInteger;
    case kTypeString:
      return kPointer;
    case kTypeFloat:
      return kFloat;
    default:
      return -1;
  }
}

Word PointerWord(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

// Uses the same low-half layout that CallFloat uses for float results.
Word FloatWord(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

// The word of one argument by its declared type; false when the type has
// no word form.
bool ArgumentWord(const CObjType& declared, const CHLLArg& argument, Word& word) {
  switch (declared.GetCode()) {
    case kTypeInt:
    case kTypeEnum:
      // Int and enum values are sign-extended, so -1 becomes a word with all 64 bits set.
      word = static_cast<Word>(static_cast<int64_t>(argument.GetInt()));
      return true;
    case kTypeFloat:
      word = FloatWord(argument.GetFloat());
      return true;
    case kTypeBool:
      word = argument.GetBool() ? 1 : 0;
      return true;
    case kTypeString:
    case kTypeRefString:
      // Strings, structs and arrays are passed as page pointers. The pointer is null when the
      // argument holds no such page.
      word = PointerWord(argument.GetStringPage());
      return true;
    case kTypeStruct:
    case kTypeRefStruct:
    case kTypeRefStructSlot:
      word = PointerWord(argument.GetStructPage());
      return true;
    case kTypeArray:
    case kTypeRefArray:
      word = PointerWord(argument.GetArrayPage());
      return true;
    case kTypeRefInt:
    case kTypeRefEnum:
      // Reference arguments pass the slot's address, so the export can write back into the
      // script's variable.
      word = PointerWord(argument.GetRefIntPtr());
      return true;
    case kTypeRefFloat:
      word = PointerWord(argument.GetRefFloatPtr());
      return true;
    case kTypeRefBool:
      word = PointerWord(argument.GetRefBoolPtr());
      return true;
    default:
      return false;
  }
}

}  // namespace

uint64_t CCallDLL::DynaCall(int32_t count, void* procedure, const uint64_t* words, int32_t returnType) {
  const int kind = ResultKind(returnType);
  // The checks run in order: result kind, then count, then procedure. A null procedure returns 0
  // with no notice at all.
  if (kind < 0) {
    usernotice::Error(
        common::FormatString("CCallDLL::DynaCall() Couldn't receive result object type [%d]", returnType));
    return 0;
  }
  if (count < 0 || count > kMaxArgs) {
    usernotice::Error(common::FormatString("CCallDLL::DynaCall() Couldn't receive number of args [%d]", count));
    return 0;
  }
  if (!procedure)
    return 0;
  // For example, a count of 3 with a float return type selects kCallPaths[3][3].
  return kCallPaths[size_t(count)][size_t(kind)](procedure, words);
}

bool CallModuleFunction(const SHLLFunction& function, const std::vector<CHLLArg>& arguments, uint64_t& result,
                        std::string& refusedType) {
  // The words are zero-initialised, so entries past the argument count are 0.
  Word words[CCallDLL::kMaxArgs] = {};
  const size_t count = arguments.size();
  // The loop stops at kMaxArgs so it never writes past the words array. The full count still
  // reaches DynaCall, which reports more than 26 arguments and makes no call.
  for (size_t i = 0; i < count && i < size_t(CCallDLL::kMaxArgs); ++i) {
    // Arguments beyond the declared parameter list are judged by their own type.
    const CObjType& declared = i < function.argumentTypes.size() ? function.argumentTypes[i] : arguments[i].GetType();
    if (!ArgumentWord(declared, arguments[i], words[i])) {
      refusedType = declared.ToText();
      result = static_cast<uint64_t>(-1);
      return false;
    }
  }
  result = CCallDLL::DynaCall(int32_t(count), function.procedure, words, function.returnType.GetCode());
  return true;
}

}  // namespace qeb43vm
