// The "AFAFactory" script library: its functions through the dispatcher
// harness, and a program that lists and searches an archive.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/debugoutput.h"
#include "media/archive/afafactory.h"
#include "media/archive/afafactorylib.h"
#include "tests/media/archive/archivefixture.h"
#include "tests/support/afawriter.h"
#include "tests/support/builtinlibsource.h"
#include "tests/support/fakevmhost.h"
#include "tests/support/gamefolder.h"
#include "tests/support/hllharness.h"
#include "vm/program/hllbinder.h"

namespace {

using afawriter::CAFAWriter;
using hllharness::CArgBuilder;
using hllharness::CHLLHarness;
using qeb43vm::CHLLValue;

// Dispatcher indices 0 to 8 in order; RunCalls passes them as the function index, and values
// outside this range give no result.
enum EFunction {
  kExists = 0,
  kOpen,
  kGetEntryCount,
  kGetEntryName,
  kFind,
  kFind2,
  kFind3,
  kGetResultCount,
  kGetResultName,
};

// One call and its expected answer: a bool, an int or a text.
struct SCall {
  // The dispatcher index of the function to call.
  int index;
  // Adds this call's arguments to a builder from the harness and returns the same builder, so
  // arguments can be chained.
  std::function<CArgBuilder&(CArgBuilder&)> args;
  // Expected result type. For kTypeString the result text is checked against text; otherwise the
  // result value is checked against value.
  int32_t type;
  int32_t value = 0;
  std::string text;
};

// A true result is compared as the value 1, a false one as 0.
SCall Bool(int index, std::function<CArgBuilder&(CArgBuilder&)> args, bool value) {
  return {index, std::move(args), qeb43vm::kTypeBool, value ? 1 : 0, ""};
}
SCall Int(int index, std::function<CArgBuilder&(CArgBuilder&)> args, int32_t value) {
  return {index, std::move(args), qeb43vm::kTypeInt, value, ""};
}
SCall Text(int index, std::function<CArgBuilder&(CArgBuilder&)> args, std::string text) {
  return {index, std::move(args), qeb43vm::kTypeString, 0, std::move(text)};
}

// Each call gets a fresh builder, so no arguments carry over from the previous call. A wrong
// result type stops the whole run, since the value check would mean nothing. "call i" names the
// failing step.
void RunCalls(CHLLHarness& h, const std::vector<SCall>& calls) {
  for (size_t i = 0; i < calls.size(); ++i) {
    const SCall& c = calls[i];
    CArgBuilder builder = h.Args();
    std::vector<qeb43vm::CHLLArg> args = c.args(builder).Build();
    CHLLValue result = h.Call(afafactory::AFAFactoryDispatcher, c.index, args);
    ASSERT_EQ(result.GetType(), c.type) << "call " << i;
    if (c.type == qeb43vm::kTypeString)
      EXPECT_EQ(h.ResultText(result), c.text) << "call " << i;
    else
      EXPECT_EQ(result.GetValue(), c.value) << "call " << i;
  }
}

// The global factory is created after the folder is set up and destroyed before the folder is torn
// down, in reverse order.
class AFAFactoryLibrary : public archivetest::CArchiveFolder {
protected:
  void SetUp() override {
    CArchiveFolder::SetUp();
    ASSERT_TRUE(afafactory::CreateFactory());
  }
  void TearDown() override {
    afafactory::DestroyFactory();
    CArchiveFolder::TearDown();
  }
};

// Traced: "PICS.dat" exists because case and extension are ignored. Reopening number 2 succeeds,
// while number 3 fails and stays empty, so its result count is 0. Entry names keep the order they
// were added, without extension and in lower case: index 1 is "ev002", and index 3 is past the
// end, so it gives "". Find "EV" matches ev001 and ev002, so result 1 is "ev002". "v0" likewise
// matches those two names by containment.
TEST_F(AFAFactoryLibrary, OpensListsAndSearches) {
  Put("pics.afa", CAFAWriter(3).Add("ev001.qnt", "").Add("EV002.png", "").Add("bg\\room.qnt", ""));
  CHLLHarness h;
  CDebugOutputCapture capture;  // the failed open's line
  RunCalls(h, {
                  Bool(
                      kExists, [](CArgBuilder& a) -> CArgBuilder& { return a.String("pics"); }, true),
                  Bool(
                      kExists, [](CArgBuilder& a) -> CArgBuilder& { return a.String("PICS.dat"); }, true),
                  Bool(
                      kExists, [](CArgBuilder& a) -> CArgBuilder& { return a.String("none"); }, false),
                  Bool(
                      kOpen, [](CArgBuilder& a) -> CArgBuilder& { return a.Int(2).String("pics"); }, true),
                  Bool(
                      kOpen, [](CArgBuilder& a) -> CArgBuilder& { return a.Int(2).String("pics"); }, true),
                  Bool(
                      kOpen, [](CArgBuilder& a) -> CArgBuilder& { return a.Int(3).String("none"); }, false),
                  Int(
                      kGetEntryCount, [](CArgBuilder& a) -> CArgBuilder& { return a.Int(2); }, 3),
                  Int(
                      kGetEntryCount, [](CArgBuilder& a) -> CArgBuilder& { return a.Int(77); }, 0),
                  Text(
                      kGetEntryName, [](CArgBuilder& a) -> CArgBuilder& { return a.Int(2).Int(1); }, "ev002"),
                  Text(
                      kGetEntryName, [](CArgBuilder& a) -> CArgBuilder& { return a.Int(2).Int(3); }, ""),
                  Text(
                      kGetEntryName, [](CArgBuilder& a) -> CArgBuilder& { return a.Int(77).Int(0); }, ""),
                  Int(
                      kFind, [](CArgBuilder& a) -> CArgBuilder& { return a.Int(2).String("EV"); }, 2),
                  Int(
                      kGetResultCount, [](CArgBuilder& a) -> CArgBuilder& { return a.Int(2); }, 2),
                  Text(
                      kGetResultName, [](CArgBuilder& a) -> CArgBuilder& { return a.Int(2).Int(1); }, "ev002"),
                  Text(
                      kGetResultName, [](CArgBuilder& a) -> CArgBuilder& { return a.Int(2).Int(2); }, ""),
                  // Functions 5 and 6 search by containment as 4 does.
                  Int(
                      kFind2, [](CArgBuilder& a) -> CArgBuilder& { return a.Int(2).String("room"); }, 1),
                  Text(
                      kGetResultName, [](CArgBuilder& a) -> CArgBuilder& { return a.Int(2).Int(0); }, "bg\\room"),
                  Int(
                      kFind3, [](CArgBuilder& a) -> CArgBuilder& { return a.Int(2).String("v0"); }, 2),
                  Int(
                      kGetResultCount, [](CArgBuilder& a) -> CArgBuilder& { return a.Int(2); }, 2),
                  Int(
                      kGetResultCount, [](CArgBuilder& a) -> CArgBuilder& { return a.Int(3); }, 0),
              });
  // The same empty argument list is passed to each index outside 0 to 8.
  std::vector<qeb43vm::CHLLArg> args;
  for (const int index : {-1, 9, 100})
    EXPECT_TRUE(h.Call(afafactory::AFAFactoryDispatcher, index, args).IsNone()) << index;
}

// With the global factory destroyed, each function still returns a value of its own type: false, 0
// or "". It never returns none.
TEST_F(AFAFactoryLibrary, WithoutAFactoryEveryFunctionIsNeutral) {
  Put("pics.afa", CAFAWriter().Add("x", ""));
  afafactory::DestroyFactory();
  CHLLHarness h;
  RunCalls(h, {
                  Bool(
                      kExists, [](CArgBuilder& a) -> CArgBuilder& { return a.String("pics"); }, false),
                  Bool(
                      kOpen, [](CArgBuilder& a) -> CArgBuilder& { return a.Int(2).String("pics"); }, false),
                  Int(
                      kGetEntryCount, [](CArgBuilder& a) -> CArgBuilder& { return a.Int(2); }, 0),
                  Text(
                      kGetEntryName, [](CArgBuilder& a) -> CArgBuilder& { return a.Int(2).Int(0); }, ""),
                  Int(
                      kFind, [](CArgBuilder& a) -> CArgBuilder& { return a.Int(2).String(""); }, 0),
                  Int(
                      kGetResultCount, [](CArgBuilder& a) -> CArgBuilder& { return a.Int(2); }, 0),
                  Text(
                      kGetResultName, [](CArgBuilder& a) -> CArgBuilder& { return a.Int(2).Int(0); }, ""),
              });
  // A program that declares no arguments reads them as 0 and "".
  for (int index = 0; index <= 8; ++index) {
    std::vector<qeb43vm::CHLLArg> args;
    EXPECT_FALSE(h.Call(afafactory::AFAFactoryDispatcher, index, args).IsNone()) << index;
  }
}

// ---------------------------------------------------------------------------
// A program opens the game's CG archive under 2, lists it and searches it.

TEST(AFAFactoryProgram, ListsAndSearchesAnArchive) {
  // Binds the library name "AFAFactory" to the dispatcher for this test, so the program's CallHll
  // lines reach it.
  hllbinder::CScopedProbeLibrary library("AFAFactory", afafactory::AFAFactoryDispatcher);
  fakevmhost::CFakeVMHost host;
  // The program opens the archive by its full file name, "codeCG.afa", under number 2.
  ASSERT_TRUE(CAFAWriter(2)
                  .Add("ev001.qnt", "a")
                  .Add("ev002.qnt", "b")
                  .Add("bg\\room.qnt", "c")
                  .WriteFile((host.GameFolder() / "codeCG.afa").string()));
  ASSERT_TRUE(afafactory::CreateFactory());
  // StoreGlobal(n) and the Push 3 and Push 4 before StringAssign address globals by their
  // declaration order. So opened, count, found, last and hit are globals 0 to 4. The closing Jump
  // Done loop never ends; RunSteps stops the program after 200 steps.
  const std::string source = builtinlibsource::AFAFactoryLibrary() + R"(
global int opened
global int count
global int found
global string last
global string hit
func Main void
  Push 2
  NewString "codeCG.afa"
  CallHll AFAFactory Open 0
)" + testsupport::consoleprogram::StoreGlobal(0) +
                             R"(
  Push 2
  CallHll AFAFactory GetEntryCount 0
)" + testsupport::consoleprogram::StoreGlobal(1) +
                             R"(
  Push 2
  NewString "ROOM"
  CallHll AFAFactory FindContaining 0
)" + testsupport::consoleprogram::StoreGlobal(2) +
                             R"(
  PushGlobalPage
  Push 3
  Push 2
  Push 2
  CallHll AFAFactory GetEntryName 0
  StringAssign
  PageDec
  PushGlobalPage
  Push 4
  Push 2
  Push 0
  CallHll AFAFactory GetResultName 0
  StringAssign
  PageDec
Done:
  Jump Done
end
main Main
)";
  std::string error;
  bool initialized = false;
  auto vm = fakevmhost::MakeMachine(host, source, error, &initialized);
  ASSERT_TRUE(vm) << error;
  // Creating the machine and running its initialization are checked separately; the last report
  // explains a failed initialization.
  ASSERT_TRUE(initialized) << vm->GetLastReport();
  fakevmhost::RunSteps(*vm.Get(), 200);
  // No reports means no call in the program raised an error during the 200 steps.
  EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
  int32_t value = -1;
  ASSERT_TRUE(fakevmhost::GlobalInt(*vm.Get(), "opened", value));
  EXPECT_EQ(value, 1);
  ASSERT_TRUE(fakevmhost::GlobalInt(*vm.Get(), "count", value));
  EXPECT_EQ(value, 3);
  ASSERT_TRUE(fakevmhost::GlobalInt(*vm.Get(), "found", value));
  EXPECT_EQ(value, 1);
  std::string text;
  ASSERT_TRUE(fakevmhost::GlobalString(*vm.Get(), "last", text));
  // GetEntryName(2, 2) is the third entry added, "bg\room". That is also the only hit of
  // FindContaining "ROOM", which is case-insensitive.
  EXPECT_EQ(text, "bg\\room");
  ASSERT_TRUE(fakevmhost::GlobalString(*vm.Get(), "hit", text));
  EXPECT_EQ(text, "bg\\room");
  // The machine is released before the global factory is destroyed.
  vm.Release();
  afafactory::DestroyFactory();
}

}  // namespace
