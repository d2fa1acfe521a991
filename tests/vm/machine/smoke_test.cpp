/*
 * Builds a machine whose Main stores 7 IntDivides 3 into the global result and then spins on Done.
 * After running 100 steps, the test expects the truncated quotient 2 in result and no error
 * report.
 */
#include <gtest/gtest.h>

#include "tests/support/fakevmhost.h"

namespace {

TEST(Smoke, Runs) {
  fakevmhost::CFakeVMHost host;
  std::string error;
  bool ok = false;
  auto vm = fakevmhost::MakeMachine(host,
                                    "global int result\n"
                                    "func Main void\n"
                                    "  PushGlobalPage\n  Push 0\n  Push 7\n  Push 3\n  IntDivides\n  Assign 1\n  Pop\n"
                                    "Done:\n  Jump Done\nend\nmain Main\n",
                                    error, &ok);
  ASSERT_TRUE(vm) << error;
  ASSERT_TRUE(ok) << vm->GetLastReport();
  // The store happens before the Done loop, so these steps reach it and then keep looping instead
  // of ending the script.
  fakevmhost::RunSteps(*vm.Get(), 100);
  int32_t v = 0;
  ASSERT_TRUE(fakevmhost::GlobalInt(*vm.Get(), "result", v));
  EXPECT_EQ(v, 2);
  EXPECT_EQ(vm->GetReportCount(), 0);
}

}  // namespace
