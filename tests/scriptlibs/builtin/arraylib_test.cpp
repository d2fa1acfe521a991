// The Array library's element-manipulating functions on the dispatcher
// harness: insertion and removal, filling and copying (overlapping ranges
// included), references to elements, and the element setter's types.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "base/sjis.h"
#include "base/rand521.h"
#include "tests/scriptlibs/builtin/arraytest.h"
#include "vm/pages/stringpage.h"

namespace {

using arraytest::CArrayBench;
using qeb43vm::CHLLValue;
using qeb43vm::CObjType;
using Ints = std::vector<int32_t>;

// With the table expected to hold 76 rows, the indices -1 and 76 sit just outside 0..75 on either
// side; the dispatcher is expected to answer a none value for both, even with an empty argument
// list.
TEST(ArrayLib, TableHasEveryFunctionAndUnknownIndicesAnswerNone) {
  EXPECT_EQ(arraylib::ArrayLibrary().rows.size(), 76u);
  EXPECT_STREQ(arraylib::ArrayLibrary().name, "Array");
  CArrayBench b;
  for (int index : {-1, 76}) {
    std::vector<qeb43vm::CHLLArg> args;
    EXPECT_TRUE(b.h.Call(arraylib::ArrayDispatcher, index, args).IsNone()) << index;
  }
}

// Every case starts from [1 2 3 4], and Erase answers 1 only when it removed something. Trace:
// index 1 with n 2 takes the values 2 and 3 and leaves [1 4]; index 3 with n 5 finds only one
// element from index 3 on, so just the 4 goes and the answer is still 1.
TEST(ArrayLib, EraseRemovesUpToNElementsAtAnIndex) {
  struct SCase {
    int32_t index;
    int32_t n;
    bool result;
    Ints after;
  };
  const SCase cases[] = {
      {1, 0, false, {1, 2, 3, 4}},   // n < 1 removes nothing
      {3, 5, true, {1, 2, 3}},       // fewer than n behind the index
      {1, 2, true, {1, 4}},          //
      {4, 1, false, {1, 2, 3, 4}},   // index outside the array
      {-1, 1, false, {1, 2, 3, 4}},  //
  };
  for (const SCase& c : cases) {
    // A fresh bench for each case, so every erase sees the same four elements and an empty message
    // capture.
    CArrayBench b;
    const int32_t a = b.NewInts({1, 2, 3, 4});
    const CHLLValue result = b.Call("Erase", b.With(a).Int(c.index).Int(c.n));
    EXPECT_EQ(result.GetValue(), c.result ? 1 : 0) << c.index << " " << c.n;
    EXPECT_EQ(b.Ints(a), c.after) << c.index << " " << c.n;
    // Even the rejected cases (n 0, index 4, index -1) are expected to fail quietly, with no
    // message shown.
    EXPECT_TRUE(b.NothingShown());
  }
}

TEST(ArrayLib, InsertClampsTheIndexAndPushBackAppends) {
  struct SCase {
    int32_t index;
    Ints after;
  };
  // Insert is expected to clamp the index into 0..Numof instead of rejecting it: -5 puts the 9 in
  // front of [1 2], and 99 puts it behind.
  for (const SCase& c : {SCase{-5, {9, 1, 2}}, SCase{1, {1, 9, 2}}, SCase{99, {1, 2, 9}}}) {
    CArrayBench b;
    const int32_t a = b.NewInts({1, 2});
    b.Call("Insert", b.With(a).Int(c.index).Int(9));
    EXPECT_EQ(b.Ints(a), c.after) << c.index;
  }
  CArrayBench b;
  // NewArray with only an element type yields an array that has never been allocated, which
  // PushBack must still be able to grow.
  const int32_t a = b.NewArray(CObjType(qeb43vm::kTypeInt));
  b.Call("PushBack", b.With(a).Int(4));
  b.Call("PushBack", b.With(a).Int(5));
  EXPECT_EQ(b.Ints(a), (Ints{4, 5})) << "a never allocated array takes its first element";
  // Three pops against two elements: the third must be a quiet no-op on the empty array.
  b.Call("PopBack", b.With(a));
  b.Call("PopBack", b.With(a));
  b.Call("PopBack", b.With(a));
  EXPECT_EQ(b.Ints(a), Ints{}) << "popping an empty array leaves it empty";
  EXPECT_TRUE(b.NothingShown());
}

// The calls share one array, so each expectation rests on what the previous call left: [7 8] grows
// to four as [7 8 3 3], Realloc to 3 cuts the tail to [7 8 3], and Fill overwrites all three and
// answers that count.
TEST(ArrayLib, AllocReallocAndFill) {
  CArrayBench b;
  const int32_t a = b.NewInts({7, 8});
  b.Call("ReallocFill", b.With(a).Int(4).Int(3));
  EXPECT_EQ(b.Ints(a), (Ints{7, 8, 3, 3})) << "only the new elements take the value";
  b.Call("Realloc", b.With(a).Int(3));
  EXPECT_EQ(b.Ints(a), (Ints{7, 8, 3}));
  EXPECT_EQ(b.Call("Fill", b.With(a).Int(6)).GetValue(), 3);
  EXPECT_EQ(b.Ints(a), (Ints{6, 6, 6}));
  // Alloc discards the contents: after Fill left [6 6 6], two elements come back as [0 0], not [6
  // 6].
  b.Call("Alloc", b.With(a).Int(2));
  EXPECT_EQ(b.Ints(a), (Ints{0, 0})) << "Alloc starts from default elements";
  // A negative size is expected to leave an empty array, as the Numof, Empty and NotEmpty answers
  // check together.
  b.Call("Alloc", b.With(a).Int(-3));
  EXPECT_EQ(b.Call("Numof", b.With(a)).GetValue(), 0);
  EXPECT_EQ(b.Call("Empty", b.With(a)).GetValue(), 1);
  EXPECT_EQ(b.Call("NotEmpty", b.With(a)).GetValue(), 0);
  EXPECT_TRUE(b.NothingShown());
}

// Each case fills ten zeros with 1; firstSet and setCount give the elements that must become 1.
// The expected answers fit min(start + n, 10) - max(start, 0): start -2 with n 5 gives 3 - 0 = 3,
// start 12 gives 10 - 12 = -2, and INT32_MIN plus INT32_MAX ends at exactly -1, giving -1 - 0 =
// -1.
TEST(ArrayLib, FillRangeClampsTheRangeAndAnswersItsLength) {
  struct SCase {
    int32_t start;
    int32_t n;
    int32_t result;
    int32_t firstSet;
    int32_t setCount;
  };
  const SCase cases[] = {
      {-2, 5, 3, 0, 3},   // the part below 0 is cut off
      {12, 5, -2, 0, 0},  // beyond the end: nothing, and a negative answer
      {3, 100, 7, 3, 7},  //
      {2, 0, 0, 0, 0},    //
      {INT32_MIN, INT32_MAX, -1, 0, 0},
  };
  for (const SCase& c : cases) {
    CArrayBench b;
    const int32_t a = b.NewInts(Ints(10, 0));
    EXPECT_EQ(b.Call("FillRange", b.With(a).Int(c.start).Int(c.n).Int(1)).GetValue(), c.result) << c.start;
    Ints expected(10, 0);
    // A setCount of 0 leaves the expected array all zeros, so the zero and negative answers must
    // also leave the array untouched.
    for (int32_t i = c.firstSet; i < c.firstSet + c.setCount; ++i)
      expected[size_t(i)] = 1;
    EXPECT_EQ(b.Ints(a), expected) << c.start;
  }
}

// Each case calls CopyRange(destination start d, source array, source start s, count n) on an
// array that is its own source. Clipping one side shifts the other by the same amount: s -2 with n
// 4 keeps only source 0..1 and writes it to 2..3, giving [1 2 1 2 5]; d -1 with n 3 keeps
// destination 0..1 and moves the source to 1..2, giving [2 3 3 4 5].
TEST(ArrayLib, CopyRangeClampsBothRangesAndHandlesOverlap) {
  struct SCase {
    const char* what;
    int32_t d;
    int32_t s;
    int32_t n;
    int32_t result;
    Ints after;
  };
  // Within one array [1 2 3 4 5].
  const SCase cases[] = {
      {"moved up one place", 1, 0, 4, 4, {1, 1, 2, 3, 4}},
      {"moved down one place", 0, 1, 4, 4, {2, 3, 4, 5, 5}},
      {"moved up over its end", 2, 0, 5, 3, {1, 2, 1, 2, 3}},
      {"negative source start", 0, -2, 4, 2, {1, 2, 1, 2, 5}},
      {"negative destination start", -1, 0, 3, 2, {2, 3, 3, 4, 5}},
      {"nothing left", 5, 0, 3, 0, {1, 2, 3, 4, 5}},
      {"source beyond its end", 0, 7, 2, -2, {1, 2, 3, 4, 5}},
  };
  for (const SCase& c : cases) {
    CArrayBench b;
    const int32_t a = b.NewInts({1, 2, 3, 4, 5});
    const CHLLValue result =
        b.Call("CopyRange", b.With(a).Int(c.d).Page(arraytest::RefArray(CObjType(10)), a).Int(c.s).Int(c.n));
    EXPECT_EQ(result.GetValue(), c.result) << c.what;
    EXPECT_EQ(b.Ints(a), c.after) << c.what;
  }
}

TEST(ArrayLib, CopyFunctionsNeverResizeTheDestination) {
  CArrayBench b;
  const CObjType ref = arraytest::RefArray(CObjType(10));
  const int32_t longer = b.NewInts({1, 2, 3, 4, 5, 6});
  const int32_t dest = b.NewInts({0, 0, 0});
  // Copy is expected to move only as many elements as the shorter array holds: six into three
  // copies 3.
  EXPECT_EQ(b.Call("Copy", b.With(dest).Page(ref, longer)).GetValue(), 3);
  EXPECT_EQ(b.Ints(dest), (Ints{1, 2, 3}));

  const int32_t three = b.NewInts({7, 8, 9});
  const int32_t five = b.NewInts({0, 0, 0, 0, 0});
  // CopyFrom asks for 5 elements from source start 1, but only elements 1..2 exist, so 8 and 9
  // land at 0..1 and the answer is 2. CopyTo then writes at destination start 3, where five
  // elements leave room for just two, so 7 and 8 fill 3..4.
  EXPECT_EQ(b.Call("CopyFrom", b.With(five).Page(ref, three).Int(1).Int(5)).GetValue(), 2);
  EXPECT_EQ(b.Ints(five), (Ints{8, 9, 0, 0, 0}));
  EXPECT_EQ(b.Call("CopyTo", b.With(five).Int(3).Page(ref, three)).GetValue(), 2);
  EXPECT_EQ(b.Ints(five), (Ints{8, 9, 0, 7, 8}));

  // Appending an array to itself must copy the three elements it had before it began to grow.
  b.Call("Append", b.With(three).Page(ref, three));
  EXPECT_EQ(b.Ints(three), (Ints{7, 8, 9, 7, 8, 9})) << "an array appended to itself doubles";
  b.Call("AllocCopy", b.With(three).Page(ref, three));
  EXPECT_EQ(b.Ints(three), (Ints{7, 8, 9, 7, 8, 9})) << "a copy of itself keeps the array";
  // Unlike the copies above, AllocCopy sizes the destination to the source: dest goes from three
  // elements to six.
  b.Call("AllocCopy", b.With(dest).Page(ref, three));
  EXPECT_EQ(b.Ints(dest), (Ints{7, 8, 9, 7, 8, 9}));
  EXPECT_TRUE(b.NothingShown());
}

// The page count is taken once both arrays exist. The calls then trace [a b c d] to [a a b c] by
// CopyRange, to six elements by Append, to [first a a b c x y] by Insert and to [first b c x y] by
// Erase; four elements become five, so exactly one more page means every overwritten or erased
// text gave its page back.
TEST(ArrayLib, StringElementsCopyByTextWithoutLosingPages) {
  CArrayBench b;
  const int32_t a = b.NewTexts({"a", "b", "c", "d"});
  const int32_t other = b.NewTexts({"x", "y"});
  const int32_t pages = b.h.Pages().CountPages();
  b.Call("CopyRange", b.With(a).Int(1).Page(arraytest::RefArray(CObjType(12)), a).Int(0).Int(3));
  EXPECT_EQ(b.Texts(a), (std::vector<std::string>{"a", "a", "b", "c"}));
  b.Call("Append", b.With(a).Page(arraytest::RefArray(CObjType(12)), other));
  b.Call("Insert", b.With(a).Int(0).String("first"));
  b.Call("Erase", b.With(a).Int(1).Int(2));
  EXPECT_EQ(b.Texts(a), (std::vector<std::string>{"first", "b", "c", "x", "y"}));
  b.Call("Reverse", b.With(a));
  EXPECT_EQ(b.Texts(a), (std::vector<std::string>{"y", "x", "c", "b", "first"}));
  EXPECT_EQ(b.h.Pages().CountPages(), pages + 1) << "one more element, one more string page, nothing leaked";
}

TEST(ArrayLib, AtAndFriendsReferToElementsOrAnswerAnEmptyReference) {
  CArrayBench b;
  const int32_t a = b.NewInts({4, 5, 6});
  const CHLLValue at = b.Call("At", b.With(a).Int(1));
  // At answers a reference of the element type's reference kind, holding the array's page and the
  // element's index as its slot.
  EXPECT_EQ(at.GetType(), qeb43vm::kTypeRefInt);
  EXPECT_EQ(at.GetPage(), a);
  EXPECT_EQ(at.GetSlot(), 1);
  EXPECT_EQ(b.Call("Back", b.With(a)).GetSlot(), 2);
  // Both out-of-range indices, one below 0 and one at Numof, are expected to give a reference of
  // the same type whose page is -1.
  for (const CHLLValue& empty : {b.Call("At", b.With(a).Int(-1)), b.Call("At", b.With(a).Int(3))}) {
    EXPECT_EQ(empty.GetType(), qeb43vm::kTypeRefInt);
    EXPECT_EQ(empty.GetPage(), -1);
  }
  // For an array with no elements, Back still answers the element's reference type, here the float
  // one, with page -1.
  const int32_t none = b.NewArray(CObjType(qeb43vm::kTypeFloat));
  const CHLLValue back = b.Call("Back", b.With(none));
  EXPECT_EQ(back.GetType(), qeb43vm::kTypeRefFloat);
  EXPECT_EQ(back.GetPage(), -1);
  EXPECT_TRUE(b.NothingShown());

  const int32_t texts = b.NewTexts({"p", "q"});
  const CHLLValue text = b.Call("Front", b.With(texts));
  EXPECT_EQ(text.GetType(), qeb43vm::kTypeRefString);
  // For a string element, the reference's page is the text's own page, which PageText reads back
  // as "p".
  EXPECT_EQ(b.h.PageText(text.GetPage()), "p") << "a string element is referred to by its own page";
}

// The element type here is itself an array type. PushBack is expected to append a default element
// and then show the message instead of storing the 3; GetRefArray answers none for such elements.
TEST(ArrayLib, ArraysOfArraysCannotTakeValuesOrReferenceArrays) {
  CArrayBench b;
  CObjType inner(qeb43vm::kTypeArray);
  inner.AddSubType(CObjType(qeb43vm::kTypeInt));
  const int32_t a = b.NewArray(inner);
  b.Call("PushBack", b.With(a).Int(3));
  EXPECT_EQ(b.Array(a).Numof(), 1) << "the default element stays appended";
  EXPECT_TRUE(b.Shown(SJIS("コピー出来ない型【 79 】です")));
  EXPECT_TRUE(b.Call("GetRefArray", b.With(a)).IsNone());
}

// GetRefArray answers a new array page; each of its elements holds two words, the array's page and
// the element's slot, so element 2 reads [a, 2].
TEST(ArrayLib, RefArraySharesTheElements) {
  CArrayBench b;
  const int32_t a = b.NewInts({1, 2, 3});
  const CHLLValue refs = b.Call("GetRefArray", b.With(a));
  ASSERT_EQ(refs.GetType(), qeb43vm::kTypeArray);
  qeb43vm::CArrayPage& view = b.Array(refs.GetPage());
  ASSERT_EQ(view.Numof(), 3);
  EXPECT_EQ(view.ElementWords(2)[0], a);
  EXPECT_EQ(view.ElementWords(2)[1], 2) << "element 2 refers to slot 2 of the array";
}

TEST(ArrayLib, EmplaceBackAppendsAndRefersToTheNewElement) {
  CArrayBench b;
  // EmplaceBack on [1] appends a default 0 and answers a reference to slot 1, the new element.
  const int32_t a = b.NewInts({1});
  const CHLLValue ref = b.Call("EmplaceBack", b.With(a));
  EXPECT_EQ(b.Ints(a), (Ints{1, 0}));
  EXPECT_EQ(ref.GetType(), qeb43vm::kTypeRefInt);
  EXPECT_EQ(ref.GetSlot(), 1);

  // For elements of a MakeWrap type, EmplaceBack answers none and shows a message, yet the element
  // it appended remains.
  const int32_t wraps = b.NewArray(CObjType::MakeWrap(CObjType(qeb43vm::kTypeInt)));
  EXPECT_TRUE(b.Call("EmplaceBack", b.With(wraps)).IsNone());
  EXPECT_EQ(b.Array(wraps).Numof(), 1) << "the element stays appended";
  EXPECT_TRUE(b.Shown(SJIS("アドレス型配列は参照取得【 EmplaceBack 】を呼び出せません")));
}

// Each optional element takes two words, value first and null level second, as GetNullLevel reads
// it. A plain int argument is stored as a present value, and a typed argument keeps both of its
// words, so {17, 0} stores 17 with null level 0.
TEST(ArrayLib, OptionalElementsTakeTheStateAndTheContainedValue) {
  CArrayBench b;
  CObjType optionalInt(qeb43vm::kTypeOption);
  optionalInt.AddSubType(CObjType(qeb43vm::kTypeInt));
  const int32_t a = b.NewArray(optionalInt);
  b.Call("PushBack", b.With(a).Int(42));
  b.Call("PushBack", b.With(a).Typed(optionalInt, {0, 1}));  // an empty optional argument
  b.Call("PushBack", b.With(a).Typed(optionalInt, {17, 0}));
  ASSERT_EQ(b.Array(a).Numof(), 3);
  EXPECT_EQ(b.Array(a).ElementWords(0)[0], 42);
  EXPECT_EQ(b.Array(a).GetNullLevel(0), 0);
  EXPECT_NE(b.Array(a).GetNullLevel(1), 0);
  EXPECT_EQ(b.Array(a).ElementWords(2)[0], 17);
  EXPECT_EQ(b.Array(a).GetNullLevel(2), 0);
  const CHLLValue ref = b.Call("At", b.With(a).Int(2));
  EXPECT_EQ(ref.GetType(), qeb43vm::kTypeRefOption);
  // The slot counts words, not elements: element 2, at two words each, starts at word 4.
  EXPECT_EQ(ref.GetSlot(), 4) << "element 2 of two words each";
}

TEST(ArrayLib, ShuffleIsThePermutationOfItsSeed) {
  // Element j changes place with element w mod (j + 1), w the generator's
  // next word, for j from 1 up.
  Ints reference(20);
  std::iota(reference.begin(), reference.end(), 0);
  math::CRand521 random;
  random.Seed(1234);
  // j runs from 1 to 19, drawing 19 words; w mod (j + 1) lies in 0..j, so a swap may leave element
  // j where it is.
  for (size_t j = 1; j < reference.size(); ++j)
    std::swap(reference[j], reference[random.NextWord() % uint32_t(j + 1)]);

  CArrayBench b;
  const Ints ordered = [] {
    Ints v(20);
    std::iota(v.begin(), v.end(), 0);
    return v;
  }();
  // Four identical arrays. First and second both matching the reference shows that each call with
  // seed 1234 starts the generator afresh rather than continuing one sequence.
  const int32_t first = b.NewInts(ordered);
  const int32_t second = b.NewInts(ordered);
  const int32_t other = b.NewInts(ordered);
  const int32_t clock = b.NewInts(ordered);
  b.Call("Shuffle", b.With(first).Int(1234));
  b.Call("Shuffle", b.With(second).Int(1234));
  b.Call("Shuffle", b.With(other).Int(1235));
  b.Call("Shuffle", b.With(clock).Int(-1));
  EXPECT_EQ(b.Ints(first), reference);
  EXPECT_EQ(b.Ints(second), reference);
  // This check rests on seed 1235 giving a different order for these twenty elements.
  EXPECT_NE(b.Ints(other), reference);
  Ints fromClock = b.Ints(clock);
  std::sort(fromClock.begin(), fromClock.end());
  EXPECT_EQ(fromClock, ordered) << "a negative seed takes the clock; still a permutation";
  // A single element gives the loop no j to run, so Shuffle must leave it as it is.
  const int32_t one = b.NewInts({5});
  b.Call("Shuffle", b.With(one).Int(1));
  EXPECT_EQ(b.Ints(one), Ints{5});
}

// Passes when no call crashes. Every row with a handler gets a page of -1, then a string page
// where an array is expected, each followed by three ints; no result is checked.
TEST(ArrayLib, ArgumentsThatNameNoArrayAreHarmless) {
  CArrayBench b;
  for (size_t index = 0; index < arraylib::ArrayLibrary().rows.size(); ++index) {
    if (!arraylib::ArrayLibrary().rows[index].handler)
      continue;
    for (int32_t page : {-1, b.h.NewString("not an array")}) {
      auto args = b.h.Args().Page(arraytest::RefArray(CObjType(10)), page).Int(1).Int(2).Int(3).Build();
      b.h.Call(arraylib::ArrayDispatcher, int(index), args);
    }
  }
}

}  // namespace
