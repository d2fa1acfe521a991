// Sorting, searching and comparison of the Array library.
//
// Invariants every function keeps, whatever the rule or callback answers:
//   - no element outside the array is read, written or swapped.  Functions
//     with a callback re-read the element count after every script run, and
//     stop when the array no longer holds the elements they work on;
//   - every loop ends: scans are bounded by their range, and each quicksort
//     partition leaves two strictly smaller ranges even for an ordering that
//     is not strict (true for equal elements);
//   - quicksort keeps its pending ranges on the heap, not on the native
//     stack, and takes them in the order of the recursive algorithm.
#include "scriptlibs/builtin/arraysearch.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "scriptlibs/builtin/arrayelements.h"
#include "scriptlibs/builtin/arrayrules.h"
#include "vm/pages/arraypage.h"
#include "vm/pages/pagetable.h"
#include "vm/pages/stringpage.h"

namespace arraylib {

using qeb43vm::ArgAt;
using qeb43vm::CArrayPage;

namespace {

CArrayPage* ArrayOf(HLLArgs args) { return ArrayArg(ArgAt(args, 0)); }

CHLLValue Int(int32_t value) { return CHLLValue::ConstructInt(value); }
CHLLValue Bool(bool value) { return CHLLValue::ConstructBool(value); }
CHLLValue SelfReference(CArrayPage* array) {
  return CHLLValue::ConstructRefArray(array ? array->GetOwnPageNumber() : -1);
}

// The first index in [from, to) whose element matches, scanning up; -1 when
// none does.  The array's count is read afresh before every question.
template <class Match>
int32_t ScanUp(CArrayPage& array, int32_t from, int32_t to, Match&& match) {
  for (int32_t i = std::max(from, 0); i < std::min(to, array.Numof()); ++i) {
    if (match(i))
      return i;
  }
  return -1;
}

// The first index from `from` down to `to` (both included) whose element
// matches; indices the array no longer holds are passed over.
template <class Match>
int32_t ScanDown(CArrayPage& array, int32_t from, int32_t to, Match&& match) {
  for (int32_t i = from; i >= std::max(to, 0); --i) {
    if (i < array.Numof() && match(i))
      return i;
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Sorting.  An ordering answers 1 (x comes before y), 0 (it does not) or -1
// (the array no longer holds the elements: the sort stops).

template <class Before>
void InsertionSort(CArrayPage& array, Before&& before) {
  for (int32_t i = 1; i < array.Numof(); ++i) {
    for (int32_t j = i; j > 0; --j) {
      const int answer = before(j, j - 1);
      if (answer < 0)
        return;
      if (answer == 0)
        break;
      array.Swap(j - 1, j);
    }
  }
}

template <class Before>
void QuickSortRange(CArrayPage& array, int32_t count, Before&& before) {
  std::vector<std::pair<int32_t, int32_t>> pending{{0, count}};
  while (!pending.empty()) {
    auto [lo, hi] = pending.back();
    pending.pop_back();
    while (hi - lo > 1) {
      int32_t p = lo + (hi - lo) / 2;
      int32_t i = lo;
      int32_t j = hi - 1;
      for (;;) {
        for (;;) {
          const int answer = before(i, p);
          if (answer < 0)
            return;
          if (answer == 0 || i >= hi - 1)
            break;
          ++i;
        }
        for (;;) {
          const int answer = before(p, j);
          if (answer < 0)
            return;
          if (answer == 0 || j <= lo)
            break;
          --j;
        }
        if (i >= j)
          break;
        array.Swap(i, j);
        if (p == i)
          p = j;
        else if (p == j)
          p = i;
        ++i;
        --j;
        if (i > j)
          break;
      }
      // A strict ordering always leaves lo < i < hi; any other is held to it.
      i = std::clamp(i, lo + 1, hi - 1);
      pending.emplace_back(i, hi);
      hi = i;
    }
  }
}

// The rule's ordering on elements that no script can change meanwhile.
auto RuleOrdering(CArrayPage& array, ERule rule) {
  return [&array, rule](int32_t x, int32_t y) { return Before(rule, array, x, y) ? 1 : 0; };
}

// The callback's ordering; the sort stops once the array holds fewer than
// `needed` elements or the elements asked about.
auto CallbackOrdering(CArrayPage& array, const CCallback& callback, bool wholeRange) {
  const int32_t needed = wholeRange ? array.Numof() : 0;
  return [&array, &callback, needed](int32_t x, int32_t y) {
    const auto holds = [&] { return std::max({x, y, needed - 1}) < array.Numof(); };
    if (!holds())
      return -1;
    const bool answer = callback.Pair(array, x, array, y);
    return holds() ? (answer ? 1 : 0) : -1;
  };
}

// Sorting by a rule runs no script, so the order the insertion sort leaves
// can be reached faster.  Ascending, insertion sort is stable; descending
// (the negated rule) equal elements pass each other, which leaves them in
// reverse order: a stable descending sort of the reversed array.  Ints and
// bools need no stability (equal words are alike).  NaN makes the float
// rule no strict weak order; such an array gets the insertion sort itself.
void SortWords(CArrayPage& array, ERule rule, bool descending) {
  const int32_t count = array.Numof();
  int32_t* words = array.ElementWords(0);
  switch (rule) {
    case ERule::Int:
    case ERule::Bool:
      if (descending)
        std::sort(words, words + count, [](int32_t a, int32_t b) { return b < a; });
      else
        std::sort(words, words + count);
      return;
    case ERule::Float: {
      std::vector<float> numbers(size_t(count), 0.0f);
      std::memcpy(numbers.data(), words, size_t(count) * sizeof(float));
      if (std::any_of(numbers.begin(), numbers.end(), [](float f) { return std::isnan(f); }))
        break;
      if (descending) {
        std::reverse(numbers.begin(), numbers.end());
        std::stable_sort(numbers.begin(), numbers.end(), [](float a, float b) { return b < a; });
      } else {
        std::stable_sort(numbers.begin(), numbers.end());
      }
      std::memcpy(words, numbers.data(), size_t(count) * sizeof(float));
      return;
    }
    case ERule::Text: {
      qeb43vm::CPageTable* table = qeb43vm::GetNativePageTable();
      std::vector<std::pair<const char*, int32_t>> texts(static_cast<size_t>(count));
      for (int32_t i = 0; i < count; ++i) {
        const qeb43vm::CStringPage* text = table ? table->GetStringPage(words[i]) : nullptr;
        texts[size_t(i)] = {text ? text->Text() : "", words[i]};
      }
      if (descending) {
        std::reverse(texts.begin(), texts.end());
        std::stable_sort(texts.begin(), texts.end(),
                         [](const auto& a, const auto& b) { return std::strcmp(b.first, a.first) < 0; });
      } else {
        std::stable_sort(texts.begin(), texts.end(),
                         [](const auto& a, const auto& b) { return std::strcmp(a.first, b.first) < 0; });
      }
      for (int32_t i = 0; i < count; ++i)
        words[i] = texts[size_t(i)].second;
      return;
    }
    case ERule::None:
      // Never before: ascending leaves the order; descending moves every
      // element to the front, which reverses the array.
      if (descending) {
        for (int32_t i = 0; i < count / 2; ++i)
          array.Swap(i, count - 1 - i);
      }
      return;
  }
  const auto ordering = RuleOrdering(array, rule);
  if (descending)
    InsertionSort(array, [&](int32_t x, int32_t y) { return 1 - ordering(x, y); });
  else
    InsertionSort(array, ordering);
}

CHLLValue SortByRule(HLLArgs args, bool descending) {
  CArrayPage* array = ArrayOf(args);
  // Every type with a rule takes one word per element.
  if (array && array->Numof() >= 2)
    SortWords(*array, ChooseRule(*array, EPurpose::Sort), descending);
  return SelfReference(array);
}

// ---------------------------------------------------------------------------
// Bisection.  `position` answers negative, 0 or positive for an element
// before, at or after the place sought.

enum class EBound { Lower, Upper, Exact };

// Lower: the first element not before the place sought; Upper: the first
// after it; Exact: any element at it, or -1.
template <class Position>
int32_t Bisect(CArrayPage& array, EBound bound, Position&& position) {
  int32_t lo = 0;
  int32_t hi = array.Numof();
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (mid >= array.Numof())
      break;
    const int32_t answer = position(mid);
    if (bound == EBound::Exact && answer == 0)
      return mid;
    const bool beyond = bound == EBound::Upper ? answer <= 0 : answer < 0;
    if (beyond)
      lo = mid + 1;
    else
      hi = mid;
  }
  return bound == EBound::Exact ? -1 : std::min(lo, array.Numof());
}

CHLLValue BisectByRule(HLLArgs args, EBound bound) {
  CArrayPage* array = ArrayOf(args);
  const int32_t empty = bound == EBound::Exact ? -1 : 0;
  if (!array || array->Numof() == 0)
    return Int(empty);
  const ERule rule = ChooseRule(*array, EPurpose::Search);
  const SRuleValue value = ArgumentValue(rule, ArgAt(args, 1));
  return Int(Bisect(*array, bound, [&](int32_t i) { return Position(rule, *array, i, value); }));
}

CHLLValue BisectByCallback(HLLArgs args, EBound bound) {
  CArrayPage* array = ArrayOf(args);
  const int32_t empty = bound == EBound::Exact ? -1 : 0;
  if (!array || array->Numof() == 0)
    return Int(empty);
  const CCallback callback(ArgAt(args, 1));
  return Int(Bisect(*array, bound, [&](int32_t i) { return callback.Position(*array, i); }));
}

// ---------------------------------------------------------------------------
// Linear searches.

enum class EScan { Up, Down };

// The first index `match` accepts, over the whole array or over the range
// arguments 1 and 2 give: up from start to before end, or down from end to
// start.  -1 at once for an empty array.
template <class Match>
int32_t Search(CArrayPage& array, HLLArgs args, EScan scan, bool ranged, Match&& match) {
  const int32_t count = array.Numof();
  if (count == 0)
    return -1;
  const int32_t start = ranged ? ArgAt(args, 1).GetInt() : 0;
  const int32_t end = ranged ? ArgAt(args, 2).GetInt() : count;
  return scan == EScan::Up ? ScanUp(array, start, end, match) : ScanDown(array, std::min(end, count - 1), start, match);
}

// Find, FindLast, FindRange, FindLastRange: the value is the argument after
// the range, if any.
int32_t FindByRule(CArrayPage& array, HLLArgs args, EScan scan, bool ranged) {
  const ERule rule = ChooseRule(array, EPurpose::Search);
  const SRuleValue value = ArgumentValue(rule, ArgAt(args, ranged ? 3 : 1));
  return Search(array, args, scan, ranged, [&](int32_t i) { return EqualsValue(rule, array, i, value); });
}

int32_t FindByCallback(CArrayPage& array, HLLArgs args, EScan scan, bool ranged) {
  const CCallback callback(ArgAt(args, ranged ? 3 : 1));
  return Search(array, args, scan, ranged, [&](int32_t i) { return callback.Condition(array, i); });
}

CHLLValue FindRow(HLLArgs args, EScan scan, bool ranged) {
  CArrayPage* array = ArrayOf(args);
  return Int(array ? FindByRule(*array, args, scan, ranged) : -1);
}

CHLLValue FindIfRow(HLLArgs args, EScan scan, bool ranged) {
  CArrayPage* array = ArrayOf(args);
  return Int(array ? FindByCallback(*array, args, scan, ranged) : -1);
}

// Min and Max: the first smallest, the last largest element.
template <class Before>
int32_t Extreme(CArrayPage& array, bool largest, Before&& before) {
  int32_t m = 0;
  for (int32_t i = 1; i < array.Numof(); ++i) {
    if (before(i, m) != largest)
      m = i;
  }
  return m;
}

CHLLValue ExtremeByRule(HLLArgs args, bool largest) {
  CArrayPage* array = ArrayOf(args);
  if (!array)
    return CHLLValue::ConstructNone();
  const ERule rule = ChooseRule(*array, EPurpose::Sort);
  return ElementReference(*array,
                          Extreme(*array, largest, [&](int32_t x, int32_t y) { return Before(rule, *array, x, y); }));
}

CHLLValue ExtremeByCallback(HLLArgs args, bool largest) {
  CArrayPage* array = ArrayOf(args);
  if (!array)
    return CHLLValue::ConstructNone();
  const CCallback callback(ArgAt(args, 1));
  return ElementReference(
      *array, Extreme(*array, largest, [&](int32_t x, int32_t y) { return callback.Pair(*array, x, *array, y); }));
}

}  // namespace

// ===========================================================================
// Removing and counting by condition
// ===========================================================================
CHLLValue EraseFirstIf(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  if (!array)
    return Bool(false);
  const int32_t index = FindByCallback(*array, args, EScan::Up, false);
  return Bool(index >= 0 && array->Erase(index));
}

CHLLValue EraseAllIf(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  if (!array)
    return Bool(false);
  const CCallback callback(ArgAt(args, 1));
  const auto match = [&](int32_t i) { return callback.Condition(*array, i); };
  const int32_t start = array->Numof();
  int32_t index = ScanUp(*array, 0, start, match);
  if (index < 0)
    return Bool(false);
  while (array->Erase(index) && array->Numof() > 0) {
    // The elements behind moved down: search again from the same index.
    index = ScanUp(*array, index, start, match);
    if (index < 0)
      break;
  }
  return Bool(true);
}

CHLLValue Filter(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  if (!array)
    return SelfReference(array);
  const CCallback callback(ArgAt(args, 1));
  for (int32_t i = 0; i < array->Numof(); ++i) {
    int32_t keep = ScanUp(*array, i, array->Numof(), [&](int32_t k) { return callback.Condition(*array, k); });
    if (keep < 0)
      keep = array->Numof();
    for (int32_t k = i; k < keep; ++k) {
      if (!array->Erase(i))
        break;
    }
  }
  return SelfReference(array);
}

CHLLValue CountIf(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  if (!array)
    return Int(0);
  const CCallback callback(ArgAt(args, 1));
  int32_t count = 0;
  for (int32_t i = 0; i < array->Numof(); ++i)
    count += callback.Condition(*array, i) ? 1 : 0;
  return Int(count);
}

CHLLValue AllOf(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  if (!array)
    return Bool(false);
  const int32_t count = array->Numof();
  const CCallback callback(ArgAt(args, 1));
  int32_t held = 0;
  for (int32_t i = 0; i < array->Numof(); ++i)
    held += callback.Condition(*array, i) ? 1 : 0;
  return Bool(held == count);
}

CHLLValue AnyOf(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  return Bool(array && FindByCallback(*array, args, EScan::Up, false) >= 0);
}

CHLLValue Select(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  if (!array)
    return CHLLValue::ConstructNone();
  const CCallback callback(ArgAt(args, 1));
  std::vector<int32_t> chosen;
  for (int32_t i = 0; i < array->Numof(); ++i) {
    if (callback.Condition(*array, i))
      chosen.push_back(i);
  }
  return CHLLValue::ConstructArraySelection(array->GetOwnPageNumber(), chosen);
}

// ===========================================================================
// Sorting
// ===========================================================================
CHLLValue Sort(HLLArgs args) { return SortByRule(args, false); }

CHLLValue SortDescending(HLLArgs args) { return SortByRule(args, true); }

CHLLValue SortBy(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  if (array && array->Numof() >= 2) {
    const CCallback callback(ArgAt(args, 1));
    InsertionSort(*array, CallbackOrdering(*array, callback, false));
  }
  return SelfReference(array);
}

CHLLValue QuickSort(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  if (!array)
    return SelfReference(array);
  const ERule rule = ChooseRule(*array, EPurpose::Sort);
  // Equal ints are alike, so any correct sort leaves what the partition
  // leaves; floats and texts keep the partition's own order of equals.
  if ((rule == ERule::Int || rule == ERule::Bool) && array->Numof() >= 2)
    SortWords(*array, rule, false);
  else
    QuickSortRange(*array, array->Numof(), RuleOrdering(*array, rule));
  return SelfReference(array);
}

CHLLValue QuickSortBy(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  if (!array)
    return SelfReference(array);
  const CCallback callback(ArgAt(args, 1));
  QuickSortRange(*array, array->Numof(), CallbackOrdering(*array, callback, true));
  return SelfReference(array);
}

// ===========================================================================
// Comparing and removing duplicates
// ===========================================================================
CHLLValue Equal(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  CArrayPage* other = ArrayArg(ArgAt(args, 1));
  if (!array || !other || array->Numof() != other->Numof())
    return Bool(false);
  const ERule rule = ChooseRule(*array, EPurpose::Compare);
  for (int32_t i = 0; i < array->Numof(); ++i) {
    if (!SameElement(rule, *array, i, OtherElementValue(rule, *other, i)))
      return Bool(false);
  }
  return Bool(true);
}

CHLLValue EqualBy(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  CArrayPage* other = ArrayArg(ArgAt(args, 1));
  if (!array || !other || array->Numof() != other->Numof())
    return Bool(false);
  const CCallback callback(ArgAt(args, 2));
  const int32_t count = array->Numof();
  for (int32_t i = 0; i < count; ++i) {
    // Arrays the callback shortened are no longer equal.
    if (i >= array->Numof() || i >= other->Numof() || !callback.Pair(*array, i, *other, i))
      return Bool(false);
  }
  return Bool(true);
}

CHLLValue EraseEach(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  CArrayPage* other = ArrayArg(ArgAt(args, 1));
  if (!array || !other || other->Numof() == 0)
    return Bool(false);
  const ERule rule = ChooseRule(*array, EPurpose::EraseEach);
  if (rule == ERule::None)
    return Bool(false);
  bool erased = false;
  for (int32_t k = 0; k < other->Numof(); ++k) {
    const SRuleValue value = OtherElementValue(rule, *other, k);
    const int32_t index =
        ScanUp(*array, 0, array->Numof(), [&](int32_t i) { return SameElement(rule, *array, i, value); });
    if (index >= 0 && array->Erase(index))
      erased = true;
  }
  return Bool(erased);
}

CHLLValue Unique(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  if (!array)
    return CHLLValue::ConstructVoid();
  const ERule rule = ChooseRule(*array, EPurpose::Compare);
  if (rule == ERule::None)
    return CHLLValue::ConstructVoid();
  for (int32_t k = 0; k < array->Numof(); ++k) {
    const SRuleValue value = ElementValue(rule, *array, k);
    for (int32_t i = k + 1; i < array->Numof();) {
      if (!SameElement(rule, *array, i, value) || !array->Erase(i))
        ++i;
    }
  }
  return CHLLValue::ConstructVoid();
}

CHLLValue UniqueBy(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  if (!array)
    return CHLLValue::ConstructVoid();
  const CCallback callback(ArgAt(args, 1));
  for (int32_t a = 0; a < array->Numof(); ++a) {
    for (int32_t i = a + 1; i < array->Numof();) {
      if (!callback.Pair(*array, a, *array, i) || !array->Erase(i))
        ++i;
    }
  }
  return CHLLValue::ConstructVoid();
}

// ===========================================================================
// Searching
// ===========================================================================
CHLLValue Find(HLLArgs args) { return FindRow(args, EScan::Up, false); }
CHLLValue FindLast(HLLArgs args) { return FindRow(args, EScan::Down, false); }
CHLLValue FindRange(HLLArgs args) { return FindRow(args, EScan::Up, true); }
CHLLValue FindLastRange(HLLArgs args) { return FindRow(args, EScan::Down, true); }
CHLLValue FindIf(HLLArgs args) { return FindIfRow(args, EScan::Up, false); }
CHLLValue FindLastIf(HLLArgs args) { return FindIfRow(args, EScan::Down, false); }
CHLLValue FindIfRange(HLLArgs args) { return FindIfRow(args, EScan::Up, true); }
CHLLValue FindLastIfRange(HLLArgs args) { return FindIfRow(args, EScan::Down, true); }

CHLLValue Exist(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  return Bool(array && FindByRule(*array, args, EScan::Up, false) >= 0);
}

CHLLValue LowerBound(HLLArgs args) { return BisectByRule(args, EBound::Lower); }
CHLLValue LowerBoundBy(HLLArgs args) { return BisectByCallback(args, EBound::Lower); }
CHLLValue UpperBound(HLLArgs args) { return BisectByRule(args, EBound::Upper); }
CHLLValue UpperBoundBy(HLLArgs args) { return BisectByCallback(args, EBound::Upper); }
CHLLValue BinarySearch(HLLArgs args) { return BisectByRule(args, EBound::Exact); }
CHLLValue BinarySearchBy(HLLArgs args) { return BisectByCallback(args, EBound::Exact); }

// ===========================================================================
// References found by condition, minimum and maximum
// ===========================================================================
CHLLValue FrontIf(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  return array ? ElementReference(*array, FindByCallback(*array, args, EScan::Up, false)) : CHLLValue::ConstructNone();
}

CHLLValue BackIf(HLLArgs args) {
  CArrayPage* array = ArrayOf(args);
  return array ? ElementReference(*array, FindByCallback(*array, args, EScan::Down, false))
               : CHLLValue::ConstructNone();
}

CHLLValue Min(HLLArgs args) { return ExtremeByRule(args, false); }
CHLLValue MinBy(HLLArgs args) { return ExtremeByCallback(args, false); }
CHLLValue Max(HLLArgs args) { return ExtremeByRule(args, true); }
CHLLValue MaxBy(HLLArgs args) { return ExtremeByCallback(args, true); }

}  // namespace arraylib
