// The Array library's built-in rules on the dispatcher harness: sorting
// (against the insertion sort the rules define), linear and bisection
// searches, Min and Max, comparing and removing duplicates, and the
// messages of element types without a rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "base/sjis.h"
#include "tests/scriptlibs/builtin/arraytest.h"
#include "tests/support/pagefixtures.h"
#include "vm/pages/stringpage.h"

namespace {

using arraytest::CArrayBench;
using qeb43vm::CHLLValue;
using qeb43vm::CObjType;
using Ints = std::vector<int32_t>;
using Texts = std::vector<std::string>;

// A quiet NaN compares false against every value, itself included, which is what the float cases
// rely on.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Floats are compared through their bits, so that 0 and -0 count as different and a NaN equals
// itself in the ASSERT_EQ checks.
uint32_t Bits(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return bits;
}

// The insertion sort of the rules, literally: ascending moves element j
// down while it comes before its neighbour; descending while it does not.
template <class T, class Before>
void ReferenceInsertionSort(std::vector<T>& values, bool descending, Before before) {
  // Ascending moves element j down while before(j, j-1) holds; descending moves it while that does
  // not hold, which includes equal pairs. So descending [0, -0] swaps to [-0, 0], because
  // before(-0, 0) is false: equal elements keep their order ascending but come out reversed
  // descending.
  for (size_t i = 1; i < values.size(); ++i) {
    for (size_t j = i; j > 0; --j) {
      if (before(values[j], values[j - 1]) == descending)
        break;
      std::swap(values[j], values[j - 1]);
    }
  }
}

TEST(ArraySort, IntsSortInPlaceAndAnswerTheArray) {
  CArrayBench b;
  const int32_t a = b.NewInts({3, 1, 2});
  // Sort answers a reference to the same array page it sorted in place.
  const CHLLValue result = b.Call("Sort", b.With(a));
  EXPECT_EQ(b.Ints(a), (Ints{1, 2, 3}));
  EXPECT_EQ(result.GetType(), qeb43vm::kTypeRefArray);
  EXPECT_EQ(result.GetPage(), a);
  b.Call("SortDescending", b.With(a));
  EXPECT_EQ(b.Ints(a), (Ints{3, 2, 1}));
  // With INT32_MIN and INT32_MAX present, an ordering by subtraction would overflow; the expected
  // order needs plain comparison.
  const int32_t q = b.NewInts({5, INT32_MIN, 7, -1, 5, INT32_MAX, 0});
  b.Call("QuickSort", b.With(q));
  EXPECT_EQ(b.Ints(q), (Ints{INT32_MIN, -1, 0, 5, 5, 7, INT32_MAX}));
  EXPECT_TRUE(b.NothingShown());
}

TEST(ArraySort, FloatsLeaveTheOrderOfTheInsertionSort) {
  // Equal floats with different bits (0 and -0) show stability; NaN makes
  // the rule no ordering at all.  Every array must end as the insertion
  // sort of the rule leaves it.
  const float pool[] = {1.0f, 0.0f, -0.0f, 2.0f, -3.0f, 0.0f, kNaN};
  // A fixed seed makes the 300 rounds repeat exactly; array sizes run from 0 to 8.
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::vector<float> values(size_t(random() % 9));
    // The first 150 rounds draw from the first six entries and leave NaN out; later rounds may
    // include it.
    const size_t poolSize = round < 150 ? 6 : 7;  // the second half with NaN
    for (float& v : values)
      v = pool[random() % poolSize];
    for (bool descending : {false, true}) {
      CArrayBench b;
      const int32_t a = b.NewFloats(values);
      b.Call(descending ? "SortDescending" : "Sort", b.With(a));
      std::vector<float> expected = values;
      ReferenceInsertionSort(expected, descending, [](float x, float y) { return x < y; });
      const std::vector<float> got = b.Floats(a);
      ASSERT_EQ(got.size(), expected.size());
      for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(Bits(got[i]), Bits(expected[i])) << "round " << round << " descending " << descending << " at " << i;
    }
  }
}

TEST(ArraySort, TextsSortByBytesAndKeepEqualTextsInInsertionOrder) {
  // "a" appears twice, so equal texts occur; the empty text and the case pair give further byte
  // orderings.
  const char* pool[] = {"", "a", "b", "ab", "\x82\xa0", "B", "a"};
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    Texts texts(size_t(random() % 8));
    for (std::string& t : texts)
      t = pool[random() % 7];
    for (bool descending : {false, true}) {
      CArrayBench b;
      const int32_t a = b.NewTexts(texts);
      // (text, page) pairs: equal texts are told apart by their pages.
      std::vector<std::pair<std::string, int32_t>> expected;
      // ElementWords(i)[0] is the page of string element i, the only thing that tells equal texts
      // apart.
      for (int32_t i = 0; i < int32_t(texts.size()); ++i)
        expected.emplace_back(texts[size_t(i)], b.Array(a).ElementWords(i)[0]);
      // strcmp compares bytes as unsigned char; the expected pages follow the insertion sort under
      // that rule.
      ReferenceInsertionSort(expected, descending, [](const auto& x, const auto& y) {
        return std::strcmp(x.first.c_str(), y.first.c_str()) < 0;
      });
      b.Call(descending ? "SortDescending" : "Sort", b.With(a));
      for (int32_t i = 0; i < int32_t(texts.size()); ++i)
        ASSERT_EQ(b.Array(a).ElementWords(i)[0], expected[size_t(i)].second) << "round " << round << " at " << i;
    }
  }
}

// Sizes up to 299 with values in -20..19 give many duplicates; equal ints cannot be told apart, so
// std::sort serves as the reference.
TEST(ArraySort, QuickSortMatchesStdSortOnInts) {
  std::mt19937 random(3);
  for (int round = 0; round < 50; ++round) {
    Ints values(size_t(random() % 300));
    for (int32_t& v : values)
      v = int32_t(random() % 40) - 20;
    CArrayBench b;
    const int32_t a = b.NewInts(values);
    b.Call("QuickSort", b.With(a));
    std::sort(values.begin(), values.end());
    ASSERT_EQ(b.Ints(a), values) << round;
  }
}

class ArrayStructs : public ::testing::Test {
protected:
  // Three structs; their pages tell them apart.
  int32_t MakeStructs() {
    // Registers struct S with one int field v and creates a three-element array of it; pages keeps
    // the element words, read as ints.
    const int32_t s = b.h.Host().AddStruct("S", pagefixtures::Vars({{"v", pagefixtures::Int()}}));
    const int32_t a = b.NewArray(CObjType(qeb43vm::kTypeStruct, s), 3);
    pages = b.Ints(a);
    return a;
  }
  CArrayBench b;
  Ints pages;
};

TEST_F(ArrayStructs, SortShowsItsMessageAndKeepsTheOrder) {
  const int32_t a = MakeStructs();
  // Sort keeps the order, as the insertion sort does when the rule answers false for every pair.
  b.Call("Sort", b.With(a));
  EXPECT_EQ(b.Ints(a), pages);
  EXPECT_TRUE(b.Shown(SJIS("配列ソート出来ない型【 13 】です")));
  // The negated rule always holds: every element moves to the front.
  b.Call("SortDescending", b.With(a));
  EXPECT_EQ(b.Ints(a), (Ints{pages[2], pages[1], pages[0]}));
  // QuickSort is only required to keep the same pages; their order is not checked.
  b.Call("QuickSort", b.With(a));
  Ints sorted = b.Ints(a);
  std::sort(sorted.begin(), sorted.end());
  std::sort(pages.begin(), pages.end());
  EXPECT_EQ(sorted, pages) << "the partition exchanges elements but loses none";
}

TEST_F(ArrayStructs, SearchesAndComparisonsShowTheirMessages) {
  const int32_t a = MakeStructs();
  EXPECT_EQ(b.Call("Find", b.With(a).Int(0)).GetValue(), -1);
  EXPECT_TRUE(b.Shown(SJIS("配列検索出来ない型【 13 】です")));
  // Clearing the capture means later checks see only messages from the calls after it.
  b.capture.Clear();
  // LowerBound 0 and UpperBound 3 fit a rule that is false for every pair: no element comes before
  // the sought value, and none comes after it.
  EXPECT_EQ(b.Call("LowerBound", b.With(a).Int(0)).GetValue(), 0);
  EXPECT_EQ(b.Call("UpperBound", b.With(a).Int(0)).GetValue(), 3);
  b.capture.Clear();
  // Three elements against two: Equal answers 0 from the counts alone, so no message is expected.
  const int32_t other = b.NewArray(CObjType(qeb43vm::kTypeStruct, 0), 2);
  EXPECT_EQ(b.Call("Equal", b.With(a).Page(arraytest::RefArray(CObjType(13, 0)), other)).GetValue(), 0);
  EXPECT_TRUE(b.NothingShown()) << "different counts are not compared";
  b.Call("Unique", b.With(a));
  EXPECT_TRUE(b.Shown(SJIS("配列比較出来ない型【 13 】です")));
  EXPECT_EQ(b.Array(a).Numof(), 3);
  b.capture.Clear();
  // With no ordering, Min keeps the first element and Max the last, which fits first smallest and
  // last largest when nothing compares.
  EXPECT_EQ(b.Call("Min", b.With(a)).GetPage(), pages[0]) << "Min of an unordered array is the first";
  EXPECT_EQ(b.Call("Max", b.With(a)).GetPage(), pages[2]) << "Max the last";
  EXPECT_TRUE(b.Shown(SJIS("配列ソート出来ない型【 13 】です")));
}

TEST(ArraySearch, LinearSearchesScanTheirRanges) {
  CArrayBench b;
  // Value 7 at index 1 and 4.
  const int32_t a = b.NewInts({0, 7, 0, 0, 7, 0});
  struct SCase {
    const char* name;
    int32_t start;
    int32_t end;
    int32_t result;
  };
  const SCase cases[] = {
      {"FindRange", 2, 4, -1},       // end not included
      {"FindLastRange", 2, 4, 4},    // end included
      {"FindRange", -5, 99, 1},      //
      {"FindLastRange", -5, 99, 4},  //
      {"FindLastRange", 2, 3, -1},   //
      {"FindRange", 5, 2, -1},       // an empty range
  };
  // Arguments are start, end and the sought value 7. Range -5..99 covers the whole array;
  // FindLastRange over 2..3 meets only zeros.
  for (const SCase& c : cases)
    EXPECT_EQ(b.Call(c.name, b.With(a).Int(c.start).Int(c.end).Int(7)).GetValue(), c.result)
        << c.name << " " << c.start << " " << c.end;
  EXPECT_EQ(b.Call("Find", b.With(a).Int(7)).GetValue(), 1);
  EXPECT_EQ(b.Call("FindLast", b.With(a).Int(7)).GetValue(), 4);
  EXPECT_EQ(b.Call("Exist", b.With(a).Int(8)).GetValue(), 0);

  const int32_t floats = b.NewFloats({1.0f, kNaN, -0.0f});
  // 0.0f finds the -0 at index 2, because the two compare equal.
  EXPECT_EQ(b.Call("Find", b.With(floats).Float(kNaN)).GetValue(), -1) << "NaN equals nothing";
  EXPECT_EQ(b.Call("Find", b.With(floats).Float(0.0f)).GetValue(), 2);
  const int32_t texts = b.NewTexts({"ab", "a", "abc"});
  // "a" matches index 1, not the "ab" that starts with it.
  EXPECT_EQ(b.Call("Find", b.With(texts).String("a")).GetValue(), 1) << "texts match by length and bytes";
  const int32_t bools = b.NewArray(CObjType(qeb43vm::kTypeBool), 2);
  // SetInt stores a raw 5 into a bool element, and Find with true is expected to match it.
  b.Array(bools).SetInt(1, 5);
  EXPECT_EQ(b.Call("Find", b.With(bools).Bool(true)).GetValue(), 1) << "a stored 5 is true";
  EXPECT_TRUE(b.NothingShown());
}

TEST(ArraySearch, BisectionFindsBoundsByThePositionRule) {
  struct SCase {
    Ints values;
    int32_t sought;
    int32_t lower;
    int32_t upper;
    int32_t exact;  // -2: any index holding the value
  };
  // An empty array gives 0 for both bounds and -1 for BinarySearch; 9, above every value of the
  // first array, gives 5 for both, its element count.
  const SCase cases[] = {
      {{1, 3, 5, 5, 7}, 5, 2, 4, -2},          {{1, 3, 5, 5, 7}, 4, 2, 2, -1},
      {{1, 3, 5, 5, 7}, 9, 5, 5, -1},          {{}, 5, 0, 0, -1},
      {{INT32_MIN, 1, 2}, 1, 1, 2, 1},  // no wrap-around in the comparison
      {{INT32_MIN, 1, 2}, INT32_MIN, 0, 1, 0},
  };
  for (const SCase& c : cases) {
    CArrayBench b;
    const int32_t a = b.NewInts(c.values);
    EXPECT_EQ(b.Call("LowerBound", b.With(a).Int(c.sought)).GetValue(), c.lower) << c.sought;
    EXPECT_EQ(b.Call("UpperBound", b.With(a).Int(c.sought)).GetValue(), c.upper) << c.sought;
    const int32_t exact = b.Call("BinarySearch", b.With(a).Int(c.sought)).GetValue();
    // Where the value occurs twice, either index may be answered, so only the value found there is
    // checked.
    if (c.exact == -2)
      EXPECT_EQ(c.values[size_t(exact)], c.sought);
    else
      EXPECT_EQ(exact, c.exact) << c.sought;
  }
  CArrayBench b;
  const int32_t texts = b.NewTexts({"a", "ab", "ab", "abc", "b"});
  // Texts order by bytes with a shorter prefix first ("a" < "ab" < "abc" < "b"), so "ab" spans
  // indices 1..2.
  EXPECT_EQ(b.Call("LowerBound", b.With(texts).String("ab")).GetValue(), 1) << "the shorter text comes first";
  EXPECT_EQ(b.Call("UpperBound", b.With(texts).String("ab")).GetValue(), 3);
  const int32_t floats = b.NewFloats({-1.0f, 0.5f, 0.5f, 2.0f});
  EXPECT_EQ(b.Call("UpperBound", b.With(floats).Float(0.5f)).GetValue(), 3);
}

TEST(ArraySearch, MinAndMaxPickTheFirstSmallestAndTheLastLargest) {
  CArrayBench b;
  const int32_t a = b.NewInts({2, 5, 5});
  // Of equal largest values, Max answers the later one, slot 2; of equal smallest values, Min
  // answers slot 0.
  EXPECT_EQ(b.Call("Max", b.With(a)).GetSlot(), 2);
  const int32_t ones = b.NewInts({1, 1});
  EXPECT_EQ(b.Call("Min", b.With(ones)).GetSlot(), 0);
  // For an empty array, Min answers an int reference with page -1.
  const int32_t empty = b.NewArray(CObjType(qeb43vm::kTypeInt));
  const CHLLValue none = b.Call("Min", b.With(empty));
  EXPECT_EQ(none.GetType(), qeb43vm::kTypeRefInt);
  EXPECT_EQ(none.GetPage(), -1);
  const int32_t texts = b.NewTexts({"b", "c", "a"});
  // Max of texts answers the page of the "c" element itself.
  EXPECT_EQ(b.h.PageText(b.Call("Max", b.With(texts)).GetPage()), "c");
}

TEST(ArrayCompare, EqualUniqueAndEraseEach) {
  CArrayBench b;
  const CObjType ref = arraytest::RefArray(CObjType(10));
  const int32_t empty1 = b.NewArray(CObjType(qeb43vm::kTypeInt));
  const int32_t empty2 = b.NewArray(CObjType(qeb43vm::kTypeInt));
  // Two empty arrays are equal; [1 2] against an empty array differs by count.
  EXPECT_EQ(b.Call("Equal", b.With(empty1).Page(ref, empty2)).GetValue(), 1);
  const int32_t a = b.NewInts({1, 2});
  const int32_t c = b.NewInts({1, 2});
  const int32_t d = b.NewInts({1, 3});
  EXPECT_EQ(b.Call("Equal", b.With(a).Page(ref, c)).GetValue(), 1);
  EXPECT_EQ(b.Call("Equal", b.With(a).Page(ref, d)).GetValue(), 0);
  EXPECT_EQ(b.Call("Equal", b.With(a).Page(ref, empty1)).GetValue(), 0);

  const int32_t texts = b.NewTexts({"a", "b", "a", "c", "b"});
  // Unique keeps the first of each text even when duplicates are not adjacent: [a b a c b] becomes
  // [a b c].
  b.Call("Unique", b.With(texts));
  EXPECT_EQ(b.Texts(texts), (Texts{"a", "b", "c"}));
  const int32_t floats = b.NewFloats({kNaN, 0.0f, kNaN, -0.0f, 1.0f});
  b.Call("Unique", b.With(floats));
  // Five floats become four: the two NaN elements never compare equal, so both stay, while -0
  // equals 0 and is removed.
  EXPECT_EQ(b.Array(floats).Numof(), 4) << "NaN elements all stay; 0 and -0 are equal";

  const int32_t from = b.NewInts({1, 2, 1, 3});
  const int32_t ones = b.NewInts({1, 1});
  // EraseEach removes every element equal to any element of the second array and answers 1 when it
  // removed something: [1 2 1 3] less {1, 1} leaves [2 3], and an empty second array removes
  // nothing and answers 0.
  EXPECT_EQ(b.Call("EraseEach", b.With(from).Page(ref, ones)).GetValue(), 1);
  EXPECT_EQ(b.Ints(from), (Ints{2, 3}));
  EXPECT_EQ(b.Call("EraseEach", b.With(from).Page(ref, empty1)).GetValue(), 0);
  // Only the answer is checked when an array is erased from itself.
  EXPECT_EQ(b.Call("EraseEach", b.With(from).Page(ref, from)).GetValue(), 1) << "erasing an array from itself";
  EXPECT_TRUE(b.NothingShown());
}

TEST(ArrayCompare, ElementsOfAnotherTypeAreReadWithTheGettersMessage) {
  CArrayBench b;
  const int32_t ints = b.NewInts({0});
  const int32_t floats = b.NewFloats({0.0f});
  // Comparing an int array with a float array reads the float element through the getter, which
  // fails and shows a message naming the page, index 0 and element count 1.
  EXPECT_EQ(b.Call("Equal", b.With(ints).Page(arraytest::RefArray(CObjType(11)), floats)).GetValue(), 1)
      << "the failed read answers 0, which the int 0 equals";
  EXPECT_TRUE(b.Shown(SJIS("配列要素の取得に失敗しました\n(Page : ") + std::to_string(floats) +
                      SJIS(", Index : 0)\n要素数 = 1")));
}

}  // namespace
