/*
 * Pins the machine's opcode table to a fixed map of the numbers 0 to 272. The table may list only
 * defined numbers, in strictly rising order, and each entry needs a unique name and a non-empty
 * meaning. Lookup by number and lookup by name must both return the table's own entries. Sample
 * rows fix the operand kinds and encoded size of representative instructions, and the EOpcode
 * constants must resolve to the entries with the matching names.
 */
#include "vm/machine/opcodes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace qeb43vm {
namespace {

// Numbers that must stay undefined; everything else below 273 is defined.
std::set<int> UndefinedNumbers() {
  // 17 single numbers plus nine ranges of 146 numbers give 163 undefined numbers, and 163 + 110
  // defined entries make the 273 checked below.
  std::set<int> s = {2, 3, 25, 36, 64, 66, 93, 94, 116, 117, 120, 122, 123, 125, 252, 258, 263};
  auto range = [&](int a, int b) {
    for (int i = a; i <= b; ++i)
      s.insert(i);
  };
  range(41, 43);
  range(69, 71);
  range(74, 77);
  range(79, 86);
  range(99, 110);
  range(129, 140);
  range(142, 147);
  range(151, 243);
  range(245, 249);
  return s;
}

TEST(OpcodeTable, HoldsExactlyTheDefinedNumbersOnceEachInOrder) {
  const auto table = GetOpcodeTable();
  ASSERT_EQ(table.size(), 110u);
  const std::set<int> undefined = UndefinedNumbers();
  std::set<int> numbers;
  std::set<std::string> names;
  int previous = -1;
  for (const SOpcodeInfo& info : table) {
    // A strictly rising order alone already rules out repeated numbers; the set insert below
    // reports which number repeats.
    EXPECT_GT(info.number, previous) << info.name;
    previous = info.number;
    EXPECT_LE(info.number, 272);
    EXPECT_TRUE(numbers.insert(info.number).second) << info.number;
    EXPECT_TRUE(names.insert(info.name).second) << info.name;
    EXPECT_EQ(undefined.count(info.number), 0u) << info.name;
    EXPECT_NE(std::string(info.meaning), "");
  }
  // Each entry is checked against the undefined set, so the sum reaches 273 only if every number
  // from 0 to 272 is counted exactly once.
  EXPECT_EQ(numbers.size() + undefined.size(), 273u);
}

TEST(OpcodeTable, LookupsByNumberAndNameAgree) {
  for (const SOpcodeInfo& info : GetOpcodeTable()) {
    // Pointer equality requires both lookups to hand back the table's own entries, not copies.
    EXPECT_EQ(FindOpcode(info.number), &info);
    EXPECT_EQ(FindOpcodeByName(info.name), &info);
  }
  for (int number : UndefinedNumbers())
    EXPECT_EQ(FindOpcode(number), nullptr) << number;
  for (int number : {-1, 273, 65535})
    EXPECT_EQ(FindOpcode(number), nullptr) << number;
  EXPECT_EQ(FindOpcodeByName("push"), nullptr);  // names are case-sensitive
  EXPECT_EQ(FindOpcodeByName(""), nullptr);
}

TEST(OpcodeTable, NamesOperandsAndSizesOfRepresentativeInstructions) {
  struct SRow {
    int number;
    const char* name;
    std::vector<EOperand> operands;
  };
  const SRow rows[] = {
      {0, "Push", {EOperand::Imm}},
      {26, "IntPlusAssign", {}},
      {37, "F_PLUSA", {}},
      {40, "F_DIVA", {}},
      {44, "Jump", {EOperand::Off}},
      {90, "CallHll", {EOperand::Lib, EOperand::Hfn, EOperand::Kind}},
      {118, "NewStruct", {EOperand::St, EOperand::Fn}},
      {119, "PageDec", {}},
      {244, "CallDelegate", {EOperand::Dt, EOperand::Off}},
      {267, "Rotate", {EOperand::N, EOperand::N}},
      {272, "ToString", {EOperand::Type}},
  };
  for (const SRow& row : rows) {
    const SOpcodeInfo* info = FindOpcode(row.number);
    ASSERT_NE(info, nullptr) << row.number;
    EXPECT_STREQ(info->name, row.name);
    ASSERT_EQ(info->operandCount, row.operands.size()) << row.name;
    for (size_t k = 0; k < row.operands.size(); ++k)
      EXPECT_EQ(info->operands[k], row.operands[k]) << row.name;
    // Two bytes for the opcode and four per operand: Jump takes 6 bytes and CallHll 14.
    EXPECT_EQ(info->Size(), 2 + 4 * static_cast<int>(row.operands.size())) << row.name;
  }
}

TEST(OpcodeTable, EnumNumbersMatchTheTable) {
  const std::pair<EOpcode, const char*> pairs[] = {
      {Push, "Push"},           {IntEqual, "IntEqual"},         {FloatDividesAssign, "F_DIVA"},
      {Return, "Return"},       {CallHll, "CallHll"},           {Assert, "Assert"},
      {IntToBool, "IntToBool"}, {CallDelegate, "CallDelegate"}, {ToString, "ToString"},
  };
  // Enum and table names can differ, as FloatDividesAssign does against F_DIVA; each constant must
  // be a defined number for FindOpcode to return an entry.
  for (const auto& [number, name] : pairs)
    EXPECT_STREQ(FindOpcode(number)->name, name);
}

}  // namespace
}  // namespace qeb43vm
