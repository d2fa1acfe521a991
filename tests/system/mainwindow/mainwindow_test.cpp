// The main window under the offscreen display driver: title, close paths, the
// pump, accelerators and menu commands, the window services.
#include "system/mainwindow/mainwindow.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "base/globals/globals.h"
#include "base/sjis.h"
#include "base/usernotice/dialogs.h"
#include "base/usernotice/usernotice.h"
#include "interfaces/imainsystem.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/filedialogs.h"
#include "platform/keymap.h"
#include "platform/shell.h"
#include "system/hostapi/clipboard.h"
#include "system/ibis/inputengine.h"
#include "system/mainwindow/graphenginefactory.h"
#include "system/mainwindow/systemservicelink.h"
#include "system/mainwindow/usermessages.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/gamefolder.h"
#include "tests/support/heapcount.h"
#include "tests/support/notices.h"
#include "tests/support/recordinggraphengine.h"

namespace mainwindow {
namespace {

using Posts = std::vector<std::pair<int, std::string>>;

// Dialog answers as the recording dialogs return them. SetUp makes kIdYes the default, so any
// confirmation a test queues no answer for is accepted, and QueueAnswer(kIdNo) declines only the
// next one.
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// ---------------------------------------------------------------------------
// Fakes of the main system's services

using testsupport::CFakeMainSystem;

// Takes the script side's place: StateExists and ScriptHandlesClose answer from the public flags,
// and each post is appended in order, a numeric code as (code, "") and a text as (-1, text), so a
// test can compare the whole sequence at once.
class CRecordingLink final : public ISystemServiceLink {
public:
  bool exists = true;
  bool handlesClose = false;
  Posts posts;
  bool StateExists() override { return exists; }
  bool ScriptHandlesClose() override { return handlesClose; }
  void PostCode(int code) override { posts.emplace_back(code, std::string()); }
  void PostText(const std::string& text) override { posts.emplace_back(-1, text); }
};

// Keeps every command the window hands on and reports each as handled. SetUp installs it; tests
// that need the window to act on a command itself install nullptr before Create.
class CRecordingCommands final : public IWindowCommandHandler {
public:
  std::vector<uint32_t> commands;
  bool RunCommand(uint32_t command) override {
    commands.push_back(command);
    return true;
  }
};

// Takes the place of starting an external program: each argument vector is kept and reported as
// launched, so tests see what would have been opened without anything opening.
class CRecordingLauncher final : public platform::IProcessLauncher {
public:
  std::vector<std::vector<std::string>> launched;
  bool Launch(const std::vector<std::string>& argv) override {
    launched.push_back(argv);
    return true;
  }
};

// ---------------------------------------------------------------------------
// Fixture

class MainWindowTest : public ::testing::Test {
protected:
  // The order matters: the save folder and the game folder point at the temporary folder before
  // the window exists, and the link and the graph engine factory are installed before Create asks
  // for them. The old values are kept so TearDown can put them back.
  void SetUp() override {
    m_oldSaveFolder = globals::SaveFolder();
    globals::SaveFolder() = m_folder.EnginePath();
    m_system.paths.gameFolder = m_folder.EnginePath();
    m_previousLink = SetSystemServiceLink(&m_link);
    m_dialogs.SetDefaultAnswer(kIdYes);
    // This factory is where the window's engine gets made, so m_engine points at it once a lookup
    // or a draw has created it and stays nullptr before that.
    SetGraphEngineFactory([this](const SGraphEngineCreate& create) {
      m_engine = new testsupport::CRecordingGraphEngine(create);
      return m_engine;
    });
    // Only constructed here; each test decides when and how Create runs, and some replace or
    // release m_window themselves.
    m_window = new CMainWindow(0);
    m_window->SetCommandHandler(&m_commands);
  }

  void TearDown() override {
    // Tests that release the window early set m_window to nullptr so that it is not released a
    // second time here.
    if (m_window != nullptr)
      m_window->Release();
    SetGraphEngineFactory(nullptr);
    SetSystemServiceLink(m_previousLink);
    globals::SaveFolder() = m_oldSaveFolder;
    // Events a test injected that the window never took would otherwise reach the next test's
    // window.
    platform::ClearInjectedEvents();
  }

  // Creates the window and takes the events its creation queued.
  void Create() {
    // An ASSERT in a void helper returns only from the helper, so a failed creation is reported
    // but the calling test body goes on.
    ASSERT_TRUE(m_window->Create(&m_system));
    ASSERT_TRUE(m_window->PumpMessages());
  }

  template <class I>
  I* Service() {
    // The identifier comes from the interface type and the answer is cast back to it. No reference
    // is released here, so the lookups that hand one out (the graph engine, the joystick) are
    // released by the tests.
    const SInterfaceId id = common::InterfaceIdOf<I>();
    return static_cast<I*>(m_window->QueryService(&id));
  }

  // The user's input as the platform hands it to the window.
  static void PushKey(platform::EEventKind kind, int virtualKey, bool alt = false) {
    // The event goes into the platform's injected queue and reaches the window only on its next
    // PumpMessages; alt sets the modifier the accelerators look for.
    platform::SEvent event;
    event.kind = kind;
    event.virtualKey = virtualKey;
    event.alt = alt;
    platform::InjectEvent(event);
  }
  static void PushButton(platform::EEventKind kind, int button) {
    // A button travels in virtualKey, the same field as a key, which is why the tap test can push
    // both kinds through PushKey.
    platform::SEvent event;
    event.kind = kind;
    event.virtualKey = button;
    platform::InjectEvent(event);
  }
  static void PushWheel(int notches) {
    platform::SEvent event;
    event.kind = platform::EEventKind::MouseWheel;
    // One notch is 120 units, so PushWheel(2) sends 240 and PushWheel(-1) sends -120.
    event.wheelDelta = notches * 120;
    platform::InjectEvent(event);
  }
  static void PushMove() {
    platform::SEvent event;
    event.kind = platform::EEventKind::MouseMove;
    platform::InjectEvent(event);
  }
  static void PushClose() {
    platform::SEvent event;
    event.kind = platform::EEventKind::CloseRequest;
    platform::InjectEvent(event);
  }
  // Counts injected events the window has not yet taken, which is how tests see where a pump
  // stopped.
  static int PendingEvents() { return static_cast<int>(platform::InjectedEventCount()); }

  // The window writes its settings into the save folder, which SetUp pointed at the temporary
  // folder's engine path; this is the same place in host form.
  std::string SettingsFile() const { return m_folder.HostPath() + "/WindowSetting.sav"; }
  bool ReadSettingsFile(SWindowSettings& settings) const {
    std::ifstream in(SettingsFile(), std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A missing file reads as no bytes and returns false without decoding, so tests can tell a
    // file never written from one written with default values.
    return !bytes.empty() && DecodeWindowSettings(bytes, settings);
  }

  testsupport::CGameFolder m_folder;
  std::string m_oldSaveFolder;
  // Built with startup settings so that Create succeeds unless a test withholds a service from it.
  CFakeMainSystem m_system{CFakeMainSystem::kWithSettings};
  CRecordingLink m_link;
  ISystemServiceLink* m_previousLink = nullptr;
  platform::CRecordingDialogs m_dialogs;
  // Declared after m_dialogs so the recorder exists before the scope installs it; members are
  // destroyed in reverse order, so the scope is gone before the recorder it refers to.
  platform::CScopedDialogs m_scopedDialogs{m_dialogs};
  CRecordingCommands m_commands;
  testsupport::CRecordingGraphEngine* m_engine = nullptr;
  CMainWindow* m_window = nullptr;
};

// ---------------------------------------------------------------------------
// Creation and title

TEST_F(MainWindowTest, CreateShowsTheWindowWithTheGameNameAsTitle) {
  Create();
  platform::IWindow* window = m_window->PlatformWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->IsShown());
  EXPECT_EQ(window->GetTitle(), "テストゲーム");
  EXPECT_EQ(m_window->GetRenderWidth(), 1280);
  EXPECT_EQ(m_window->GetRenderHeight(), 720);
  EXPECT_TRUE(m_window->IsActive());
  EXPECT_TRUE(m_window->IsHeadless());  // the offscreen driver

  // SetTitle takes text in the engine's encoding, as SJIS() produces it, while GetTitle returns
  // the platform window's string, so this checks the conversion as well as the change.
  ASSERT_TRUE(m_window->SetTitle(SJIS("タイトル（デバッグ）").c_str()));
  EXPECT_EQ(window->GetTitle(), "タイトル（デバッグ）");
}

TEST_F(MainWindowTest, CreateFailsWithoutStartupSettings) {
  // Without the IQeb40Ini2 service Create fails, no platform window is made, and SetTitle then
  // fails for want of one.
  m_system.Withhold<IQeb40Ini2>();
  EXPECT_FALSE(m_window->Create(&m_system));
  EXPECT_EQ(m_window->PlatformWindow(), nullptr);
  EXPECT_FALSE(m_window->SetTitle("x"));
}

TEST_F(MainWindowTest, SavedScaleSizesTheWindowWithinItsRange) {
  const struct {
    float scale;
    int width;
    int height;
  } cases[] = {{1.5f, 1280, 720}, {0.75f, 960, 540}, {-2.0f, 128, 72}, {1e30f, 1280, 720}, {std::nanf(""), 1280, 720}};
  for (const auto& c : cases) {
    SWindowSettings saved;
    saved.scale = c.scale;
    const std::vector<uint8_t> bytes = EncodeWindowSettings(saved);
    m_folder.WriteFile("WindowSetting.sav", std::string(bytes.begin(), bytes.end()));
    // A fresh window for each case, because the settings file is read while the window is created;
    // the fixture's m_window stays uncreated here.
    CMainWindow* window = new CMainWindow(0);
    ASSERT_TRUE(window->Create(&m_system));
    EXPECT_EQ(window->GetWindowViewWidth(), c.width) << c.scale;
    EXPECT_EQ(window->GetWindowViewHeight(), c.height) << c.scale;
    window->Release();
  }
}

// ---------------------------------------------------------------------------
// Close paths

TEST_F(MainWindowTest, CloseRequestGoesToTheScriptWhenItHandlesClosing) {
  Create();
  // With the script handling closing, the close request becomes code 7 posted to it: no box is
  // shown, the window stays alive and no settings file is written.
  m_link.handlesClose = true;
  PushClose();
  EXPECT_TRUE(m_window->PumpMessages());
  EXPECT_EQ(m_link.posts, (Posts{{7, ""}}));
  EXPECT_TRUE(m_dialogs.Shown().empty());
  EXPECT_TRUE(m_window->IsAlive());
  // The IWinMsg service's pump answers for the same window, so it too carries on.
  EXPECT_TRUE(Service<IWinMsg>()->PumpMessages());
  EXPECT_FALSE(std::ifstream(SettingsFile()).good());
}

TEST_F(MainWindowTest, ConfirmedCloseWritesTheSettingsAndEndsThePump) {
  Create();
  PushClose();
  // Asks, closes, destroys the window and sees the quit message in one pump.
  EXPECT_FALSE(m_window->PumpMessages());
  ASSERT_EQ(m_dialogs.Shown().size(), 1u);
  EXPECT_EQ(m_dialogs.Shown()[0].caption, "テストゲーム");
  EXPECT_EQ(m_dialogs.Shown()[0].text, "ゲームを終了しますか？\n\n※セーブされていないデータは失われます");
  EXPECT_FALSE(m_window->IsAlive());
  EXPECT_FALSE(Service<IWinMsg>()->PumpMessages());
  // Exit code 0 and exactly one clearing of the fake system's finalizers show the normal shutdown
  // path ran once.
  EXPECT_EQ(m_window->GetExitCode(), 0);
  EXPECT_EQ(m_system.finalizersCleared, 1);
  EXPECT_EQ(m_window->PlatformWindow(), nullptr);
  SWindowSettings written;
  ASSERT_TRUE(ReadSettingsFile(written));
  // The written size is the framed client at scale 1.0, 1280 x 720.
  EXPECT_EQ(written.savedClientWidth, 1280);
  EXPECT_EQ(written.savedClientHeight, 720);
  EXPECT_FALSE(written.startFullScreen);
  EXPECT_FALSE(m_window->PumpMessages());  // and at once from now on
}

TEST_F(MainWindowTest, AnsweringNoKeepsTheWindow) {
  Create();
  // Only this answer is No; a later question would get the default Yes again.
  m_dialogs.QueueAnswer(kIdNo);
  PushClose();
  EXPECT_TRUE(m_window->PumpMessages());
  EXPECT_TRUE(m_window->IsAlive());
  EXPECT_TRUE(m_window->PumpMessages());
  EXPECT_NE(m_window->PlatformWindow(), nullptr);
}

TEST_F(MainWindowTest, WithConfirmationOffTheWindowClosesWithoutAsking) {
  Create();
  // Type 4 is the quit confirmation: set to 0 the window closes without a box, and the 0 is what
  // the close then writes to the file.
  ASSERT_TRUE(Service<IWindowSetting>()->SetValue(4, 0));
  // With alt set, kF1 + 3 acts as a close request, so the same confirmation setting decides
  // whether a box appears.
  PushKey(platform::EEventKind::KeyDown, platform::vk::kF1 + 3, true);  // Alt+F4
  EXPECT_FALSE(m_window->PumpMessages());
  EXPECT_TRUE(m_dialogs.Shown().empty());
  SWindowSettings written;
  ASSERT_TRUE(ReadSettingsFile(written));
  EXPECT_FALSE(written.confirmQuit);
}

TEST_F(MainWindowTest, ConsoleModeAnswersYesWithoutABox) {
  // While a notice capture exists, notices go to it instead of boxes and the quit question is
  // printed and answered Yes, so the pump ends with nothing recorded by the dialogs.
  testsupport::CNoticeCapture notices;
  Create();
  PushClose();
  EXPECT_FALSE(m_window->PumpMessages());
  EXPECT_TRUE(m_dialogs.Shown().empty());
  bool asked = false;
  for (const std::string& line : notices.Lines())
    asked = asked || line == SJIS("ゲームを終了しますか？");
  EXPECT_TRUE(asked);
}

TEST_F(MainWindowTest, ShutdownClosesWithoutAskingAnyone) {
  Create();
  m_link.handlesClose = true;
  // Shutdown bypasses both the script, though it says it handles closing, and the confirmation;
  // both pumps then report the end.
  Service<IShutdown>()->Shutdown();
  EXPECT_FALSE(Service<IWinMsg>()->PumpMessages());
  EXPECT_FALSE(m_window->PumpMessages());
  EXPECT_TRUE(m_dialogs.Shown().empty());
  EXPECT_TRUE(m_link.posts.empty());
}

TEST_F(MainWindowTest, HeadlessWindowClosesItselfWhenTheProgramEnds) {
  Create();
  // The lookup handed out a reference; adopting it releases that reference when the test ends and
  // keeps the engine alive past ReleaseView.
  common::CInterfacePtr<IGraphEngine> engine(Service<IGraphEngine>(), common::AdoptRef);
  m_window->ReleaseView();  // what the main system's shutdown does first
  int pumps = 0;
  // The bound of 10 stops a window that never closes from looping forever; the count stays 0
  // because the very first pump already reports the end.
  while (m_window->PumpMessages() && pumps < 10)
    ++pumps;
  EXPECT_EQ(pumps, 0);
  EXPECT_TRUE(m_dialogs.Shown().empty());
  SWindowSettings written;
  EXPECT_TRUE(ReadSettingsFile(written));
  // The close ran through the engine's cleanup, ClearPlugins being the last call the recording
  // engine saw.
  EXPECT_EQ(m_engine->calls.back(), "ClearPlugins");
}

TEST_F(MainWindowTest, RestartRequestStopsThePump) {
  Create();
  // A pending restart makes the pump return false before it takes any event.
  m_system.restartRequested = true;
  PushKey(platform::EEventKind::KeyDown, platform::vk::kA);
  EXPECT_FALSE(m_window->PumpMessages());
  EXPECT_EQ(PendingEvents(), 1);  // nothing was taken
}

// ---------------------------------------------------------------------------
// The pump

TEST_F(MainWindowTest, PumpStopsAfterInputAndContinuesOnTheNextCall) {
  Create();
  PushButton(platform::EEventKind::MouseDown, platform::vk::kLButton);
  PushButton(platform::EEventKind::MouseDown, platform::vk::kRButton);
  PushKey(platform::EEventKind::KeyDown, platform::vk::kA);
  PushKey(platform::EEventKind::KeyUp, platform::vk::kA);
  // A pump stops after the first input event it takes: here the left press, which captures the
  // mouse, while the other three wait.
  EXPECT_TRUE(m_window->PumpMessages());
  EXPECT_EQ(m_window->MouseCaptureCount(), 1);
  EXPECT_EQ(PendingEvents(), 3);
  EXPECT_TRUE(m_window->PumpMessages());
  // The capture count follows the pressed buttons: the right press makes it 2.
  EXPECT_EQ(m_window->MouseCaptureCount(), 2);
  EXPECT_EQ(PendingEvents(), 2);
  EXPECT_TRUE(m_window->PumpMessages());  // the key press
  EXPECT_EQ(PendingEvents(), 1);
  EXPECT_TRUE(m_window->PumpMessages());  // its release
  EXPECT_EQ(PendingEvents(), 0);
}

// The key state scripts read is what the events taken so far say: a press
// and its release that arrive together are held for exactly one pump.
TEST_F(MainWindowTest, ATapBetweenTwoPumpsReadsAsPressedOnce) {
  Create();
  const struct {
    platform::EEventKind down, up;
    int key;
  } taps[] = {
      {platform::EEventKind::KeyDown, platform::EEventKind::KeyUp, platform::vk::kA},
      {platform::EEventKind::KeyDown, platform::EEventKind::KeyUp, platform::vk::kReturn},
      {platform::EEventKind::MouseDown, platform::EEventKind::MouseUp, platform::vk::kLButton},
      {platform::EEventKind::MouseDown, platform::EEventKind::MouseUp, platform::vk::kRButton},
  };
  for (const auto& tap : taps) {
    // Both halves of the tap are queued before any pump, so the first pump takes only the press
    // and the key reads down; the second takes the release.
    PushKey(tap.down, tap.key);
    PushKey(tap.up, tap.key);
    ASSERT_TRUE(m_window->PumpMessages());
    EXPECT_TRUE(platform::keymap::IsVirtualKeyDown(tap.key)) << tap.key;
    ASSERT_TRUE(m_window->PumpMessages());
    EXPECT_FALSE(platform::keymap::IsVirtualKeyDown(tap.key)) << tap.key;
  }

  // Keys still held when the focus comes back were released elsewhere.
  PushKey(platform::EEventKind::KeyDown, platform::vk::kSpace);
  ASSERT_TRUE(m_window->PumpMessages());
  ASSERT_TRUE(platform::keymap::IsVirtualKeyDown(platform::vk::kSpace));
  // Space was pressed and its release never came; the Activate event clears it.
  platform::SEvent activate;
  activate.kind = platform::EEventKind::Activate;
  platform::InjectEvent(activate);
  ASSERT_TRUE(m_window->PumpMessages());
  EXPECT_FALSE(platform::keymap::IsVirtualKeyDown(platform::vk::kSpace));
}

// Every box the engine shows belongs to the game's window, so that none
// opens behind it in full screen.
TEST_F(MainWindowTest, BoxesConfirmationsAndTheErrorDialogBelongToTheGameWindow) {
  Create();
  // The native handle of the game's window, which every box below must record as its owner.
  void* const game = m_window->PlatformWindow()->GetNativeWindow();
  ASSERT_NE(game, nullptr);
  const struct {
    const char* name;
    // Each case shows one box by a different route and must add exactly one recorded dialog.
    std::function<void()> show;
  } boxes[] = {
      {"error", [] { usernotice::Error("e"); }},
      {"question", [] { usernotice::ErrorOkCancel("q"); }},
      {"message", [] { usernotice::ShowMessage("m"); }},
      {"quit confirmation",
       [this] {
         // Answering No keeps the window alive, so the cases after this one still have an owner to
         // check against.
         m_dialogs.QueueAnswer(kIdNo);
         PushClose();
         m_window->PumpMessages();
       }},
      {"script error",
       [] {
         usernotice::CVMErrorDialog dialog;
         dialog.SetMessage("script");
         dialog.Open({"main"});
       }},
  };
  for (const auto& box : boxes) {
    const size_t before = m_dialogs.Shown().size();
    box.show();
    ASSERT_EQ(m_dialogs.Shown().size(), before + 1) << box.name;
    EXPECT_EQ(m_dialogs.Shown().back().owner, game) << box.name;
  }
  // Closes without asking, after which the pump reports the end and the platform's dialog owner is
  // cleared.
  m_window->ClearAliveAndClose();
  EXPECT_FALSE(m_window->PumpMessages());
  EXPECT_EQ(platform::DialogOwner(), nullptr);  // went with the window
}

TEST_F(MainWindowTest, WheelAndMovesDoNotStopThePump) {
  Create();
  // Two up notches and one down notch arrive before the key release; the pump stops at the
  // release, so the last wheel event is the one left pending and the up count is still 2.
  PushWheel(2);
  PushMove();
  PushWheel(-1);
  PushKey(platform::EEventKind::KeyUp, platform::vk::kA);
  PushWheel(1);
  EXPECT_TRUE(m_window->PumpMessages());
  IMouseWheel* wheel = Service<IMouseWheel>();
  EXPECT_EQ(wheel->GetUpCount(), 2);
  EXPECT_EQ(wheel->GetDownCount(), 1);
  EXPECT_EQ(PendingEvents(), 1);
  // Reset clears both counts.
  wheel->Reset();
  EXPECT_EQ(wheel->GetUpCount(), 0);
}

TEST_F(MainWindowTest, WheelNotchesCountEvery120) {
  Create();
  IMouseWheel* wheel = Service<IMouseWheel>();
  auto roll = [this](int delta) {
    win32only::SMessage message;
    message.message = win32only::WM_MOUSEWHEEL;
    // The signed delta goes in the high 16 bits of wParam; casting through int16_t and uint16_t
    // turns -119 into 0xFF89 before the shift instead of a sign-extended value.
    message.wParam = static_cast<uintptr_t>(static_cast<uint16_t>(static_cast<int16_t>(delta))) << 16;
    m_window->WindowProc(message);
  };
  // Partial notches accumulate: 240 makes 2, the first 60 leaves a remainder, the second 60
  // completes 120 and makes 3, while -119 is short of a notch and counts nothing.
  roll(240);
  EXPECT_EQ(wheel->GetUpCount(), 2);
  roll(60);
  EXPECT_EQ(wheel->GetUpCount(), 2);
  roll(60);
  EXPECT_EQ(wheel->GetUpCount(), 3);
  roll(-119);
  EXPECT_EQ(wheel->GetDownCount(), 0);
}

TEST_F(MainWindowTest, CaptureEndsWithTheLastReleaseOrOnDeactivation) {
  Create();
  // Sends a message straight to WindowProc, past the queue, so its effect is visible at once.
  auto send = [this](uint32_t message, uintptr_t wParam = 0) {
    win32only::SMessage m;
    m.message = message;
    m.wParam = wParam;
    m_window->WindowProc(m);
  };
  send(win32only::WM_LBUTTONDOWN);
  send(win32only::WM_RBUTTONDOWN);
  send(win32only::WM_LBUTTONUP);
  EXPECT_EQ(m_window->MouseCaptureCount(), 1);
  send(win32only::WM_RBUTTONUP);
  send(win32only::WM_RBUTTONUP);  // an extra release does not go below 0
  EXPECT_EQ(m_window->MouseCaptureCount(), 0);
  // A middle press captures again; deactivation drops the capture to 0 and marks the window
  // inactive.
  send(win32only::WM_MBUTTONDOWN);
  send(win32only::WM_ACTIVATE, win32only::WA_INACTIVE);
  EXPECT_EQ(m_window->MouseCaptureCount(), 0);
  EXPECT_FALSE(m_window->IsActive());
}

// ---------------------------------------------------------------------------
// Accelerators and menu commands

TEST_F(MainWindowTest, AcceleratorsReachTheirCommands) {
  Create();
  // Debug mode is set because the Alt+L reload posts only there.
  m_system.debugMode.debug = true;
  // kF1 + 10 is the F11 key.
  PushKey(platform::EEventKind::KeyDown, platform::vk::kF1 + 10);
  EXPECT_TRUE(m_window->PumpMessages());
  EXPECT_TRUE(m_window->IsFullScreen());
  PushKey(platform::EEventKind::KeyDown, platform::vk::kReturn, true);
  EXPECT_TRUE(m_window->PumpMessages());
  EXPECT_FALSE(m_window->IsFullScreen());
  PushKey(platform::EEventKind::KeyDown, platform::vk::kReturn);  // Enter alone is no accelerator
  EXPECT_TRUE(m_window->PumpMessages());
  EXPECT_FALSE(m_window->IsFullScreen());

  // Letter keys are formed from kA, so this is Alt+S; with a handler installed the window hands it
  // on as kScreenshotKey.
  PushKey(platform::EEventKind::KeyDown, platform::vk::kA + ('S' - 'A'), true);
  EXPECT_TRUE(m_window->PumpMessages());
  EXPECT_EQ(m_commands.commands, (std::vector<uint32_t>{command::kScreenshotKey}));

  // Alt+L in debug mode posts code 4 to the script.
  PushKey(platform::EEventKind::KeyDown, platform::vk::kA + ('L' - 'A'), true);
  EXPECT_TRUE(m_window->PumpMessages());
  EXPECT_EQ(m_link.posts, (Posts{{4, ""}}));

  // Alt+R asks about going back to the title; the default Yes requests a restart, and the next
  // pump stops for it.
  PushKey(platform::EEventKind::KeyDown, platform::vk::kA + ('R' - 'A'), true);
  EXPECT_TRUE(m_window->PumpMessages());
  ASSERT_EQ(m_dialogs.Shown().size(), 1u);
  EXPECT_EQ(m_dialogs.Shown()[0].text, "タイトル画面に戻りますか？\n\n※セーブされていないデータは失われます");
  EXPECT_TRUE(m_system.restartRequested);
  EXPECT_FALSE(m_window->PumpMessages());
}

TEST_F(MainWindowTest, ReloadAndDropsNeedDebugMode) {
  Create();
  // Outside debug mode Alt+L posts nothing, and a dropped file is ignored too.
  PushKey(platform::EEventKind::KeyDown, platform::vk::kA + ('L' - 'A'), true);
  EXPECT_TRUE(m_window->PumpMessages());
  win32only::SMessage drop;
  drop.message = win32only::WM_DROPFILES;
  // A drop message carries host paths as its text.
  drop.text = m_folder.HostPath() + "/a.txt";
  m_window->WindowProc(drop);
  EXPECT_TRUE(m_link.posts.empty());

  m_system.debugMode.debug = true;
  // Several files share one text separated by a NUL character; in debug mode each path reaches the
  // script converted to the engine's form, under EnginePath with a backslash.
  drop.text += std::string(1, '\0') + m_folder.HostPath() + "/b.txt";
  m_window->WindowProc(drop);
  EXPECT_EQ(
      m_link.posts,
      (Posts{{9, ""}, {2, ""}, {-1, m_folder.EnginePath() + "\\a.txt"}, {-1, m_folder.EnginePath() + "\\b.txt"}}));
}

TEST_F(MainWindowTest, BackToTitleAnsweredNoDoesNotRestart) {
  Create();
  m_dialogs.QueueAnswer(kIdNo);
  EXPECT_TRUE(m_window->RunMenuCommand(command::kBackToTitle));
  EXPECT_FALSE(m_system.restartRequested);
  // Type 3 turns off the title confirmation, so the second command restarts without a box and the
  // shown count stays 1.
  ASSERT_TRUE(Service<IWindowSetting>()->SetValue(3, 0));
  EXPECT_TRUE(m_window->RunMenuCommand(command::kBackToTitle));
  EXPECT_TRUE(m_system.restartRequested);
  EXPECT_EQ(m_dialogs.Shown().size(), 1u);
}

TEST_F(MainWindowTest, MenuOffersItsCommandsAndGreysAMissingManual) {
  Create();
  // The folder holds no Manual/index.html, so the manual entry is greyed and running it fails.
  EXPECT_FALSE(m_window->Menu().IsEnabled(command::kManual));
  EXPECT_FALSE(m_window->RunMenuCommand(command::kManual));
  EXPECT_FALSE(m_window->RunMenuCommand(command::kReload));  // not offered outside debug mode
  // Adds the debug entries; reload is then enabled and sits fifth in the first entry's submenu.
  m_window->AddDebugMenuItems();
  EXPECT_TRUE(m_window->Menu().IsEnabled(command::kReload));
  ASSERT_TRUE(m_window->Menu().IsSubMenuAt(0));
  EXPECT_EQ(m_window->Menu().Items()[0].popup[4].command, command::kReload);

  testsupport::CNoticeCapture notices;
  // The version is shown as a notice, which the capture collects as a line.
  EXPECT_TRUE(m_window->RunMenuCommand(command::kVersion));
  bool shown = false;
  for (const std::string& line : notices.Lines())
    shown = shown || line == "Version 1.02";
  EXPECT_TRUE(shown);

  // Quit under the default Yes ends the alive state.
  EXPECT_TRUE(m_window->RunMenuCommand(command::kQuit));
  EXPECT_FALSE(m_window->IsAlive());
}

TEST_F(MainWindowTest, ManualOpensThroughTheLocalPageOperation) {
  // The manual page is written before the window is created.
  m_folder.WriteFile("Manual/index.html", "<html></html>");
  CRecordingLauncher launcher;
  platform::CScopedProcessLauncher scopedLauncher(launcher);
  platform::CManualClock clock;
  platform::CScopedClock scopedClock(clock);
  Create();
  EXPECT_TRUE(m_window->RunMenuCommand(command::kManual));
  ASSERT_EQ(launcher.launched.size(), 1u);
  // The page opens through xdg-open with the host path of the file.
  EXPECT_EQ(launcher.launched[0], (std::vector<std::string>{"xdg-open", m_folder.HostPath() + "/Manual/index.html"}));
}

// ---------------------------------------------------------------------------
// Services

TEST_F(MainWindowTest, ServiceLookupAnswersEachIdentifier) {
  Create();
  EXPECT_NE(Service<IWinMsg>(), nullptr);
  EXPECT_NE(Service<IShutdown>(), nullptr);
  EXPECT_NE(Service<IWindowSetting>(), nullptr);
  EXPECT_NE(Service<IWindowActiveState>(), nullptr);
  EXPECT_NE(Service<IDXOption>(), nullptr);
  EXPECT_NE(Service<IOpenWeb>(), nullptr);
  EXPECT_NE(Service<IInputDevice>(), nullptr);
  EXPECT_NE(Service<IMouseWheel>(), nullptr);
  EXPECT_NE(Service<IMouseCursorPos>(), nullptr);
  EXPECT_NE(Service<IDisableScreensaver>(), nullptr);
  // An identifier no service answers and a null identifier both return nullptr.
  const SInterfaceId unknown = SInterfaceId::Parse("{00000000-1111-2222-3333-444444444444}");
  EXPECT_EQ(m_window->QueryService(&unknown), nullptr);
  EXPECT_EQ(m_window->QueryService(nullptr), nullptr);
}

TEST_F(MainWindowTest, InputServicesAnswerUnderTheirIdentifiers) {
  // The joystick service is made with the window, so before Create the lookup finds nothing.
  EXPECT_EQ(m_window->QueryService(&kJoystickId), nullptr);  // made with the window
  Create();
  EXPECT_EQ(Service<IInputString>(), static_cast<IInputString*>(&m_window->InputString()));

  auto* joystick = static_cast<IJoystick*>(m_window->QueryService(&kJoystickId));
  ASSERT_NE(joystick, nullptr);
  EXPECT_EQ(joystick->GetCount(), 0);  // this game uses no pads
  // AddRef returns the new count; the two releases bring it back to the window's own reference.
  EXPECT_EQ(joystick->AddRef(), 3);    // the window's, the lookup's and this one
  joystick->Release();
  joystick->Release();

  auto* hide = Service<IHideMouseCursorByGame>();
  auto* config = Service<IMouseCursorConfig>();
  ASSERT_NE(hide, nullptr);
  ASSERT_NE(config, nullptr);
  // No cursor object until the input library's is connected.
  hide->SetHiddenByGame(true);
  EXPECT_FALSE(hide->IsHiddenByGame());
  int value = 0;
  EXPECT_FALSE(config->GetConfig(0, &value));
  // The input library's component must exist before ConnectMouseCursor can succeed; it is
  // destroyed again once the cursor checks are done.
  ibis::CreateComponent();
  ASSERT_TRUE(m_window->ConnectMouseCursor());
  hide->SetHiddenByGame(true);
  EXPECT_TRUE(hide->IsHiddenByGame());  // reaches the window's cursor
  hide->SetHiddenByGame(false);
  EXPECT_FALSE(hide->IsHiddenByGame());
  EXPECT_TRUE(config->GetConfig(0, &value));
  ibis::DestroyComponent();

  // Typed text reaches the input string while it is enabled.
  IInputString* input = &m_window->InputString();
  // The input string takes typed text only while enabled.
  input->Enable();
  platform::SEvent typed;
  typed.kind = platform::EEventKind::TextInput;
  typed.text = "あA";
  // The event is pushed onto the platform window as UTF-8 text, and GetText returns it in the
  // engine's encoding.
  m_window->PlatformWindow()->PushEvent(typed);
  m_window->PumpMessages();
  EXPECT_EQ(std::string(input->GetText()), SJIS("あA"));
}

TEST_F(MainWindowTest, GraphicsEngineIsCreatedOnceAndHandedOutWithAReference) {
  Create();
  IGraphEngine* first = Service<IGraphEngine>();
  IGraphEngine* second = Service<IGraphEngine>();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  // The count of 4 is the window's reference, the two lookups' and this AddRef; the three releases
  // leave only the window's.
  EXPECT_EQ(first->AddRef(), 4);  // the window's and the two answers
  first->Release();
  first->Release();
  second->Release();
  // The engine was created with the view width and the platform window's handle.
  EXPECT_EQ(m_engine->Created().viewWidth, 1280);
  EXPECT_EQ(m_engine->Created().window, m_window->PlatformWindow()->GetHandle());
}

TEST_F(MainWindowTest, WindowSettingTypes) {
  Create();
  IWindowSetting* setting = Service<IWindowSetting>();
  // All five types start at 1; type 5 is out of range, and a null output pointer fails.
  const int defaults[] = {1, 1, 1, 1, 1};
  for (unsigned type = 0; type < 5; ++type) {
    int value = -1;
    ASSERT_TRUE(setting->GetValue(type, &value));
    EXPECT_EQ(value, defaults[type]) << type;
  }
  int value = 0;
  EXPECT_FALSE(setting->GetValue(5, &value));
  EXPECT_FALSE(setting->SetValue(5, 1));
  EXPECT_FALSE(setting->GetValue(0, nullptr));
  // Any nonzero value is stored as 1.
  ASSERT_TRUE(setting->SetValue(2, 7));
  ASSERT_TRUE(setting->GetValue(2, &value));
  EXPECT_EQ(value, 1);
}

TEST_F(MainWindowTest, ScreenFilterChangeRedraws) {
  Create();
  // This lookup creates the engine, so m_engine is valid; its reference is released at once and
  // the call log cleared, leaving only what the setting change does.
  Service<IGraphEngine>()->Release();
  m_engine->calls.clear();
  // Type 1 is the screen filter; turning it off redraws, the last engine call being Present.
  ASSERT_TRUE(Service<IWindowSetting>()->SetValue(1, 0));
  EXPECT_FALSE(m_engine->calls.empty());
  EXPECT_EQ(m_engine->calls.back(), "Present");
}

TEST_F(MainWindowTest, ScreensaverStaysOffForThirtySecondsAfterEachRequest) {
  // The manual clock moves only on Advance, so the 30-second hold is measured exactly: 29999 ms
  // after the request the screensaver is still off, at 30000 ms it is not.
  platform::CManualClock clock(5000);
  platform::CScopedClock scoped(clock);
  Create();
  IDisableScreensaver* guard = Service<IDisableScreensaver>();
  EXPECT_FALSE(guard->IsDisabled());
  guard->SetDisabled(true);
  clock.Advance(29999);
  EXPECT_TRUE(guard->IsDisabled());
  clock.Advance(1);
  EXPECT_FALSE(guard->IsDisabled());
  // Each request starts the hold again, and SetDisabled(false) ends it at once.
  guard->SetDisabled(true);
  EXPECT_TRUE(guard->IsDisabled());
  guard->SetDisabled(false);
  EXPECT_FALSE(guard->IsDisabled());
}

TEST_F(MainWindowTest, CursorPositionIsAViewPositionAndClampedWhileCaptured) {
  Create();
  IInputDevice* input = Service<IInputDevice>();
  platform::IWindow* window = m_window->PlatformWindow();
  int x = -1, y = -1;
  // A null output pointer fails and leaves y untouched.
  EXPECT_FALSE(input->GetCursorPos(nullptr, &y));
  EXPECT_EQ(y, -1);

  window->SetCursorPos(100, 200);
  int cx = 0, cy = 0;
  // Some video drivers ignore cursor moves; the rest of the test needs the cursor where it was
  // put.
  if (!window->GetCursorPos(cx, cy) || cx != 100 || cy != 200)
    GTEST_SKIP() << "this video driver does not move the cursor";
  EXPECT_TRUE(input->GetCursorPos(&x, &y));
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 200);

  win32only::SMessage inactive;
  inactive.message = win32only::WM_ACTIVATE;
  inactive.wParam = win32only::WA_INACTIVE;
  m_window->WindowProc(inactive);
  // An inactive window reports no position, writes 0 to both outputs and refuses to move the
  // cursor.
  EXPECT_FALSE(input->GetCursorPos(&x, &y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_FALSE(Service<IMouseCursorPos>()->SetCursorPos(10, 10));
}

TEST_F(MainWindowTest, CapturedCursorOutsideTheWindowReportsTheNearestEdge) {
  // The null window factory is installed for creation only and removed at once, so this window
  // keeps the exact sizes it is given.
  platform::SetWindowFactory(
      [](const platform::SWindowCreate& create) { return std::make_unique<platform::CNullWindow>(create); });
  Create();
  platform::SetWindowFactory(nullptr);
  m_window->PlatformWindow()->SetClientSize(1920, 1080);
  win32only::SMessage resize;
  resize.message = win32only::WM_SIZE;
  // The height goes in the high 16 bits of lParam and the width in the low 16.
  resize.lParam = (1080 << 16) | 1920;
  m_window->WindowProc(resize);
  // The lookup creates the engine Draw needs; its reference is released because the window holds
  // its own.
  Service<IGraphEngine>()->Release();
  ASSERT_TRUE(m_window->Draw());  // sets up the scaled frame: 1920x1080 shows 1280x720

  IInputDevice* input = Service<IInputDevice>();
  m_window->PlatformWindow()->SetCursorPos(960, 540);
  int x = 0, y = 0;
  EXPECT_TRUE(input->GetCursorPos(&x, &y));
  // A 1920 x 1080 client shows 1280 x 720, a factor of 1.5: 960 / 1.5 = 640 and 540 / 1.5 = 360.
  EXPECT_EQ(x, 640);
  EXPECT_EQ(y, 360);

  m_window->PlatformWindow()->SetCursorPos(-50, 2000);
  // Outside the client and uncaptured, there is no position.
  EXPECT_FALSE(input->GetCursorPos(&x, &y));
  win32only::SMessage press;
  press.message = win32only::WM_LBUTTONDOWN;
  m_window->WindowProc(press);
  EXPECT_TRUE(input->GetCursorPos(&x, &y));
  EXPECT_EQ(x, 0);
  // Once captured, the position is clamped to the nearest edge: x -50 becomes 0 and y 2000 becomes
  // 719, the last view row.
  EXPECT_EQ(y, 719);

  EXPECT_TRUE(Service<IMouseCursorPos>()->SetCursorPos(1279, 0));
  int cx = 0, cy = 0;
  m_window->PlatformWindow()->GetCursorPos(cx, cy);
  // View column 1279 times 1.5 is 1918.5, placed at 1918; column 1280 lies outside the view and is
  // refused.
  EXPECT_EQ(cx, 1918);
  EXPECT_EQ(cy, 0);
  EXPECT_FALSE(Service<IMouseCursorPos>()->SetCursorPos(1280, 2000));
}

TEST_F(MainWindowTest, OnlyWebAddressesReachTheBrowser) {
  testsupport::CNoticeCapture notices;  // console mode: the confirmation answers cancel
  CRecordingLauncher launcher;
  platform::CScopedProcessLauncher scopedLauncher(launcher);
  Create();
  IOpenWeb* web = Service<IOpenWeb>();
  // Neither a file address nor the malformed "http:/" is launched.
  web->OpenURL("file:///etc/passwd");
  web->OpenURL("http:/");
  web->OpenURL("HTTP://example.com/");  // asks; console mode declines
  EXPECT_TRUE(launcher.launched.empty());
  bool asked = false;
  for (const std::string& line : notices.Lines())
    asked = asked || line.find("HTTP://example.com/") != std::string::npos;
  EXPECT_TRUE(asked);
}

TEST_F(MainWindowTest, LocalPagesOpenOnlyForHtml) {
  CRecordingLauncher launcher;
  platform::CScopedProcessLauncher scopedLauncher(launcher);
  platform::CManualClock clock;
  platform::CScopedClock scopedClock(clock);
  Create();
  IOpenWeb* web = Service<IOpenWeb>();
  web->OpenLocalPage((m_folder.EnginePath() + "\\readme.txt").c_str());
  EXPECT_TRUE(launcher.launched.empty());
  // The extension check ignores case, so .HTM opens while .txt does not, and the engine path is
  // turned into the host path.
  web->OpenLocalPage((m_folder.EnginePath() + "\\GUIDE.HTM").c_str());
  ASSERT_EQ(launcher.launched.size(), 1u);
  EXPECT_EQ(launcher.launched[0][1], m_folder.HostPath() + "/GUIDE.HTM");
}

TEST_F(MainWindowTest, UserMessagesFromTheSocketReachTheScriptInDebugMode) {
  // The socket is made under XDG_RUNTIME_DIR, pointed here at a temporary folder.
  testsupport::CTempFolder runtimeFolder("tazre_runtime");
  testsupport::CScopedEnvironment runtime("XDG_RUNTIME_DIR", runtimeFolder.HostPath());
  m_system.debugMode.debug = true;
  Create();
  CUserMessageChannel* channel = m_window->UserMessageChannel();
  ASSERT_NE(channel, nullptr);

  platform::SUserMessage plain;
  // Each message reaches the script as code 8, then the message, wParam and lParam, and then the
  // text as a -1 post when it has one.
  plain.message = 0x8A00;
  plain.wParam = 5;
  plain.lParam = -6;
  ASSERT_TRUE(platform::SendUserMessage(channel->Socket().Path(), plain));
  platform::SUserMessage withText;
  withText.message = 0x8A01;
  withText.wParam = 1;
  withText.lParam = 2;
  withText.text = SJIS("こんにちは");
  ASSERT_TRUE(platform::SendUserMessage(channel->Socket().Path(), withText));
  EXPECT_TRUE(m_window->PumpMessages());
  EXPECT_EQ(m_link.posts, (Posts{{8, ""},
                                 {0x8A00, ""},
                                 {5, ""},
                                 {-6, ""},
                                 {8, ""},
                                 {0x8A01, ""},
                                 {1, ""},
                                 {2, ""},
                                 {-1, SJIS("こんにちは")}}));

  m_link.posts.clear();
  // Only the accepted user may send; here that is someone else, so the message is refused, counted
  // and not posted.
  channel->Socket().SetAcceptedUser(static_cast<uint32_t>(getuid()) + 1);
  ASSERT_TRUE(platform::SendUserMessage(channel->Socket().Path(), plain));
  EXPECT_TRUE(m_window->PumpMessages());
  EXPECT_TRUE(m_link.posts.empty());
  EXPECT_EQ(channel->Socket().RefusedCount(), 1);

  // Released here so the window and its socket go while the runtime folder and the environment
  // variable set above still exist; TearDown then skips it.
  m_window->Release();
  m_window = nullptr;
}

TEST_F(MainWindowTest, NoUserMessageChannelOutsideDebugMode) {
  Create();
  EXPECT_EQ(m_window->UserMessageChannel(), nullptr);
  win32only::SMessage message;
  message.message = 0x8A02;
  // A message in this range, sent straight to WindowProc outside debug mode, posts nothing.
  m_window->WindowProc(message);
  EXPECT_TRUE(m_link.posts.empty());
}

// ---------------------------------------------------------------------------
// Full screen

class MainWindowFullScreenTest : public MainWindowTest {
protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // A null display with four modes and the desktop mode is made for each window; failSet and
    // available are copied when it is made, so tests set them before Create.
    SetDisplayFactory([this](platform::IWindow&) {
      auto display = std::make_unique<platform::CNullDisplay>(
          std::vector<platform::SDisplayMode>{{800, 600, 32}, {1280, 720, 32}, {1280, 720, 16}, {1920, 1080, 32}},
          m_desktop);
      display->failSet = m_failSet;
      display->available = m_available;
      // Points into the display the window owns, valid only while that window lives.
      m_display = display.get();
      return display;
    });
  }
  void TearDown() override {
    SetDisplayFactory(nullptr);
    MainWindowTest::TearDown();
  }

  void Close() {
    PushClose();
    // The fixture's notice capture answers the quit question Yes, so this one pump closes the
    // window.
    EXPECT_FALSE(m_window->PumpMessages());
    m_display = nullptr;  // went with the window
  }
  int ClientWidth() const {
    int width = 0, height = 0;
    m_window->PlatformWindow()->GetClientSize(width, height);
    return width;
  }

  platform::SDisplayMode m_desktop{1920, 1080, 32};
  bool m_failSet = false;
  bool m_available = true;
  platform::CNullDisplay* m_display = nullptr;
  // Active for every test of this fixture: confirmations are printed and answered instead of
  // shown, and errors are collected.
  testsupport::CNoticeCapture m_notices;
  platform::CManualClock m_clock;
  platform::CScopedClock m_scopedClock{m_clock};
};

TEST_F(MainWindowFullScreenTest, EnterAndLeaveRestoreTheFramedWindow) {
  Create();
  // The pump lets the move settle so that the framed placement is the one remembered on entering
  // full screen.
  m_window->Move(40, 30);
  ASSERT_TRUE(m_window->PumpMessages());

  m_window->EnterFullScreen();
  EXPECT_TRUE(m_window->IsFullScreen());
  EXPECT_TRUE(m_window->PlatformWindow()->IsFullScreen());
  // The desktop's mode is kept: the picture is scaled to the screen.
  EXPECT_EQ(m_window->View().ClientSize(), (SSize{1920, 1080}));
  EXPECT_EQ(m_window->GetRenderWidth(), 1280);
  // The desktop's mode is kept, so no mode is set.
  EXPECT_EQ(m_display->setCalls, 0);
  EXPECT_TRUE(m_window->Settings().startFullScreen);
  EXPECT_FALSE(m_window->View().IsSuspended());

  ASSERT_TRUE(m_window->LeaveFullScreen());
  EXPECT_FALSE(m_window->IsFullScreen());
  EXPECT_FALSE(m_window->PlatformWindow()->IsFullScreen());
  // Leaving restores the framed width and the position set by Move.
  EXPECT_EQ(ClientWidth(), 1280);
  EXPECT_EQ(m_window->GetLeft(), 40);
  EXPECT_EQ(m_window->GetTop(), 30);
  EXPECT_FALSE(m_window->Settings().startFullScreen);
  EXPECT_FALSE(m_window->View().IsSuspended());
  EXPECT_TRUE(m_notices.Errors().empty());
}

TEST_F(MainWindowFullScreenTest, WithoutDesktopModeTheSmallestModeHoldingTheViewIsSwitchedTo) {
  Create();
  // Type 0 set to 0 switches the display mode: of the modes holding 1280 x 720 the smallest is
  // chosen, the 32-bit one over the 16-bit one, and 800 x 600 is too small.
  ASSERT_TRUE(Service<IWindowSetting>()->SetValue(0, 0));
  m_window->EnterFullScreen();
  ASSERT_TRUE(m_window->IsFullScreen());
  EXPECT_TRUE(m_display->switched);
  EXPECT_EQ(m_display->current, (platform::SDisplayMode{1280, 720, 32}));
  EXPECT_EQ(m_window->View().ClientSize(), (SSize{1280, 720}));

  // Minimised, the desktop gets its mode back; restored, the game's returns.
  platform::SEvent event;
  event.kind = platform::EEventKind::Minimize;
  m_window->PlatformWindow()->PushEvent(event);
  event.kind = platform::EEventKind::Restore;
  m_window->PlatformWindow()->PushEvent(event);
  m_window->PumpMessages();
  // Minimising gave the desktop its mode back once; restoring set the game's mode again, the
  // second set call.
  EXPECT_EQ(m_display->restoreCalls, 1);
  EXPECT_EQ(m_display->setCalls, 2);
  EXPECT_TRUE(m_display->switched);

  // Keeping the desktop mode from now on leaves and re-enters at once.
  ASSERT_TRUE(Service<IWindowSetting>()->SetValue(0, 1));
  EXPECT_TRUE(m_window->IsFullScreen());
  EXPECT_FALSE(m_display->switched);
  EXPECT_EQ(m_window->View().ClientSize(), (SSize{1920, 1080}));

  ASSERT_TRUE(Service<IWindowSetting>()->SetValue(0, 0));
  EXPECT_TRUE(m_display->switched);
  Close();  // the switched mode is given back before the window goes
  EXPECT_TRUE(m_notices.Errors().empty());
}

TEST_F(MainWindowFullScreenTest, F11AndAltEnterToggle) {
  Create();
  const struct {
    int key;
    bool alt;
  } keys[] = {{platform::vk::kF1 + 10, false}, {platform::vk::kReturn, true}};
  for (const auto& key : keys) {
    PushKey(platform::EEventKind::KeyDown, key.key, key.alt);
    m_window->PumpMessages();
    EXPECT_TRUE(m_window->IsFullScreen()) << key.key;
    PushKey(platform::EEventKind::KeyDown, key.key, key.alt);
    m_window->PumpMessages();
    EXPECT_FALSE(m_window->IsFullScreen()) << key.key;
    EXPECT_FALSE(m_window->PlatformWindow()->IsFullScreen()) << key.key;
  }
}

TEST_F(MainWindowFullScreenTest, AFailedEnterIsReportedAndNeverPersisted) {
  const struct {
    bool failSet;
    bool available;
    int keepDesktopMode;
  } cases[] = {{true, true, 0}, {false, false, 1}};
  for (const auto& c : cases) {
    m_failSet = c.failSet;
    m_available = c.available;
    // A window for each case, because failSet and available are read when the display is made for
    // it.
    CMainWindow* window = new CMainWindow(0);
    ASSERT_TRUE(window->Create(&m_system));
    window->SetSettingValue(0, c.keepDesktopMode);
    m_notices.Clear();
    window->EnterFullScreen();
    EXPECT_FALSE(window->IsFullScreen());
    EXPECT_FALSE(window->PlatformWindow()->IsFullScreen());
    EXPECT_FALSE(window->Settings().startFullScreen);
    EXPECT_FALSE(window->View().IsSuspended());  // drawing goes on in the window
    const std::vector<std::string> errors = m_notices.Errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), "フルスクリーンへの切り替えに失敗しました");

    // Closing writes the settings, and the file must still say framed.
    window->ClearAliveAndClose();
    EXPECT_FALSE(window->PumpMessages());
    window->Release();
    SWindowSettings written;
    ASSERT_TRUE(ReadSettingsFile(written));
    EXPECT_FALSE(written.startFullScreen);
  }
}

TEST_F(MainWindowFullScreenTest, SettingsWrittenAtCloseAreReadByTheNextWindow) {
  Create();
  // This framed placement, set before entering full screen, is what the next window reads.
  m_window->Move(50, 60);
  IWindowSetting* settings = Service<IWindowSetting>();
  // Filter off and title confirmation off persist, while the quit confirmation keeps its default
  // of on.
  ASSERT_TRUE(settings->SetValue(1, 0));
  ASSERT_TRUE(settings->SetValue(3, 0));
  m_window->EnterFullScreen();
  ASSERT_TRUE(m_window->IsFullScreen());
  Close();

  CMainWindow* next = new CMainWindow(0);
  ASSERT_TRUE(next->Create(&m_system));
  EXPECT_TRUE(next->GetSavedFullScreen());
  EXPECT_EQ(next->Settings().screenFilter, 0);
  EXPECT_FALSE(next->Settings().confirmTitle);
  EXPECT_TRUE(next->Settings().confirmQuit);
  // The framed placement remembered before the switch.
  EXPECT_EQ(next->Settings().savedLeft, 50);
  EXPECT_EQ(next->Settings().savedTop, 60);
  EXPECT_EQ(next->Settings().savedClientWidth, 1280);
  // Deleting the settings file leaves none behind.
  next->DeleteWindowSettingFile();
  EXPECT_FALSE(std::ifstream(SettingsFile()).good());
  next->Release();
}

// ---------------------------------------------------------------------------
// Scale, resizing and placement

TEST_F(MainWindowFullScreenTest, ScaleIsClampedAndResizesTheWindowInPlace) {
  Create();
  m_window->Move(100, 80);
  const struct {
    float scale;
    float kept;
    int width;
    int height;
  } cases[] = {
      {0.5f, 0.5f, 640, 360}, {2.0f, 1.0f, 1280, 720}, {0.05f, 0.1f, 128, 72}, {std::nanf(""), 1.0f, 1280, 720}};
  // SetScale keeps values between 0.1 and 1.0, sizes the render area, the view and the client
  // together, and keeps the top-left corner: 0.05 becomes 0.1 for 128 x 72, 2.0 and NaN become
  // 1.0.
  for (const auto& c : cases) {
    m_window->SetScale(c.scale);
    EXPECT_FLOAT_EQ(m_window->GetScale(), c.kept) << c.scale;
    EXPECT_EQ(m_window->GetWindowViewWidth(), c.width) << c.scale;
    EXPECT_EQ(m_window->GetWindowViewHeight(), c.height) << c.scale;
    EXPECT_EQ(m_window->GetRenderWidth(), c.width) << c.scale;
    EXPECT_EQ(ClientWidth(), c.width) << c.scale;
    EXPECT_EQ(m_window->GetLeft(), 100) << c.scale;
    EXPECT_EQ(m_window->GetTop(), 80) << c.scale;
    EXPECT_FALSE(m_window->View().IsSuspended()) << c.scale;
  }

  // Full screen stays full screen at the new render size.
  m_window->EnterFullScreen();
  // In full screen the render size follows the scale while the client stays the screen's size.
  m_window->SetScale(0.5f);
  EXPECT_TRUE(m_window->IsFullScreen());
  EXPECT_EQ(m_window->GetRenderWidth(), 640);
  EXPECT_EQ(m_window->View().ClientSize(), (SSize{1920, 1080}));
  EXPECT_TRUE(m_notices.Errors().empty());
}

TEST_F(MainWindowFullScreenTest, ADraggedSizeKeepsTheAspectRatio) {
  Create();
  const struct {
    int width;
    int height;
    SSize kept;
  } cases[] = {
      {640, 720, {640, 360}},      // the right edge: the height follows the width
      {640, 720, {1280, 720}},     // the bottom edge: the width follows the height
      {640, 180, {640, 360}},      // a corner, wider than the ratio: the height follows
      {1000, 1000, {1777, 1000}},  // a corner, taller than the ratio: the width follows
      {1000, 100, {1000, 562}},
  };
  // The first two cases feed the same 640 x 720 and differ only in the size before them: from 1280
  // x 720 only the width changed, so the height follows (640 x 360); from 640 x 360 only the
  // height changed, so the width follows (1280 x 720). Results are truncated: 1000 x 1000 gives
  // 1000 x 16 / 9 = 1777, and 1000 x 100 gives 1000 x 9 / 16 = 562.
  for (const auto& c : cases) {
    // The user drags the frame: the window has the size, its event follows.
    m_window->PlatformWindow()->SetClientSize(c.width, c.height);
    m_window->PumpMessages();
    EXPECT_EQ(m_window->View().ClientSize(), c.kept) << c.width << "x" << c.height;
    EXPECT_EQ(ClientWidth(), c.kept.width) << c.width << "x" << c.height;
  }

  // With auto-fit the render size follows whatever the client becomes.
  m_window->SetAutoFit(true);
  m_window->PlatformWindow()->SetClientSize(800, 800);
  m_window->PumpMessages();
  EXPECT_EQ(m_window->View().ClientSize(), (SSize{800, 800}));
  EXPECT_EQ(m_window->GetRenderWidth(), 800);
  EXPECT_EQ(m_window->GetRenderHeight(), 800);
}

TEST_F(MainWindowFullScreenTest, AWindowTooBigForTheScreenStartsFullScreenUnlessItsPlaceWasSaved) {
  // A 1280 x 700 desktop cannot show 720 client rows, so the first start goes full screen.
  m_desktop = {1280, 700, 32};
  ASSERT_TRUE(m_window->Create(&m_system));
  EXPECT_TRUE(m_window->IsFullScreen());

  // The placement reset leaves full screen and says the window does not fit.
  m_notices.Clear();
  EXPECT_TRUE(m_window->ResetPlacement());
  EXPECT_FALSE(m_window->IsFullScreen());
  const std::vector<std::string> errors = m_notices.Errors();
  ASSERT_EQ(errors.size(), 1u);
  // rfind with position 0 checks only that the error starts with this text.
  EXPECT_EQ(errors[0].rfind("ウィンドウのサイズが画面内に収まりませんでした。", 0), 0u);
  m_window->Release();
  m_window = nullptr;

  // A saved rectangle of the same size is taken as chosen, so the window starts framed even though
  // it does not fit.
  SWindowSettings saved;
  saved.savedLeft = 0;
  saved.savedTop = 0;
  saved.savedClientWidth = 1280;
  saved.savedClientHeight = 720;
  const std::vector<uint8_t> bytes = EncodeWindowSettings(saved);
  m_folder.WriteFile("WindowSetting.sav", std::string(bytes.begin(), bytes.end()));
  m_window = new CMainWindow(0);
  ASSERT_TRUE(m_window->Create(&m_system));
  EXPECT_FALSE(m_window->IsFullScreen());
  EXPECT_EQ(ClientWidth(), 1280);
}

TEST_F(MainWindowFullScreenTest, ASavedPlacementIsUsedAndAnEmptyOneCentres) {
  SWindowSettings saved;
  saved.savedLeft = 300;
  // A top of -20 is moved to 0; the 960 x 540 client shows the 1280 x 720 render area scaled.
  saved.savedTop = -20;
  saved.savedClientWidth = 960;
  saved.savedClientHeight = 540;
  const std::vector<uint8_t> bytes = EncodeWindowSettings(saved);
  m_folder.WriteFile("WindowSetting.sav", std::string(bytes.begin(), bytes.end()));
  ASSERT_TRUE(m_window->Create(&m_system));
  EXPECT_EQ(ClientWidth(), 960);
  EXPECT_EQ(m_window->GetLeft(), 300);
  EXPECT_EQ(m_window->GetTop(), 0);  // never above the screen
  EXPECT_EQ(m_window->GetRenderWidth(), 1280);
  EXPECT_EQ(m_window->View().ClientSize(), (SSize{960, 540}));

  // Without it, the render size centred on the screen.
  EXPECT_TRUE(m_window->ResetPlacement());
  EXPECT_EQ(ClientWidth(), 1280);
  EXPECT_EQ(m_window->GetLeft(), (1920 - 1280) / 2);
  EXPECT_EQ(m_window->GetTop(), (1080 - 720) / 2);
}

// Every operation of the window's interface reaches the window: the script
// libraries drive it through nothing else.
TEST_F(MainWindowFullScreenTest, OperationsReachTheWindowThroughItsInterface) {
  Create();
  // Kept for the test's length so Draw has its engine.
  common::CInterfacePtr<IGraphEngine> engine(Service<IGraphEngine>(), common::AdoptRef);
  IMainWindow* window = m_window;
  EXPECT_NE(window->GetHandle(), 0u);
  EXPECT_TRUE(window->IsActive());
  EXPECT_TRUE(window->Draw());

  window->SetScale(0.5f);
  EXPECT_FLOAT_EQ(window->GetScale(), 0.5f);
  EXPECT_EQ(window->GetWindowViewWidth(), 640);
  EXPECT_EQ(window->GetWindowViewHeight(), 360);
  // SetRenderSize returns 0 when the new size takes.
  EXPECT_EQ(window->SetRenderSize(800, 600), 0);
  EXPECT_EQ(window->GetRenderWidth(), 800);
  EXPECT_EQ(window->GetRenderHeight(), 600);

  window->Move(40, 30);
  EXPECT_EQ(window->GetLeft(), 40);
  EXPECT_EQ(window->GetTop(), 30);
  window->SetResizable(false);
  EXPECT_FALSE(window->IsResizable());
  window->SetAutoFit(true);
  EXPECT_TRUE(window->GetAutoFit());
  window->SetAutoFit(false);

  EXPECT_TRUE(window->EnterFullScreen());
  EXPECT_TRUE(window->IsFullScreen());
  window->Move(0, 0);  // ignored in full screen
  EXPECT_TRUE(window->LeaveFullScreen());
  EXPECT_FALSE(window->IsFullScreen());
  // The left edge from the earlier Move survives full screen, since the Move in full screen is
  // ignored.
  EXPECT_EQ(window->GetLeft(), 40);
  EXPECT_TRUE(window->ResetPlacement());

  const std::string shot = m_folder.EnginePath() + "\\shot.bmp";
  // A zero width is refused; a 10 x 10 area writes the file under the host path.
  EXPECT_FALSE(window->SaveScreenshot(shot.c_str(), 0, 0, 0, 10));
  EXPECT_TRUE(window->SaveScreenshot(shot.c_str(), 0, 0, 10, 10));
  EXPECT_TRUE(std::ifstream(m_folder.HostPath() + "/shot.bmp").good());
}

// The window as a window system without a display would give it: a null
// window whose frame the test chooses, on a null display.
class MainWindowFrameTest : public MainWindowFullScreenTest {
protected:
  void SetUp() override {
    MainWindowFullScreenTest::SetUp();
    // The previous factory is kept for TearDown; the frame is set only when the top extent is
    // nonzero.
    m_previousFactory = platform::SetWindowFactory([this](const platform::SWindowCreate& create) {
      auto window = std::make_unique<platform::CNullWindow>(create);
      if (m_frame[1] != 0)
        window->SetFrameExtents(m_frame[0], m_frame[1], m_frame[2], m_frame[3]);
      m_null = window.get();
      return window;
    });
  }
  void TearDown() override {
    MainWindowFullScreenTest::TearDown();
    // Restored after the parent's TearDown, which releases the window this factory made.
    platform::SetWindowFactory(std::move(m_previousFactory));
  }
  void SaveRectangle(int left, int top, int width, int height) {
    SWindowSettings saved;
    saved.savedLeft = left, saved.savedTop = top;
    saved.savedClientWidth = width, saved.savedClientHeight = height;
    const std::vector<uint8_t> bytes = EncodeWindowSettings(saved);
    m_folder.WriteFile("WindowSetting.sav", std::string(bytes.begin(), bytes.end()));
  }
  static void Push(platform::EEventKind kind) {
    platform::SEvent event;
    event.kind = kind;
    platform::InjectEvent(event);
  }

  // With these extents the window is 10 columns wider and 49 rows taller than its client.
  int m_frame[4] = {5, 37, 5, 12};  // left, top (caption), right, bottom
  platform::CNullWindow* m_null = nullptr;
  platform::WindowFactory m_previousFactory;
};

TEST_F(MainWindowFrameTest, TheFirstStartFitCountsTheFrame) {
  // 720 client rows and 49 of frame do not fit 768 rows: full screen.
  m_desktop = {1280, 768, 32};
  // 720 client rows plus 49 of frame are 769, one more than the screen's 768.
  ASSERT_TRUE(m_window->Create(&m_system));
  EXPECT_TRUE(m_window->IsFullScreen());
  m_window->Release();

  // A saved rectangle of the same size is the player's choice: framed.
  SaveRectangle(0, 0, 1280, 720);
  m_window = new CMainWindow(0);
  ASSERT_TRUE(m_window->Create(&m_system));
  EXPECT_FALSE(m_window->IsFullScreen());

  // Positions are the window's, frame included.
  m_window->Move(100, 50);
  int x = 0, y = 0;
  m_null->GetPosition(x, y);
  // The client sits inside the frame: 100 + 5 = 105 and 50 + 37 = 87.
  EXPECT_EQ(x, 105);
  EXPECT_EQ(y, 87);
  EXPECT_EQ(m_window->GetLeft(), 100);
  EXPECT_EQ(m_window->GetTop(), 50);
}

TEST_F(MainWindowFrameTest, ASavedRectangleOffEveryDisplayComesBackOntoTheNearest) {
  const struct {
    int left, top;
    int expectedLeft, expectedTop;
  } cases[] = {
      {5000, 3000, 1920 - 970, 1080 - 589},  // beyond the bottom-right corner
      {-3000, 200, 0, 200},                  // left of the screen
      {600, 300, 600, 300},                  // on the screen: stays
  };
  for (const auto& c : cases) {
    SaveRectangle(c.left, c.top, 960, 540);
    CMainWindow* window = new CMainWindow(0);
    ASSERT_TRUE(window->Create(&m_system));
    EXPECT_FALSE(window->IsFullScreen()) << c.left;
    EXPECT_EQ(window->GetLeft(), c.expectedLeft) << c.left;
    EXPECT_EQ(window->GetTop(), c.expectedTop) << c.left;
    window->Release();
  }
}

// Full screen gives the desktop back when the player turns to another
// program, if the setting asks for it; the game's own dialogs do not count.
TEST_F(MainWindowFrameTest, DeactivationMinimisesFullScreenWhenTheSettingAsks) {
  const struct {
    const char* name;
    int setting;
    bool ownDialog;
    bool minimised;
  } cases[] = {
      {"another program", 1, false, true},
      {"setting off", 0, false, false},
      {"the game's own box", 1, true, false},
  };
  for (const auto& c : cases) {
    CMainWindow* window = new CMainWindow(0);
    ASSERT_TRUE(window->Create(&m_system));
    ASSERT_TRUE(window->SetSettingValue(0, 0));  // a switched display mode
    ASSERT_TRUE(window->SetSettingValue(2, c.setting));
    ASSERT_TRUE(window->EnterFullScreen());
    ASSERT_TRUE(m_display->switched);
    if (c.ownDialog) {
      platform::SMessageBox box;
      // The box is shown through the platform before the deactivation arrives.
      box.buttons = {{1, "OK", true, true}};
      platform::ShowMessageBox(box);
    }
    Push(platform::EEventKind::Deactivate);
    window->PumpMessages();
    EXPECT_EQ(m_null->IsMinimized(), c.minimised) << c.name;
    // Minimising gives the desktop its mode back; without the minimise the switched mode stays.
    EXPECT_EQ(m_display->switched, !c.minimised) << c.name;
    EXPECT_TRUE(window->IsFullScreen()) << c.name;
    window->ClearAliveAndClose();
    window->PumpMessages();
    window->Release();
  }
}

TEST_F(MainWindowFrameTest, MaximisingPlaysFullScreen) {
  Create();
  Push(platform::EEventKind::Maximize);
  m_window->PumpMessages();
  EXPECT_TRUE(m_window->IsFullScreen());
  EXPECT_TRUE(m_null->IsFullScreen());
  m_window->LeaveFullScreen();
  EXPECT_EQ(ClientWidth(), 1280);  // the framed window kept its size
}

// A repaint that cannot draw the frame shows black, not what was there.
TEST_F(MainWindowFrameTest, ARepaintThatCannotDrawClearsToBlack) {
  Create();
  // Creation may already have painted black, so counts are measured from here.
  const int atStart = m_null->BlackPaintCount();
  const struct {
    const char* name;
    std::function<void()> before;
    bool black;
  } cases[] = {
      {"no device yet", [] {}, true},
      {"drawing",
       [this] {
         // The first component that asks for the engine makes it; the next
         // frame makes its device.
         common::CInterfacePtr<IGraphEngine> engine(Service<IGraphEngine>(), common::AdoptRef);
         ASSERT_TRUE(m_window->Draw());
       },
       false},
      {"suspended", [this] { m_window->View().SetSuspended(true); }, true},
  };
  int expected = atStart;
  for (const auto& c : cases) {
    c.before();
    Push(platform::EEventKind::Expose);
    m_window->PumpMessages();
    // A running total: each case adds one black paint only when it cannot draw.
    expected += c.black ? 1 : 0;
    EXPECT_EQ(m_null->BlackPaintCount(), expected) << c.name;
  }
}

// ---------------------------------------------------------------------------
// Screenshots and snapshots

// Answers every file dialog with one path (or a cancel) and keeps the
// arguments it was started with.
class CAnsweringDialog final : public platform::IDialogProgram {
public:
  // Installs itself on construction and restores the previous program on destruction, so nested
  // instances undo in reverse order.
  explicit CAnsweringDialog(std::string chosen) : m_chosen(std::move(chosen)) {
    m_previous = platform::SetDialogProgram(this);
  }
  ~CAnsweringDialog() override { platform::SetDialogProgram(m_previous); }
  bool Run(const std::vector<std::string>& argv, std::string& output, int& status) override {
    runs.push_back(argv);
    // A chosen path is returned with a trailing newline and status 0; an empty choice is a cancel,
    // with no output and status 1.
    output = m_chosen.empty() ? "" : m_chosen + "\n";
    status = m_chosen.empty() ? 1 : 0;
    return true;
  }
  // True when any argument of any run starts with the prefix.
  bool Started(const std::string& prefix) const {
    for (const std::vector<std::string>& argv : runs)
      for (const std::string& arg : argv)
        if (arg.rfind(prefix, 0) == 0)
          return true;
    return false;
  }
  std::vector<std::vector<std::string>> runs;

private:
  std::string m_chosen;
  platform::IDialogProgram* m_previous;
};

TEST_F(MainWindowFullScreenTest, ScreenshotCommandsSaveTheClearedFrameAsABitmap) {
  // Without a command handler the window runs the screenshot command itself rather than handing it
  // on.
  m_window->SetCommandHandler(nullptr);
  Create();
  IGraphEngine* engine = Service<IGraphEngine>();
  ASSERT_TRUE(engine->Clear(0xFF102030));
  const std::string shot = m_folder.HostPath() + "/Screenshot/shot.bmp";
  std::string engineShot = shot;
  // The path in engine form, as the notice reports it.
  std::replace(engineShot.begin(), engineShot.end(), '/', '\\');

  for (const uint32_t id : {command::kScreenshot, command::kScreenshotKey}) {
    // Removed first so the file checked below comes from this round.
    std::remove(shot.c_str());
    m_notices.Clear();
    CAnsweringDialog dialog(shot);
    if (id == command::kScreenshot) {
      ASSERT_TRUE(m_window->RunMenuCommand(id));
    } else {
      PushKey(platform::EEventKind::KeyDown, platform::vk::kA + ('S' - 'A'), true);
      m_window->PumpMessages();
    }
    ASSERT_EQ(dialog.runs.size(), 1u) << id;
    // Proposed in the default folder under the game's name.
    EXPECT_TRUE(dialog.Started("--filename=" + m_folder.HostPath() + "/Screenshot/テストゲーム_")) << id;

    std::ifstream in(shot, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // 54 header bytes plus 720 rows of 1280 x 3 = 3840 bytes; 3840 is a multiple of 4, so rows
    // need no padding.
    ASSERT_EQ(bytes.size(), 54u + 3840u * 720u) << id;
    EXPECT_EQ(bytes[0], 'B');
    // The first and the last pixel, each stored blue, green, red from the 0x102030 colour.
    for (const size_t pixel : {size_t{54}, bytes.size() - 3}) {
      EXPECT_EQ(bytes[pixel], 0x30) << pixel;  // blue, green, red
      EXPECT_EQ(bytes[pixel + 1], 0x20) << pixel;
      EXPECT_EQ(bytes[pixel + 2], 0x10) << pixel;
    }
    const std::vector<std::string> lines = m_notices.Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(engineShot) != std::string::npos;
    })) << id;
  }
  engine->Release();  // the reference the lookup handed out
}

// A script that saves the screen every frame: after the first screenshot,
// the next ones make no buffer of the picture's size (3.5 MB a frame at
// 1280 x 720, 2.6 MB a file), so a game saving hundreds stays level and
// faults no fresh pages in for each.  Every file holds the whole picture.
TEST_F(MainWindowTest, ConsecutiveScreenshotsMakeNoBufferOfThePicturesSize) {
  if (!testsupport::CanCountHeap())
    GTEST_SKIP() << "the heap is counted in sanitizer builds";
  Create();
  common::CInterfacePtr<IGraphEngine> engine(Service<IGraphEngine>(), common::AdoptRef);
  ASSERT_TRUE(engine->Clear(0xFF102030));
  ASSERT_EQ(m_window->GetRenderWidth(), 1280);
  ASSERT_EQ(m_window->GetRenderHeight(), 720);
  const std::string shot = m_folder.EnginePath() + "\\shot.bmp";
  // The first screenshot may allocate; the two in the loop are the ones measured.
  ASSERT_TRUE(m_window->SaveScreenshot(shot.c_str(), 0, 0, 1280, 720));
  for (int i = 0; i < 2; ++i) {
    int64_t peak = 0;
    {
      testsupport::CHeapCount heap;
      ASSERT_TRUE(m_window->SaveScreenshot(shot.c_str(), 0, 0, 1280, 720)) << i;
      peak = heap.PeakBytes();
    }
    // 1280 x 720 = 921600 bytes, a quarter of the 1280 x 720 x 4 picture.
    EXPECT_LT(peak, int64_t{1280} * 720) << i;  // a quarter of the picture
    const std::vector<uint8_t> file = m_folder.Get("shot.bmp");
    ASSERT_EQ(file.size(), 54u + 3840u * 720u) << i;
    // file.size() / 2 + 3 is 1382430, which is 54 plus 460792 whole pixels of 3 bytes, so this
    // middle check lands on a pixel's start.
    for (const size_t pixel : {size_t{54}, file.size() / 2 + 3, file.size() - 3})
      EXPECT_EQ((std::array<int, 3>{file[pixel], file[pixel + 1], file[pixel + 2]}),
                (std::array<int, 3>{0x30, 0x20, 0x10}))
          << i << " " << pixel;
  }
}

TEST_F(MainWindowTest, SnapshotsHandTheChosenNameToTheScriptInDebugMode) {
  // No handler, so the window runs the snapshot commands itself.
  m_window->SetCommandHandler(nullptr);
  m_system.debugMode.debug = true;
  Create();
  // The snapshot commands exist only among the debug entries.
  m_window->AddDebugMenuItems();
  const std::string folder = m_folder.HostPath() + "/Snapshot";
  {
    CAnsweringDialog dialog(folder + "/one.asd");
    ASSERT_TRUE(m_window->RunMenuCommand(command::kSaveSnapshot));
    EXPECT_TRUE(dialog.Started("--save"));
    // The proposed name starts with "Snapshot_" in the Snapshot folder.
    EXPECT_TRUE(dialog.Started("--filename=" + folder + "/Snapshot_"));
  }
  {
    CAnsweringDialog dialog(folder + "/two.asd");
    ASSERT_TRUE(m_window->RunMenuCommand(command::kLoadSnapshot));
    EXPECT_FALSE(dialog.Started("--save"));
  }
  // Only the file name reaches the script, after code 5 for a save and code 6 for a load.
  EXPECT_EQ(m_link.posts, (Posts{{5, ""}, {-1, "one.asd"}, {6, ""}, {-1, "two.asd"}}));

  // Cancelled, without a script state, or outside debug mode: nothing posted.
  m_link.posts.clear();
  {
    CAnsweringDialog dialog("");
    m_window->RunMenuCommand(command::kSaveSnapshot);
  }
  // Without a script state nothing is posted, even though the dialog answered.
  m_link.exists = false;
  {
    CAnsweringDialog dialog(folder + "/three.asd");
    m_window->RunMenuCommand(command::kLoadSnapshot);
  }
  m_link.exists = true;
  m_system.debugMode.debug = false;
  {
    CAnsweringDialog dialog(folder + "/four.asd");
    m_window->RunMenuCommand(command::kLoadSnapshot);
    // Outside debug mode the command opens no dialog at all.
    EXPECT_TRUE(dialog.runs.empty());
  }
  EXPECT_TRUE(m_link.posts.empty());
}

// ---------------------------------------------------------------------------
// The clipboard of the user notices

TEST_F(MainWindowTest, NoticesCopyToTheClipboardWhileTheWindowExists) {
  // No clipboard hook is installed before a window is created.
  ASSERT_EQ(usernotice::SetClipboardTextHook(nullptr), nullptr);
  Create();
  // SetClipboardTextHook returns the hook it replaces, so it is read here and put back at once.
  const usernotice::ClipboardTextHook hook = usernotice::SetClipboardTextHook(nullptr);
  ASSERT_NE(hook, nullptr);
  usernotice::SetClipboardTextHook(hook);
  const std::string text = SJIS("エラー表示\r\n二行目");
  // The hook may fail where no clipboard is reachable; the text is compared only when it succeeds.
  if (hook(text)) {
    EXPECT_EQ(clipboard::GetText(), text);
  }

  m_window->Release();
  m_window = nullptr;
  // Releasing the window removed its hook.
  EXPECT_EQ(usernotice::SetClipboardTextHook(nullptr), nullptr);
}

// ---------------------------------------------------------------------------
// Settings file

TEST(WindowSettingsFileTest, RoundTripAndOlderVersions) {
  SWindowSettings settings;
  settings.keepDesktopMode = false;
  settings.screenFilter = 0;
  settings.confirmQuit = false;
  settings.savedLeft = 12;
  settings.savedTop = -40;
  settings.savedClientWidth = 1920;
  settings.savedClientHeight = 1080;
  settings.scale = 0.5f;
  settings.resizable = false;
  std::vector<uint8_t> bytes = EncodeWindowSettings(settings);
  // The current record is 47 bytes.
  ASSERT_EQ(bytes.size(), 47u);
  SWindowSettings read;
  ASSERT_TRUE(DecodeWindowSettings(bytes, read));
  EXPECT_FALSE(read.keepDesktopMode);
  EXPECT_EQ(read.screenFilter, 0);
  // confirmTitle was never changed, so it reads back as its default of true.
  EXPECT_TRUE(read.confirmTitle);
  EXPECT_FALSE(read.confirmQuit);
  EXPECT_EQ(read.savedTop, -40);
  EXPECT_EQ(read.savedClientHeight, 1080);
  EXPECT_FLOAT_EQ(read.scale, 0.5f);
  EXPECT_FALSE(read.resizable);

  // Version 2: two skipped fields after the filter, no later fields.
  const std::vector<uint8_t> version2 = {'A', 'W', 'S', 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 9, 9, 9, 9, 9, 9,
                                         9,   9,   1,   0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0};
  SWindowSettings old;
  old.confirmQuit = false;
  ASSERT_TRUE(DecodeWindowSettings(version2, old));
  EXPECT_TRUE(old.startFullScreen);
  EXPECT_EQ(old.savedLeft, 5);
  EXPECT_EQ(old.savedClientHeight, 8);
  EXPECT_FALSE(old.confirmQuit);  // not in the record: left as it was
}

TEST(WindowSettingsFileTest, BadRecordsAreRefused) {
  const std::vector<uint8_t> good = EncodeWindowSettings(SWindowSettings{});
  std::vector<uint8_t> wrongTag = good;
  // A different first byte of the tag is refused.
  wrongTag[0] = 'B';
  std::vector<uint8_t> newer = good;
  // Byte 4, which holds 2 in the version 2 record above, set to 9 gives a version the decoder does
  // not accept.
  newer[4] = 9;
  // The empty record and one cut short by a single byte are refused as well.
  const std::vector<uint8_t> cases[] = {{}, wrongTag, newer, std::vector<uint8_t>(good.begin(), good.end() - 1)};
  for (const std::vector<uint8_t>& bytes : cases) {
    SWindowSettings settings;
    EXPECT_FALSE(DecodeWindowSettings(bytes, settings)) << bytes.size();
  }
}

}  // namespace
}  // namespace mainwindow
