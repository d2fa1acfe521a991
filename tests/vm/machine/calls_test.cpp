// Calls, returns, the depth limit, nested runs from native code, and the
// reports of instructions that must never run.
#include "tests/vm/machine/machinetest.h"

#include "base/sjis.h"

namespace {

using machinetest::Build;
using machinetest::Int;

// Rec reads its argument from local slot 0 and returns when it is zero; otherwise it calls itself
// with n - 1. Rec(n) therefore stacks frames for n, n - 1, …, 0.
const char* kRecursion =
    "global int done\n"
    "func Rec void\n"
    "  arg int n\n"
    "  PushLocalPage\n  Push 0\n  Ref 1\n  JumpIfZero Out\n"
    "  PushLocalPage\n  Push 0\n  Ref 1\n  Push 1\n  IntMinus\n  CallFunc Rec\n"
    "Out:\n  Return\nend\n";

TEST(Calls, RecursionDepthLimit) {
  // Rec(n) opens n + 1 frames below main: 254 are accepted, 255 refused.
  struct SCase {
    int n;
    bool refused;
  };
  // n = 253 opens 254 Rec frames and completes. n = 254 needs a 255th frame, which the machine
  // refuses.
  for (const SCase c : {SCase{253, false}, SCase{254, true}}) {
    fakevmhost::CFakeVMHost host;
    // main stores 1 into done only if the outermost Rec call returns. The Done loop never ends, so
    // RunSteps stops only at its step budget.
    auto vm = Build(host, kRecursion,
                    "  Push " + std::to_string(c.n) + "\n  CallFunc Rec\n  Push 1\n" + machinetest::StoreGlobal(0) +
                        "Done:\n  Jump Done\n");
    ASSERT_TRUE(vm);
    // The deepest accepted case needs roughly a dozen instructions per frame, about 3,000 steps,
    // well under the budget of 100000.
    fakevmhost::RunSteps(*vm.Get(), 100000);
    if (!c.refused) {
      EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
      EXPECT_EQ(Int(vm, "done"), 1);
      // Before any call the depth is 2, so returning to 2 means every Rec frame was popped.
      EXPECT_EQ(vm->GetCallDepth(), 2) << "every frame was closed again";
      continue;
    }
    // The depth report, then the calling instruction's own.
    EXPECT_EQ(vm->GetReportCount(), 2);
    EXPECT_NE(vm->GetLastReport().find(SJIS("関数呼び出しに失敗しました")), std::string::npos);
    // The idle depth of 2 plus the 254 frames that were accepted gives 256.
    EXPECT_EQ(vm->GetCallDepth(), 256);
    // The machine stops while still inside Rec, so main's store to done never runs.
    EXPECT_EQ(Int(vm, "done"), 0);
    EXPECT_FALSE(vm->IsRunning());
  }
}

TEST(Calls, ArgumentsAndReturnValue) {
  fakevmhost::CFakeVMHost host;
  auto vm = Build(host,
                  "global int r\n"
                  "func Sub int\n  arg int a\n  arg int b\n"
                  "  PushLocalPage\n  Push 0\n  Ref 1\n  PushLocalPage\n  Push 1\n  Ref 1\n  IntMinus\n  Return\nend\n",
                  "  Push 10\n  Push 3\n  CallFunc Sub\n" + machinetest::StoreGlobal(0) + "Done:\n  Jump Done\n");
  ASSERT_TRUE(vm);
  fakevmhost::RunSteps(*vm.Get(), 1000);
  // Sub returns slot 0 minus slot 1. Here that is 10 - 3 = 7; if the arguments arrived in the
  // other order the result would be -4.
  EXPECT_EQ(Int(vm, "r"), 7) << "the first pushed word is the first argument";
  EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
}

TEST(Calls, MainReturnEndsTheScriptWithItsReport) {
  fakevmhost::CFakeVMHost host;
  // main returns its pushed 5, so the script ends at once. Its globals and its result word are
  // both dropped.
  auto vm = Build(host, "global int r\n", "  Push 5\n  Return\n");
  ASSERT_TRUE(vm);
  fakevmhost::RunSteps(*vm.Get(), 100);
  EXPECT_EQ(vm->GetReportCount(), 1);
  EXPECT_EQ(vm->GetLastReport(), SJIS("main関数の処理が終わりました"));
  EXPECT_EQ(vm->Pages().GetGlobalPageNumber(), -1) << "the globals were released";
  EXPECT_EQ(vm->StackSize(), 0u) << "the main function's result word was dropped";
}

TEST(Calls, MethodOnNullObjectMakesNoCall) {
  fakevmhost::CFakeVMHost host;
  // The method Touch would write 1 into global slot 0 (called). A value of 0 afterwards shows the
  // method never ran, while the report names it.
  auto vm = Build(host,
                  "global int called\n"
                  "struct S\n  member int v\nend\n"
                  "func S@Touch void\n  PushGlobalPage\n  Push 0\n  Push 1\n  Assign 1\n  Pop\n  Return\nend\n",
                  "  Push -1\n  Push 3\n  CallMethod 0\nDone:\n  Jump Done\n");
  ASSERT_TRUE(vm);
  fakevmhost::RunSteps(*vm.Get(), 100);
  EXPECT_EQ(vm->GetReportCount(), 1);
  EXPECT_NE(vm->GetLastReport().find("S@Touch"), std::string::npos) << vm->GetLastReport();
  EXPECT_EQ(Int(vm, "called"), 0);
}

TEST(Calls, LambdaSeesItsCallersPageAsParent) {
  fakevmhost::CFakeVMHost host;
  // Inner compares its parent page number with the number main stored in the global. same becomes
  // 1 only if the lambda's parent is its caller's page.
  auto vm = Build(host,
                  "global int same\n"
                  "func Inner void lambda\n"
                  "  PushLocalPage\n  PushParentPage\n  PushGlobalPage\n  Push 0\n  Ref 1\n  IntEqual\n" +
                      machinetest::StoreGlobal(0) + "  Return\nend\n",
                  // main stores its own page number in the global first.
                  "  PushLocalPage\n" + machinetest::StoreGlobal(0) + "  CallFunc Inner\nDone:\n  Jump Done\n");
  ASSERT_TRUE(vm);
  fakevmhost::RunSteps(*vm.Get(), 100);
  EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
  EXPECT_EQ(Int(vm, "same"), 1);
}

// Undefined opcodes never load: the verifier refuses them before a run.
TEST(Calls, MarkersAndStackUnderflowReport) {
  struct SCase {
    std::string code;
    std::string report;
  };
  // An empty expected report, as for PushStructPage, checks only the report count and the stopped
  // state, not the text.
  const SCase cases[] = {
      {"  FileEnd\n", SJIS("ファイルの終端に処理が到達しました")},
      {"  Pop\n", SJIS("【 Pop 】命令\n") + SJIS("値スタックの要素が不足しています")},
      {"  IntPlus\n", SJIS("【 IntPlus 】命令\n") + SJIS("値スタックの要素が不足しています")},
      {"  PushStructPage\n", ""},
  };
  for (const SCase& c : cases) {
    fakevmhost::CFakeVMHost host;
    auto vm = Build(host, "", c.code + "Done:\n  Jump Done\n");
    ASSERT_TRUE(vm);
    fakevmhost::RunSteps(*vm.Get(), 100);
    EXPECT_EQ(vm->GetReportCount(), 1) << c.code;
    if (!c.report.empty()) {
      EXPECT_EQ(vm->GetLastReport(), c.report) << c.code;
    }
    EXPECT_FALSE(vm->IsRunning()) << c.code;
    // Each case leaves the machine stopped in kStateSlow after exactly one report.
    EXPECT_EQ(vm->GetState(), qeb43vm::kStateSlow) << c.code;
  }
}

TEST(Calls, ReleasingTheRunningCallsOwnPageIsReportedNotFollowed) {
  // A damaged program releases its own function page, then calls a function
  // (which may get the released page object back) and reads its local: the
  // read must find the page gone, not the callee's recycled page.
  fakevmhost::CFakeVMHost host;
  // main stores 41 in local a, releases its own page with PageDec, then calls Echo(99). Echo's
  // page may reuse the released object. Any value of r other than 99, together with at least one
  // report, passes.
  auto vm = Build(host,
                  "global int r\n"
                  "func Echo int\n  arg int x\n  PushLocalPage\n  Push 0\n  Ref 1\n  Return\nend\n",
                  "  PushLocalPage\n  Push 0\n  Push 41\n  Assign 1\n  Pop\n"
                  "  PushLocalPage\n  PageDec\n"
                  "  Push 99\n  CallFunc Echo\n  Pop\n"
                  "  PushLocalPage\n  Push 0\n  Ref 1\n" +
                      machinetest::StoreGlobal(0) + "Done:\n  Jump Done\n",
                  "  local int a\n");
  ASSERT_TRUE(vm);
  fakevmhost::RunSteps(*vm.Get(), 200);
  EXPECT_GE(vm->GetReportCount(), 1);
  EXPECT_NE(Int(vm, "r"), 99) << "the callee's page was read as main's";
}

TEST(Calls, RunFunctionFromNativeCode) {
  fakevmhost::CFakeVMHost host;
  auto vm = Build(host, "", "Done:\n  Jump Done\n");
  ASSERT_TRUE(vm);
  // Function 1 of the required ones returns the float 1.0.
  qeb43vm::SRunResult rate = vm->RunFunction(1, {});
  ASSERT_TRUE(rate.ok);
  ASSERT_EQ(rate.words.size(), 1u);
  // 0x3F800000 is the IEEE 754 single-precision bit pattern of 1.0.
  EXPECT_EQ(rate.words[0], 0x3F800000);
  // The depth is back to its idle 2, and the running state is kept after the nested run.
  EXPECT_EQ(vm->GetCallDepth(), 2) << "the nested run closed its frame";
  EXPECT_TRUE(vm->IsRunning());

  // No function 3 exists, so the run fails. The report names the RunFunction instruction and the
  // id.
  qeb43vm::SRunResult none = vm->RunFunction(3, {});
  EXPECT_FALSE(none.ok);
  EXPECT_EQ(vm->GetLastReport(), SJIS("【 RunFunction 】命令\n") + SJIS("関数情報の取得に失敗しました\n関数ID = 3"));
}

TEST(Calls, MessageInstructionCallsTheScriptMessageFunction) {
  fakevmhost::CFakeVMHost host;
  std::string error;
  bool ok = false;
  // The whole program is given as text here because the message declaration and main come from the
  // source itself.
  auto vm = fakevmhost::MakeMachine(host,
                                    "global int seen\n"
                                    "message \"hello\"\n"
                                    "func Main void\n  Message 0\n  Push 1\n" +
                                        machinetest::StoreGlobal(0) + "Done:\n  Jump Done\nend\nmain Main\n",
                                    error, &ok);
  ASSERT_TRUE(vm) << error;
  ASSERT_TRUE(ok);
  // Pages are counted after loading, so the later check compares the run's start and end only.
  const int32_t pages = vm->Pages().CountPages();
  fakevmhost::RunSteps(*vm.Get(), 100);
  EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
  EXPECT_EQ(Int(vm, "seen"), 1);
  EXPECT_EQ(vm->Pages().CountPages(), pages) << "the message text page went with the call";
}

}  // namespace
