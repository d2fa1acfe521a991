// OptionalAssign writes a value and its flag into two (or three) slots; the
// slot range is checked without wrapping at the top of the int range.
#include "tests/vm/machine/machinetest.h"

#include "base/sjis.h"

namespace {

using machinetest::Build;
using machinetest::Int;

TEST(OptionalAssign, WritesValueAndFlagOrReportsTheRange) {
  struct SCase {
    const char* index;
    bool inRange;
  };
  for (const SCase c : {SCase{"0", true}, SCase{"1", false}, SCase{"-1", false}, SCase{"2147483647", false},
                        SCase{"2147483646", false}}) {
    fakevmhost::CFakeVMHost host;
    auto vm = Build(host, "global int a\nglobal int b\n",
                    std::string("  PushGlobalPage\n  Push ") + c.index +
                        "\n  Push 9\n  Push 1\n  OptionalAssign 1\n  Pop\n  Pop\nDone:\n  Jump Done\n");
    ASSERT_TRUE(vm);
    fakevmhost::RunSteps(*vm.Get(), 100);
    if (c.inRange) {
      EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
      EXPECT_EQ(Int(vm, "a"), 9);
      EXPECT_EQ(Int(vm, "b"), 1);
      continue;
    }
    EXPECT_EQ(vm->GetReportCount(), 1) << c.index;
    EXPECT_NE(vm->GetLastReport().find(SJIS("範囲外アクセスエラー")), std::string::npos) << c.index;
    EXPECT_EQ(Int(vm, "a"), 0);
    EXPECT_EQ(Int(vm, "b"), 0);
  }
}

}  // namespace
