// The "Array" library's table and its element-manipulating functions; the
// comparison-based functions are in arraysearch.cpp.
//
// Sizes and positions from the script are clamped in 64 bits before they
// reach the page, so no sum of two script ints can wrap.  A loop that writes
// elements re-reads the count at every element: releasing a page an element
// held may run a script destructor that changes the array.
#include "scriptlibs/builtin/arraylib.h"

#include <algorithm>
#include <climits>

#include "base/sjis.h"
#include "base/thread.h"
#include "base/usernotice/usernotice.h"
#include "scriptlibs/builtin/arrayelements.h"
#include "scriptlibs/builtin/arraysearch.h"
#include "base/rand521.h"
#include "vm/pages/arraypage.h"

namespace arraylib {

using qeb43vm::ArgAt;
using qeb43vm::CArrayPage;

namespace {

// Every function here takes its array from the first argument; null when that argument names no
// array page.
CArrayPage* ArrayOf(HLLArgs args) { return ArrayArg(ArgAt(args, 0)); }

CHLLValue Void() { return CHLLValue::ConstructVoid(); }
// Clamps a 64-bit result into the int32 range before it reaches the script, so a count of
// 3000000000 answers INT32_MAX.
CHLLValue Int(int64_t value) {
  return CHLLValue::ConstructInt(int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)));
}
CHLLValue Bool(bool value) { return CHLLValue::ConstructBool(value); }

void InsertAt(CArrayPage& array, int32_t index, const qeb43vm::CHLLArg& value) {
  // A failed insert shows its message and leaves the array unchanged, with no value set.
  if (!array.Insert(index)) {
    usernotice::Error(SJIS("配列要素の挿入に失敗しました"));
    return;
  }
  // The inserted element stays even when the value cannot be set.
  SetElement(array, index, value);
}

// Copies n elements from source start s to destination start d (after the
// clamps below) and answers n; the destination is never resized.
int64_t CopyRange(CArrayPage& destination, int64_t d, CArrayPage* source, int64_t s, int64_t n) {
  // A missing source copies nothing and answers 0.
  if (!source)
    return 0;
  // Starts below 0 move both starts up and shorten the range.
  while (s < 0 || d < 0) {
    // With s = -2, d = 5 and n = 10, one pass gives s = 0, d = 7 and n = 8. Each adjustment leaves
    // its own start at 0 and only raises the other, so the loop ends within two passes.
    if (s < 0) {
      d -= s;
      n += s;
      s = 0;
    }
    if (d < 0) {
      s -= d;
      n += d;
      d = 0;
    }
  }
  // n is then cut to what both arrays hold past their starts: a 6-element source read from s = 2
  // gives at most 4.
  n = std::min(n, int64_t(source->Numof()) - s);
  n = std::min(n, int64_t(destination.Numof()) - d);
  if (n <= 0)
    return n;
  // Each element rechecks both counts, since copying one may run a script destructor that shrinks
  // either array. The copy stops at the first element that is no longer there.
  const auto copy = [&](int64_t k) {
    if (d + k >= destination.Numof() || s + k >= source->Numof())
      return false;
    CopyElement(destination, int32_t(d + k), *source, int32_t(s + k));
    return true;
  };
  // A range moved up within one array is copied from its end, so no element
  // is overwritten before it is read.
  if (&destination == source && s < d && d < s + n) {
    // For s = 0, d = 2 and n = 3, the elements go 2 to 4, 1 to 3, then 0 to 2, so elements 1 and 2
    // are read before they are overwritten.
    for (int64_t k = n; k-- > 0;) {
      if (!copy(k))
        break;
    }
  } else {
    for (int64_t k = 0; k < n; ++k) {
      if (!copy(k))
        break;
    }
  }
  // The answer is the clamped count, even when a recheck stops the loop early.
  return n;
}

// ===========================================================================
// Allocation
// ===========================================================================
CHLLValue Alloc(HLLArgs args) {
  // A missing array does nothing. A failed allocation of the size in the second argument shows the
  // message.
  if (CArrayPage* array = ArrayOf(args); array && !array->Alloc(ArgAt(args, 1).GetInt()))
    usernotice::Error(SJIS("配列の確保に失敗しました"));
  return Void();
}

CHLLValue Realloc(HLLArgs args) {
  // Resizes to the second argument with no message either way.
  if (CArrayPage* array = ArrayOf(args))
    array->Resize(ArgAt(args, 1).GetInt());
  return Void();
}

CHLLValue ReallocFill(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  if (!array)
    return Void();
  // Only elements past the old count take the fill value: growing from 2 to 5 sets elements 2, 3
  // and 4, and shrinking sets none. The loop re-reads Numof in case setting one element changes
  // the array.
  const int32_t old = array->Numof();
  const int32_t count = ArgAt(args, 1).GetInt();
  array->Resize(count);
  for (int32_t i = old; i < count && i < array->Numof(); ++i)
    SetElement(*array, i, ArgAt(args, 2));
  return Void();
}

CHLLValue AllocCopy(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  CArrayPage* source = ArrayArg(ArgAt(args, 1));
  // A copy of itself is the array as it is; freeing it first would lose it.
  if (!array || array == source)
    return Void();
  // With no source array, the destination is freed and allocated with 0 elements.
  array->Free();
  const int32_t count = source ? source->Numof() : 0;
  if (!array->Alloc(count)) {
    usernotice::Error(SJIS("配列の確保に失敗しました"));
    return Void();
  }
  CopyRange(*array, 0, source, 0, count);
  return Void();
}

CHLLValue GetRefArray(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  // Built from the array's own page number; a missing array gives none.
  return array ? CHLLValue::ConstructArrayOfReferences(array->GetOwnPageNumber()) : CHLLValue::ConstructNone();
}

CHLLValue Free(HLLArgs args) {
  if (CArrayPage* array = ArrayOf(args))
    array->Free();
  return Void();
}

// ===========================================================================
// Insertion and removal
// ===========================================================================
CHLLValue PushBack(HLLArgs args) {
  if (CArrayPage* array = ArrayOf(args))
    InsertAt(*array, array->Numof(), ArgAt(args, 1));
  return Void();
}

CHLLValue PopBack(HLLArgs args) {
  // Popping an empty array leaves it alone.
  if (CArrayPage* array = ArrayOf(args); array && array->Numof() > 0)
    array->Resize(array->Numof() - 1);
  return Void();
}

CHLLValue EmplaceBack(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  if (!array)
    return CHLLValue::ConstructNone();
  const int32_t count = array->Numof();
  // At INT32_MAX no element is added, and the reference made below is then to an index outside the
  // array, so it comes back empty.
  if (count < INT32_MAX)
    array->Resize(count + 1);
  // The type checks come after the resize, so the new element stays even when no reference is
  // handed back.
  const int32_t code = ElementCode(*array);
  if (code == qeb43vm::kTypeWrap) {
    usernotice::Error(SJIS("アドレス型配列は参照取得【 EmplaceBack 】を呼び出せません"));
    return CHLLValue::ConstructNone();
  }
  if (ReferenceKind(code) < 0) {
    ShowTypeMessage(SJIS("参照取得出来ない型【 %d 】です"), code);
    return CHLLValue::ConstructNone();
  }
  // The old count is the index of the element just added.
  return ElementReference(*array, count);
}

CHLLValue Append(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  CArrayPage* other = ArrayArg(ArgAt(args, 1));
  if (!array || !other)
    return Void();
  const int64_t old = array->Numof();
  // The sum is taken in 64 bits so it cannot wrap, and a total beyond INT32_MAX leaves the array
  // unchanged.
  const int64_t total = old + other->Numof();
  if (total > INT32_MAX)
    return Void();
  array->Resize(int32_t(total));
  // Read after the resize: an array appended to itself doubles.
  CopyRange(*array, old, other, 0, other->Numof());
  return Void();
}

CHLLValue Insert(HLLArgs args) {
  if (CArrayPage* array = ArrayOf(args))
    InsertAt(*array, std::clamp(ArgAt(args, 1).GetInt(), 0, array->Numof()), ArgAt(args, 2));
  return Void();
}

CHLLValue Erase(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  const int32_t index = ArgAt(args, 1).GetInt();
  const int32_t count = ArgAt(args, 2).GetInt();
  // A missing array, a count below 1 or a failed first erase answers false.
  if (!array || count < 1 || !array->Erase(index))
    return Bool(false);
  // Every erase takes the same index, since the later elements move down: index 1 with count 3 on
  // five elements removes the original elements 1, 2 and 3. The answer stays true when the array
  // runs out before count elements are gone.
  for (int32_t k = 1; k < count; ++k) {
    if (!array->Erase(index))
      break;
  }
  return Bool(true);
}

// ===========================================================================
// Size
// ===========================================================================
CHLLValue Numof(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  // A missing array counts as 0 elements; Empty answers true for it and NotEmpty false.
  return Int(array ? array->Numof() : 0);
}

CHLLValue Empty(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  return Bool(!array || array->Numof() == 0);
}

CHLLValue NotEmpty(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  return Bool(array && array->Numof() != 0);
}

// ===========================================================================
// Filling and copying
// ===========================================================================
CHLLValue Fill(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  if (!array)
    return Int(0);
  // The answer is the count read before filling, while the loop re-reads it at every element.
  const int32_t count = array->Numof();
  for (int32_t i = 0; i < array->Numof(); ++i)
    SetElement(*array, i, ArgAt(args, 1));
  return Int(count);
}

CHLLValue FillRange(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  if (!array)
    return Int(0);
  int64_t start = ArgAt(args, 1).GetInt();
  int64_t count = ArgAt(args, 2).GetInt();
  // A negative start shortens the count: start -2 with count 5 on a 10-element array fills
  // elements 0 to 2 and answers 3.
  if (start < 0) {
    count += start;
    start = 0;
  }
  count = std::min(count, int64_t(array->Numof()) - start);
  for (int64_t i = start; i < start + count && i < array->Numof(); ++i)
    SetElement(*array, int32_t(i), ArgAt(args, 3));
  return Int(count);
}

CHLLValue Copy(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  CArrayPage* source = ArrayArg(ArgAt(args, 1));
  // Overwrites from element 0 with the whole source, cut to the destination's count; nothing is
  // resized.
  return Int(array && source ? CopyRange(*array, 0, source, 0, source->Numof()) : 0);
}

CHLLValue CopyTo(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  CArrayPage* source = ArrayArg(ArgAt(args, 2));
  // The destination start comes from the second argument and the source array from the third.
  return Int(array && source ? CopyRange(*array, ArgAt(args, 1).GetInt(), source, 0, source->Numof()) : 0);
}

CHLLValue CopyFrom(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  // Source start and count come from the third and fourth arguments, written from element 0 of the
  // array; a missing source answers 0.
  return Int(array ? CopyRange(*array, 0, ArrayArg(ArgAt(args, 1)), ArgAt(args, 2).GetInt(), ArgAt(args, 3).GetInt())
                   : 0);
}

CHLLValue CopyRangeRow(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  // The arguments are destination start, source array, source start and count, in that order.
  return Int(array ? CopyRange(*array, ArgAt(args, 1).GetInt(), ArrayArg(ArgAt(args, 2)), ArgAt(args, 3).GetInt(),
                               ArgAt(args, 4).GetInt())
                   : 0);
}

// ===========================================================================
// Reordering
// ===========================================================================
CHLLValue Reverse(HLLArgs args) {
  if (CArrayPage* array = ArrayOf(args)) {
    const int32_t count = array->Numof();
    // Swaps from both ends inward; the middle element of an odd count stays in place.
    for (int32_t i = 0; i < count / 2; ++i)
      array->Swap(i, count - 1 - i);
  }
  return Void();
}

// A generator of its own for each call: the same seed and count always give
// the same permutation.  A negative seed takes the clock.
CHLLValue Shuffle(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  if (!array || array->Numof() < 2)
    return Void();
  const int32_t seed = ArgAt(args, 1).GetInt();
  math::CRand521 random;
  random.Seed(seed >= 0 ? seed : int32_t(thread::GetMonotonicTime()));
  const int32_t count = array->Numof();
  // Each position j swaps with one chosen from 0 to j, the forward form of the Fisher-Yates
  // shuffle.
  for (int32_t j = 1; j < count; ++j)
    array->Swap(j, int32_t(random.NextWord() % uint32_t(j + 1)));
  return Void();
}

// ===========================================================================
// Element references
// ===========================================================================
CHLLValue At(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  // An index outside the array gets an empty reference or none from ElementReference.
  return array ? ElementReference(*array, ArgAt(args, 1).GetInt()) : CHLLValue::ConstructNone();
}

CHLLValue Front(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  return array ? ElementReference(*array, 0) : CHLLValue::ConstructNone();
}

CHLLValue Back(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  // On an empty array this asks for index -1, which gives an empty reference of the element's
  // kind.
  return array ? ElementReference(*array, array->Numof() - 1) : CHLLValue::ConstructNone();
}

// Rows in function-number order; a few numbers run the function of another.
constexpr qeb43vm::SHLLRow kRows[] = {
    {"Alloc", Alloc},
    {"Realloc", Realloc},
    {"ReallocFill", ReallocFill},
    {"AllocCopy", AllocCopy},
    {"GetRefArray", GetRefArray},
    {"GetRefArray", GetRefArray},
    {"Free", Free},
    {"PushBack", PushBack},
    {"PopBack", PopBack},
    {"EmplaceBack", EmplaceBack},
    {"Append", Append},
    {"Insert", Insert},
    {"Erase", Erase},
    {"EraseFirstIf", EraseFirstIf},
    {"EraseEach", EraseEach},
    {"EraseAllIf", EraseAllIf},
    {"Filter", Filter},
    {"Numof", Numof},
    {"CountIf", CountIf},
    {"Empty", Empty},
    {"AllOf", AllOf},
    {"NotEmpty", NotEmpty},
    {"AnyOf", AnyOf},
    {"Fill", Fill},
    {"FillRange", FillRange},
    {"Copy", Copy},
    {"CopyTo", CopyTo},
    {"CopyFrom", CopyFrom},
    {"CopyRange", CopyRangeRow},
    {"SortBy", SortBy},
    {"Sort", Sort},
    {"Sort", Sort},
    {"SortDescending", SortDescending},
    {"QuickSort", QuickSort},
    {"QuickSortBy", QuickSortBy},
    {"Equal", Equal},
    {"EqualBy", EqualBy},
    {"Find", Find},
    {"FindLast", FindLast},
    {"FindRange", FindRange},
    {"FindLastRange", FindLastRange},
    {"FindIf", FindIf},
    {"FindLastIf", FindLastIf},
    {"FindIfRange", FindIfRange},
    {"FindLastIfRange", FindLastIfRange},
    {"LowerBound", LowerBound},
    {"LowerBoundBy", LowerBoundBy},
    {"UpperBound", UpperBound},
    {"UpperBoundBy", UpperBoundBy},
    {"BinarySearch", BinarySearch},
    {"BinarySearchBy", BinarySearchBy},
    {"Exist", Exist},
    {"AnyOf", AnyOf},
    {"Select", Select},
    {"Reverse", Reverse},
    {"Shuffle", Shuffle},
    {"Unique", Unique},
    {"UniqueBy", UniqueBy},
    {"At", At},
    {"At", At},
    {"Front", Front},
    {"Front", Front},
    {"FrontIf", FrontIf},
    {"FrontIf", FrontIf},
    {"Back", Back},
    {"Back", Back},
    {"BackIf", BackIf},
    {"BackIf", BackIf},
    {"Min", Min},
    {"Min", Min},
    {"MinBy", MinBy},
    {"MinBy", MinBy},
    {"Max", Max},
    {"Max", Max},
    {"MaxBy", MaxBy},
    {"MaxBy", MaxBy},
};
// The row count is fixed at 76, so adding or dropping a row breaks the build instead of shifting
// every later function number.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == 76, "the Array library has 76 functions");

}  // namespace

TAZRE_HLL_LIBRARY(Array, kRows)

}  // namespace arraylib
