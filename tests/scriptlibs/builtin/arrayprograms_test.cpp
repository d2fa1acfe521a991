// The Array library in assembled programs on a real machine: sorting and
// searching with script callbacks and with the built-in rules, overlapping
// copies, and callbacks that misbehave (orderings that are not strict,
// callbacks that shrink or free the array under the running function).
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/scriptlibs/builtin/builtinprogram.h"

namespace {

using builtinprogram::ArrayCall;
using builtinprogram::Compare;
using builtinprogram::Drop;
using builtinprogram::GlobalInts;
using builtinprogram::N;
using builtinprogram::PushBackInts;
using builtinprogram::PushGlobal;
using builtinprogram::PushMethod;
using builtinprogram::RunProgram;
using machinetest::StoreGlobal;
using Ints = std::vector<int32_t>;

// Script functions are numbered after the three every program has.
constexpr int kFirstFunction = 3;

// Globals are numbered in declaration order: xs 0, ys 1, zs 2, lower 3, upper 4, miss 5, lowerBy
// 6, upperBy 7, missBy 8, target 9. Position loads its argument a and subtracts target (global 9),
// so it answers a negative, zero or positive number as the element lies below, at or above target.
TEST(ArrayPrograms, SortAndSearchWithCallbacksAndBuiltInRules) {
  builtinprogram::CLibraries libraries;
  fakevmhost::CFakeVMHost host;
  // Less and Position are declared in that order, so they take the first two script function
  // numbers.
  const int less = kFirstFunction, position = kFirstFunction + 1;
  const std::string declarations = builtinlibsource::ArrayLibrary() +
                                   "global array<int> xs\nglobal array<int> ys\nglobal array<int> zs\n"
                                   "global int lower\nglobal int upper\nglobal int miss\nglobal int lowerBy\n"
                                   "global int upperBy\nglobal int missBy\nglobal int target\n" +
                                   Compare("Less", "IntLess") +
                                   "func Position int\n  arg int a\n  PushLocalPage\n  Push 0\n  Ref 1\n" +
                                   PushGlobal(9) + "  IntMinus\n  Return\nend\n";
  const Ints unsorted = {5, 3, 9, 1, 7, 3, -4};
  // SortBy and QuickSortBy run on the same unsorted values, which hold a duplicate 3 and a
  // negative -4; Drop discards the answer because both sort in place.
  std::string body = PushBackInts(0, unsorted) + ArrayCall("SortBy", 0, PushMethod(less)) + Drop();
  body += PushBackInts(1, unsorted) + ArrayCall("QuickSortBy", 1, PushMethod(less)) + Drop();
  body += PushBackInts(2, {7, 1, 5, 3, 5}) + ArrayCall("Sort", 2) + Drop();
  // zs must be sorted before the bisection searches run. On [1 3 5 5 7], the value 5 has lower
  // bound 2 and upper bound 4, and 4 is absent, so BinarySearch answers -1.
  body += ArrayCall("LowerBound", 2, "  Push 5\n", 1) + StoreGlobal(3);
  body += ArrayCall("UpperBound", 2, "  Push 5\n", 1) + StoreGlobal(4);
  body += ArrayCall("BinarySearch", 2, "  Push 4\n", 1) + StoreGlobal(5);
  // target must hold 5 before LowerBoundBy and UpperBoundBy call Position, and 4 before
  // BinarySearchBy, so the By searches face the same three questions as the built-in ones.
  body += "  Push 5\n" + StoreGlobal(9);
  body += ArrayCall("LowerBoundBy", 2, PushMethod(position)) + StoreGlobal(6);
  body += ArrayCall("UpperBoundBy", 2, PushMethod(position)) + StoreGlobal(7);
  body += "  Push 4\n" + StoreGlobal(9);
  body += ArrayCall("BinarySearchBy", 2, PushMethod(position)) + StoreGlobal(8);

  machinetest::VM vm = RunProgram(host, declarations, body);
  ASSERT_TRUE(vm);
  // Confirms the numbering: function 3 is the Less declared first.
  EXPECT_EQ(vm->Image().GetFunction(less)->name, "Less");
  Ints sorted = unsorted;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(GlobalInts(vm, 0), sorted);
  EXPECT_EQ(GlobalInts(vm, 1), sorted);
  EXPECT_EQ(GlobalInts(vm, 2), (Ints{1, 3, 5, 5, 7}));
  EXPECT_EQ(machinetest::Int(vm, "lower"), 2);
  EXPECT_EQ(machinetest::Int(vm, "upper"), 4);
  EXPECT_EQ(machinetest::Int(vm, "miss"), -1);
  EXPECT_EQ(machinetest::Int(vm, "lowerBy"), 2);
  EXPECT_EQ(machinetest::Int(vm, "upperBy"), 4);
  EXPECT_EQ(machinetest::Int(vm, "missBy"), -1);
}

TEST(ArrayPrograms, ConditionsFilterSelectAndCount) {
  builtinprogram::CLibraries libraries;
  fakevmhost::CFakeVMHost host;
  // IsEven increments global 5 (asked) on each call, then answers a % 2 == 0. Globals: xs 0, ys 1,
  // empty 2, count 3, all 4, asked 5, first 6.
  const int isEven = kFirstFunction;
  const std::string declarations =
      builtinlibsource::ArrayLibrary() +
      "global array<int> xs\nglobal array<int> ys\nglobal array<int> empty\n"
      "global int count\nglobal int all\nglobal int asked\nglobal int first\n"
      "func IsEven bool\n  arg int a\n  PushGlobalPage\n  Push 5\n  VariableInc\n"
      "  PushLocalPage\n  Push 0\n  Ref 1\n  Push 2\n  IntModulus\n  Push 0\n  IntEqual\n  Return\nend\n";
  std::string body = PushBackInts(0, {1, 2, 3, 4});
  // Select's new array is copied into ys, then the stack's reference goes.
  body += ArrayCall("Select", 0, PushMethod(isEven)) +
          "  PushGlobalPage\n  Push 1\n  Rotate 3 2\n  ArrayAssign\n  PageDec\n";
  // CountIf over [1 2 3 4] finds the two even values.
  body += ArrayCall("CountIf", 0, PushMethod(isEven)) + StoreGlobal(3);
  // asked is reset here, so the calls made by Select and CountIf are not counted.
  body += "  Push 0\n" + StoreGlobal(5);
  // AllOf over the never-filled array in global 2 is expected to answer 1 without calling IsEven.
  body += ArrayCall("AllOf", 2, PushMethod(isEven)) + StoreGlobal(4);
  // FindIf must run before Filter changes xs; on the original [1 2 3 4], the first even value is
  // at index 1.
  body += ArrayCall("FindIf", 0, PushMethod(isEven)) + StoreGlobal(6);
  body += ArrayCall("Filter", 0, PushMethod(isEven)) + Drop();

  machinetest::VM vm = RunProgram(host, declarations, body);
  ASSERT_TRUE(vm);
  EXPECT_EQ(GlobalInts(vm, 1), (Ints{2, 4})) << "Select answers a new array";
  EXPECT_EQ(GlobalInts(vm, 0), (Ints{2, 4})) << "Filter keeps the matching elements";
  EXPECT_EQ(machinetest::Int(vm, "count"), 2);
  EXPECT_EQ(machinetest::Int(vm, "all"), 1) << "AllOf of an empty array";
  EXPECT_EQ(machinetest::Int(vm, "first"), 1);
  // Counted from the reset: FindIf asked 1 and 2, Filter each of 1..4 once.
  EXPECT_EQ(machinetest::Int(vm, "asked"), 6) << "AllOf of an empty array asks nothing";
}

TEST(ArrayPrograms, OverlappingCopyMovesTheRange) {
  builtinprogram::CLibraries libraries;
  fakevmhost::CFakeVMHost host;
  const std::string declarations =
      builtinlibsource::ArrayLibrary() + "global array<int> xs\nglobal array<int> ys\nglobal int n\nglobal int m\n";
  std::string body = PushBackInts(0, {1, 2, 3, 4, 5}) + PushBackInts(1, {1, 2, 3, 4, 5});
  // Arguments go in the order destination start, source array, source start, count. xs copies four
  // elements from 0 to 1 over itself, giving [1 1 2 3 4] and answer 4. ys asks for nine from 2,
  // but only 2..4 exist, so [3 4 5] lands at 0..2, giving [3 4 5 4 5] and answer 3.
  body += ArrayCall("CopyRange", 0, "  Push 1\n" + PushGlobal(0) + "  Push 0\n  Push 4\n") + StoreGlobal(2);
  body += ArrayCall("CopyRange", 1, "  Push 0\n" + PushGlobal(1) + "  Push 2\n  Push 9\n") + StoreGlobal(3);
  machinetest::VM vm = RunProgram(host, declarations, body);
  ASSERT_TRUE(vm);
  EXPECT_EQ(GlobalInts(vm, 0), (Ints{1, 1, 2, 3, 4}));
  EXPECT_EQ(machinetest::Int(vm, "n"), 4);
  EXPECT_EQ(GlobalInts(vm, 1), (Ints{3, 4, 5, 4, 5}));
  EXPECT_EQ(machinetest::Int(vm, "m"), 3);
}

TEST(ArrayPrograms, ShuffleFollowsTheSeed) {
  builtinprogram::CLibraries libraries;
  fakevmhost::CFakeVMHost host;
  const std::string declarations =
      builtinlibsource::ArrayLibrary() + "global array<int> xs\nglobal array<int> ys\nglobal array<int> zs\n";
  Ints values(32);
  for (int32_t i = 0; i < 32; ++i)
    values[size_t(i)] = i;
  std::string body = PushBackInts(0, values) + PushBackInts(1, values) + PushBackInts(2, values);
  // Seed 77 runs twice and seed 78 once, on three copies of 0..31. The checks need the two seed-77
  // results to be equal, seed 78 to differ, and seed 77 not to give the identity; sorting back to
  // 0..31 shows no element was lost or doubled.
  body += ArrayCall("Shuffle", 0, "  Push 77\n") + ArrayCall("Shuffle", 1, "  Push 77\n");
  body += ArrayCall("Shuffle", 2, "  Push 78\n");
  machinetest::VM vm = RunProgram(host, declarations, body);
  ASSERT_TRUE(vm);
  const Ints shuffled = GlobalInts(vm, 0);
  EXPECT_EQ(GlobalInts(vm, 1), shuffled) << "the same seed, the same permutation";
  EXPECT_NE(GlobalInts(vm, 2), shuffled);
  EXPECT_NE(shuffled, values);
  Ints sorted = shuffled;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, values);
}

TEST(ArrayPrograms, OrderingsThatAreNotStrictStillEndInsideTheArray) {
  struct SCase {
    const char* ordering;
    bool sorts;  // an ordering true for equal elements still sorts by insertion
  };
  // IntLessEqual is true for equal elements but still orders the values; IntNotEqual is no
  // ordering at all.
  for (const SCase c : {SCase{"IntLessEqual", true}, SCase{"IntNotEqual", false}}) {
    builtinprogram::CLibraries libraries;
    fakevmhost::CFakeVMHost host;
    // Always true: a callback that ignores its arguments.
    const std::string declarations =
        builtinlibsource::ArrayLibrary() + "global array<int> xs\nglobal array<int> ys\nglobal array<int> zs\n" +
        Compare("Ordering", c.ordering) + "func Always bool\n  arg int a\n  arg int b\n  Push 1\n  Return\nend\n";
    Ints values;
    // (i * 7) % 5 cycles through 0 2 4 1 3, so each of 0..4 appears eight times among the forty
    // values, giving many equal pairs.
    for (int i = 0; i < 40; ++i)
      values.push_back((i * 7) % 5);
    std::string body = PushBackInts(0, values) + PushBackInts(1, values) + PushBackInts(2, values);
    // Function 3 is Ordering and function 4 is Always. Global 2 is sorted twice with Always, which
    // answers true for every pair, including an element paired with itself.
    body += ArrayCall("QuickSortBy", 0, PushMethod(kFirstFunction)) + Drop();
    body += ArrayCall("SortBy", 1, PushMethod(kFirstFunction)) + Drop();
    body += ArrayCall("QuickSortBy", 2, PushMethod(kFirstFunction + 1)) + Drop();
    body += ArrayCall("SortBy", 2, PushMethod(kFirstFunction + 1)) + Drop();
    machinetest::VM vm = RunProgram(host, declarations, body, 500000);
    ASSERT_TRUE(vm);
    Ints sorted = values;
    std::sort(sorted.begin(), sorted.end());
    for (int g = 0; g < 3; ++g) {
      Ints got = GlobalInts(vm, g);
      // Only SortBy with IntLessEqual is expected to give sorted output; every global, in both
      // cases, must still hold the same multiset of values.
      if (g == 1 && c.sorts) {
        EXPECT_EQ(got, sorted) << c.ordering;
      }
      std::sort(got.begin(), got.end());
      EXPECT_EQ(got, sorted) << c.ordering << ": global " << g << " lost or gained elements";
    }
  }
}

TEST(ArrayPrograms, CallbacksThatShrinkTheArrayEndTheFunction) {
  // Every callback pops the array's last element (or frees the whole array)
  // before it answers; the function that asked must not look past the end.
  struct SCase {
    const char* function;
    const char* callback;  // PopLess, PopCondition, PopPosition, FreeLess
    const char* extra;     // arguments between the array and the callback
  };
  // FindLastIfRange gets start 0 and end 99, a range reaching far past the thirty elements the
  // array starts with.
  const SCase cases[] = {
      {"SortBy", "PopLess", ""},
      {"QuickSortBy", "PopLess", ""},
      {"QuickSortBy", "FreeLess", ""},
      {"SortBy", "FreeLess", ""},
      {"MinBy", "PopLess", ""},
      {"MaxBy", "FreeLess", ""},
      {"UniqueBy", "PopLess", ""},
      {"FindIf", "PopCondition", ""},
      {"FindLastIf", "PopCondition", ""},
      {"Filter", "PopCondition", ""},
      {"EraseAllIf", "PopCondition", ""},
      {"CountIf", "PopCondition", ""},
      {"Select", "PopCondition", ""},
      {"LowerBoundBy", "PopPosition", ""},
      {"BinarySearchBy", "PopPosition", ""},
      {"FindLastIfRange", "PopCondition", "  Push 0\n  Push 99\n"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " with " + c.callback);
    builtinprogram::CLibraries libraries;
    fakevmhost::CFakeVMHost host;
    const std::string pop = ArrayCall("PopBack", 0);
    const std::string free = ArrayCall("Free", 0);
    // Globals: xs 0, sink 1, finished 2. pop and free are program fragments that call PopBack and
    // Free on xs; PopCondition and PopPosition run pop before answering 0 and -1.
    const std::string declarations = builtinlibsource::ArrayLibrary() +
                                     "global array<int> xs\nglobal int sink\nglobal int finished\n" +
                                     Compare("PopLess", "IntLess", pop) + Compare("FreeLess", "IntLess", free) +
                                     "func PopCondition bool\n  arg int a\n" + pop + "  Push 0\n  Return\nend\n" +
                                     "func PopPosition int\n  arg int a\n" + pop + "  Push -1\n  Return\nend\n";
    // Callback numbers follow declaration order: PopLess 3, FreeLess 4, PopCondition 5,
    // PopPosition 6.
    const int number = std::string(c.callback) == "PopLess"        ? kFirstFunction
                       : std::string(c.callback) == "FreeLess"     ? kFirstFunction + 1
                       : std::string(c.callback) == "PopCondition" ? kFirstFunction + 2
                                                                   : kFirstFunction + 3;
    // Descending: every ordering question answers true, so a sort that
    // trusted its count would swap the element just popped.
    Ints values;
    for (int i = 0; i < 30; ++i)
      values.push_back(30 - i);
    // Results of no word (UniqueBy), two (the references) or one.
    const std::string function = c.function;
    // UniqueBy leaves nothing to drop, MinBy and MaxBy leave two words to pop, and the other
    // functions store their one word into sink.
    const std::string drop = function == "UniqueBy"                       ? ""
                             : function == "MinBy" || function == "MaxBy" ? "  Pop\n  Pop\n"
                                                                          : StoreGlobal(1);
    // finished is set to 1 only after the call and its drop, so reading 1 shows the program ran
    // past the function whose array shrank.
    const std::string body = PushBackInts(0, values) + ArrayCall(c.function, 0, c.extra + PushMethod(number)) + drop +
                             "  Push 1\n" + StoreGlobal(2);
    machinetest::VM vm = RunProgram(host, declarations, body, 500000);
    ASSERT_TRUE(vm);
    EXPECT_EQ(machinetest::Int(vm, "finished"), 1);
    // Fewer than thirty elements shows that the callback ran at least once and that its pop or
    // free still stands after the function returned.
    EXPECT_LT(GlobalInts(vm, 0).size(), values.size()) << c.function << " with " << c.callback;
  }
}

}  // namespace
