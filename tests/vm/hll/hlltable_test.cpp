/*
 * Declares a two-row library through the table macro. The test checks that the generated
 * dispatcher runs rows by index, answers None for any other index, and that the library record
 * carries its name, rows and dispatcher.
 */
#include "vm/hll/hlltable.h"

#include <gtest/gtest.h>

#include "tests/support/hllharness.h"

namespace {

qeb43vm::CHLLValue Add(qeb43vm::HLLArgs args) {
  return qeb43vm::CHLLValue::ConstructInt(qeb43vm::ArgAt(args, 0).GetInt() + qeb43vm::ArgAt(args, 1).GetInt());
}
qeb43vm::CHLLValue Nothing(qeb43vm::HLLArgs) { return qeb43vm::CHLLValue::ConstructVoid(); }

constexpr qeb43vm::SHLLRow kProbeRows[] = {{"Add", Add}, {"Nothing", Nothing}};
// The macro yields TableProbeDispatcher and TableProbeLibrary, and row order fixes the function
// numbers: Add is 0.
TAZRE_HLL_LIBRARY(TableProbe, kProbeRows)

TEST(HLLTable, RowsAreFunctionNumbersAndOtherIndicesAnswerNone) {
  hllharness::CHLLHarness h;
  struct SCase {
    int index;
    int32_t type;
  } cases[] = {{0, qeb43vm::kTypeInt}, {1, qeb43vm::kTypeVoid}, {2, qeb43vm::kTypeNone}, {-1, qeb43vm::kTypeNone}};
  for (const SCase& c : cases) {
    auto args = h.Args().Int(2).Int(3).Build();
    qeb43vm::CHLLValue result = h.Call(TableProbeDispatcher, c.index, args);
    EXPECT_EQ(result.GetType(), c.type) << c.index;
    if (c.index == 0) {
      EXPECT_EQ(result.GetValue(), 5);
    }
  }
  EXPECT_STREQ(TableProbeLibrary().name, "TableProbe");
  EXPECT_EQ(TableProbeLibrary().rows.size(), 2u);
  EXPECT_EQ(TableProbeLibrary().dispatcher, &TableProbeDispatcher);
}

}  // namespace
