// Run states: the fast and slow loops, window polls, pause, single step,
// trace, "Break.Inf", initialisation failures, interface lookup and the
// question form.
#include <csignal>
#include <fstream>

#include "tests/vm/machine/machinetest.h"

#include "base/sjis.h"
#include "platform/process.h"
#include "vm/program/ainfile.h"
#include "vm/program/hllbinder.h"

namespace {

using machinetest::Build;
using machinetest::Int;

// Each pass runs four instructions and adds one to global 0. The loop never ends, so runs that use
// it stop only when the host quits at a poll.
const char* kCounterLoop = "Loop:\n  PushGlobalPage\n  Push 0\n  VariableInc\n  Jump Loop\n";

TEST(RunStates, SlowLoopPollsEveryThirtySecondRound) {
  fakevmhost::CFakeVMHost host;
  // The fourth poll makes the host quit, which stops Run.
  host.quitAtPoll = 4;
  auto vm = Build(host, "global int n\n", kCounterLoop);
  ASSERT_TRUE(vm);
  fakevmhost::CTraceRecorder trace;
  std::vector<size_t> executedAtPoll;
  // Records how many instructions the trace had seen when each poll happened.
  host.onPoll = [&] { executedAtPoll.push_back(trace.offsets.size()); };
  auto* hook = common::Query<qeb43vm::IVMSetTraceCallback>(vm.Get());
  ASSERT_NE(hook, nullptr);
  hook->SetTraceCallback(&trace);
  vm->SetState(qeb43vm::kStateSlow);

  EXPECT_TRUE(vm->Run());
  // Rounds 32, 64, 96 and 128 poll before they execute; the fourth poll quits.
  EXPECT_EQ(executedAtPoll, (std::vector<size_t>{31, 63, 95, 127}));
  EXPECT_EQ(vm->GetState(), qeb43vm::kStateStopped);
  hook->SetTraceCallback(nullptr);
}

// FileEnd raises a report on the very first instruction, so the counter loop never starts. Run
// keeps polling the window until the third poll quits.
TEST(RunStates, AfterAnErrorOnlyTheWindowIsPolled) {
  fakevmhost::CFakeVMHost host;
  host.quitAtPoll = 3;
  auto vm = Build(host, "global int n\n", "  FileEnd\n" + std::string(kCounterLoop));
  ASSERT_TRUE(vm);
  EXPECT_TRUE(vm->Run());
  EXPECT_EQ(host.polls, 3);
  EXPECT_EQ(vm->GetReportCount(), 1);
  EXPECT_EQ(Int(vm, "n"), 0) << "nothing ran after the report";
  EXPECT_EQ(vm->GetState(), qeb43vm::kStateStopped);
}

// A value stack that grows without end stops at its limit with the stack's
// report; only the window is polled after it.
TEST(RunStates, AValueStackThatGrowsWithoutEndIsReportedAtItsLimit) {
  fakevmhost::CFakeVMHost host;
  host.quitAtPoll = 2;
  auto vm = Build(host, "", "Loop:\n  Push 1\n  Jump Loop\n");
  ASSERT_TRUE(vm);
  // The limit is 65536. Pushing 1 forever must stop at that limit rather than grow further.
  vm->SetStackLimit(1 << 16);
  EXPECT_TRUE(vm->Run());
  EXPECT_EQ(vm->GetReportCount(), 1);
  EXPECT_NE(vm->GetLastReport().find(SJIS("値スタックを確保できませんでした")), std::string::npos)
      << vm->GetLastReport();
  EXPECT_LE(vm->StackSize(), size_t(1) << 16);
}

// A termination signal ends a script that runs without pumping (here a
// loop of calls in the fast state) as its ExitGame would: the window is
// asked to close once and no further instruction runs.
TEST(RunStates, ATerminationSignalEndsARunThatNeverPumps) {
  fakevmhost::CFakeVMHost host;
  host.quitAtPoll = 2;
  auto vm = Build(host, "global int n\nfunc Step void\n  PushGlobalPage\n  Push 0\n  VariableInc\n  Return\nend\n",
                  "Loop:\n  CallFunc Step\n  Jump Loop\n");
  ASSERT_TRUE(vm);
  // The handlers turn SIGTERM into a request that the machine sees, instead of ending the test
  // process.
  platform::InstallTerminationSignals();
  host.onPoll = [] {};
  // The loop runs first so that n is above zero before the signal is raised. A second read after
  // Run must give the same count.
  fakevmhost::RunSteps(*vm.Get(), 1000);
  ASSERT_GT(Int(vm, "n"), 0);
  ASSERT_EQ(raise(SIGTERM), 0);
  EXPECT_TRUE(vm->Run());
  const int32_t counted = Int(vm, "n");
  EXPECT_EQ(host.shutdowns, 1);
  EXPECT_FALSE(vm->IsRunning());
  EXPECT_EQ(vm->GetState(), qeb43vm::kStateStopped);
  EXPECT_EQ(vm->GetReportCount(), 0);
  EXPECT_EQ(Int(vm, "n"), counted);
  // Clears the request and restores the default handler so that later tests are not affected.
  platform::ClearTerminationRequest();
  signal(SIGTERM, SIG_DFL);
}

// The file is found whether or not debug mode is on, and under either spelling. The starting state
// is slow in debug mode and fast otherwise.
TEST(RunStates, BreakFileStartsPaused) {
  for (bool debug : {false, true}) {
    fakevmhost::CFakeVMHost host;
    host.debugMode = debug;
    host.quitAtPoll = 5;
    // Game data names files in any letter case.
    std::ofstream(host.GameFolder() / (debug ? "break.inf" : "Break.Inf")) << "ignored";
    auto vm = Build(host, "global int n\n", kCounterLoop);
    ASSERT_TRUE(vm);
    EXPECT_FALSE(vm->GetGo());
    EXPECT_EQ(vm->GetState(), debug ? qeb43vm::kStateSlow : qeb43vm::kStateFast);
    // Paused: the window is kept alive and nothing runs until it quits.
    EXPECT_TRUE(vm->Run());
    EXPECT_EQ(vm->GetState(), qeb43vm::kStateStopped);
    EXPECT_EQ(Int(vm, "n"), 0);
    EXPECT_GE(host.polls, 5);
  }
}

TEST(RunStates, BreakFolderDoesNotPause) {
  fakevmhost::CFakeVMHost host;
  // A folder with the same name does not count, and the script starts with go set.
  std::filesystem::create_directory(host.GameFolder() / "Break.Inf");
  auto vm = Build(host, "global int n\n", kCounterLoop);
  ASSERT_TRUE(vm);
  EXPECT_TRUE(vm->GetGo());
}

TEST(RunStates, SingleStepPausesAfterEachInstruction) {
  fakevmhost::CFakeVMHost host;
  host.quitAtPoll = 0;
  auto vm = Build(host, "global int n\n", kCounterLoop);
  ASSERT_TRUE(vm);
  fakevmhost::CTraceRecorder trace;
  common::Query<qeb43vm::IVMSetTraceCallback>(vm.Get())->SetTraceCallback(&trace);
  vm->SetSingleStep(true);
  // A debugger presses "go" three times; the pause wait polls in between.
  int presses = 0;
  // Every tenth poll presses go, up to three times. Past 100 polls the host quits. One instruction
  // from the initial go plus three presses gives 4 traced instructions.
  host.onPoll = [&] {
    if (presses < 3 && host.polls % 10 == 0) {
      ++presses;
      vm->SetGo(true);
    }
    if (host.polls > 100)
      host.quitAtPoll = host.polls;
  };
  vm->Run();
  // The go flag was still set for the first instruction.
  EXPECT_EQ(trace.offsets.size(), 4u);
  EXPECT_EQ(vm->GetState(), qeb43vm::kStateStopped);
}

TEST(RunStates, InitializationFailsWithoutAHostInterface) {
  // Each host interface is removed in turn. Every time, initialization fails with the same report,
  // and the engine start is never called.
  for (const char* name : {"IWinMsg", "IShutdown", "IQeb4xPath", "IQeb40Ini2", "IDebugMode"}) {
    fakevmhost::CFakeVMHost host;
    host.missing.insert(name);
    std::string error;
    bool ok = true;
    // MakeMachine still returns a machine when initialization fails, and it reports the failure
    // through ok.
    auto vm = fakevmhost::MakeMachine(host, "func Main void\n  Return\nend\nmain Main\n", error, &ok);
    ASSERT_TRUE(vm) << error;
    EXPECT_FALSE(ok) << name;
    EXPECT_EQ(vm->GetLastReport(), SJIS("MainSystemからインターフェイスの取得に失敗しました")) << name;
    EXPECT_EQ(host.initCalls, 0) << name;
  }
}

TEST(RunStates, InitializationRunsTheGlobalConstructorAndTheEngineStart) {
  fakevmhost::CFakeVMHost host;
  // Function 0 runs during initialization and stores 42 into seeded before main starts. The
  // gameversion value is passed to the host.
  auto vm = Build(host,
                  "global int seeded\ngameversion 7\n"
                  "func 0 void\n  Push 42\n" +
                      machinetest::StoreGlobal(0) + "  Return\nend\n",
                  "Done:\n  Jump Done\n");
  ASSERT_TRUE(vm);
  EXPECT_EQ(host.initCalls, 1);
  EXPECT_EQ(host.gameVersion, 7);
  EXPECT_EQ(Int(vm, "seeded"), 42);
  EXPECT_EQ(vm->GetCallDepth(), 2) << "only main's frame is open";
}

TEST(RunStates, QueryInterfaceAnswers) {
  fakevmhost::CFakeVMHost host;
  auto vm = Build(host, "global int n\n", "Done:\n  Jump Done\n");
  ASSERT_TRUE(vm);
  const SInterfaceId trace = common::InterfaceIdOf<qeb43vm::IVMSetTraceCallback>();
  const SInterfaceId box = common::InterfaceIdOf<qeb43vm::IErrorMsgBox>();
  const SInterfaceId global = SInterfaceId::Parse("{10829C73-33E3-423B-BFBB-1592D483D9F4}");
  const SInterfaceId debugView = SInterfaceId::Parse("{C005D7FC-F815-4D2B-9B6A-575EFABE1C9F}");
  const SInterfaceId unknown = SInterfaceId::Parse("{00000000-0000-0000-0000-000000000001}");
  EXPECT_NE(vm->QueryInterface(&trace), nullptr);
  EXPECT_NE(vm->QueryInterface(&box), nullptr);
  EXPECT_NE(vm->QueryInterface(&global), nullptr);
  EXPECT_EQ(vm->QueryInterface(&debugView), nullptr) << "debug views only in debug mode";
  EXPECT_EQ(vm->QueryInterface(&unknown), nullptr);
  // A null id gives null, in the same way as an unknown id.
  EXPECT_EQ(vm->QueryInterface(nullptr), nullptr);
}

TEST(RunStates, ErrorQuestionGoesOnInConsoleMode) {
  fakevmhost::CFakeVMHost host;
  auto vm = Build(host, "", "Done:\n  Jump Done\n");
  ASSERT_TRUE(vm);
  auto* box = common::Query<qeb43vm::IErrorMsgBox>(vm.Get());
  ASSERT_NE(box, nullptr);
  // Console mode answers "continue": the script goes on.
  EXPECT_TRUE(box->ShowErrorMessage("library complaint"));
  EXPECT_TRUE(vm->IsRunning());
  EXPECT_EQ(vm->GetState(), qeb43vm::kStateFast);
  // A stopped script asks nothing.
  vm->SetRunning(false);
  const int32_t shown = vm->GetReportCount();
  EXPECT_FALSE(box->ShowErrorMessage("library complaint"));
  EXPECT_EQ(vm->GetReportCount(), shown);
}

// @0, @1 and @2 turn into the class name, ~name and !name, where only the part after the last ::
// is repeated, as in ns::Foo::Foo. An @ inside <> or () stays part of the name. Only a trailing @
// splits the name.
TEST(RunStates, CallStackNames) {
  struct SCase {
    const char* name;
    const char* shown;
  };
  const SCase cases[] = {
      {"Foo@Draw", "Foo::Draw"},
      {"ns::Foo@0", "ns::Foo::Foo"},
      {"Foo@1", "Foo::~Foo"},
      {"Foo@2", "Foo::!Foo"},
      {"Plain", "Plain"},
      {"A<B@C>@Run", "A<B@C>::Run"},
      {"f(int@x)@0", "f(int@x)::f(int@x)"},
  };
  for (const SCase& c : cases)
    EXPECT_EQ(qeb43vm::CJaffaVM::DisplayFunctionName(c.name), c.shown) << c.name;
}

}  // namespace

namespace {

// Returns the result slot untouched, so each bound library function does nothing.
qeb43vm::CHLLValue* NoCall(qeb43vm::CHLLValue* result, int, std::vector<qeb43vm::CHLLArg>*) { return result; }

TEST(RunStates, RunUntilMessageCallStopsAtTheSystemMessageFunction) {
  // Binds the library name system to NoCall for the life of this test, so MessageCall can be
  // bound.
  hllbinder::CScopedProbeLibrary system("system", &NoCall);
  fakevmhost::CFakeVMHost host;
  auto vm =
      Build(host,
            "global int before\n"
            "library system\n  function ResumeSave void\n  function ResumeLoad void\n"
            "  function MessageCall bool\nend\n",
            "  Push 3\n" + machinetest::StoreGlobal(0) + "At:\n  CallHll system MessageCall 0\nDone:\n  Jump Done\n");
  ASSERT_TRUE(vm);
  // Runs until the call is reached. The store that comes before it has already taken effect.
  EXPECT_TRUE(vm->RunUntilMessageCall());
  EXPECT_EQ(Int(vm, "before"), 3);
  EXPECT_EQ(vm->GetReportCount(), 0);
  // Left behind the library and function operands of the call.
  const qeb43vm::SFunction* main = vm->Image().FindFunction("Main");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(vm->GetCodeOffset(), int32_t(main->codeOffset) + 32 + 2 + 8);
}

TEST(RunStates, AssertionsGoOnWhenAnsweredOkAndReleaseTheirTexts) {
  fakevmhost::CFakeVMHost host;
  const std::string assertion = "  NewString \"x == 1\"\n  NewString \"main.jaf\"\n  Push 12\n  Assert\n";
  auto vm = Build(host, "global int after\n",
                  "  Push 1\n" + assertion + "  Push 0\n" + assertion + "  Push 5\n" + machinetest::StoreGlobal(0) +
                      "Done:\n  Jump Done\n");
  ASSERT_TRUE(vm);
  const int32_t pages = vm->Pages().CountPages();
  fakevmhost::RunSteps(*vm.Get(), 200);
  // Console mode answers OK: the failed assertion lets the script go on.
  EXPECT_EQ(Int(vm, "after"), 5);
  EXPECT_TRUE(vm->IsRunning());
  // An unchanged page count shows that both assertions freed their two strings.
  EXPECT_EQ(vm->Pages().CountPages(), pages);
}

}  // namespace
