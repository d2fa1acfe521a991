// Operators: each row is run as its own program, its result stored in a
// global and read back by name.
#include <climits>
#include <cstring>

#include "tests/vm/machine/machinetest.h"

namespace {

using machinetest::Build;
using machinetest::Int;

// Copies the float's four bytes into an int32 so that a float can be pushed with the int-only Push
// and a float result can be compared as an exact bit pattern. For example, Bits(0.0f) and
// Bits(-0.0f) differ even though the two floats compare equal.
int32_t Bits(float f) {
  int32_t w;
  std::memcpy(&w, &f, 4);
  return w;
}

// One case: a label that is printed when an expectation fails, the assembler text of the
// operation, and the int that global r must hold afterwards.
struct SRow {
  const char* what;
  std::string code;  // leaves one int on the stack
  int32_t expected;
};

// Emits one indented Push line of assembler text; P(-7) gives "  Push -7\n". F pushes a float
// through its bit pattern.
std::string P(int32_t v) { return "  Push " + std::to_string(v) + "\n"; }
std::string F(float v) { return P(Bits(v)); }

// The rows expect integer division and modulus to truncate toward zero (-7 / 2 is -3 and -7 % 2 is
// -1) and to give 0 with no report when the divisor is 0. 1 << 33 is expected to give 2, which is
// 1 shifted by 33 & 31 = 1. An arithmetic right shift by 40 still leaves -1.
TEST(Operators, IntFloatAndPairResults) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // FloatToInt gives INT_MIN when the value is out of range or NaN, and truncates 3.9 to 3.
  // 16777217 has no float form and comes back as 16777216. JumpIfZero and IntToBool treat -0.0 as
  // nonzero. For Duplicate 2, the stack 4,5 becomes 4,5,4,5. IntMinus gives 4-5=-1, IntPlus gives
  // 5+-1=4, and IntPlus gives 8. For Rotate 3 1, the stack 1,2,3 ends up with 3 at the bottom
  // after the two Pops.
  const SRow rows[] = {
      {"7 / 0", P(7) + P(0) + "  IntDivides\n", 0},
      {"7 % 0", P(7) + P(0) + "  IntModulus\n", 0},
      {"-7 / 2", P(-7) + P(2) + "  IntDivides\n", -3},
      {"-7 % 2", P(-7) + P(2) + "  IntModulus\n", -1},
      {"1 << 33", P(1) + P(33) + "  IntLeftShift\n", 2},
      {"-8 >> 1", P(-8) + P(1) + "  IntRightShift\n", -4},
      {"-1 >> 40 keeps the sign", P(-1) + P(40) + "  IntRightShift\n", -1},
      {"INT_MAX + 1 wraps", P(INT_MAX) + P(1) + "  IntPlus\n", INT_MIN},
      {"-INT_MIN wraps", P(INT_MIN) + "  IntNegate\n", INT_MIN},
      {"!0", P(0) + "  IntNot\n", 1},
      {"~5", P(5) + "  IntBitNot\n", ~5},
      {"-3 < 2 signed", P(-3) + P(2) + "  IntLess\n", 1},
      {"float to int 3.0e10", F(3.0e10f) + "  FloatToInt\n", INT_MIN},
      {"float to int NaN", F(nan) + "  FloatToInt\n", INT_MIN},
      {"float to int 3.9", F(3.9f) + "  FloatToInt\n", 3},
      {"float to int -3.9", F(-3.9f) + "  FloatToInt\n", -3},
      {"int to float to int", P(16777217) + "  IntToFloat\n  FloatToInt\n", 16777216},
      {"1.0 / 0.0", F(1.0f) + F(0.0f) + "  FloatDivides\n", Bits(0.0f)},
      {"1.0 / -0.0", F(1.0f) + F(-0.0f) + "  FloatDivides\n", Bits(0.0f)},
      {"1.5 * 2.0", F(1.5f) + F(2.0f) + "  FloatMultiplies\n", Bits(3.0f)},
      {"negate 0.0", F(0.0f) + "  FloatNegate\n", Bits(-0.0f)},
      {"NaN == NaN", F(nan) + F(nan) + "  FloatEqual\n", 0},
      {"NaN != NaN", F(nan) + F(nan) + "  FloatNotEqual\n", 1},
      {"NaN < NaN", F(nan) + F(nan) + "  FloatLess\n", 0},
      {"0.0 == -0.0", F(0.0f) + F(-0.0f) + "  FloatEqual\n", 1},
      {"IntToBool of -0.0", F(-0.0f) + "  IntToBool\n", 1},
      {"PairNotEqual (-1,5) (-1,7)", P(-1) + P(5) + P(-1) + P(7) + "  PairNotEqual\n", 0},
      {"PairEqual (-1,5) (-1,7)", P(-1) + P(5) + P(-1) + P(7) + "  PairEqual\n", 0},
      {"PairNotEqual (3,5) (3,7)", P(3) + P(5) + P(3) + P(7) + "  PairNotEqual\n", 1},
      {"JumpIfZero jumps on 0.0", F(0.0f) + "  JumpIfZero Yes\n" + P(0) + "  Jump Out\nYes:\n" + P(1) + "Out:\n", 1},
      {"JumpIfZero falls through on -0.0",
       F(-0.0f) + "  JumpIfZero Yes\n" + P(0) + "  Jump Out\nYes:\n" + P(1) + "Out:\n", 0},
      {"Rotate 3 1", P(1) + P(2) + P(3) + "  Rotate 3 1\n  Pop\n  Pop\n", 3},
      {"Rotate 5 5 leaves the order", P(1) + P(2) + P(3) + P(4) + P(5) + "  Rotate 5 5\n  Pop\n  Pop\n  Pop\n  Pop\n",
       1},
      {"Rotate 2 0 leaves the order", P(1) + P(2) + "  Rotate 2 0\n  Pop\n", 1},
      {"Duplicate 2", P(4) + P(5) + "  Duplicate 2\n  IntMinus\n  IntPlus\n  IntPlus\n", 8},
  };
  // Each row gets a fresh host and machine, so no global or stack state carries over from one row
  // to the next.
  for (const SRow& row : rows) {
    fakevmhost::CFakeVMHost host;
    // The row's code leaves one int, and StoreGlobal(0) stores it into r, which is the only
    // global. The Done loop then spins so that the remaining steps have something to execute.
    auto vm = Build(host, "global int r\n", row.code + machinetest::StoreGlobal(0) + "Done:\n  Jump Done\n");
    ASSERT_TRUE(vm) << row.what;
    fakevmhost::RunSteps(*vm.Get(), 200);
    EXPECT_EQ(Int(vm, "r"), row.expected) << row.what;
    // None of these edge cases, not even a zero divisor, may raise a report.
    EXPECT_EQ(vm->GetReportCount(), 0) << row.what << ": " << vm->GetLastReport();
  }
}

// -2147483648 / -1 and % -1, plain and compound (global and local slots):
// -2147483648 and 0, and the script goes on.
TEST(Operators, IntMinDividedByMinusOneGivesItsValuesAndGoesOn) {
  // op is the instruction name. compound marks the forms that write a slot. expected is the value
  // that r must hold.
  const struct {
    const char* op;
    bool compound;
    int32_t expected;
  } rows[] = {{"IntDivides", false, INT_MIN},
              {"IntModulus", false, 0},
              {"IntDividesAssign", true, INT_MIN},
              {"IntModulusAssign", true, 0}};
  for (const auto& row : rows) {
    for (const bool local : {false, true}) {
      // A plain operator has no slot to write, so only the compound forms also run against a
      // local.
      if (!row.compound && local)
        continue;
      std::string code;
      // Plain form: INT_MIN and -1 are pushed and the result goes to r. Global compound form:
      // INT_MIN is stored in global 1 (x), and global page, index 1 and operand -1 are pushed for
      // the operator. Local form: INT_MIN is written into local 0 with Assign 1, the copy that
      // Assign pushes is popped, and then the same sequence runs on the local page.
      if (!row.compound)
        code = P(INT_MIN) + P(-1) + "  " + row.op + "\n" + machinetest::StoreGlobal(0);
      else if (!local)
        code = P(INT_MIN) + machinetest::StoreGlobal(1) + "  PushGlobalPage\n" + P(1) + P(-1) + "  " + row.op + "\n" +
               machinetest::StoreGlobal(0);
      else
        code = "  PushLocalPage\n" + P(0) + P(INT_MIN) + "  Assign 1\n  Pop\n  PushLocalPage\n" + P(0) + P(-1) + "  " +
               row.op + "\n" + machinetest::StoreGlobal(0);
      fakevmhost::CFakeVMHost host;
      // After r is stored, 7 goes into global 2 (after). The last argument declares the local v
      // that the local variant writes.
      auto vm = Build(host, "global int r\nglobal int x\nglobal int after\n",
                      code + P(7) + machinetest::StoreGlobal(2) + "Done:\n  Jump Done\n", "  local int v\n");
      ASSERT_TRUE(vm) << row.op;
      fakevmhost::RunSteps(*vm.Get(), 200);
      EXPECT_EQ(Int(vm, "r"), row.expected) << row.op << (local ? " (local)" : "");
      EXPECT_EQ(Int(vm, "after"), 7) << row.op << ": the script went on";
      EXPECT_EQ(vm->GetReportCount(), 0) << row.op << ": " << vm->GetLastReport();
    }
  }
}

// Each case runs against a global and then a local slot. Both the slot and the value pushed after
// the operation must equal expected.
TEST(Operators, CompoundAssignmentChangesTheSlotAndPushesIt) {
  struct SCase {
    const char* op;
    int32_t start, operand, expected;
  };
  // 7 /= 0 gives 0 and 1 <<= 33 gives 2, the same results as the plain operators in the previous
  // test.
  const SCase cases[] = {
      {"IntPlusAssign", 5, 3, 8},         {"IntMinusAssign", 5, 7, -2},  {"IntMultipliesAssign", 6, 7, 42},
      {"IntDividesAssign", 7, 0, 0},      {"IntModulusAssign", 7, 0, 0}, {"IntLeftShiftAssign", 1, 33, 2},
      {"IntRightShiftAssign", -8, 1, -4}, {"IntBitXorAssign", 6, 3, 5},
  };
  for (const SCase& c : cases) {
    // The variable is global 0, then local 0 of the running call (the
    // interpreter's own path); global 1 receives the pushed value.
    {
      fakevmhost::CFakeVMHost host;
      // StoreGlobal(0) seeds x. The operator then writes x through the global page, and the value
      // it pushes is stored in pushed.
      auto vm = Build(host, "global int x\nglobal int pushed\n",
                      P(c.start) + machinetest::StoreGlobal(0) + "  PushGlobalPage\n" + P(0) + P(c.operand) + "  " +
                          c.op + "\n" + machinetest::StoreGlobal(1) + "Done:\n  Jump Done\n");
      ASSERT_TRUE(vm);
      fakevmhost::RunSteps(*vm.Get(), 200);
      EXPECT_EQ(Int(vm, "x"), c.expected) << c.op;
      EXPECT_EQ(Int(vm, "pushed"), c.expected) << c.op;
    }
    {
      fakevmhost::CFakeVMHost host;
      // Local 0 is seeded with Assign 1 and its pushed copy is popped. After the operation, the
      // pushed value goes to global 1. Ref 1 then reads local 0 back into global 0 so that the
      // slot's new value can be checked by name.
      auto vm = Build(host, "global int x\nglobal int pushed\n",
                      "  PushLocalPage\n" + P(0) + P(c.start) + "  Assign 1\n  Pop\n  PushLocalPage\n" + P(0) +
                          P(c.operand) + "  " + c.op + "\n" + machinetest::StoreGlobal(1) + "  PushLocalPage\n" + P(0) +
                          "  Ref 1\n" + machinetest::StoreGlobal(0) + "Done:\n  Jump Done\n",
                      "  local int v\n");
      ASSERT_TRUE(vm);
      fakevmhost::RunSteps(*vm.Get(), 200);
      EXPECT_EQ(Int(vm, "x"), c.expected) << c.op << " (local)";
      EXPECT_EQ(Int(vm, "pushed"), c.expected) << c.op << " (local)";
    }
  }
}

TEST(Operators, CompoundAssignmentOutsideThePageReportsTheCount) {
  fakevmhost::CFakeVMHost host;
  // A function page of 10 slots: slot 10 is outside.
  auto vm = Build(
      host, "global int pushed\n",
      "  PushLocalPage\n" + P(10) + P(99) + "  IntPlusAssign\n" + machinetest::StoreGlobal(0) + "Done:\n  Jump Done\n",
      "  local int a\n  local int b\n  local int c\n  local int d\n  local int e\n"
      "  local int f\n  local int g\n  local int h\n  local int i\n  local int j\n");
  ASSERT_TRUE(vm);
  fakevmhost::RunSteps(*vm.Get(), 200);
  // Exactly one report must be raised, and it must name the index 10.
  EXPECT_EQ(vm->GetReportCount(), 1);
  EXPECT_NE(vm->GetLastReport().find("Index = 10)"), std::string::npos) << vm->GetLastReport();
  EXPECT_NE(vm->GetLastReport().find(" = 10"), std::string::npos);
  // The machine stopped behind the instruction, which pushed the right
  // operand: running on would store it.
  vm->SetRunning(true);
  vm->SetState(qeb43vm::kStateFast);
  fakevmhost::RunSteps(*vm.Get(), 20);
  EXPECT_EQ(Int(vm, "pushed"), 99);
}

// Comparisons stop at the first differing byte, so abc < abd, and a prefix sorts first, so ab <
// abc. Two empty strings are equal. The byte written \x81 sorts above z, which means bytes are
// compared unsigned.
TEST(Operators, StringComparisonsAreByteWise) {
  struct SCase {
    const char* a;
    const char* b;
    const char* op;
    int32_t expected;
  };
  const SCase cases[] = {
      {"abc", "abd", "StringLess", 1},   {"ab", "abc", "StringLess", 1},      {"\\x81", "z", "StringGreater", 1},
      {"abc", "abc", "StringEqual", 1},  {"abc", "abc", "StringNotEqual", 0}, {"b", "a", "StringLessEqual", 0},
      {"", "", "StringGreaterEqual", 1},
  };
  for (const SCase& c : cases) {
    fakevmhost::CFakeVMHost host;
    auto vm = Build(host, "global int r\n",
                    std::string("  NewString \"") + c.a + "\"\n  NewString \"" + c.b + "\"\n  " + c.op + "\n" +
                        machinetest::StoreGlobal(0) + "Done:\n  Jump Done\n");
    ASSERT_TRUE(vm);
    // The result stored in r is an int, so the page count after the run must equal the count
    // before it. This holds only if both string operands were freed.
    const int32_t pagesBefore = vm->Pages().CountPages();
    fakevmhost::RunSteps(*vm.Get(), 200);
    EXPECT_EQ(Int(vm, "r"), c.expected) << c.a << " " << c.op << " " << c.b;
    EXPECT_EQ(vm->Pages().CountPages(), pagesBefore) << "both operands are released";
  }
}

// Each StringModulus takes the format string and the value above it and leaves a new string. Two
// in a row fill "%d / %d" from left to right, 3 and then 4.
TEST(Operators, StringModulusFormatsIntoANewString) {
  struct SCase {
    std::string code;
    std::string expected;
  };
  const SCase cases[] = {
      {"  NewString \"%5D\"\n" + P(-12) + "  StringModulus 2\n", "\x81\x40\x81\x40\x81\x7C\x82\x50\x82\x51"},
      {"  NewString \"%d / %d\"\n" + P(3) + "  StringModulus 2\n" + P(4) + "  StringModulus 2\n", "3 / 4"},
      {"  NewString \"[%s]\"\n  NewString \"ab\"\n  StringModulus 4\n", "[ab]"},
      {"  NewString \"%.2f\"\n" + F(1.5f) + "  StringModulus 3\n", "1.50"},
      {"  NewString \"%b\"\n" + P(2) + "  StringModulus 48\n", "true"},
  };
  for (const SCase& c : cases) {
    fakevmhost::CFakeVMHost host;
    // Global page and index 0 are pushed before the format code, so StringAssign writes the
    // formatted string into s.
    auto vm = Build(host, "global string s\n",
                    "  PushGlobalPage\n  Push 0\n" + c.code + "  StringAssign\n  PageDec\nDone:\n  Jump Done\n");
    ASSERT_TRUE(vm);
    fakevmhost::RunSteps(*vm.Get(), 200);
    EXPECT_EQ(machinetest::Str(vm, "s"), c.expected) << c.code;
    EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
  }
}

}  // namespace
