// The library-call instruction inside a running machine: a probe library
// that sees every argument shape, the "system" and "Qeb43VM" libraries in
// console mode, unserved functions, and calls into a real plug-in module.
#include <gtest/gtest.h>

#include <new>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>

#include "base/debugoutput.h"
#include "base/globals/globals.h"
#include "base/istring.h"
#include "base/sjis.h"
#include "platform/clock.h"
#include "platform/dynlib.h"
#include "tests/support/ainassembler.h"
#include "tests/support/ainwriter.h"
#include "tests/support/buildpaths.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/fakevmhost.h"
#include "vm/hll/dispatcher.h"
#include "vm/hll/machinelibs.h"
#include "vm/hll/scriptcalls.h"
#include "vm/pages/arraypage.h"
#include "vm/pages/hllvalue.h"
#include "vm/pages/pagetable.h"
#include "vm/program/ainloader.h"
#include "vm/program/hllbinder.h"
#include "vm/program/noticesink.h"
#include "vm/program/verifier.h"
#include "vm/vmservices/machineholder.h"
#include "vm/vmservices/vmservices.h"

namespace {

using qeb43vm::CHLLArg;
using qeb43vm::CHLLValue;
using VM = common::CInterfacePtr<qeb43vm::CJaffaVM>;

// Pops the top word into global slot `index`.
std::string StoreGlobal(int index) {
  // Page and index are pushed after the value, so Rotate 3 2 reorders the top three words before
  // Assign 1 stores; the final Pop leaves the stack without the value, as promised above.
  return "  PushGlobalPage\n  Push " + std::to_string(index) + "\n  Rotate 3 2\n  Assign 1\n  Pop\n";
}

int32_t Global(VM& vm, int index) {
  // The marker is returned unchanged if GetPageSlot does not write value, so a failed read shows
  // as an unlikely number instead of 0.
  int32_t value = 0x7EEEEEEE;
  vm->Pages().GetPageSlot(vm->Pages().GetGlobalPageNumber(), index, value);
  return value;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A main system that adds a millisecond timer over the current clock to
// the fake host's services.
class CTimedHost final : public testsupport::CFakeMainSystem, public ITimer {
public:
  // The timer counts milliseconds from construction on platform::Clock(), so under a manual clock
  // it moves only when that clock does; the wrapped fake host is set as the fallback for other
  // services.
  explicit CTimedHost(fakevmhost::CFakeVMHost& inner) : m_start(platform::Clock().Milliseconds()) {
    fallback = &inner;
    Serve<ITimer>(this);
  }
  int GetTime() override { return int(platform::Clock().Milliseconds() - m_start); }

private:
  uint64_t m_start;
};

// Writes the assembled program as code.ain in the host's game folder before a new machine is
// initialized against that host; failures are only EXPECTed, so callers check the returned machine
// with ASSERT_TRUE.
VM Start(fakevmhost::CFakeVMHost& host, IMainSystem& mainSystem, const std::string& source,
         bool withRequiredFunctions = true) {
  ainwriter::SProgram program;
  std::string error;
  // Most tests prepend the host's required functions; the message-call test passes false and
  // supplies its own functions.
  const std::string required = withRequiredFunctions ? fakevmhost::RequiredFunctionsSource() : "";
  EXPECT_TRUE(ainassembler::Assemble(required + source, program, error)) << error;
  const ainwriter::Bytes bytes = ainwriter::WriteFile(program);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before Initialize runs.
  std::ofstream(host.GameFolder() / "code.ain", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // AdoptRef makes the smart pointer take over the reference the new machine starts with.
  VM vm(new qeb43vm::CJaffaVM, common::AdoptRef);
  EXPECT_TRUE(vm->Initialize(&mainSystem, &host)) << vm->GetLastReport();
  return vm;
}

// ---------------------------------------------------------------------------
// The probe library: records what its functions see.
std::vector<std::string> g_seen;

// The case numbers follow the order of the functions declared in kProbeLibrary, so index 0 is
// Shapes and index 4 is Flags.
CHLLValue* ProbeDispatcher(CHLLValue* result, int index, std::vector<CHLLArg>* args) {
  using qeb43vm::ArgAt;
  switch (index) {
    case 0: {  // Shapes: int, float, bool, string, ref int, int?, generic value, generic reference
      std::string line;
      // Generic arguments are read as the accessor's own kind: ints here.
      for (size_t i = 0; i < args->size(); ++i)
        line += (i ? "|" : "") + (i < 6 ? ArgAt(args, i).GetString() : std::to_string(ArgAt(args, i).GetInt()));
      g_seen.push_back(line);
      // Writing through these pointers changes the globals the references name: 42 into slot 0 and
      // 43 into slot 1.
      if (int32_t* slot = ArgAt(args, 4).GetRefIntPtr())
        *slot = 42;
      if (int32_t* slot = ArgAt(args, 7).GetRefIntPtr())
        *slot = 43;
      // The int result 11 comes back onto the script's stack, where Main stores it into global 2.
      return qeb43vm::SetResult(result, CHLLValue::ConstructInt(11));
    }
    case 1:  // Unserved
      // A None result marks the call as not served; the machine then stops with the call failure
      // report tested below.
      return qeb43vm::SetResult(result, CHLLValue::ConstructNone());
    case 2:  // Text
      return qeb43vm::SetResult(result, CHLLValue::ConstructString("made"));
    case 3:  // Record(string)
      g_seen.push_back(ArgAt(args, 0).GetString());
      return qeb43vm::SetResult(result, CHLLValue::ConstructVoid());
    case 4: {  // Flags(generic): the kind word and the value read
      const CHLLArg& arg = ArgAt(args, 0);
      // Records the argument's kind word and its int value as "flags:value".
      g_seen.push_back(std::to_string(arg.GetFlags()) + ":" + std::to_string(arg.GetInt()));
      return qeb43vm::SetResult(result, CHLLValue::ConstructVoid());
    }
    default:
      return qeb43vm::SetResult(result, CHLLValue::ConstructNone());
  }
}

// The Shapes line declares eight parameters in the order Main pushes them; type:74 and type:75 are
// raw type codes for the generic value and the generic reference that ProbeDispatcher reads as
// ints.
const char* const kProbeLibrary = R"(
library Probe
  function Shapes int int float bool string ref int int? type:74 type:75
  function Unserved void
  function Text string
  function Record void string
  function Flags void type:75
end
)";

// Main first stores 3 in global 0, then pushes Shapes' arguments; each reference is a page and an
// index, the global page with 0 for the ref int and with 1 for the generic reference. Text's
// string result stays on the stack and becomes Record's argument.
TEST(CallHll, ProbeLibrarySeesEveryArgumentShape) {
  hllbinder::CScopedProbeLibrary probe("Probe", ProbeDispatcher);
  g_seen.clear();
  fakevmhost::CFakeVMHost host;
  const std::string source = std::string(kProbeLibrary) + R"(
global int n
global int r
global int result
func Main void
  Push 3
)" + StoreGlobal(0) + R"(
  Push 5
  Push 2.5
  Push 1
  NewString "abc"
  PushGlobalPage
  Push 0
  Push 6
  Push 0
  Push 7
  PushGlobalPage
  Push 1
  CallHll Probe Shapes 1
)" + StoreGlobal(2) + R"(
  CallHll Probe Text 0
  CallHll Probe Record 0
  PushGlobalPage
  Push 0
  CallHll Probe Flags 0x20002
Done:
  Jump Done
end
main Main
)";
  // The fake host acts as both the main system and the machine's host.
  VM vm = Start(host, host, source);
  ASSERT_TRUE(vm);
  // Taken before running, so argument or result pages left behind would show as a larger count at
  // the end.
  const int32_t pages = vm->Pages().CountPages();
  // Main ends in a jump to itself, so the 200 steps finish the calls and then spin without
  // stopping the machine.
  fakevmhost::RunSteps(*vm.Get(), 200);
  EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
  ASSERT_EQ(g_seen.size(), 3u);
  EXPECT_EQ(g_seen[0], "5|2.500000|1|abc|3|6|7|0");
  EXPECT_EQ(Global(vm, 0), 42) << "the write through the ref int reached the global";
  EXPECT_EQ(Global(vm, 1), 43) << "the generic reference named the second global";
  EXPECT_EQ(Global(vm, 2), 11);
  EXPECT_EQ(g_seen[1], "made") << "a string result is a page the next call reads";
  EXPECT_EQ(g_seen[2], std::to_string(0x10001) + ":42") << "an optional kind makes a generic reference a slot";
  EXPECT_EQ(vm->Pages().CountPages(), pages) << "argument and result pages are all released";
}

// Memory that runs out inside a library call (here: the library throws as
// an allocation without memory does) stops the script with the machine's
// error report instead of ending the process.
CHLLValue* OutOfMemoryDispatcher(CHLLValue*, int, std::vector<CHLLArg>*) { throw std::bad_alloc(); }

// The dispatcher's bad_alloc must end as exactly one report, a stopped machine and an unwritten
// global 0, with the test process still alive.
TEST(CallHll, MemoryThatRunsOutInALibraryCallStopsTheScriptWithTheReport) {
  hllbinder::CScopedProbeLibrary probe("Hungry", OutOfMemoryDispatcher);
  fakevmhost::CFakeVMHost host;
  globals::ConsoleMode() = true;
  const std::string source = R"(
library Hungry
  function Take void
end
global int after
func Main void
  CallHll Hungry Take 0
  Push 1
)" + StoreGlobal(0) + R"(
Done:
  Jump Done
end
main Main
)";
  VM vm = Start(host, host, source);
  ASSERT_TRUE(vm);
  fakevmhost::RunSteps(*vm.Get(), 100);
  globals::ConsoleMode() = false;
  EXPECT_EQ(vm->GetReportCount(), 1);
  EXPECT_TRUE(Contains(vm->GetLastReport(), SJIS("メモリが不足しました"))) << vm->GetLastReport();
  EXPECT_FALSE(vm->IsRunning());
  EXPECT_EQ(Global(vm, 0), 0) << "nothing after the failed call ran";
}

// Unserved returns None, which turns the call into one report naming the library and the function,
// and the Push 1 after it never runs.
TEST(CallHll, UnservedIndexStopsTheScriptWithTheCallReport) {
  hllbinder::CScopedProbeLibrary probe("Probe", ProbeDispatcher);
  fakevmhost::CFakeVMHost host;
  globals::ConsoleMode() = true;
  const std::string source = std::string(kProbeLibrary) + R"(
global int after
func Main void
  CallHll Probe Unserved 0
  Push 1
)" + StoreGlobal(0) + R"(
Done:
  Jump Done
end
main Main
)";
  VM vm = Start(host, host, source);
  ASSERT_TRUE(vm);
  fakevmhost::RunSteps(*vm.Get(), 100);
  globals::ConsoleMode() = false;
  EXPECT_EQ(vm->GetReportCount(), 1);
  EXPECT_TRUE(
      Contains(vm->GetLastReport(), SJIS("HLL関数の呼び出しに失敗しました\nHLL名 = Probe\n\nHLL関数名 = Unserved")))
      << vm->GetLastReport();
  EXPECT_EQ(Global(vm, 0), 0) << "nothing after the failed call ran";
}

// ---------------------------------------------------------------------------
const char* const kSystemLibraries = fakevmhost::SystemLibrariesSource();

// Console mode is set for each test and cleared in TearDown, which gtest runs even after a failed
// ASSERT.
class CallHllSystem : public ::testing::Test {
protected:
  // No registration here: linking the machine serves both libraries.
  void SetUp() override { globals::ConsoleMode() = true; }
  void TearDown() override { globals::ConsoleMode() = false; }
};

// The manual clock starts at 1000 and is installed through CScopedClock, so platform::Clock()
// reads it; globals are numbered in declaration order: ok 0, t0 1, t1 2, t2 3, after 4, names 5.
TEST_F(CallHllSystem, ConsoleProgramUsesTheSystemLibrary) {
  platform::CManualClock clock(1000);
  platform::CScopedClock scopedClock(clock);
  fakevmhost::CFakeVMHost host;
  // Built after the scoped clock, so its start time is taken from the manual clock.
  CTimedHost timed(host);
  CDebugOutputCapture capture;
  const std::string source = std::string(kSystemLibraries) + R"(
global int ok
global int t0
global int t1
global int t2
global int after
global array<string> names
global string title
func Main void
  NewString "script says"
  CallHll system ErrorBox 0
  Pop
  NewString "go on?"
  CallHll system OkCancelBox 0
)" + StoreGlobal(0) + R"(
  CallHll system GetTime 0
)" + StoreGlobal(1) + R"(
  Push -1
  CallHll system Wait 0
  CallHll system GetTime 0
)" + StoreGlobal(2) + R"(
  Push 250
  CallHll system Wait 0
  CallHll system GetTime 0
)" + StoreGlobal(3) + R"(
  PushGlobalPage
  Push 5
  Ref 1
  CallHll Qeb43VM GetFunctionNames 0
  Pop
  Push 0
  CallHll system ExitGame 0
  Push 1
)" + StoreGlobal(4) + R"(
Done:
  Jump Done
end
func Point@Draw void
  Return
end
func )" + std::string("\x81\x40Wide", 6) +
                             R"( void
  Return
end
main Main
)";
  // timed serves as the main system, so system GetTime reads its timer, while host stays the
  // machine's host.
  VM vm = Start(host, timed, source);
  ASSERT_TRUE(vm);
  fakevmhost::RunSteps(*vm.Get(), 500);
  EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();

  const std::vector<std::string> lines = capture.Lines();
  // The ErrorBox text is printed as one line framed by start and end marker lines.
  auto at = std::find(lines.begin(), lines.end(), "script says");
  ASSERT_NE(at, lines.end());
  // Both neighbours must exist before they are dereferenced below.
  ASSERT_TRUE(at != lines.begin() && at + 1 != lines.end());
  EXPECT_EQ(*(at - 1), SJIS(".============== usernotice::Error 出力開始"));
  EXPECT_EQ(*(at + 1), SJIS(".============== usernotice::Error 出力終了"));

  EXPECT_EQ(Global(vm, 0), 1) << "console mode answers OK";
  EXPECT_EQ(Global(vm, 2), Global(vm, 1)) << "Wait(-1) returns at once";
  EXPECT_EQ(Global(vm, 3), Global(vm, 1) + 250) << "GetTime follows the timer";

  // GetFunctionNames: every name without "@"; a trail byte equal to "@" does not count.
  qeb43vm::CArrayPage* names = vm->Pages().GetArrayPage(Global(vm, 5));
  // Global 5 holds the array page number that GetFunctionNames filled through the reference pushed
  // with Ref 1.
  ASSERT_NE(names, nullptr);
  std::vector<std::string> got;
  for (int32_t i = 0; i < names->Numof(); ++i)
    got.emplace_back(names->GetString(i)->c_str());
  EXPECT_NE(std::find(got.begin(), got.end(), "Main"), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), std::string("\x81\x40Wide", 6)), got.end());
  EXPECT_EQ(std::find(got.begin(), got.end(), "Point@Draw"), got.end());

  // ExitGame closed the window, stopped the machine, and nothing after it ran.
  EXPECT_EQ(host.shutdowns, 1);
  EXPECT_FALSE(vm->IsRunning());
  EXPECT_EQ(Global(vm, 4), 0);
}

// Depth counts from the function that made the library call, so 0 is Inner and 1 is Main; each
// answer is compared with StringEqual and stored as 1 or 0.
TEST_F(CallHllSystem, StackAndProgramQuestions) {
  fakevmhost::CFakeVMHost host;
  const std::string source = std::string(kSystemLibraries) + R"(
global int here
global int deeper
global int exists
global int missing
global int debug
func Inner void
  Push 0
  CallHll system GetFunctionNameInStack 0
  NewString "Inner"
  StringEqual
)" + StoreGlobal(0) + R"(
  Push 1
  CallHll system GetFunctionNameInStack 0
  NewString "Main"
  StringEqual
)" + StoreGlobal(1) + R"(
  Return
end
func Main void
  CallFunc Inner
  NewString "Inner"
  CallHll system ExistsFunction 0
)" + StoreGlobal(2) + R"(
  NewString "inner"
  CallHll system ExistsFunction 0
)" + StoreGlobal(3) + R"(
  CallHll system IsDebugMode 0
)" + StoreGlobal(4) + R"(
Done:
  Jump Done
end
main Main
)";
  // Set before Start, the host's debug flag is what IsDebugMode reports into global 4.
  host.debugMode = true;
  VM vm = Start(host, host, source);
  ASSERT_TRUE(vm);
  fakevmhost::RunSteps(*vm.Get(), 500);
  EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
  EXPECT_EQ(Global(vm, 0), 1) << "depth 0 is the function that called the library";
  EXPECT_EQ(Global(vm, 1), 1);
  EXPECT_EQ(Global(vm, 2), 1);
  EXPECT_EQ(Global(vm, 3), 0) << "names are case-sensitive";
  EXPECT_EQ(Global(vm, 4), 1);
}

// ---------------------------------------------------------------------------
// Plug-in modules: the program is bound to the test module "hll26".
class CModuleExports final : public qeb43vm::IPluginExports {
public:
  // The library object itself serves as the module handle: only the name "hll26" resolves, and
  // FindExport casts the handle back to look up the symbol.
  explicit CModuleExports(platform::CDynamicLibrary& library) : m_library(library) {}
  void* FindModule(const std::string& name) override { return name == "hll26" ? &m_library : nullptr; }
  void* FindExport(void* module, const std::string& name) override {
    return static_cast<platform::CDynamicLibrary*>(module)->Symbol(name.c_str());
  }

private:
  platform::CDynamicLibrary& m_library;
};

// Loads the assembled bytes straight into a program image with these exports, so "library hll26"
// binds to the opened module; the machine is then started without a host or main system.
VM StartWithModule(platform::CDynamicLibrary& library, const std::string& source) {
  ainwriter::SProgram program;
  std::string error;
  EXPECT_TRUE(ainassembler::Assemble(std::string(fakevmhost::RequiredFunctionsSource()) + source, program, error))
      << error;
  const ainwriter::Bytes bytes = ainwriter::WriteFile(program);
  auto image = std::make_unique<qeb43vm::CAinFile>();
  CModuleExports exports(library);
  qeb43vm::CRecordingNoticeSink sink;
  EXPECT_TRUE(qeb43vm::LoadProgramFromBytes(*image, bytes.data(), bytes.size(), "code.ain", sink, &exports));
  EXPECT_TRUE(qeb43vm::VerifyProgram(*image));
  VM vm(new qeb43vm::CJaffaVM, common::AdoptRef);
  EXPECT_TRUE(vm->AttachProgram(std::move(image)));
  EXPECT_TRUE(vm->StartProgram()) << vm->GetLastReport();
  return vm;
}

// For example Words("int", 3) gives " int int int", ready to follow a return type in a
// declaration.
std::string Words(const std::string& type, int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += " " + type;
  return text;
}

TEST(CallHllModule, TwentySixArgumentsAndEveryResultKind) {
  platform::CDynamicLibrary library;
  ASSERT_TRUE(library.Open(std::string(TAZRE_PLUGIN_DIR) + "/hll26.so")) << library.LastError();
  auto calls = reinterpret_cast<int (*)()>(library.Symbol("Hll26CallCount"));
  ASSERT_NE(calls, nullptr);
  const int callsBefore = calls();

  // Position i pushes i when odd and -i when even, so the 26th argument is -26.
  std::string pushes26;
  for (int i = 1; i <= 26; ++i)
    pushes26 += "  Push " + std::to_string(i % 2 ? i : -i) + "\n";
  // Float26 takes a float first and then 25 ints, so only its first push is a float.
  std::string pushFloatThen25 = "  Push 1.5\n";
  for (int i = 2; i <= 26; ++i)
    pushFloatThen25 += "  Push " + std::to_string(i) + "\n";
  // Globals by index: sum 0, f 1, flag 2, text 3, five 4, ok 5, empty 6; SetFive gets the global
  // page with index 4, so its write lands in five.
  const std::string source =
      "library hll26\n"
      "  function Sum26 int" +
      Words("int", 26) +
      "\n"
      "  function Float26 float float" +
      Words("int", 25) +
      "\n"
      "  function Bool26 bool" +
      Words("int", 26) +
      "\n"
      "  function String26 string string" +
      Words("int", 25) +
      "\n"
      "  function Void26 void" +
      Words("int", 26) +
      "\n"
      "  function SetFive int ref int\n"
      "  function NullText string\n"
      "end\n"
      "global int sum\nglobal float f\nglobal int flag\nglobal string text\n"
      "global int five\nglobal int ok\nglobal int empty\n"
      "func Main void\n" +
      pushes26 + "  CallHll hll26 Sum26 0\n" + StoreGlobal(0) + pushFloatThen25 + "  CallHll hll26 Float26 0\n" +
      StoreGlobal(1) + pushes26 + "  CallHll hll26 Bool26 0\n" + StoreGlobal(2) + "  NewString \"hi\"\n" +
      [] {
        // Zeros fill the 25 int parameters that follow String26's string.
        std::string s;
        for (int i = 2; i <= 26; ++i)
          s += "  Push 0\n";
        return s;
      }() +
      "  CallHll hll26 String26 0\n  NewString \"hi!\"\n  StringEqual\n" + StoreGlobal(3) + pushes26 +
      "  CallHll hll26 Void26 0\n"
      "  PushGlobalPage\n  Push 4\n  CallHll hll26 SetFive 0\n" +
      StoreGlobal(5) + "  CallHll hll26 NullText 0\n  NewString \"\"\n  StringEqual\n" + StoreGlobal(6) +
      "Done:\n  Jump Done\nend\nmain Main\n";
  VM vm = StartWithModule(library, source);
  ASSERT_TRUE(vm);
  fakevmhost::RunSteps(*vm.Get(), 2000);
  EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();

  int32_t expected = 0;
  for (int i = 1; i <= 26; ++i)
    expected += i * (i % 2 ? i : -i);
  EXPECT_EQ(Global(vm, 0), expected);
  float f = 0;
  // The float result sits in the global as its raw bits, so it is read as an int and
  // reinterpreted.
  const int32_t bits = Global(vm, 1);
  std::memcpy(&f, &bits, sizeof(f));
  EXPECT_EQ(f, 1.75f) << "the float result's bits reach the stack unchanged";
  EXPECT_EQ(Global(vm, 2), 1) << "the last of the 26 arguments was -26, so non-zero";
  EXPECT_EQ(calls() - callsBefore, 7) << "every export ran once, the void one included";
  EXPECT_EQ(Global(vm, 4), 5) << "the module's write through ref int is seen at once";
  EXPECT_EQ(Global(vm, 5), 1);
  EXPECT_EQ(Global(vm, 6), 1) << "a null text is the empty string";
}

// The Handler parameter has no word form, so the call is refused with a report naming the type;
// the export counter and global 0 stay unchanged.
TEST(CallHllModule, RefusedArgumentTypeStopsWithoutReadingTheResultAsText) {
  platform::CDynamicLibrary library;
  ASSERT_TRUE(library.Open(std::string(TAZRE_PLUGIN_DIR) + "/hll26.so")) << library.LastError();
  auto calls = reinterpret_cast<int (*)()>(library.Symbol("Hll26CallCount"));
  globals::ConsoleMode() = true;
  const std::string source = R"(
delegate Handler void
end
library hll26
  function NullText string Handler
end
global int after
func Main void
  NewDelegate
  CallHll hll26 NullText 0
  Pop
  Push 1
)" + StoreGlobal(0) + R"(
Done:
  Jump Done
end
main Main
)";
  VM vm = StartWithModule(library, source);
  ASSERT_TRUE(vm);
  // Read after the program has started, so only calls made while the steps run are counted.
  const int before = calls();
  fakevmhost::RunSteps(*vm.Get(), 200);
  globals::ConsoleMode() = false;
  EXPECT_EQ(calls(), before) << "the export is not called";
  EXPECT_TRUE(Contains(vm->GetLastReport(), SJIS("対応してない形式のＨＬＬ引数型【 Handler 】が現れました")))
      << vm->GetLastReport();
  EXPECT_EQ(Global(vm, 0), 0);
}

// ---------------------------------------------------------------------------
// The engine's calls of the script's message functions.
TEST(ScriptMessageCalls, ArgumentsArriveAndBoundReferencesWriteBack) {
  // The script's message function computes 3*100 + 10 = 310 from the first two arguments into
  // global 0, and the text argument compared with "hello" gives 1 in global 1.
  fakevmhost::CFakeVMHost host;
  const std::string source = R"(
global int seen
global int sameText
func message void
  arg int number
  arg int count
  arg string text
  PushLocalPage
  Push 0
  Ref 1
  Push 100
  IntMultiplies
  PushLocalPage
  Push 1
  Ref 1
  IntPlus
)" + StoreGlobal(0) + R"(
  PushLocalPage
  Push 2
  Ref 1
  PageInc
  PushLocalPage
  Push 2
  Ref 1
  NewString "hello"
  StringEqual
)" + StoreGlobal(1) + R"(
  Return
end
func message::detail::GetMessageSpeedRate float
  Push 1.5
  Return
end
func message::detail::GetReadMessageTextColor void
  arg ref int r
  arg ref int g
  arg ref int b
  PushLocalPage
  Push 0
  Ref 2
  Push 200
  Assign 1
  Pop
  PushLocalPage
  Push 4
  Ref 2
  Push 220
  Assign 1
  Pop
  Return
end
func Main void
Done:
  Jump Done
end
main Main
)";
  // Started without the required functions, so the program holds only the functions this source
  // defines.
  VM vm = Start(host, host, source, false);
  ASSERT_TRUE(vm);
  const int32_t pages = vm->Pages().CountPages();

  // The engine call passes the three values as the script function's arguments; its result is not
  // checked.
  CHLLArg none = qeb43vm::CallScriptMessage(*vm.Get(), 3, 10, "hello");
  EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
  EXPECT_EQ(Global(vm, 0), 310);
  EXPECT_EQ(Global(vm, 1), 1);

  CHLLArg rate = qeb43vm::CallScriptGetMessageSpeedRate(*vm.Get());
  EXPECT_FLOAT_EQ(rate.GetFloat(), 1.5f);

  int32_t red = 1, green = 2, blue = 3;
  // Each ref int takes two local slots, a page and an index, so b's pair starts at slot 4; the
  // script writes 200 and 220 and leaves g alone.
  qeb43vm::CallScriptGetReadMessageTextColor(*vm.Get(), red, green, blue);
  EXPECT_EQ(vm->GetReportCount(), 0) << vm->GetLastReport();
  EXPECT_EQ(red, 200);
  EXPECT_EQ(green, 2) << "a reference the script left alone keeps its value";
  EXPECT_EQ(blue, 220);
  EXPECT_EQ(vm->Pages().CountPages(), pages) << "the argument pages are released after the calls";
}

TEST(ScriptMessageCalls, WithoutAMachineNothingRuns) {
  // With the machine released these overloads have nothing to call: they return empty results,
  // leave the references as they were, and the speed rate reads as 0.0.
  qeb43vm::ReleaseJaffaVM();
  int32_t red = 1, green = 2, blue = 3;
  EXPECT_TRUE(qeb43vm::CallScriptGetReadMessageTextColor(red, green, blue).IsEmpty());
  EXPECT_EQ(red, 1);
  EXPECT_EQ(blue, 3);
  EXPECT_TRUE(qeb43vm::CallScriptMessage(0, 1, "text").IsEmpty());
  EXPECT_FLOAT_EQ(qeb43vm::CallScriptGetMessageSpeedRate().GetFloat(), 0.0f);
}

}  // namespace
