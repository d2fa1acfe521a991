// The cursor settings over whole runs of the main system with the real main
// window: a player's switch set in one engine run is read back after a
// restart and by the next start of the program, through the settings file
// of the save folder.
#include <gtest/gtest.h>

#include <functional>

#include "base/globals/globals.h"
#include "platform/events.h"
#include "system/ibis/inputengine.h"
#include "system/ibis/mousecursor.h"
#include "system/mainsystem/machine.h"
#include "system/mainsystem/mainsystem.h"
#include "system/mainwindow/graphenginefactory.h"
#include "system/mainwindow/mainwindow.h"
#include "tests/support/gamefolder.h"
#include "tests/support/notices.h"
#include "tests/support/recordinggraphengine.h"
#include "tests/support/scriptedmachine.h"

namespace {

using testsupport::CGameFolder;

using testsupport::CScriptedMachine;

int CursorSetting(IMainSystem* system, int type) {
  int value = -1;
  IMouseCursorConfig* config = common::Query<IMouseCursorConfig>(system);
  if (config == nullptr || !config->GetConfig(type, &value))
    return -1;
  return value;
}

// The cursor the window drives is the input library's.
bool WindowUsesTheLibrarysCursor(IMainSystem* system) {
  auto* window = static_cast<mainwindow::CMainWindow*>(common::Query<IMainWindow>(system));
  return window != nullptr && ibis::GetInputEngine() != nullptr && window->MouseCursor() != nullptr &&
         window->MouseCursor() == ibis::GetInputEngine()->GetMouseCursor();
}

class MouseCursorRunTest : public ::testing::Test {
protected:
  void SetUp() override {
    globals::GameFolder() = m_game.EnginePath();
    m_game.WriteStartIni("GameName = \"Game\"\nBootName = \"" + m_bootName + "\"\n");
    m_game.WriteProgram();
    mainsystem::SetMachineFactory([this]() -> IVM* { return new CScriptedMachine(m_script); });
    mainwindow::SetGraphEngineFactory(
        [](const mainwindow::SGraphEngineCreate& create) { return new testsupport::CRecordingGraphEngine(create); });
  }
  void TearDown() override {
    mainwindow::SetGraphEngineFactory(nullptr);
    mainsystem::SetMachineFactory(nullptr);
    globals::GameFolder().clear();
    globals::SaveFolder().clear();
    globals::GameTitle().clear();
    platform::ClearInjectedEvents();
  }

  // One start of the program; the exit code.
  int RunProgram() {
    m_script.runs = 0;
    mainsystem::CMainSystem system;
    if (!system.Init(0, ""))
      return -1;
    return system.Run();
  }

  CGameFolder m_game;
  CGameFolder m_home;
  testsupport::CScopedEnvironment m_documents{"XDG_DOCUMENTS_DIR", m_home.HostPath()};
  testsupport::CNoticeCapture m_notices;
  std::string m_bootName = CGameFolder::UniqueBootName("cursor");
  CScriptedMachine::SScript m_script{.messageCount = 1};
};

TEST_F(MouseCursorRunTest, SwitchesSurviveARestartAndTheNextStart) {
  std::vector<int> seen;
  m_script.onRun = [&](IMainSystem* system, int run) {
    EXPECT_TRUE(WindowUsesTheLibrarysCursor(system)) << run;
    seen.push_back(CursorSetting(system, 1));
    if (run == 1) {
      ASSERT_TRUE(common::Query<IMouseCursorConfig>(system)->SetConfig(1, 1));
      system->RequestRestart();
    }
  };
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(seen, (std::vector<int>{0, 1}));  // the restart read what run 1 wrote

  seen.clear();
  m_script.onRun = [&](IMainSystem* system, int) { seen.push_back(CursorSetting(system, 1)); };
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(seen, (std::vector<int>{1}));  // the next start reads it too
  EXPECT_TRUE(m_notices.Errors().empty());
}

}  // namespace
