// The script debugger end to end: the real machine runs an assembled
// program with debug information, and the stand-in tool, a process of its
// own, drives the debugger: it toggles a breakpoint, waits for the pause,
// asks for the position and call stack, steps out, reads a local, writes
// it, steps a line and over a return, asks for the reference check (with a
// count planted wrong), and goes, which lets the machine run on.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "base/fileimage.h"
#include "base/sjis.h"
#include "devtools/debugfile/debugfile.h"
#include "devtools/debugger/controller.h"
#include "devtools/debugger/model.h"
#include "platform/clock.h"
#include "tests/support/ainassembler.h"
#include "tests/support/debugawriter.h"
#include "tests/support/faketool.h"
#include "tests/support/fakevmhost.h"
#include "vm/pages/pagetable.h"

namespace {

// Lines of "main.jaf" (0-based): Main 0 to 3, Sub 5 to 8, Inner 9 and 10.
// Main ends in a loop that pumps, as a game's frame loop does.
const char* const kProgram = R"(global int counter
global int finished
main Main
func Main void
  local int x
L0:
  PushLocalPage
  Push 0
  Push 5
  Assign 1
  Pop
L1:
  CallFunc Sub
L2:
  PushGlobalPage
  Push 1
  Push 1
  Assign 1
  Pop
Done:
  CallHll system PumpMessages 0
  Jump Done
end
func Sub void
  local int y
S0:
  PushLocalPage
  Push 0
  Push 7
  Assign 1
  Pop
S1:
  CallFunc Inner
S2:
  PushGlobalPage
  Push 0
  PushLocalPage
  Push 0
  Ref 1
  Assign 1
  Pop
S3:
  Return
end
func Inner void
I0:
  PushGlobalPage
  Push 0
  Push 1
  Assign 1
  Pop
I1:
  Return
IEnd:
end
)";

const char* const kLineLabels[] = {"L0", "L1", "L2", "Done", "", "S0", "S1", "S2", "S3", "I0", "I1", "IEnd"};

// The tool's part.  The value written is "42" into element 0 of the page the
// last 0x90F answer named (Sub's locals).
const char* const kToolScript =
    "read 0x906 Qeb4xVMQVAnalysis\n"
    "read 0x90F Qeb4xVMQVVariable\n"
    "read 0x912 Qeb4xVMQVVariable\n"
    "post 0x900 0 1\n"
    "send 0x907 0 9\n"
    "until 0x904 0\n"
    "send 0x906 0 0\n"
    "send 0x905 5 0\n"
    "until 0x904 0\n"
    "send 0x906 0 0\n"
    "send 0x90F 0xFFFFFFFE 0xFFFFFFFF\n"
    "block Qeb4xVMQVVReceive 0f00000000000000<0x90F>00000000343200\n"
    "send 0x910 0 0\n"
    "send 0x90F 0xFFFFFFFE 0xFFFFFFFF\n"
    "send 0x905 3 0\n"
    "until 0x904 0\n"
    "send 0x906 0 0\n"
    "send 0x905 6 0\n"
    "until 0x904 0\n"
    "send 0x906 0 0\n"
    "send 0x912 0 0\n"
    "exit\n";

struct SFrame {
  int32_t page = 0;
  std::string name, displayName;
  int32_t thisPage = 0, file = 0, line = 0;
};

std::vector<SFrame> ReadFrames(const std::vector<uint8_t>& payload) {
  fileimage::CFileImageAnalyser reader(payload.data(), payload.size());
  int32_t count = 0;
  std::vector<SFrame> frames;
  if (!reader.ReadInt32(count))
    return frames;
  for (int32_t i = 0; i < count; ++i) {
    SFrame frame;
    if (!reader.ReadInt32(frame.page) || !reader.ReadCString(frame.name) || !reader.ReadCString(frame.displayName) ||
        !reader.ReadInt32(frame.thisPage) || !reader.ReadInt32(frame.file) || !reader.ReadInt32(frame.line))
      return {};
    frames.push_back(frame);
  }
  return frames;
}

// The local "y" of a 0x90F answer for a function page: its value text.
std::string LocalValue(const std::vector<uint8_t>& payload) {
  fileimage::CFileImageAnalyser reader(payload.data(), payload.size());
  int32_t kind = 0, count = 0, word = 0;
  std::string pageName, type, name, value;
  if (!reader.ReadInt32(kind) || kind != 1 || !reader.ReadInt32(count) || count != 1 ||
      !reader.ReadCString(pageName) || pageName != "Sub()" || !reader.ReadCString(type) || type != "int" ||
      !reader.ReadCString(name) || name != "y" || !reader.ReadInt32(word) || !reader.ReadCString(value))
    return "(unreadable)";
  return value;
}

TEST(DebuggerEngineRun, TheToolStopsStepsReadsAndWritesTheRunningScript) {
  fakevmhost::CFakeVMHost host;
  host.debugMode = true;
  host.quitAtPoll = 0;

  // The program's labels give the line table of its one source file.
  ainwriter::SProgram program;
  std::map<std::string, uint32_t> labels;
  std::string error;
  const std::string source = std::string(fakevmhost::SystemLibrariesSource()) + kProgram;
  ASSERT_TRUE(ainassembler::Assemble(std::string(fakevmhost::RequiredFunctionsSource()) + source, program, error,
                                     labels))
      << error;
  debugawriter::SDebugInfo info;
  debugawriter::SSourceFile file{"main.jaf", "source", {}, {}};
  for (const char* label : kLineLabels)
    file.lines.push_back(label[0] != '\0' ? static_cast<int32_t>(labels.at(label)) : -1);
  info.files.push_back(file);
  for (const auto& function : program.functions)
    info.functions.push_back({function.name, function.name + "()", {}, {}, "", 0});
  debugfile::CDebugFile debugFile;
  const debugawriter::Bytes bytes = debugawriter::WriteFile(info);
  ASSERT_TRUE(debugFile.LoadFromMemory(bytes.data(), bytes.size()));
  host.Serve<IDebugFile>(&debugFile);

  auto vm = fakevmhost::MakeMachine(host, source, error);
  ASSERT_TRUE(vm) << error;
  host.Serve(mainsystem::kVMId, [&vm]() -> void* { return static_cast<IVM*>(vm.Get()); });
  mainsystem::SetMainSystem(&host);
  // A count planted wrong for the reference check to find.
  const int32_t globalPage = vm->Pages().GetGlobalPageNumber();
  vm->Pages().PageInc(globalPage);

  const testsupport::CFakeTool tool(host.GameFolder().string(), "QVAnalysis", kToolScript);
  common::CInterfacePtr<IJaffaDebugPlugin> plugin = qvanalysis::GetController(1, 0);
  // Whatever fails, the controller lets the machine go before the machine goes.
  struct SCleanup {
    common::CInterfacePtr<IJaffaDebugPlugin>& plugin;
    ~SCleanup() {
      plugin->Close();
      plugin.Release();
      qvanalysis::ReleaseDebuggerLink();
      mainsystem::SetMainSystem(nullptr);
    }
  } cleanup{plugin};
  qvanalysis::CController* controller = qvanalysis::CurrentController();
  ASSERT_TRUE(plugin->Initialize());
  {
    // The launch looks for the tool's connection on the engine's clock: no
    // real wait here; the tool announces itself.
    platform::CManualClock clock;
    platform::CScopedClock scoped(clock);
    ASSERT_TRUE(plugin->Open());
  }
  ASSERT_TRUE(testsupport::CFakeTool::WaitUntil(
      [&]() { return controller->Model()->Breakpoints().Count() == 1; }, [&]() { controller->PollTool(); }));
  ASSERT_TRUE(plugin->IsOpen());

  const auto started = std::chrono::steady_clock::now();
  host.onPoll = [&]() {
    controller->PollTool();
    int32_t finished = 0;
    const bool late = std::chrono::steady_clock::now() - started > std::chrono::seconds(60);
    const bool done = fakevmhost::GlobalInt(*vm.Get(), "finished", finished) && finished == 1;
    if ((done || late) && host.quitAtPoll == 0)
      host.quitAtPoll = host.polls + 1;
  };
  vm->Run();
  host.onPoll = nullptr;

  int32_t counter = 0;
  ASSERT_TRUE(fakevmhost::GlobalInt(*vm.Get(), "counter", counter));
  EXPECT_EQ(counter, 42) << "Sub stored its y as the tool wrote it";
  EXPECT_FALSE(plugin->IsOpen());  // the tool went

  // Positions: the breakpoint, each step's answer from where it began, and
  // where it stopped: out to Sub's next line, a line on, over the return.
  std::vector<std::string> positions;
  for (const std::string& line : tool.Lines()) {
    if (line.rfind("recv 2310 ", 0) == 0)
      positions.push_back(line.substr(10));
  }
  EXPECT_EQ(positions, (std::vector<std::string>{"0 9", "0 9", "0 7", "0 7", "0 8", "0 8", "0 2"}));
  const std::vector<std::vector<uint8_t>> stacks = tool.Payloads(0x906);
  ASSERT_EQ(stacks.size(), 7u);
  const std::vector<SFrame> atBreakpoint = ReadFrames(stacks[0]);
  // Every function above the machine's entry frame, the current one last,
  // each with the line its return address goes back to.
  ASSERT_EQ(atBreakpoint.size(), 3u);
  const char* const names[] = {"Main", "Sub", "Inner"};
  const std::pair<int32_t, int32_t> returns[] = {{-1, -1}, {0, 2}, {0, 7}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(atBreakpoint[i].name, names[i]);
    EXPECT_EQ(atBreakpoint[i].displayName, names[i]);
    EXPECT_EQ(atBreakpoint[i].thisPage, -1);
    EXPECT_EQ(std::make_pair(atBreakpoint[i].file, atBreakpoint[i].line), returns[i]) << names[i];
  }
  const std::vector<SFrame> backInMain = ReadFrames(stacks[6]);
  ASSERT_EQ(backInMain.size(), 1u);
  EXPECT_EQ(backInMain[0].name, "Main");

  const std::vector<std::vector<uint8_t>> locals = tool.Payloads(0x90F);
  ASSERT_EQ(locals.size(), 2u);
  EXPECT_EQ(LocalValue(locals[0]), "7");
  EXPECT_EQ(LocalValue(locals[1]), "42");

  EXPECT_TRUE(tool.Has("recv 2322 0 0"));
  EXPECT_EQ(tool.Payload(0x912), debugawriter::CBytes()
                                     .Int32(1)
                                     .Int32(globalPage)
                                     .Int32(2)
                                     .Int32(1)
                                     .CString(SJIS("グローバルページ"))
                                     .Data());
}

}  // namespace
