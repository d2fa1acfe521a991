// The comparison-based functions of the Array library: sorting, linear and
// bisection searches, counting and filtering by a condition, comparing two
// arrays, removing duplicates, minimum and maximum.  Rows of the library's
// table (arraylib.cpp); argument 0 is the array.
#pragma once

#include "vm/hll/hlltable.h"

namespace arraylib {

using qeb43vm::CHLLValue;
using qeb43vm::HLLArgs;

CHLLValue EraseFirstIf(HLLArgs args);
CHLLValue EraseEach(HLLArgs args);
CHLLValue EraseAllIf(HLLArgs args);
CHLLValue Filter(HLLArgs args);
CHLLValue CountIf(HLLArgs args);
CHLLValue AllOf(HLLArgs args);
CHLLValue AnyOf(HLLArgs args);
CHLLValue SortBy(HLLArgs args);
CHLLValue Sort(HLLArgs args);
CHLLValue SortDescending(HLLArgs args);
CHLLValue QuickSort(HLLArgs args);
CHLLValue QuickSortBy(HLLArgs args);
CHLLValue Equal(HLLArgs args);
CHLLValue EqualBy(HLLArgs args);
CHLLValue Find(HLLArgs args);
CHLLValue FindLast(HLLArgs args);
CHLLValue FindRange(HLLArgs args);
CHLLValue FindLastRange(HLLArgs args);
CHLLValue FindIf(HLLArgs args);
CHLLValue FindLastIf(HLLArgs args);
CHLLValue FindIfRange(HLLArgs args);
CHLLValue FindLastIfRange(HLLArgs args);
CHLLValue LowerBound(HLLArgs args);
CHLLValue LowerBoundBy(HLLArgs args);
CHLLValue UpperBound(HLLArgs args);
CHLLValue UpperBoundBy(HLLArgs args);
CHLLValue BinarySearch(HLLArgs args);
CHLLValue BinarySearchBy(HLLArgs args);
CHLLValue Exist(HLLArgs args);
CHLLValue Select(HLLArgs args);
CHLLValue Unique(HLLArgs args);
CHLLValue UniqueBy(HLLArgs args);
CHLLValue FrontIf(HLLArgs args);
CHLLValue BackIf(HLLArgs args);
CHLLValue Min(HLLArgs args);
CHLLValue MinBy(HLLArgs args);
CHLLValue Max(HLLArgs args);
CHLLValue MaxBy(HLLArgs args);

}  // namespace arraylib
