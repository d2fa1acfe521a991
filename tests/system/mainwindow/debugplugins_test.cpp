// The main window's debug plug-ins: their menu and keys, the run's start and
// end with "ShowQVSetting.sav" (open tools come back after a restart), the
// private messages and the service lookup that reach them.  The log viewer's
// tool is the stand-in tool of tests/helpers.
#include <gtest/gtest.h>

#include <memory>

#include "base/sjis.h"
#include "devtools/debugfile/debugfile.h"
#include "interfaces/ivm.h"
#include "interfaces/ioutputlog.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "system/mainwindow/graphenginefactory.h"
#include "system/mainwindow/mainwindow.h"
#include "tests/support/fakedebugviews.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/faketool.h"
#include "tests/support/notices.h"
#include "tests/support/recordinggraphengine.h"
#include "tests/support/tempfolder.h"

namespace mainwindow {
namespace {

using testsupport::CFakeMainSystem;

class DebugPluginWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_system.paths.gameFolder = m_game.EnginePath() + "\\";
    // What the debugger's plug-in needs of a run in debug mode: the debug
    // information and the machine.
    m_system.Serve<IDebugFile>(&m_debugFile);
    m_system.Serve(mainsystem::kVMId, [this]() -> void* { return static_cast<IVM*>(&m_vm); });
    mainsystem::SetMainSystem(&m_system);
    SetGraphEngineFactory(
        [](const SGraphEngineCreate& create) { return new testsupport::CRecordingGraphEngine(create); });
    m_window = new CMainWindow(0);
    m_system.window = m_window;
  }
  void TearDown() override {
    m_window->Release();
    SetGraphEngineFactory(nullptr);
    mainsystem::SetMainSystem(nullptr);
    platform::ClearInjectedEvents();
  }

  void Create(bool debug) {
    m_system.debugMode.debug = debug;
    ASSERT_TRUE(m_window->Create(&m_system));
    ASSERT_TRUE(m_window->PumpMessages());
  }
  void Pump() { m_window->PumpMessages(); }
  static void PushControlShift(char key) {
    platform::SEvent event;
    event.kind = platform::EEventKind::KeyDown;
    event.virtualKey = key;
    event.control = true;
    event.shift = true;
    platform::InjectEvent(event);
  }
  int StartsOf(const testsupport::CFakeTool& tool) const {
    int starts = 0;
    for (const std::string& line : tool.Lines())
      starts += line.rfind("start ", 0) == 0 ? 1 : 0;
    return starts;
  }

  testsupport::CTempSaveFolder m_game;
  debugfile::CDebugFile m_debugFile;
  testsupport::CFakeVM m_vm;
  CFakeMainSystem m_system{CFakeMainSystem::kWithSettings};
  testsupport::CNoticeCapture m_notices;
  CMainWindow* m_window = nullptr;
};

TEST_F(DebugPluginWindowTest, TheFirstStartBuildsThePluginMenuAndItsKeys) {
  Create(true);
  m_window->LoadDebugPlugins(true, false);
  ASSERT_GE(m_window->Menu().Items().size(), 3u);
  const win32only::SMenuItem& popup = m_window->Menu().Items()[2];
  EXPECT_EQ(popup.text, SJIS("デバッグプラグイン(&P)"));
  ASSERT_EQ(popup.popup.size(), 4u);
  const char* const captions[] = {"デバッガ(&D)", "パーツ(&P)", "ログビューア(&L)", "サウンド(&S)"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(popup.popup[i].command, command::kDebugPluginFirst + i);
    EXPECT_EQ(popup.popup[i].text, common::SJISFromUTF8Literal(captions[i]));
  }

  // Ctrl+Shift+3 opens slot 2: the log viewer starts its tool.
  const testsupport::CFakeTool tool(m_game.HostPath(), "QVLogViewer", "post 0x600 0 9\n");
  PushControlShift('3');
  EXPECT_TRUE(testsupport::CFakeTool::WaitUntil([this]() { return m_window->PluginHost().GetOpenPlugins().size() == 1; },
                                                [this]() { Pump(); }));
  EXPECT_EQ(m_window->PluginHost().GetOpenPlugins(), (std::vector<int32_t>{2}));
  // The menu command reaches the same plug-in, which is open already.
  EXPECT_TRUE(m_window->RunMenuCommand(command::kDebugPluginFirst + 2));
  EXPECT_EQ(StartsOf(tool), 1);
  EXPECT_TRUE(m_notices.Errors().empty());
}

TEST_F(DebugPluginWindowTest, TheSwitchAOpensTheDebuggersToolAtTheFirstStart) {
  Create(true);
  const testsupport::CFakeTool tool(m_game.HostPath(), "QVAnalysis", "post 0x900 0 5\n");
  {
    // The launch's wait for the connection runs on the engine's clock.
    platform::CManualClock clock;
    platform::CScopedClock scoped(clock);
    m_window->LoadDebugPlugins(true, true);
  }
  EXPECT_TRUE(m_vm.debug.slow);  // the machine polls the window from now on
  EXPECT_TRUE(testsupport::CFakeTool::WaitUntil(
      [this]() { return m_window->PluginHost().GetOpenPlugins() == std::vector<int32_t>{0}; }, [this]() { Pump(); }));
  EXPECT_NE(m_vm.trace.callback, nullptr);
  m_window->CloseDebugPlugins();
  EXPECT_TRUE(tool.Has("recv 2305 0 0"));
  EXPECT_EQ(m_vm.trace.callback, nullptr);
  EXPECT_TRUE(m_notices.Errors().empty());
}

TEST_F(DebugPluginWindowTest, OpenToolsAreSavedAtTheRunsEndAndOpenedAgainAfterARestart) {
  Create(true);
  const testsupport::CFakeTool tool(m_game.HostPath(), "QVLogViewer", "post 0x600 0 9\n");
  m_window->LoadDebugPlugins(true, false);
  ASSERT_TRUE(m_window->RunMenuCommand(command::kDebugPluginFirst + 2));
  ASSERT_TRUE(testsupport::CFakeTool::WaitUntil([this]() { return !m_window->PluginHost().GetOpenPlugins().empty(); },
                                                [this]() { Pump(); }));

  m_window->CloseDebugPlugins();
  EXPECT_TRUE(tool.Has("recv 1537 0 0"));  // told to close
  EXPECT_EQ(m_game.Get("ShowQVSetting.sav"),
            (std::vector<uint8_t>{'S', 'Q', 'V', 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}));

  m_window->LoadDebugPlugins(false, false);
  ASSERT_TRUE(tool.WaitFor("closed", nullptr));
  EXPECT_TRUE(testsupport::CFakeTool::WaitUntil([&]() { return StartsOf(tool) == 2; }, [this]() { Pump(); }));
}

TEST_F(DebugPluginWindowTest, OutsideDebugModeTheRunsEndForgetsTheOpenState) {
  m_game.Put("ShowQVSetting.sav", {'S', 'Q', 'V', 0, 1, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0});
  Create(false);
  m_window->CloseDebugPlugins();
  EXPECT_EQ(m_game.Get("ShowQVSetting.sav"), (std::vector<uint8_t>{'S', 'Q', 'V', 0, 1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(m_window->Menu().Items().size(), 2u);
}

TEST_F(DebugPluginWindowTest, PrivateMessagesAndTheLogStoreReachThePlugins) {
  Create(true);
  m_window->LoadDebugPlugins(false, false);
  const SInterfaceId id = common::InterfaceIdOf<IOutputLog>();
  EXPECT_EQ(m_window->QueryService(&id), nullptr);  // no tool program
  m_game.PutText("QV/QVLogViewer", "");
  EXPECT_NE(m_window->QueryService(&id), nullptr);

  // A message the window has no case for reaches every plug-in.
  m_window->PostMessage(0x600, 0, 12);
  Pump();
  EXPECT_EQ(m_window->PluginHost().GetOpenPlugins(), (std::vector<int32_t>{2}));
}

}  // namespace
}  // namespace mainwindow
