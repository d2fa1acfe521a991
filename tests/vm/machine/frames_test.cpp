// Calls of plain-value functions keep their slots in the frame area under a
// reserved page number.  Whatever the script, the libraries, a resume save
// or a debugger can see must be what a function page would have shown: the
// page numbers handed out, the page count and data size, the page itself
// when something asks for it by number, and the state a resume file holds.
#include "tests/vm/machine/machinetest.h"

#include "base/globals/globals.h"
#include "base/sjis.h"
#include "tests/vm/save/savefixture.h"
#include "vm/pages/varlistpage.h"

namespace {

using machinetest::Build;
using machinetest::Int;
using machinetest::StoreGlobal;

// The library functions that count the heap (numbers of the machine's
// "Qeb43VM" library).
const char* kHeapLibrary =
    "library Qeb43VM\n"
    "  function GetFunctionNames bool ref array<string>\n"
    "  function StartProfiler bool\n"
    "  function StopProfiler bool\n"
    "  function WriteSaveLog bool string string string\n"
    "  function ReadSaveLog bool string string ref string\n"
    "  function GetPageCount int\n"
    "  function GetPageSizeTotal int\n"
    "end\n";

TEST(Frames, PlainCallsShowThePagesTheyStandFor) {
  // Globals: 0 and 1 the heap seen from Main, 2 and 3 from inside Inner,
  // 4 Own's page number, 5 the number of the string made after it, 6 and 7
  // the heap after the calls.
  const std::string declarations =
      std::string(kHeapLibrary) +
      "global int pagesOutside\nglobal int bytesOutside\nglobal int pagesInside\nglobal int bytesInside\n"
      "global int ownNumber\nglobal int nextNumber\nglobal int pagesAfter\nglobal int bytesAfter\n"
      "func Inner int\n  arg int n\n  local int twice\n"
      "  CallHll Qeb43VM GetPageCount 0\n" +
      StoreGlobal(2) + "  CallHll Qeb43VM GetPageSizeTotal 0\n" + StoreGlobal(3) +
      "  PushLocalPage\n  Push 0\n  Ref 1\n  Return\nend\n"
      "func Own int\n  PushLocalPage\n  Return\nend\n";
  const std::string body =
      "  CallHll Qeb43VM GetPageCount 0\n" + StoreGlobal(0) + "  CallHll Qeb43VM GetPageSizeTotal 0\n" +
      StoreGlobal(1) + "  Push 5\n  CallFunc Inner\n  Pop\n" + "  CallFunc Own\n" + StoreGlobal(4) +
      "  NewString \"x\"\n" + StoreGlobal(5) + "  CallHll Qeb43VM GetPageCount 0\n" + StoreGlobal(6) +
      "  CallHll Qeb43VM GetPageSizeTotal 0\n" + StoreGlobal(7) + "Done:\n  Jump Done\n";
  fakevmhost::CFakeVMHost host;
  auto vm = Build(host, declarations, body);
  ASSERT_TRUE(vm);
  fakevmhost::RunSteps(*vm.Get(), 1000);
  EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
  // Inside the call its frame counts as one more page of two words.
  EXPECT_EQ(Int(vm, "pagesInside"), Int(vm, "pagesOutside") + 1);
  EXPECT_EQ(Int(vm, "bytesInside"), Int(vm, "bytesOutside") + 8);
  // The call's number went back to the free list as its page's would: the
  // next page made takes it.
  EXPECT_GE(Int(vm, "ownNumber"), 0);
  EXPECT_EQ(Int(vm, "nextNumber"), Int(vm, "ownNumber"));
  EXPECT_EQ(Int(vm, "pagesAfter"), Int(vm, "pagesOutside") + 1) << "only the string stays";
}

TEST(Frames, AskingForTheRunningCallsPageMakesItAndKeepsItsSlots) {
  // Each body asks the page table for the running call's own page (or
  // keeps a reference to it), then changes a local and returns a + b.
  struct SCase {
    const char* what;
    const char* body;
    int32_t result;
  };
  const SCase cases[] = {
      {"parent of its own page", "  PushLocalPage\n  PushParentPage\n  Pop\n", 3},
      {"swap of two locals", "  PushLocalPage\n  Push 0\n  PushLocalPage\n  Push 1\n  VariableSwap 10\n", 3},
      {"reference kept and dropped", "  PushLocalPage\n  PageInc\n  PushLocalPage\n  PageDec\n", 3},
      {"reference kept past the call", "  PushLocalPage\n  PageInc\n", 3},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string declarations =
        "global int result\nglobal int page\n"
        "func Inner int\n  arg int a\n  arg int b\n" +
        std::string(c.body) +
        "  PushLocalPage\n  Push 1\n  Push 2\n  IntPlusAssign\n  Pop\n"
        "  PushLocalPage\n  Push 0\n  Ref 1\n  PushLocalPage\n  Push 1\n  Ref 1\n  IntPlus\n  Push 2\n  IntMinus\n"
        "  Return\nend\n";
    fakevmhost::CFakeVMHost host;
    auto vm =
        Build(host, declarations, "  Push 1\n  Push 2\n  CallFunc Inner\n" + StoreGlobal(0) + "Done:\n  Jump Done\n");
    ASSERT_TRUE(vm);
    const int32_t pages = vm->Pages().CountPages();
    fakevmhost::RunSteps(*vm.Get(), 1000);
    EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
    EXPECT_EQ(Int(vm, "result"), c.result);
    const bool kept = std::string(c.what) == "reference kept past the call";
    EXPECT_EQ(vm->Pages().CountPages(), pages + (kept ? 1 : 0));
  }
}

class FramesSave : public testing::Test {
protected:
  void SetUp() override { globals::ConsoleMode() = true; }
  void TearDown() override { globals::ConsoleMode() = false; }

  fakevmhost::CFakeVMHost host;
  savetest::CSaveFolder folder{host};
};

TEST_F(FramesSave, AResumeSavedInsideAPlainCallHoldsItsSlots) {
  // Inner saves with its locals set, spoils them, and loads: the load goes
  // on behind the save (answering 0) with the locals the save saw, and
  // Inner returns 21 * 2 + 1000 to Main.
  const std::string declarations =
      "global int ok\nglobal int result\n" + std::string(fakevmhost::SystemLibrariesSource()) +
      "func Inner int\n  arg int n\n  local int twice\n  local int saved\n"
      "  PushLocalPage\n  Push 1\n  PushLocalPage\n  Push 0\n  Ref 1\n  Push 2\n  IntMultiplies\n  Assign 1\n  Pop\n"
      "  PushLocalPage\n  Push 2\n"
      "  NewString \"key\"\n  NewString \"<memory>frame\"\n  PushGlobalPage\n  Push 0\n"
      "  CallHll system ResumeSave 0\n"
      "  Assign 1\n  Pop\n"
      "  PushLocalPage\n  Push 2\n  Ref 1\n  JumpIfZero Loaded\n"
      "  PushLocalPage\n  Push 1\n  Push 0\n  Assign 1\n  Pop\n"
      "  NewString \"key\"\n  NewString \"<memory>frame\"\n  CallHll system ResumeLoad 0\n"
      "  Push -1\n  Return\n"
      "Loaded:\n  PushLocalPage\n  Push 1\n  Ref 1\n  Push 1000\n  IntPlus\n  Return\nend\n";
  auto vm = Build(host, declarations, "  Push 21\n  CallFunc Inner\n" + StoreGlobal(1) + "Done:\n  Jump Done\n");
  ASSERT_TRUE(vm);
  fakevmhost::RunSteps(*vm.Get(), 1000);
  EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
  EXPECT_EQ(Int(vm, "result"), 1042);
  EXPECT_EQ(vm->GetCallDepth(), 2) << "the bottom entry and Main";
}

}  // namespace
