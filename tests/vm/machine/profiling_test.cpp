// The machine feeding its profiler: script calls and returns, native library
// calls, the "Qeb43VM" switches and the hot key of the message operation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/debugoutput.h"
#include "base/format/format.h"
#include "base/sjis.h"
#include "platform/clock.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/fakevmhost.h"
#include "vm/debug/profiler.h"
#include "vm/program/ainfile.h"

namespace {

using VM = common::CInterfacePtr<qeb43vm::CJaffaVM>;
using Texts = std::vector<std::string>;

const char* const kLibraries = fakevmhost::SystemLibrariesSource();

// Rec(n) recurses down to 0, which waits 10 ms on the manual clock.
const char* const kRec = R"(
func Rec void
  arg int n
  PushLocalPage
  Push 0
  Ref 1
  JumpIfZero Bottom
  PushLocalPage
  Push 0
  Ref 1
  Push 1
  IntMinus
  CallFunc Rec
  Return
Bottom:
  Push 10
  CallHll system Wait 0
  Return
end
)";

// A main system with the window's input services added to the fake host's:
// the hot key is only read while the window is there and active.
class CWindowHost final : public testsupport::CFakeMainSystem, public IInputDevice, public IWindowActiveState {
public:
  explicit CWindowHost(fakevmhost::CFakeVMHost& inner) {
    fallback = &inner;
    Serve<IInputDevice>(this);
    Serve<IWindowActiveState>(this);
  }
  bool GetCursorPos(int* x, int* y) override {
    *x = *y = 0;
    return false;
  }
  bool IsActive() override { return active; }
  bool active = true;
};

VM Start(fakevmhost::CFakeVMHost& host, IMainSystem& mainSystem, const std::string& source) {
  std::string error;
  EXPECT_TRUE(fakevmhost::WriteProgram(host, source, error)) << error;
  VM vm(new qeb43vm::CJaffaVM, common::AdoptRef);
  EXPECT_TRUE(vm->Initialize(&mainSystem, &host)) << vm->GetLastReport();
  return vm;
}

std::string Row(const char* ms, int share, const char* calls, const char* perCall, const char* own,
                const std::string& name) {
  return common::FormatString(SJIS("%s ms | %3d%% | %s 回 | %s μs/回 | %s ns/回 | %s\n"), ms, share, calls, perCall,
                              own, name.c_str());
}

Texts Head(int runMs) {
  return {SJIS("総時間リスト\n"), common::FormatString(SJIS("総時間 = %d ms\n\n"), runMs),
          SJIS("           時間 | 割合 |            回数 |          １回の時間 |        関数単体の時間 | 関数名\n"),
          std::string(95, '=') + "\n"};
}

TEST(MachineProfiling, ScriptSwitchesProduceTheReport) {
  platform::CManualClock clock(1000);
  platform::CScopedClock scopedClock(clock);
  fakevmhost::CFakeVMHost host;
  host.debugMode = true;
  CDebugOutputCapture capture;
  // Main was running before the start: it gets no row.  Rec is entered four
  // times (2, 1, 0, then 0 again), each bottom waits 10 ms, and main waits
  // 5 ms on its own, so the run lasts 25 ms.
  const std::string source = std::string(kLibraries) + kRec + R"(
func Main void
  CallHll Qeb43VM StartProfiler 0
  Pop
  Push 2
  CallFunc Rec
  Push 0
  CallFunc Rec
  Push 5
  CallHll system Wait 0
  CallHll Qeb43VM StopProfiler 0
  Pop
Done:
  Jump Done
end
main Main
)";
  VM vm = Start(host, host, source);
  ASSERT_TRUE(vm);
  fakevmhost::RunSteps(*vm.Get(), 200);
  EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
  EXPECT_FALSE(vm->GetProfiler().IsProfiling());

  const qeb43vm::SFunction* rec = vm->Image().FindFunction("Rec");
  ASSERT_NE(rec, nullptr);
  // Rec: every level adds its own elapsed time (10 + 10 + 10 + 10); the
  // inner levels and the waits are its called time, so its own time is 0.
  // The stop switch is running when the report is made: one call, no time.
  Texts expected = Head(25);
  expected.push_back(Row("          40", 160, "           4", "      10,000", "              0", rec->signature));
  expected.push_back(Row("          25", 100, "           3", "       8,333", "      8,333,333", "system.Wait"));
  expected.push_back(Row("           0", 0, "           1", "           0", "              0", "Qeb43VM.StopProfiler"));
  EXPECT_EQ(capture.Texts(), expected);

  const qeb43vm::SProfileRecord* record = vm->GetProfiler().GetFunctionRecord(rec->number);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->callCount, 4u);
  EXPECT_TRUE(record->runningStarts.empty()) << "every entered level returned";
}

TEST(MachineProfiling, SwitchesRefuseTwiceAndNothingIsTimedWhileOff) {
  platform::CManualClock clock(1000);
  platform::CScopedClock scopedClock(clock);
  fakevmhost::CFakeVMHost host;
  host.debugMode = true;
  CDebugOutputCapture capture;
  const std::string source = std::string(kLibraries) + kRec + R"(
global int stopWhileOff
global int startTwice
func Main void
  Push 1
  CallFunc Rec
  PushGlobalPage
  Push 0
  CallHll Qeb43VM StopProfiler 0
  Assign 1
  Pop
  CallHll Qeb43VM StartProfiler 0
  Pop
  PushGlobalPage
  Push 1
  CallHll Qeb43VM StartProfiler 0
  Assign 1
  Pop
  Push 0
  CallFunc Rec
Done:
  Jump Done
end
main Main
)";
  VM vm = Start(host, host, source);
  ASSERT_TRUE(vm);
  fakevmhost::RunSteps(*vm.Get(), 200);
  EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
  int32_t value = -1;
  ASSERT_TRUE(fakevmhost::GlobalInt(*vm.Get(), "stopWhileOff", value));
  EXPECT_EQ(value, 0);
  ASSERT_TRUE(fakevmhost::GlobalInt(*vm.Get(), "startTwice", value));
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(vm->GetProfiler().IsProfiling());
  EXPECT_TRUE(capture.Texts().empty()) << "no report without a stop";
  const qeb43vm::SFunction* rec = vm->Image().FindFunction("Rec");
  ASSERT_NE(rec, nullptr);
  // Only the call made after the start counts.
  EXPECT_EQ(vm->GetProfiler().GetFunctionRecord(rec->number)->callCount, 1u);
  const qeb43vm::SProfileRecord* wait = vm->GetProfiler().GetLibraryRecord(0, 13);
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(wait->name, "system.Wait");
  EXPECT_EQ(wait->callCount, 1u);
  EXPECT_EQ(wait->totalTicks, 10 * 1000000);
}

TEST(MachineProfiling, CallsOnTheFastPathAreCountedToo) {
  // A run from native code has no hooks, so the interpreter would take its
  // fast call path; while profiling every call must still be counted.
  platform::CManualClock clock(1000);
  platform::CScopedClock scopedClock(clock);
  fakevmhost::CFakeVMHost host;
  host.debugMode = true;
  CDebugOutputCapture capture;
  const std::string source = std::string(kLibraries) + kRec + R"(
func Driver int
  CallHll Qeb43VM StartProfiler 0
  Pop
  Push 3
  CallFunc Rec
  Push 1
  CallFunc Rec
  Push 7
  Return
end
func Main void
Done:
  Jump Done
end
main Main
)";
  VM vm = Start(host, host, source);
  ASSERT_TRUE(vm);
  const qeb43vm::SFunction* driver = vm->Image().FindFunction("Driver");
  const qeb43vm::SFunction* rec = vm->Image().FindFunction("Rec");
  ASSERT_TRUE(driver && rec);
  qeb43vm::SRunResult result = vm->RunSubroutine(driver, -1, {});
  ASSERT_TRUE(result.ok) << vm->GetLastReport();
  EXPECT_EQ(result.words, std::vector<int32_t>{7});
  const qeb43vm::SProfileRecord* record = vm->GetProfiler().GetFunctionRecord(rec->number);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->callCount, 6u);  // 3, 2, 1, 0, then 1, 0
  EXPECT_EQ(record->totalTicks, (10 + 10 + 10 + 10 + 10 + 10) * 1000000);
  EXPECT_TRUE(record->runningStarts.empty());
  // Driver itself was entered after the start, on the native-run path, and
  // is still running.
  EXPECT_EQ(vm->GetProfiler().GetFunctionRecord(driver->number)->callCount, 0u);
}

bool g_hotKeyHeld = false;
bool ReadHotKey(int key) {
  return g_hotKeyHeld && (key == qeb43vm::kProfilerHotKey1 || key == qeb43vm::kProfilerHotKey2);
}

class MachineHotKey : public ::testing::Test {
protected:
  void SetUp() override {
    g_hotKeyHeld = false;
    m_previous = qeb43vm::SetProfilerKeyReader(ReadHotKey);
  }
  void TearDown() override {
    qeb43vm::SetProfilerKeyReader(m_previous);
    g_hotKeyHeld = false;
  }
  qeb43vm::ProfilerKeyReader m_previous = nullptr;
};

const char* const kPumpLoop = R"(
func Main void
Top:
  CallHll system PumpMessages 0
  Push 0
  CallFunc Rec
  Jump Top
end
main Main
)";

TEST_F(MachineHotKey, HeldStartsAndReleaseStopsWithAReport) {
  platform::CManualClock clock(1000);
  platform::CScopedClock scopedClock(clock);
  fakevmhost::CFakeVMHost host;
  host.debugMode = true;
  host.quitAtPoll = 0;
  CWindowHost window(host);
  CDebugOutputCapture capture;
  VM vm = Start(host, window, std::string(kLibraries) + kRec + kPumpLoop);
  ASSERT_TRUE(vm);
  // One round: PumpMessages, Push, CallFunc, Rec's 7 instructions, Jump.
  constexpr int kRound = 11;
  fakevmhost::RunSteps(*vm.Get(), kRound);
  EXPECT_FALSE(vm->GetProfiler().IsProfiling());

  g_hotKeyHeld = true;
  fakevmhost::RunSteps(*vm.Get(), 3 * kRound);
  EXPECT_TRUE(vm->GetProfiler().IsProfiling());
  EXPECT_TRUE(vm->GetProfiler().IsStartedByHotKey());
  EXPECT_TRUE(capture.Texts().empty());

  g_hotKeyHeld = false;
  fakevmhost::RunSteps(*vm.Get(), kRound);
  EXPECT_FALSE(vm->GetProfiler().IsProfiling());
  EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
  const qeb43vm::SFunction* rec = vm->Image().FindFunction("Rec");
  ASSERT_NE(rec, nullptr);
  // The key was seen at the first poll of the held rounds and the release
  // at the poll after them: three rounds of Rec in between.  The polls of
  // the second and third held rounds and the one that stops are counted
  // (the one that started began before profiling was on).
  Texts expected = Head(30);
  expected.push_back(Row("          30", 100, "           3", "      10,000", "              0", rec->signature));
  expected.push_back(Row("          30", 100, "           3", "      10,000", "     10,000,000", "system.Wait"));
  expected.push_back(Row("           0", 0, "           3", "           0", "              0", "system.PumpMessages"));
  EXPECT_EQ(capture.Texts(), expected);
}

TEST_F(MachineHotKey, IgnoredWhileTheWindowIsInactiveOrOutsideDebugMode) {
  platform::CManualClock clock(1000);
  platform::CScopedClock scopedClock(clock);
  for (const bool debugMode : {true, false}) {
    fakevmhost::CFakeVMHost host;
    host.debugMode = debugMode;
    host.quitAtPoll = 0;
    CWindowHost window(host);
    window.active = !debugMode;  // in debug mode the window is inactive
    VM vm = Start(host, window, std::string(kLibraries) + kRec + kPumpLoop);
    ASSERT_TRUE(vm);
    g_hotKeyHeld = true;
    fakevmhost::RunSteps(*vm.Get(), 50);
    EXPECT_FALSE(vm->GetProfiler().IsProfiling()) << debugMode;
    EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
  }
}

}  // namespace
