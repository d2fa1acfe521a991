// The main window and the "IbisInputEngine" library share one cursor object:
// what the script hides, the window's idle, key and pad rules and the
// player's settings all act on it, and its settings file is written when the
// window lets it go and read when the next engine run connects it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "base/globals/globals.h"
#include "base/sjis.h"
#include "interfaces/imainsystem.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/events.h"
#include "platform/joystick.h"
#include "system/ibis/inputengine.h"
#include "system/ibis/inputenginelibrary.h"
#include "system/ibis/mousecursor.h"
#include "system/mainwindow/graphenginefactory.h"
#include "system/mainwindow/mainwindow.h"
#include "system/mainwindow/systemservicelink.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/gamefolder.h"
#include "tests/support/hllharness.h"
#include "tests/support/notices.h"
#include "tests/support/recordinggraphengine.h"

namespace mainwindow {
namespace {

constexpr int kWiringIdYes = 6;

// The script library's functions used here.
enum EIbisFunction {
  kSetCursorHidden = 2,
  kIsCursorHidden = 3,
  kNotifyPadUse = 4,
  kIsJoystickButtonDown = 10,
};

using testsupport::CFakeMainSystem;

class CNoLink final : public ISystemServiceLink {
public:
  bool StateExists() override { return false; }
  bool ScriptHandlesClose() override { return false; }
  void PostCode(int) override {}
  void PostText(const std::string&) override {}
};

class MouseCursorWiringTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_oldSaveFolder = globals::SaveFolder();
    globals::SaveFolder() = m_folder.EnginePath() + "\\";
    m_system.paths.gameFolder = m_folder.EnginePath();
    m_previousSystem = mainsystem::GetMainSystem();
    mainsystem::SetMainSystem(&m_system);
    m_previousLink = SetSystemServiceLink(&m_link);
    m_dialogs.SetDefaultAnswer(kWiringIdYes);
    SetGraphEngineFactory(
        [](const SGraphEngineCreate& create) { return new testsupport::CRecordingGraphEngine(create); });
  }

  void TearDown() override {
    ibis::DestroyComponent();
    if (m_window != nullptr)
      m_window->Release();
    SetGraphEngineFactory(nullptr);
    SetSystemServiceLink(m_previousLink);
    mainsystem::SetMainSystem(m_previousSystem);
    globals::SaveFolder() = m_oldSaveFolder;
    platform::ClearInjectedEvents();
  }

  // One engine start as the main system makes it: the window, the input
  // library's component, then the cursor connection.
  void Start() {
    m_window = new CMainWindow(0);
    m_system.window = m_window;
    ASSERT_TRUE(m_window->Create(&m_system));
    ASSERT_TRUE(m_window->PumpMessages());
    ibis::CreateComponent();
    ASSERT_TRUE(m_window->ConnectMouseCursor());
    ASSERT_NE(m_window->MouseCursor(), nullptr);
  }

  // Puts the cursor over the client area; false when this video driver
  // cannot place it.
  bool PlaceCursor(int x, int y) {
    platform::IWindow* window = m_window->PlatformWindow();
    window->SetCursorPos(x, y);
    int readX = -1, readY = -1;
    return window->GetCursorPos(readX, readY) && readX == x && readY == y;
  }

  // Pumps the window once per 200 ms timer period over `milliseconds`.
  void PumpFor(platform::CManualClock& clock, uint64_t milliseconds) {
    for (uint64_t passed = 0; passed < milliseconds; passed += 200) {
      clock.Advance(200);
      m_window->PumpMessages();
    }
  }

  template <class I>
  I* Service() {
    return common::Query<I>(&m_system);
  }

  bool CallBool(int index, hllharness::CArgBuilder args) {
    std::vector<qeb43vm::CHLLArg> built = args.Build();
    const qeb43vm::CHLLValue value = m_h.Call(ibis::IbisInputEngineDispatcher, index, built);
    return value.GetValue() != 0;
  }
  bool CallBool(int index) { return CallBool(index, m_h.Args()); }

  std::vector<uint8_t> ReadSettingsFile() const {
    std::ifstream in(m_folder.HostPath() + "/MouseCursorSetting.sav", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  testsupport::CGameFolder m_folder;
  std::string m_oldSaveFolder;
  CFakeMainSystem m_system{CFakeMainSystem::kWithSettings};
  IMainSystem* m_previousSystem = nullptr;
  CNoLink m_link;
  ISystemServiceLink* m_previousLink = nullptr;
  platform::CRecordingDialogs m_dialogs;
  platform::CScopedDialogs m_scopedDialogs{m_dialogs};
  platform::CManualClock m_clock{100000};
  platform::CScopedClock m_scopedClock{m_clock};
  hllharness::CHLLHarness m_h;
  CMainWindow* m_window = nullptr;
};

TEST_F(MouseCursorWiringTest, TheWindowDrivesTheInputLibrarysOneCursor) {
  Start();
  const std::shared_ptr<ibis::CMouseCursor> cursor = m_window->MouseCursor();
  EXPECT_EQ(cursor, ibis::GetInputEngine()->GetMouseCursor());

  // The script's hide reaches the window's cursor, and back.
  EXPECT_TRUE(CallBool(kSetCursorHidden, m_h.Args().Bool(true)));
  EXPECT_TRUE(cursor->IsHiddenByGame());
  EXPECT_FALSE(cursor->IsShown());
  EXPECT_TRUE(CallBool(kIsCursorHidden));
  CallBool(kSetCursorHidden, m_h.Args().Bool(false));
  EXPECT_TRUE(cursor->IsShown());

  // The player's switch set through the window's service is the script's
  // cursor's switch.
  ASSERT_TRUE(Service<IMouseCursorConfig>()->SetConfig(0, 1));
  EXPECT_TRUE(cursor->Settings().hideWhenIdle);

  if (!PlaceCursor(300, 200))
    GTEST_SKIP() << "this video driver does not place the cursor";
  m_window->PumpMessages();
  PumpFor(m_clock, 2800);
  EXPECT_TRUE(cursor->IsShown());
  PumpFor(m_clock, 400);
  EXPECT_FALSE(cursor->IsShown());          // the window's idle rule hid it
  EXPECT_FALSE(CallBool(kIsCursorHidden));  // and it is no game hide

  // A mouse movement seen by the window brings it back.
  PlaceCursor(310, 205);
  platform::SEvent moved;
  moved.kind = platform::EEventKind::MouseMove;
  moved.x = 310, moved.y = 205;
  m_window->PlatformWindow()->PushEvent(moved);
  m_window->PumpMessages();
  EXPECT_TRUE(cursor->IsShown());
}

TEST_F(MouseCursorWiringTest, KeysOverThePictureAndThePadsHideTheSameCursor) {
  m_system.ini.useJoypad = true;
  platform::CVirtualPad pad(2, 4, 0);
  Start();
  const std::shared_ptr<ibis::CMouseCursor> cursor = m_window->MouseCursor();
  ASSERT_TRUE(Service<IMouseCursorConfig>()->SetConfig(1, 1));  // hide on input
  if (!PlaceCursor(300, 200))
    GTEST_SKIP() << "this video driver does not place the cursor";

  platform::SEvent key;
  key.kind = platform::EEventKind::KeyDown;
  key.virtualKey = 'A';
  m_window->PlatformWindow()->PushEvent(key);
  m_window->PumpMessages();
  EXPECT_FALSE(cursor->IsShown());

  // Moving the mouse ends the input hide.
  PlaceCursor(320, 210);
  PumpFor(m_clock, 200);
  ASSERT_TRUE(cursor->IsShown());

  // A pad moved while the script reads it is input seen by the same cursor.
  if (!pad.IsAttached())
    GTEST_SKIP() << "no virtual pads here";
  m_clock.Advance(2000);
  ASSERT_TRUE(pad.SetButton(0, true));
  CallBool(kIsJoystickButtonDown, m_h.Args().Int(0).Int(5));
  EXPECT_FALSE(cursor->IsShown());

  // The script's pad-use report reaches it too.
  PlaceCursor(330, 220);
  PumpFor(m_clock, 200);
  ASSERT_TRUE(cursor->IsShown());
  ASSERT_TRUE(Service<IMouseCursorConfig>()->SetConfig(2, 1));
  m_clock.Advance(2000);
  CallBool(kNotifyPadUse);
  EXPECT_FALSE(cursor->IsShown());
}

TEST_F(MouseCursorWiringTest, SettingsWrittenAtARestartAreReadByTheNextRun) {
  Start();
  std::shared_ptr<ibis::CMouseCursor> first = m_window->MouseCursor();
  ASSERT_TRUE(Service<IMouseCursorConfig>()->SetConfig(1, 1));
  ASSERT_TRUE(Service<IMouseCursorConfig>()->SetConfig(2, 1));
  CallBool(kSetCursorHidden, m_h.Args().Bool(true));

  // The restart writes the settings and shows the cursor; the window holds
  // no cursor until the rebuilt library's is connected.
  m_window->PrepareRestart();
  EXPECT_EQ(m_window->MouseCursor(), nullptr);
  EXPECT_TRUE(first->IsShown());
  int value = 0;
  EXPECT_FALSE(Service<IMouseCursorConfig>()->GetConfig(1, &value));
  const std::vector<uint8_t> expected = ibis::EncodeMouseCursorSettings({false, true, true});
  EXPECT_EQ(ReadSettingsFile(), expected);
  first.reset();

  ibis::CreateComponent();  // the component is rebuilt with the engine
  ASSERT_TRUE(m_window->ConnectMouseCursor());
  const std::shared_ptr<ibis::CMouseCursor> second = m_window->MouseCursor();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second, ibis::GetInputEngine()->GetMouseCursor());
  for (int type = 0; type < 3; ++type) {
    ASSERT_TRUE(Service<IMouseCursorConfig>()->GetConfig(type, &value));
    EXPECT_EQ(value, type == 0 ? 0 : 1) << type;
  }
  EXPECT_FALSE(second->IsHiddenByGame());  // a game hide does not survive

  // The final close writes them as well; the next process reads them.
  ASSERT_TRUE(Service<IMouseCursorConfig>()->SetConfig(0, 1));
  Service<IShutdown>()->Shutdown();
  while (m_window->PumpMessages()) {}
  EXPECT_EQ(m_window->MouseCursor(), nullptr);
  EXPECT_EQ(ReadSettingsFile(), ibis::EncodeMouseCursorSettings({true, true, true}));

  m_window->Release();
  m_window = nullptr;
  ibis::DestroyComponent();
  Start();
  EXPECT_TRUE(m_window->MouseCursor()->Settings().hideWhenIdle);
}

TEST_F(MouseCursorWiringTest, BackToTitleEndsAGameHideBeforeTheRestart) {
  Start();
  const std::shared_ptr<ibis::CMouseCursor> cursor = m_window->MouseCursor();
  CallBool(kSetCursorHidden, m_h.Args().Bool(true));
  ASSERT_FALSE(cursor->IsShown());
  ASSERT_TRUE(m_window->RunMenuCommand(command::kBackToTitle));
  EXPECT_TRUE(m_system.restartRequested);
  EXPECT_FALSE(cursor->IsHiddenByGame());
  EXPECT_TRUE(cursor->IsShown());
}

TEST_F(MouseCursorWiringTest, WithoutASaveFolderNothingIsWrittenAndNobodyIsTold) {
  testsupport::CNoticeCapture notices;
  globals::SaveFolder().clear();
  Start();
  ASSERT_TRUE(Service<IMouseCursorConfig>()->SetConfig(0, 1));
  m_window->PrepareRestart();
  ibis::CreateComponent();
  ASSERT_TRUE(m_window->ConnectMouseCursor());
  int value = 1;
  ASSERT_TRUE(Service<IMouseCursorConfig>()->GetConfig(0, &value));
  EXPECT_EQ(value, 0);  // nothing was kept
  Service<IShutdown>()->Shutdown();
  while (m_window->PumpMessages()) {}
  EXPECT_TRUE(notices.Errors().empty());
  EXPECT_FALSE(m_folder.Exists("MouseCursorSetting.sav"));
}

TEST_F(MouseCursorWiringTest, WithoutTheInputLibraryNoCursorIsConnected) {
  m_window = new CMainWindow(0);
  m_system.window = m_window;
  ASSERT_TRUE(m_window->Create(&m_system));
  EXPECT_TRUE(m_window->ConnectMouseCursor());
  EXPECT_EQ(m_window->MouseCursor(), nullptr);
  int value = 0;
  EXPECT_FALSE(Service<IMouseCursorConfig>()->SetConfig(0, 1));
  EXPECT_FALSE(Service<IMouseCursorConfig>()->GetConfig(0, &value));
  EXPECT_FALSE(Service<IHideMouseCursorByGame>()->IsHiddenByGame());
  m_clock.Advance(200);
  m_window->PumpMessages();  // the timer finds no cursor to check
}

}  // namespace
}  // namespace mainwindow
