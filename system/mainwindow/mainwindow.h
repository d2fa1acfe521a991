// The main window: the one top-level window of the engine and the owner of
// everything that touches it.  Its window procedure turns window messages
// into effects on the engine; its pump processes them only when asked; its
// main view draws the frames; its service objects are what other components
// reach through the main system.
#pragma once

#include <functional>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "base/interface.h"
#include "devtools/pluginhost/pluginhost.h"
#include "devtools/pluginhost/pluginsettings.h"
#include "interfaces/imainwindow.h"
#include "interfaces/iwindowservices.h"
#include "platform/display.h"
#include "platform/joystick.h"
#include "platform/window.h"
#include "system/hostapi/displaysetting.h"
#include "system/hostapi/windowwrappers.h"
#include "system/ibis/joystick.h"
#include "system/ibis/mousecursor.h"
#include "system/mainwindow/fullscreen.h"
#include "system/mainwindow/fullscreenwindow.h"
#include "system/mainwindow/mainview.h"
#include "system/mainwindow/sharedstores.h"
#include "system/mainwindow/textinput.h"
#include "system/mainwindow/windowsetting.h"
#include "system/mainwindow/windowsettinglayout.h"

namespace mainwindow {

class CMainWindow;
class CUserMessageChannel;

// Message numbers of the main window beyond the system's.
inline constexpr uint32_t kFinalCloseMessage = 0x7FFF;
// The input method's composition in progress (text: UTF-8, empty when done).
inline constexpr uint32_t kCompositionMessage = 0x010F;
inline constexpr uint32_t kUserMessageFirst = 0x8A00;
inline constexpr uint32_t kUserMessageLast = 0x8A03;

// System commands of the window menu and the full-screen bar.
inline constexpr uint32_t kSysCommandMinimize = 0xF020;
inline constexpr uint32_t kSysCommandMaximize = 0xF030;
inline constexpr uint32_t kSysCommandRestore = 0xF120;

// Commands of the main menu, the accelerators and the system menu.
namespace command {
inline constexpr uint32_t kToggleFullScreenAltEnter = 40001;
inline constexpr uint32_t kBackToTitleKey = 40002;
inline constexpr uint32_t kScreenshotKey = 40003;
inline constexpr uint32_t kToggleFullScreenF11 = 40004;
inline constexpr uint32_t kScreenshot = 40101;
inline constexpr uint32_t kBackToTitle = 40102;
inline constexpr uint32_t kQuit = 40103;
inline constexpr uint32_t kManual = 40104;
inline constexpr uint32_t kVersion = 40105;
inline constexpr uint32_t kResetPlacement = 40112;
inline constexpr uint32_t kDebugPluginFirst = 40120;
inline constexpr uint32_t kDebugPluginLast = 40129;
inline constexpr uint32_t kReload = 43011;
inline constexpr uint32_t kSaveSnapshot = 43012;
inline constexpr uint32_t kLoadSnapshot = 43013;
inline constexpr uint32_t kReloadKey = 43014;
}  // namespace command

// What the window does for commands that belong to other parts of the engine
// (screenshots, snapshots, debug plug-ins).  Each answers whether it ran.
class IWindowCommandHandler {
public:
  virtual bool RunCommand(uint32_t command) = 0;
  virtual ~IWindowCommandHandler() = default;
};

// ---------------------------------------------------------------------------
// Service objects

class CWinMsg final : public IWinMsg {
public:
  explicit CWinMsg(CMainWindow& owner) : m_owner(owner) {}
  bool PumpMessages() override;

private:
  CMainWindow& m_owner;
};

class CShutdown final : public IShutdown {
public:
  explicit CShutdown(CMainWindow& owner) : m_owner(owner) {}
  void Shutdown() override;

private:
  CMainWindow& m_owner;
};

class CWindowSettingProxy final : public IWindowSetting {
public:
  explicit CWindowSettingProxy(CMainWindow& owner) : m_owner(owner) {}
  bool SetValue(unsigned type, int value) override;
  bool GetValue(unsigned type, int* value) override;

private:
  CMainWindow& m_owner;
};

class CWindowActiveState final : public IWindowActiveState {
public:
  bool IsActive() override { return active; }
  bool active = false;
};

class COpenWeb final : public IOpenWeb {
public:
  explicit COpenWeb(CMainWindow& owner) : m_owner(owner) {}
  void OpenURL(const char* url) override;
  void OpenLocalPage(const char* path) override;

private:
  CMainWindow& m_owner;
};

class CInputDevice final : public IInputDevice {
public:
  explicit CInputDevice(CMainWindow& owner) : m_owner(owner) {}
  bool GetCursorPos(int* x, int* y) override;

private:
  CMainWindow& m_owner;
};

class CMouseWheel final : public IMouseWheel {
public:
  void Reset() override { up = down = 0; }
  int GetUpCount() override { return up; }
  int GetDownCount() override { return down; }
  int up = 0;
  int down = 0;
};

class CMouseCursorPos final : public IMouseCursorPos {
public:
  explicit CMouseCursorPos(CMainWindow& owner) : m_owner(owner) {}
  bool SetCursorPos(int x, int y) override;

private:
  CMainWindow& m_owner;
};

class CDisableScreensaver final : public IDisableScreensaver {
public:
  void SetDisabled(bool disabled) override;
  bool IsDisabled() override;

private:
  bool m_disabled = false;
  uint64_t m_time = 0;
};

// ---------------------------------------------------------------------------
// CMainWindow

class CMainWindow final : public win32only::CWindowCallback, public common::SuicideRefCounter<IMainWindow> {
public:
  explicit CMainWindow(uintptr_t instance);
  ~CMainWindow() override;

  // ---- IMainWindow ---------------------------------------------------------
  bool Create(IMainSystem* mainSystem) override;
  // Takes the input library's one cursor object (creating it), loads the
  // player's cursor settings into it and lets the window, its two cursor
  // services and the pads drive it.  Without the library's state nothing is
  // connected.  Always true.
  bool ConnectMouseCursor() override;
  void AddDebugMenuItems() override;
  // The debug plug-ins at a run's start in debug mode: loaded, on the first
  // start their menu built (and, with "-A", the debugger's tool opened),
  // then the ones open at the end of the last run opened again.
  void LoadDebugPlugins(bool rebuildMenu, bool openDebugger) override;
  bool SetTitle(const char* title) override;
  // Saves the components' data that must survive the end of the program.
  void SaveOnExit() override { SaveSharedStores(); }
  void ReleaseView() override;
  void ReleaseDeviceObjects() override;
  // At every run's end: which plug-ins are open is saved, then all close.
  void CloseDebugPlugins() override;
  // A script error that nobody could answer ends the run as a failure.
  int GetExitCode() override { return m_closedOnScriptError && m_exitCode == 0 ? 1 : m_exitCode; }
  void PrepareRestart() override;
  bool PumpMessages() override;
  uintptr_t GetHandle() override { return m_window ? m_window->GetHandle() : 0; }
  bool ResetPlacement() override;
  bool IsActive() override { return m_activeState.active; }
  bool Draw() override;
  int GetWindowViewWidth() override { return m_windowViewSize.width; }
  int GetWindowViewHeight() override { return m_windowViewSize.height; }
  int GetRenderWidth() override { return m_renderSize.width; }
  int GetRenderHeight() override { return m_renderSize.height; }
  // Renders at this size from now on and places the window for it; the
  // placement result (ELayoutResult).
  int SetRenderSize(int width, int height) override;
  // The display scale (0.1 to 1.0): the window view size is the base view
  // size times it; the window is resized in place and full screen keeps
  // full screen.
  void SetScale(float scale) override;
  float GetScale() override { return m_settings.scale; }
  void Move(int x, int y) override;
  int GetLeft() override;
  int GetTop() override;
  bool GetSavedFullScreen() override { return m_settings.startFullScreen; }
  bool IsFullScreen() override { return m_fullScreenController != nullptr && m_fullScreenController->IsFullScreen(); }
  bool EnterFullScreen() override { return SetFullScreen(true); }
  bool LeaveFullScreen() override { return SetFullScreen(false); }
  void SetAutoFit(bool on) override;
  bool GetAutoFit() override { return m_autoFit; }
  bool SaveScreenshot(const char* path, int x, int y, int width, int height) override;
  void SetResizable(bool on) override;
  bool IsResizable() override { return m_settings.resizable; }
  void* QueryService(const SInterfaceId* id) override;
  void DeleteWindowSettingFile() override { CWindowSettingFile::Delete(); }

  // ---- further operations ----------------------------------------------------
  // Nobody can see or close the window (no display, or SDL's offscreen
  // driver): whoever waits for the window to close must close it instead.
  bool IsHeadless() const { return m_window == nullptr || platform::IsHeadlessWindow(*m_window); }

  // Queues a message for the window, taken by the next pump.
  void PostMessage(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0, std::string text = {});
  // Runs a menu command as if it had been chosen from the menu; false when
  // the menu does not offer it or it is disabled.
  bool RunMenuCommand(uint32_t command);
  void SetCommandHandler(IWindowCommandHandler* handler) { m_commandHandler = handler; }

  // ---- the window procedure ----------------------------------------------------
  intptr_t WindowProc(const win32only::SMessage& message) override;

  // ---- for the service objects and tests -----------------------------------------
  bool IsAlive() const { return m_alive; }
  void ClearAliveAndClose();
  CMainView& View() { return m_view; }
  CInputString& InputString() { return m_inputString; }
  // The program's instance handle given at construction.
  uintptr_t GetInstance() const { return m_instance; }
  platform::IWindow* PlatformWindow() { return m_window.get(); }
  const win32only::CMenu& Menu() const { return m_menu; }
  const SWindowSettings& Settings() const { return m_settings; }
  bool SetSettingValue(unsigned type, int value);
  int MouseCaptureCount() const { return m_captureCount; }
  CDisableScreensaver& Screensaver() { return m_screensaver; }
  // The connected cursor object (null before ConnectMouseCursor and after it
  // was released).
  const std::shared_ptr<ibis::CMouseCursor>& MouseCursor() const { return m_mouseCursor; }
  bool IsDebugMode();
  debugplugin::CDebugPluginHost& PluginHost() { return m_pluginHost; }
  // Where user messages from other programs arrive (null when none listens).
  CUserMessageChannel* UserMessageChannel() { return m_userChannel.get(); }

private:
  // Messages
  bool TakeMessage(win32only::SMessage& message, platform::SEvent& event, bool& fromEvent);
  static bool ToMessage(const platform::SEvent& event, win32only::SMessage& message);
  bool TranslateAccelerator(const platform::SEvent& event);

  // Handlers
  void OnDestroy();
  void OnSize(int width, int height);
  void OnActivate(bool activated);
  void OnPaint();
  void OnClose();
  void OnCommand(uint32_t command, bool fromAccelerator);
  void OnTimer();
  void OnButtonDown();
  void OnButtonUp();
  void OnMouseWheel(int delta);
  void OnKeyDown(uintptr_t key);
  bool IsCursorInClient() const;
  // Writes the cursor settings, shows the cursor and lets the object go.
  void ReleaseMouseCursor();
  void OnDropFiles(const std::string& names);
  void OnUserMessage(const win32only::SMessage& message);
  void OnFinalClose();
  void OnMinimize();
  void OnMaximize();
  // The window rectangle's top-left (frame included) and its frame.
  void GetWindowOrigin(int& left, int& top) const;
  void GetFrame(int& left, int& top, int& right, int& bottom) const;
  // Marks the key state for an input event as it is taken.
  void NoteInput(const platform::SEvent& event);
  // The deactivation came from a dialog of this program (a box or a file
  // dialog opened since the last look, or one still open).
  bool DeactivatedByOwnDialog();
  // A saved rectangle that lies off every display comes back onto the
  // nearest one.
  void BringSavedRectangleOnScreen();
  bool RunScreenshot();
  bool RunSnapshot(bool save);
  void OnRestore();
  void BackToTitle();
  void ShowVersion();
  void OpenManual();
  bool ManualExists();
  std::string ManualPath();
  bool Confirm(const std::string& text);
  void BuildMenu();
  void LoadAccelerators(bool withDebugPlugins);
  void BuildDebugPluginMenu();
  bool SetFullScreen(bool on);
  void ApplyRenderSize(SSize size);
  void CreateFullScreenSwitch();
  void DestroyFullScreenSwitch();
  void ClearClipboardHook();
  void SuspendDrawing();
  bool ResumeDrawing();
  void ApplyClientSize(int width, int height);
  int Place(const SLayoutRequest& request);
  bool GetScreenSize(int& width, int& height);

  std::unique_ptr<platform::IWindow> m_window;
  uintptr_t m_instance;
  int m_exitCode = 0;
  // Script error reports written before this window existed.
  int m_scriptErrorsAtCreate = 0;
  bool m_closedOnScriptError = false;
  CShutdown m_shutdown;
  bool m_quitSeen = true;
  CWinMsg m_winMsg;
  bool m_alive = true;
  CWindowActiveState m_activeState;
  bool m_autoFit = false;
  SSize m_windowViewSize;
  SSize m_baseViewSize{1280, 720};
  SSize m_renderSize;
  SSize m_clientSize;
  SWindowSettings m_settings;
  CWindowSettingProxy m_settingProxy;
  CMainView m_view;
  CInputDevice m_inputDevice;
  CMouseWheel m_mouseWheel;
  CDisableScreensaver m_screensaver;
  bool m_screensaverApplied = false;
  CMouseCursorPos m_cursorPos;
  int m_captureCount = 0;
  int m_wheelRemainder = 0;
  bool m_drawingEnabled = false;
  // The display and the full-screen switch over it, made with the window and
  // destroyed before it (a switched display mode is restored on the way).
  std::unique_ptr<platform::IDisplay> m_display;
  std::unique_ptr<win32only::CDisplaySetting> m_displaySetting;
  std::unique_ptr<CWindowFullScreenHost> m_fullScreenHost;
  std::unique_ptr<CFullScreenController> m_fullScreenController;
  bool m_suspendedWithDevice = false;
  bool m_clipboardHookSet = false;
  bool m_dialogOwnerSet = false;
  unsigned m_dialogsSeen = 0;  // own dialogs opened as of the last deactivation check
  // Text typed through the input method, the pads and the cursor.
  CInputString m_inputString;
  common::CInterfacePtr<ibis::CJoystick> m_joystick;
  std::shared_ptr<ibis::CMouseCursor> m_mouseCursor;
  CMouseCursorConfigProxy m_cursorConfig;
  CHideMouseCursorByGameProxy m_hideCursor;
  win32only::CAccelerator m_accelerator;
  win32only::CMenu m_menu;
  win32only::CTimer m_timer;
  COpenWeb m_openWeb;
  IMainSystem* m_mainSystem = nullptr;
  std::string m_title;  // Shift-JIS
  std::deque<win32only::SMessage> m_posted;
  IWindowCommandHandler* m_commandHandler = nullptr;
  std::unique_ptr<CUserMessageChannel> m_userChannel;
  debugplugin::CDebugPluginHost m_pluginHost;
  debugplugin::CDebugPluginSettings m_pluginSettings;
};

// A new main window with one reference.
IMainWindow* NewMainWindow(uintptr_t instance);

// CreateMainWindow (interfaces/imainwindow.h) makes NewMainWindow, unless a
// test installed a factory of its own (an empty function restores it).
void SetMainWindowFactory(std::function<IMainWindow*(uintptr_t)> factory);

// What the window switches display modes through: the platform display of
// its window, or a null display reporting the window's own size as the
// desktop mode when nothing can be seen.  Tests install a factory of their
// own (an empty function restores the default).
using DisplayFactory = std::function<std::unique_ptr<platform::IDisplay>(platform::IWindow& window)>;
void SetDisplayFactory(DisplayFactory factory);

}  // namespace mainwindow
