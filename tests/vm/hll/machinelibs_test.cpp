// The "system" and "Qeb43VM" dispatchers against the harness's fake machine.
#include <gtest/gtest.h>

#include <csignal>

#include "base/debugoutput.h"
#include "base/globals/globals.h"
#include "base/sjis.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "tests/support/hllharness.h"
#include "tests/support/pagefixtures.h"
#include "tests/vm/program/programfixtures.h"
#include "vm/hll/dispatcher.h"
#include "vm/hll/machinelibs.h"
#include "vm/program/ainfile.h"

namespace {

using hllharness::CHLLHarness;
using qeb43vm::CHLLArg;
using qeb43vm::CHLLValue;
using qeb43vm::Qeb43VMDispatcher;
using qeb43vm::systemDispatcher;
namespace pf = pagefixtures;

// Turns console mode on for one test and restores the previous flag afterwards, so the mode never
// leaks into later tests. exchange reads the old value and sets the new one in one step.
class CConsoleMode {
public:
  CConsoleMode() : m_previous(globals::ConsoleMode().exchange(true)) {}
  ~CConsoleMode() { globals::ConsoleMode() = m_previous; }

private:
  bool m_previous;
};

TEST(MachineLibraries, UnservedIndicesGiveTheNoneResult) {
  CHLLHarness h;
  // Negative indices and those past each library's last function (24 for system, 6 for Qeb43VM)
  // return None.
  for (int index : {-1, 25, 1000}) {
    std::vector<CHLLArg> args;
    EXPECT_TRUE(h.Call(systemDispatcher, index, args).IsNone()) << index;
  }
  for (int index : {-1, 7}) {
    std::vector<CHLLArg> args;
    EXPECT_TRUE(h.Call(Qeb43VMDispatcher, index, args).IsNone()) << index;
  }
}

TEST(MachineLibraries, ShortArgumentVectorsReadAsMissingArguments) {
  // A program may declare fewer arguments than a function reads: every
  // function of both libraries is called with none and must answer.
  CHLLHarness h;
  h.debugMode = true;
  CConsoleMode console;
  // Output goes to the capture and time to a manual clock, so calls that print or wait never reach
  // the real console or clock.
  CDebugOutputCapture capture;
  platform::CManualClock clock;
  platform::CScopedClock scoped(clock);
  for (int index = 0; index <= 24; ++index) {
    std::vector<CHLLArg> args;
    // None marks an unserved index. Every served function must therefore answer something else,
    // even when it is given no arguments.
    EXPECT_FALSE(h.Call(systemDispatcher, index, args).IsNone()) << "system " << index;
  }
  for (int index = 0; index <= 6; ++index) {
    std::vector<CHLLArg> args;
    EXPECT_FALSE(h.Call(Qeb43VMDispatcher, index, args).IsNone()) << "Qeb43VM " << index;
  }
}

TEST(SystemLibrary, MessageBoxesAndDebugOutput) {
  CHLLHarness h;
  CConsoleMode console;
  CDebugOutputCapture capture;

  std::vector<CHLLArg> args = h.Args().String("boom").Build();
  // Index 16 returns its text and, in console mode, writes it as the second of at least three
  // captured lines.
  CHLLValue shown = h.Call(systemDispatcher, 16, args);
  EXPECT_EQ(h.ResultText(shown), "boom");
  const std::vector<std::string> lines = capture.Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "boom");

  args = h.Args().String("sure?").Build();
  CHLLValue answer = h.Call(systemDispatcher, 17, args);
  EXPECT_EQ(answer.GetType(), qeb43vm::kTypeInt);
  // Index 17 returns int 1 in console mode.
  EXPECT_EQ(answer.GetValue(), 1) << "console mode answers OK";

  // Outside debug mode nothing is printed, but the text comes back.
  capture.Clear();
  args = h.Args().String("trace").Build();
  EXPECT_EQ(h.ResultText(h.Call(systemDispatcher, 14, args)), "trace");
  args = h.Args().String("line").Build();
  // Index 15 returns its text with a newline added; index 14 returns it unchanged.
  EXPECT_EQ(h.ResultText(h.Call(systemDispatcher, 15, args)), "line\n");
  EXPECT_TRUE(capture.Texts().empty());

  h.debugMode = true;
  args = h.Args().String("trace").Build();
  h.Call(systemDispatcher, 14, args);
  args = h.Args().String("line").Build();
  h.Call(systemDispatcher, 15, args);
  // With debug mode on, the same two calls print exactly their returned texts.
  EXPECT_EQ(capture.Texts(), (std::vector<std::string>{"trace", "line\n"}));

  args = h.Args().String("vm says").Build();
  // Index 18 returns its text and also records it as a VM error with the harness.
  EXPECT_EQ(h.ResultText(h.Call(systemDispatcher, 18, args)), "vm says");
  EXPECT_EQ(h.vmErrorTexts, std::vector<std::string>{"vm says"});
}

TEST(SystemLibrary, GameLoopServices) {
  CHLLHarness h;
  std::vector<CHLLArg> none;
  // Indices 2, 3 and 4 reach the harness's pump, exit and restart counters, and index 3 returns
  // void.
  h.Call(systemDispatcher, 2, none);
  EXPECT_EQ(h.pumpCalls, 1);
  std::vector<CHLLArg> args = h.Args().Int(0).Build();
  EXPECT_EQ(h.Call(systemDispatcher, 3, args).GetType(), qeb43vm::kTypeVoid);
  EXPECT_EQ(h.exitCalls, 1);
  h.Call(systemDispatcher, 4, none);
  EXPECT_EQ(h.restartCalls, 1);
  EXPECT_EQ(h.Call(systemDispatcher, 5, none).GetValue(), 0);

  h.mainSystem.time = 1234;
  // Index 22 reads the main system's time, and gives 0 when there is no main system.
  EXPECT_EQ(h.Call(systemDispatcher, 22, none).GetValue(), 1234);
  h.hasMainSystem = false;
  EXPECT_EQ(h.Call(systemDispatcher, 22, none).GetValue(), 0) << "no main system: 0";

  h.saveFolderPath = "C:\\save\\Game";
  h.gameTitle = "Title";
  // Indices 20 and 21 return the save folder and game title held by the harness. Index 19 passes
  // its text to the harness's opener.
  EXPECT_EQ(h.ResultText(h.Call(systemDispatcher, 20, none)), "C:\\save\\Game");
  EXPECT_EQ(h.ResultText(h.Call(systemDispatcher, 21, none)), "Title");

  args = h.Args().String("https://example.com/").Build();
  h.Call(systemDispatcher, 19, args);
  EXPECT_EQ(h.openedUrls, std::vector<std::string>{"https://example.com/"});
}

TEST(SystemLibrary, WaitFollowsTheClockAndIgnoresNegativeTimes) {
  CHLLHarness h;
  platform::CManualClock clock(100);
  platform::CScopedClock scoped(clock);
  std::vector<CHLLArg> args = h.Args().Int(-1).Build();
  // Index 13 moves the manual clock forward by its argument. -1 leaves it at 100, and 250 then
  // moves it from 100 to 350.
  h.Call(systemDispatcher, 13, args);
  EXPECT_EQ(clock.Milliseconds(), 100u);
  args = h.Args().Int(250).Build();
  h.Call(systemDispatcher, 13, args);
  EXPECT_EQ(clock.Milliseconds(), 350u);
}

// A termination signal that no window takes (here there is none) ends a long
// Wait once its second of grace is over, and ends the game as ExitGame does;
// so does the message pump then.
TEST(SystemLibrary, TerminationSignalEndsWaitAndPump) {
  CHLLHarness h;
  platform::CManualClock clock(0);
  platform::CScopedClock scoped(clock);
  platform::InstallTerminationSignals();
  // Once the handlers are installed, raising SIGTERM only sets the request flag instead of ending
  // the process.
  ASSERT_EQ(raise(SIGTERM), 0);
  ASSERT_TRUE(platform::TerminationRequested());
  std::vector<CHLLArg> args = h.Args().Int(600000).Build();
  // A wait of 600000 ms must stop after between 1000 and 2000 ms and end the game once.
  h.Call(systemDispatcher, 13, args);
  EXPECT_GE(clock.Milliseconds(), 1000u) << "the request had its grace";
  EXPECT_LT(clock.Milliseconds(), 2000u) << "the wait ended early";
  EXPECT_EQ(h.exitCalls, 1);
  std::vector<CHLLArg> none;
  // With the request still pending, the pump call exits again instead of pumping.
  h.Call(systemDispatcher, 2, none);
  EXPECT_EQ(h.exitCalls, 2);
  EXPECT_EQ(h.pumpCalls, 0);
  // Clearing the request and restoring the default SIGTERM handler keep later tests unaffected.
  platform::ClearTerminationRequest();
  signal(SIGTERM, SIG_DFL);
}

TEST(SystemLibrary, ResumeThroughTheDispatcherHasNoEffect) {
  CHLLHarness h;
  const hllharness::SSlot ok = h.NewIntVariable(7);
  std::vector<CHLLArg> args = h.Args().String("key").String("file").RefInt(ok).Build();
  // Index 0 returns false and leaves the referenced variable at 7.
  CHLLValue result = h.Call(systemDispatcher, 0, args);
  EXPECT_EQ(result.GetType(), qeb43vm::kTypeBool);
  EXPECT_EQ(result.GetValue(), 0);
  EXPECT_EQ(h.ReadSlot(ok), 7);
}

TEST(SystemLibrary, OnlySavingAGlobalGroupNeedsAGroupName) {
  CHLLHarness h;
  const hllharness::SSlot count = h.NewIntVariable(9);
  std::vector<CHLLArg> args = h.Args().String("key").String("file").String("").RefInt(count).Build();
  // Index 8 with an empty group name returns 0, sets the count to 0 and makes no group call.
  EXPECT_EQ(h.Call(systemDispatcher, 8, args).GetValue(), 0);
  EXPECT_EQ(h.ReadSlot(count), 0);
  EXPECT_TRUE(h.groupCalls.empty()) << "the file is not touched";

  // Loading with an empty name loads a file of any group.
  EXPECT_EQ(h.Call(systemDispatcher, 9, args).GetValue(), 1);
  // The harness's group load reports a count of 3 and records key, file and an empty group.
  EXPECT_EQ(h.ReadSlot(count), 3);
  EXPECT_EQ(h.groupLoads, std::vector<std::string>{"key|file|"});

  args = h.Args().String("key").String("file").String("UI").RefInt(count).Build();
  // With a group name, index 8 succeeds and the harness sets the count to 2.
  EXPECT_EQ(h.Call(systemDispatcher, 8, args).GetValue(), 1);
  EXPECT_EQ(h.ReadSlot(count), 2);
  EXPECT_EQ(h.groupCalls, std::vector<std::string>{"key|file|UI"});

  // A count reference that names no variable is skipped, not written.
  args = h.Args().String("key").String("file").String("UI").RefInt({-1, 0}).Build();
  EXPECT_EQ(h.Call(systemDispatcher, 8, args).GetValue(), 1);
}

TEST(SystemLibrary, SaveStoreAndStackQuestions) {
  CHLLHarness h;
  h.saveFiles = {"a.asd"};
  std::vector<CHLLArg> args = h.Args().String("a.asd").Build();
  // Index 10 finds a.asd. Index 12 copies a.asd to the first name, b.asd. Index 11 deletes a.asd,
  // so only b.asd remains.
  EXPECT_EQ(h.Call(systemDispatcher, 10, args).GetValue(), 1);
  args = h.Args().String("b.asd").String("a.asd").Build();
  EXPECT_EQ(h.Call(systemDispatcher, 12, args).GetValue(), 1);
  args = h.Args().String("a.asd").Build();
  EXPECT_EQ(h.Call(systemDispatcher, 11, args).GetValue(), 1);
  EXPECT_EQ(h.saveFiles, std::vector<std::string>{"b.asd"});

  h.frameNames = {"Inner", "Outer"};
  // Index 23 gives the frame name at a depth, counted from the start of the list. Depth 2 and
  // depth -1 fall outside the list and give empty text.
  for (auto [depth, name] : std::vector<std::pair<int, std::string>>{{0, "Inner"}, {1, "Outer"}, {2, ""}, {-1, ""}}) {
    args = h.Args().Int(depth).Build();
    EXPECT_EQ(h.ResultText(h.Call(systemDispatcher, 23, args)), name) << depth;
  }
}

// A program with a struct method, a name whose Shift-JIS trail byte is "@"
// (0x81 0x40, the full-width space) and plain functions.
qeb43vm::testing::SLoaded LoadNamedFunctions() {
  // The full-width name is appended with an explicit length of six bytes: two for the wide
  // character and four for the rest.
  const std::string source = std::string(R"(
main Main
func Main void
  Return
end
func Point@Draw void
  Return
end
func )") + std::string("\x81\x40Wide", 6) +
                             R"( void
  Return
end
func helper void
  Return
end
)";
  return qeb43vm::testing::LoadSource(source);
}

TEST(SystemLibrary, ExistsFunctionIsExactAndCaseSensitive) {
  CHLLHarness h;
  std::vector<CHLLArg> args = h.Args().String("Main").Build();
  EXPECT_EQ(h.Call(systemDispatcher, 24, args).GetValue(), 0) << "no program";

  auto loaded = LoadNamedFunctions();
  ASSERT_TRUE(loaded.ok);
  h.image = loaded.image.get();
  // Matching is exact and case-sensitive. A lowercase name, a prefix and the empty name are not
  // found, while a method name with its @ is.
  for (auto [name, exists] :
       std::vector<std::pair<std::string, int>>{{"Main", 1}, {"main", 0}, {"Point@Draw", 1}, {"Mai", 0}, {"", 0}}) {
    args = h.Args().String(name).Build();
    EXPECT_EQ(h.Call(systemDispatcher, 24, args).GetValue(), exists) << name;
  }
}

TEST(Qeb43VMLibrary, GetFunctionNamesLeavesOutMethods) {
  CHLLHarness h;
  auto loaded = LoadNamedFunctions();
  ASSERT_TRUE(loaded.ok);
  h.image = loaded.image.get();
  // Five stale entries force the call to replace the array's contents rather than append to them.
  const int32_t names = h.NewStringArray({"stale", "entries", "here", "x", "y"});
  std::vector<CHLLArg> args = h.Args().Page(pf::Array(pf::String()), names).Build();
  // The array argument is a reference here; the test keeps its own count.
  h.Pages().PageInc(names);
  EXPECT_EQ(h.Call(Qeb43VMDispatcher, 0, args).GetValue(), 1);
  // Point@Draw is left out. The full-width name stays, because its 0x40 byte is a trail byte
  // rather than an @.
  EXPECT_EQ(h.ArrayTexts(names), (std::vector<std::string>{"Main", std::string("\x81\x40Wide", 6), "helper"}));

  // A program whose every function is a method leaves the array empty.
  auto methodsOnly = qeb43vm::testing::LoadSource("main Point@Main\nfunc Point@Main void\n  Return\nend\n");
  ASSERT_TRUE(methodsOnly.ok);
  h.image = methodsOnly.image.get();
  args = h.Args().Page(pf::Array(pf::String()), names).Build();
  h.Pages().PageInc(names);
  h.Call(Qeb43VMDispatcher, 0, args);
  EXPECT_TRUE(h.ArrayTexts(names).empty());

  // A missing array argument is refused, not dereferenced.
  std::vector<CHLLArg> none;
  EXPECT_EQ(h.Call(Qeb43VMDispatcher, 0, none).GetValue(), 0);
}

TEST(Qeb43VMLibrary, ProfilerSwitchesOnceEachWay) {
  CHLLHarness h;
  std::vector<CHLLArg> none;
  // Index 1 starts and index 2 stops. Each returns 1 only when it actually changes the state.
  EXPECT_EQ(h.Call(Qeb43VMDispatcher, 2, none).GetValue(), 0) << "stop without a start";
  EXPECT_EQ(h.Call(Qeb43VMDispatcher, 1, none).GetValue(), 1);
  EXPECT_EQ(h.Call(Qeb43VMDispatcher, 1, none).GetValue(), 0);
  EXPECT_EQ(h.Call(Qeb43VMDispatcher, 2, none).GetValue(), 1);
}

TEST(Qeb43VMLibrary, SaveLogAndPageFigures) {
  CHLLHarness h;
  std::vector<CHLLArg> args = h.Args().String("k").String("f").String("log text").Build();
  // Index 3 saves the log text under key and file, and index 4 loads that text into the referenced
  // string page.
  EXPECT_EQ(h.Call(Qeb43VMDispatcher, 3, args).GetValue(), 1);
  const int32_t target = h.NewString("before");
  args = h.Args().String("k").String("f").Page(pf::RefString(), target).Build();
  EXPECT_EQ(h.Call(Qeb43VMDispatcher, 4, args).GetValue(), 1);
  EXPECT_EQ(h.PageText(target), "log text");

  std::vector<CHLLArg> none;
  const int32_t pages = h.Pages().CountPages();
  // Indices 5 and 6 report the page count and the total data size as ints.
  EXPECT_EQ(h.Call(Qeb43VMDispatcher, 5, none).GetValue(), pages);
  EXPECT_EQ(h.Call(Qeb43VMDispatcher, 6, none).GetValue(), int32_t(h.Pages().TotalDataSize()));
}

TEST(Qeb43VMLibrary, FunctionNamesLeaveOutMethodsAndEmptyNames) {
  EXPECT_TRUE(qeb43vm::NameHasAtSign("Point@Draw"));
  EXPECT_FALSE(qeb43vm::NameHasAtSign("Draw"));
  // "ー" is 0x81 0x5B; "＠" is 0x81 0x97; a lead byte followed by '@' (0x40)
  // is one character: 0x81 0x40 is the full-width space.
  EXPECT_FALSE(qeb43vm::NameHasAtSign(std::string("\x81\x40Name", 6)));
  // A trail-byte @ is passed over, but a real @ that follows it is still found.
  EXPECT_TRUE(qeb43vm::NameHasAtSign(std::string("\x81\x40@", 3)));
  EXPECT_FALSE(qeb43vm::NameHasAtSign(SJIS("セーブ")));
}

}  // namespace
