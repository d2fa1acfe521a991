// The debugger controller and its tool link over a machine of the test's
// own (run control, stacks) and real debug information: where each step
// stops, breakpoints from the trace, toggles and their file, and the link's
// answers that need no tool process.
#include "devtools/debugger/controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fileimage.h"
#include "devtools/debugfile/debugfile.h"
#include "devtools/debugger/analysistoollink.h"
#include "devtools/debugger/model.h"
#include "interfaces/ivm.h"
#include "platform/clock.h"
#include "platform/shell.h"
#include "tests/support/debugawriter.h"
#include "tests/support/debugmachine.h"
#include "tests/support/fakedebugviews.h"
#include "tests/support/faketool.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/tempfolder.h"
#include "vm/debug/debugviews.h"

namespace {

using qvanalysis::CController;
using testsupport::CFakeVM;

// Two files: "a.jaf" lines 0 to 3 at 100, 110, 120, 130 (line 4 without
// code, line 5 the end at 200); "b.jaf" lines 0 to 2 at 300, 310, 320 (line
// 3 the end at 330).  Addresses below 100 belong to no line.
debugawriter::SDebugInfo LineInfo() {
  debugawriter::SDebugInfo info;
  info.files.push_back({"a.jaf", "text of a", {100, 110, 120, 130, -1, 200}, {}});
  info.files.push_back({"b.jaf", "", {300, 310, 320, 330}, {}});
  return info;
}

class DebuggerControllerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The debug file is built in memory from LineInfo, so every address that a test traces
    // resolves to the lines described above.
    const debugawriter::Bytes bytes = debugawriter::WriteFile(LineInfo());
    ASSERT_TRUE(m_debugFile.LoadFromMemory(bytes.data(), bytes.size()));
    m_system.Serve<IDebugFile>(&m_debugFile);
    m_system.Serve(mainsystem::kVMId, [this]() -> void* { return static_cast<IVM*>(&m_vm); });
    mainsystem::SetMainSystem(&m_system);
    // The controller is attached to the smart pointer without an added reference and must
    // initialize before any test runs.
    m_controller.Attach(new CController(1, 2));
    ASSERT_TRUE(m_controller->Initialize());
  }
  void TearDown() override {
    // Close runs before the reference is released and before the main system is cleared, so that
    // the controller can still reach the fake machine while it shuts down.
    m_controller->Close();
    m_controller.Release();
    mainsystem::SetMainSystem(nullptr);
  }
  // The tool announces itself (no process: answers reach nobody).
  void Announce(intptr_t window = 7) { m_controller->OnWindowMessage(1, 0x900, 0, window); }
  // Runs instructions: each pair is (function depth, next code offset);
  // answers at which one the machine stopped (-1: none).
  int Trace(const std::vector<std::pair<int32_t, int32_t>>& run) {
    // The depth and offset are set before OnTrace, because the controller reads the machine's
    // state during the call. A stop shows up as the machine no longer running.
    for (size_t i = 0; i < run.size(); ++i) {
      m_vm.pages.depth = run[i].first;
      m_vm.debug.offset = run[i].second;
      m_controller->OnTrace(run[i].second);
      if (!m_vm.debug.running)
        return static_cast<int>(i);
    }
    return -1;
  }
  // PausedAt leaves the machine as if it had stopped at the given depth and offset.
  void PausedAt(int32_t depth, int32_t offset) {
    m_vm.pages.depth = depth;
    m_vm.debug.offset = offset;
    m_vm.debug.running = false;
  }

  testsupport::CTempSaveFolder m_game;
  debugfile::CDebugFile m_debugFile;
  CFakeVM m_vm;
  testsupport::CFakeMainSystem m_system;
  common::CInterfacePtr<CController> m_controller;
};

// Announcing hooks the controller in as the machine's trace callback and binds its context to the
// machine's debug view.
TEST_F(DebuggerControllerTest, AnnouncingConnectsTheTraceOnce) {
  EXPECT_FALSE(m_controller->IsOpen());
  EXPECT_EQ(m_vm.trace.callback, nullptr);
  Announce();
  EXPECT_TRUE(m_controller->IsOpen());
  EXPECT_EQ(m_vm.trace.callback, static_cast<qeb43vm::IVMTraceCallback*>(m_controller.Get()));
  EXPECT_EQ(m_controller->Context().debug, &m_vm.debug);
  EXPECT_FALSE(m_controller->Context().paused);
  // The same window again reloads nothing: a point written meanwhile waits.
  m_game.PutText("QV/BreakPointFile.txt", "a.jaf\r\n3\r\n1\r\n\r\n0\r\n");
  Announce();
  EXPECT_EQ(m_controller->Model()->Breakpoints().Count(), 0u);
  Announce(8);
  EXPECT_EQ(m_controller->Model()->Breakpoints().Count(), 1u);
  // Closing the plug-in lets the machine go.
  m_controller->Close();
  EXPECT_EQ(m_vm.trace.callback, nullptr);
  EXPECT_FALSE(m_controller->IsOpen());
}

TEST_F(DebuggerControllerTest, EachStepStopsWhereItShould) {
  Announce();
  struct SCase {
    const char* label;
    void (CController::*begin)();
    int32_t mode;  // for line steps
    int32_t depth, offset;
    std::vector<std::pair<int32_t, int32_t>> run;
    int stop;
  };
  const SCase cases[] = {
      {"a line step passes its own line and lines of no code, then enters a call",
       nullptr, 1, 2, 112, {{2, 115}, {3, 50}, {3, 300}}, 2},
      {"mode 2 is a line step too", nullptr, 2, 2, 112, {{2, 118}, {2, 120}}, 1},
      {"a step over passes deeper calls and its own line", &CController::BeginStepOver, 0, 3, 112,
       {{4, 121}, {3, 116}, {3, 121}}, 2},
      {"a step over compares line indices only", &CController::BeginStepOver, 0, 3, 112,
       {{3, 311}, {3, 50}, {3, 100}}, 2},
      {"a step over stops at once when the function returns", &CController::BeginStepOver, 0, 3, 112, {{2, 50}}, 0},
      {"a step out stops at the first instruction one level up", &CController::BeginStepOut, 0, 3, 112,
       {{3, 121}, {4, 100}, {2, 50}}, 2},
  };
  // Every case ends with the step mode reset to 0 and the controller's context marked paused.
  for (const SCase& c : cases) {
    PausedAt(c.depth, c.offset);
    m_controller->Context().paused = true;
    if (c.begin != nullptr)
      (m_controller.Get()->*c.begin)();
    else
      m_controller->BeginLineStep(c.mode);
    EXPECT_TRUE(m_vm.debug.running) << c.label;
    EXPECT_FALSE(m_controller->Context().paused) << c.label;
    EXPECT_EQ(Trace(c.run), c.stop) << c.label;
    EXPECT_EQ(m_controller->StepMode(), 0) << c.label;
    EXPECT_TRUE(m_controller->Context().paused) << c.label;
  }
}

TEST_F(DebuggerControllerTest, ABreakpointPausesTheMachineAndTheToggleKeepsTheFile) {
  // The file names "gone.jaf", which the debug information does not hold, so the point is not
  // loaded. The point is still written back on each save, as the texts below show.
  m_game.PutText("QV/BreakPointFile.txt", "gone.jaf\r\n4\r\n1\r\n\r\n0\r\n");
  Announce();
  qvanalysis::CAnalysisToolLink& link = *m_controller->Link();
  EXPECT_EQ(m_controller->Model()->Breakpoints().Count(), 0u);  // no such file in the debug information
  m_controller->OnWindowMessage(1, 0x907, 0, 2);
  ASSERT_EQ(m_controller->Model()->Breakpoints().Count(), 1u);
  EXPECT_EQ(m_game.GetText("QV/BreakPointFile.txt"),
            "gone.jaf\r\n4\r\n1\r\n\r\n0\r\na.jaf\r\n3\r\n1\r\n\r\n0\r\n");
  EXPECT_FALSE(link.ToggleBreakpoint(0, 9));  // a line past the file's code
  // The trace passes 110 and stops at 120, index 1.
  EXPECT_EQ(Trace({{1, 110}, {1, 120}}), 1);
  EXPECT_TRUE(m_controller->Context().paused);
  // Disabled, the point is passed.
  m_vm.debug.running = true;
  // The second message disables the point: the file records 0 for enabled, and 120 is now passed.
  m_controller->OnWindowMessage(1, 0x908, 0, 2);
  EXPECT_EQ(Trace({{1, 120}}), -1);
  EXPECT_EQ(m_game.GetText("QV/BreakPointFile.txt"),
            "gone.jaf\r\n4\r\n1\r\n\r\n0\r\na.jaf\r\n3\r\n0\r\n\r\n0\r\n");
  // Toggling the same line again removes the point, leaving only the unknown file's entry in the
  // file.
  m_controller->OnWindowMessage(1, 0x907, 0, 2);
  EXPECT_EQ(m_controller->Model()->Breakpoints().Count(), 0u);
  EXPECT_EQ(m_game.GetText("QV/BreakPointFile.txt"), "gone.jaf\r\n4\r\n1\r\n\r\n0\r\n");
}

TEST_F(DebuggerControllerTest, RunCommandsAndTheToolsClose) {
  Announce();
  // An instruction step only steps a machine the debugger paused itself.
  m_controller->OnWindowMessage(1, 0x905, 2, 0);
  EXPECT_EQ(m_vm.debug.steps, 0);
  m_controller->OnWindowMessage(1, 0x905, 0, 0);
  EXPECT_FALSE(m_vm.debug.running);
  EXPECT_FALSE(m_controller->Context().paused);  // the tool's pause is not the debugger's
  m_controller->OnWindowMessage(1, 0x905, 2, 0);
  EXPECT_EQ(m_vm.debug.steps, 0);
  // A wParam of 1 resumes the machine. The breakpoint at 100 then pauses it through the trace,
  // which is the debugger's own pause, and an instruction step is taken.
  m_controller->OnWindowMessage(1, 0x905, 1, 0);
  EXPECT_TRUE(m_vm.debug.running);
  m_controller->Model()->Breakpoints().Add(0, "a.jaf", 0, 100, true, "", 0);
  EXPECT_EQ(Trace({{1, 100}}), 0);
  m_controller->OnWindowMessage(1, 0x905, 2, 0);
  EXPECT_EQ(m_vm.debug.steps, 1);
  // A position without a line sends nothing.
  m_vm.debug.offset = 50;
  EXPECT_FALSE(m_controller->Link()->SendPosition());
  // The tool going resumes the paused machine and lets it run fast.
  m_vm.debug.running = false;
  m_vm.debug.slow = true;
  // Message 0x901 closes the link. It resumes a paused machine, clears slow mode and leaves the
  // controller closed.
  m_controller->OnWindowMessage(1, 0x901, 0, 0);
  EXPECT_TRUE(m_vm.debug.running);
  EXPECT_FALSE(m_vm.debug.slow);
  EXPECT_FALSE(m_controller->IsOpen());
  // Run commands of a tool that is not known do nothing.
  m_controller->OnWindowMessage(1, 0x905, 0, 0);
  EXPECT_TRUE(m_vm.debug.running);
}

TEST_F(DebuggerControllerTest, OpeningWithoutAToolProgramFailsUntilTheNextInitialise) {
  // The manual clock replaces the platform clock while Open runs.
  platform::CManualClock clock;
  platform::CScopedClock scoped(clock);
  // Open fails with no tool program and sets the machine to slow mode. After the failure the link
  // is gone, so a second Open fails as well, until Initialize creates the link again.
  EXPECT_FALSE(m_controller->Open());
  EXPECT_TRUE(m_vm.debug.slow);
  EXPECT_FALSE(m_controller->Open());
  EXPECT_EQ(m_controller->Link(), nullptr);
  ASSERT_TRUE(m_controller->Initialize());
  EXPECT_NE(m_controller->Link(), nullptr);
}

class CRecordingLauncher final : public platform::IProcessLauncher {
public:
  // Launch records the argument list and reports success without starting any process.
  bool Launch(const std::vector<std::string>& argv) override {
    launched.push_back(argv);
    return true;
  }
  std::vector<std::vector<std::string>> launched;
};

TEST_F(DebuggerControllerTest, ASourceFileOpensInTheEditorOnlyBelowTheGameFolder) {
  CRecordingLauncher launcher;
  platform::CScopedProcessLauncher scoped(launcher);
  // The editor command comes from VISUAL and is split at the space, so its first word becomes
  // argv[0].
  testsupport::CScopedEnvironment visual("VISUAL", "myeditor -w");
  // Neither call launches anything: "a.jaf" does not exist below the game folder yet, and file
  // index 2 is past the two files.
  m_controller->OpenSourceFile(0, 4);  // "a.jaf" is not there yet
  m_controller->OpenSourceFile(2, 0);  // no such file index
  EXPECT_TRUE(launcher.launched.empty());
  m_game.PutText("a.jaf", "text");
  m_controller->OpenSourceFile(0, 4);
  ASSERT_EQ(launcher.launched.size(), 1u);
  const std::vector<std::string>& argv = launcher.launched[0];
  ASSERT_EQ(argv.size(), 4u);
  EXPECT_EQ(argv[0], "myeditor");
  // Line index 4 is passed to the editor 1-based, as "+5". The last argument is the file's full
  // path below the game folder.
  EXPECT_EQ(argv[2], "+5");
  EXPECT_EQ(argv[3], m_game.At("a.jaf"));
}

TEST(DebuggerDebugInfoPayload, CountsFilesDeclarationsStructsAndFunctions) {
  debugfile::CDebugFile empty;
  // Debug information with no files and no functions writes three zero counts.
  const debugawriter::Bytes none = debugawriter::WriteFile(debugawriter::SDebugInfo{});
  ASSERT_TRUE(empty.LoadFromMemory(none.data(), none.size()));
  fileimage::CFileImageMaker maker;
  ASSERT_TRUE(qvanalysis::WriteDebugInfoPayload(empty, maker));
  EXPECT_EQ(maker.GetBytes(), debugawriter::CBytes().Int32(0).Int32(0).Int32(0).Data());

  debugawriter::SDebugInfo info;
  debugawriter::SSourceFile file{"main.jaf", "int x;", {0, 8}, {}};
  debugawriter::SVariable x;
  // The variable fills every field so that each one shows up in the payload.
  x.kind = 0, x.name = "x", x.slotIndex = 3, x.type = debugawriter::SType{10, "", 0, {}};
  x.range[0] = 1, x.range[1] = 2, x.range[2] = 3, x.range[3] = 4;
  x.intValue = 9, x.floatValue = 0.5f, x.stringValue = "s";
  file.declarations.push_back(x);
  info.files.push_back(file);
  info.functions.push_back({"Main", "Main()", {}, {}, "main.jaf", 1});
  debugfile::CDebugFile sample;
  const debugawriter::Bytes bytes = debugawriter::WriteFile(info);
  ASSERT_TRUE(sample.LoadFromMemory(bytes.data(), bytes.size()));
  IDebugFileVarSource* declaration = sample.GetVarSource(0, 0);
  ASSERT_NE(declaration, nullptr);
  fileimage::CFileImageMaker written;
  ASSERT_TRUE(qvanalysis::WriteDebugInfoPayload(sample, written));
  // The payload holds the file count, then each file's name, text, declaration count and
  // declarations. It ends with a zero count and then the function count, with each function's
  // name, file and the value 1. The type name and the four ranges are taken from the loaded
  // declaration rather than written out here.
  const debugawriter::Bytes expected = debugawriter::CBytes()
                                           .Int32(1)
                                           .CString("main.jaf")
                                           .CString("int x;")
                                           .Int32(1)
                                           .Int32(0)
                                           .Int32(10)
                                           .CString(declaration->GetType()->GetTypeName())
                                           .CString("x")
                                           .Int32(declaration->GetRange1())
                                           .Int32(declaration->GetRange2())
                                           .Int32(declaration->GetRange3())
                                           .Int32(declaration->GetRange4())
                                           .Int32(3)
                                           .Int32(-1)
                                           .Int32(9)
                                           .Float(0.5f)
                                           .CString("s")
                                           .Int32(0)
                                           .Int32(1)
                                           .CString("Main")
                                           .CString("main.jaf")
                                           .Int32(1)
                                           .Data();
  EXPECT_EQ(written.GetBytes(), expected);
}

// ---------------------------------------------------------------------------
// Page answers through the stand-in tool, over the sample paused machine

class CSampleVM final : public common::UncountedInterface<IVM> {
public:
  // CSampleVM hands out the debug views of a given evaluation context and its own fake trace. It
  // returns null for every other interface id.
  explicit CSampleVM(const qvanalysis::SEvaluationContext& views) : m_views(views) {}
  bool Initialize(IMainSystem*, IInitMainSystem*) override { return true; }
  bool Run() override { return true; }
  bool RunUntilMessageCall() override { return true; }
  void* QueryInterface(const SInterfaceId* id) override {
    using qeb43vm::CVMDebugViews;
    if (*id == CVMDebugViews::kDebugId)
      return m_views.debug;
    if (*id == CVMDebugViews::kDebugPageIds[0])
      return m_views.page;
    if (*id == CVMDebugViews::kDebugAinFileId)
      return m_views.ainFile;
    if (*id == common::InterfaceIdOf<qeb43vm::IVMSetTraceCallback>())
      return static_cast<qeb43vm::IVMSetTraceCallback*>(&trace);
    return nullptr;
  }
  testsupport::CFakeTrace trace;

private:
  qvanalysis::SEvaluationContext m_views;
};

TEST(DebuggerToolAnswers, PagesOfTheCallStackAPendingShowAndReferrers) {
  debugmachine::CDebugMachine machine;
  debugmachine::SSampleWorld world;
  ASSERT_TRUE(debugmachine::BuildSampleWorld(machine, world));
  CSampleVM vm(machine.Context());
  testsupport::CTempSaveFolder game;
  debugfile::CDebugFile debugFile;
  testsupport::CFakeMainSystem system;
  system.Serve<IDebugFile>(&debugFile);
  system.Serve(mainsystem::kVMId, [&vm]() -> void* { return static_cast<IVM*>(&vm); });
  mainsystem::SetMainSystem(&system);

  // The script reads four answer messages, posts the announcement with window 3 and then sends
  // three requests. 0xFFFFFFFD is -3, and 0xFFFFFFFF is -1.
  const std::string player = std::to_string(world.playerPage);
  const testsupport::CFakeTool tool(game.HostPath(), "QVAnalysis",
                                    "read 0x90F Qeb4xVMQVVariable\n"
                                    "read 0x911 Qeb4xVMQVVariable\n"
                                    "read 0x90C Qeb4xVMQVAnalysis\n"
                                    "read 0x913 Qeb4xVMQVVariable\n"
                                    "post 0x900 0 3\n"
                                    "send 0x90F 0xFFFFFFFD 0\n"
                                    "send 0x90C 0xFFFFFFFF 0\n"
                                    "send 0x913 " + player + " 0\n");
  // Here the controller is adopted by the pointer rather than attached.
  common::CInterfacePtr<CController> controller(new CController(1, 0), common::AdoptRef);
  ASSERT_TRUE(controller->Initialize());
  // Asked to show a page before the tool is there: shown after its first
  // page answer.
  controller->Link()->ShowPage(world.originPage, -1);
  {
    // The manual clock is in force only while Open runs.
    platform::CManualClock clock;
    platform::CScopedClock scoped(clock);
    ASSERT_TRUE(controller->Open());
  }
  // Polling drives the link until the script has finished and the tool has acknowledged message
  // 0x913, which is 2323.
  ASSERT_TRUE(tool.WaitFor("done", [&]() { controller->PollTool(); }));
  ASSERT_TRUE(tool.WaitFor("acked 2323 0", [&]() { controller->PollTool(); }));

  // -3 with frame 0: the local page of the function above the bottom one.
  EXPECT_TRUE(tool.Has("recv 2319 " + std::to_string(world.outerRecurse) + " -1"));
  EXPECT_TRUE(tool.Has("recv 2321 " + std::to_string(world.originPage) + " -1"));
  qvanalysis::CModel& model = *controller->Model();
  fileimage::CFileImageMaker shown;
  // The expected 0x911 payload is rebuilt from the model: the global page, the call stack and the
  // origin page, each followed by the total page memory. WritePage takes its page and frame
  // arguments as non-const variables, so none is reset to -1 before the second page.
  int32_t global = machine.GlobalPage(), none = -1;
  ASSERT_TRUE(model.WritePage(shown, global, none));
  shown.WriteInt32(model.GetTotalPageMemory());
  controller->Link()->WriteCallStack(shown);
  shown.WriteInt32(model.GetTotalPageMemory());
  int32_t origin = world.originPage;
  none = -1;
  ASSERT_TRUE(model.WritePage(shown, origin, none));
  shown.WriteInt32(model.GetTotalPageMemory());
  EXPECT_EQ(tool.Payload(0x911), shown.GetBytes());

  fileimage::CFileImageMaker locals;
  // The answer to 0x90C with -1 must equal the page elements that the model writes for -1.
  ASSERT_TRUE(model.WritePageElements(locals, -1));
  EXPECT_EQ(tool.Payload(0x90C), locals.GetBytes());
  fileimage::CFileImageMaker referrers;
  ASSERT_TRUE(model.WriteReferrers(referrers, world.playerPage));
  EXPECT_EQ(tool.Payload(0x913), referrers.GetBytes());
  // The request for the player page's referrers is acknowledged with that page and 0.
  EXPECT_TRUE(tool.Has("recv 2323 " + player + " 0"));

  // The controller is closed before the main system it uses is cleared.
  controller->Close();
  mainsystem::SetMainSystem(nullptr);
}

}  // namespace
