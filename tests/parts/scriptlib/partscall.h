// What the "PartsEngine" tests share: the call helpers of the typed-row
// libraries (tests/support/hllcall.h) under the tests' namespace.
#pragma once

#include "tests/support/hllcall.h"
#include "tests/support/hllharness.h"
#include "vm/pages/objtype.h"

namespace partstest {

using hllharness::CHLLHarness;
using hllharness::FloatElements;
using hllharness::IntElements;
using hllharness::NewFloatArray;
using hllharness::NoVariable;
using hllharness::RefArrayOf;
using hllharness::RefStringType;
using hllharness::SlotFloat;
using hllharness::SSlot;
using qeb43vm::CObjType;

}  // namespace partstest
