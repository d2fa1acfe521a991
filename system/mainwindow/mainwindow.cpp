// The main window: creation, the handlers of its messages, the close paths,
// the message pump and the window services (the window procedure that
// dispatches the messages is windowproc.cpp).
#include "system/mainwindow/mainwindow.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "base/debugoutput.h"
#include "base/globals/globals.h"
#include "base/sjis.h"
#include "base/usernotice/dialogs.h"
#include "base/usernotice/usernotice.h"
#include "devtools/debugger/controller.h"
#include "interfaces/imainsystem.h"
#include "interfaces/isavedata.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/keymap.h"
#include "platform/shell.h"
#include "sound/soundengine.h"
#include "system/hostapi/clipboard.h"
#include "system/ibis/inputengine.h"
#include "system/mainsystem/pathtext.h"
#include "system/mainwindow/systemservicelink.h"
#include "system/mainwindow/usermessages.h"
#include "system/mainwindow/windowsettinglayout.h"

namespace mainwindow {

using win32only::SMessage;
namespace wm = win32only;

namespace {

constexpr uint32_t kTimerId = 1;
constexpr uint32_t kTimerInterval = 200;
constexpr uint64_t kScreensaverHold = 30000;
constexpr size_t kMaxDroppedNameBytes = 259;  // a name and its zero fit 260 bytes

constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// The save-data store of the plug-ins' open state.
common::CInterfacePtr<ISaveData> NewSaveData() {
  common::CInterfacePtr<ISaveData> store;
  savedata::CreateSaveData(store);
  return store;
}

intptr_t MakeLParam(int low, int high) {
  return static_cast<intptr_t>((static_cast<uint32_t>(high & 0xFFFF) << 16) | static_cast<uint32_t>(low & 0xFFFF));
}

std::string WindowTextToUTF8(const std::string& sjis) {
  std::string utf8;
  common::SJISToUTF8(utf8, sjis);
  return utf8;
}

bool StartsWithLower(const std::string& text, const char* prefix) {
  const size_t length = std::char_traits<char>::length(prefix);
  if (text.size() < length)
    return false;
  for (size_t i = 0; i < length; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i])
      return false;
  }
  return true;
}

bool EndsWithLower(const std::string& text, const char* suffix) {
  const size_t length = std::char_traits<char>::length(suffix);
  return text.size() >= length && StartsWithLower(text.substr(text.size() - length), suffix);
}

// The engine's one clock, looked up at every reading so that the cursor
// object never holds on to a clock that was replaced (tests step their own).
class CEngineClock final : public platform::IClock {
public:
  uint64_t Milliseconds() override { return platform::Clock().Milliseconds(); }
  uint64_t Nanoseconds() override { return platform::Clock().Nanoseconds(); }
  void Sleep(uint32_t milliseconds) override { platform::Clock().Sleep(milliseconds); }
};

platform::IClock& EngineClock() {
  static CEngineClock clock;
  return clock;
}

bool IsInputMessage(uint32_t message) {
  switch (message) {
    case wm::WM_KEYDOWN:
    case wm::WM_KEYUP:
    case wm::WM_LBUTTONDOWN:
    case wm::WM_LBUTTONUP:
    case wm::WM_RBUTTONDOWN:
    case wm::WM_RBUTTONUP:
    case wm::WM_MBUTTONDOWN:
    case wm::WM_MBUTTONUP:
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Service objects

bool CWinMsg::PumpMessages() { return m_owner.IsAlive() && m_owner.PumpMessages(); }

void CShutdown::Shutdown() { m_owner.ClearAliveAndClose(); }

bool CWindowSettingProxy::SetValue(unsigned type, int value) { return m_owner.SetSettingValue(type, value); }

bool CWindowSettingProxy::GetValue(unsigned type, int* value) {
  int read = 0;
  if (value == nullptr || !m_owner.Settings().GetValue(type, read))
    return false;
  *value = read;
  return true;
}

void COpenWeb::OpenURL(const char* url) {
  if (url == nullptr)
    return;
  m_owner.LeaveFullScreen();
  const std::string address(url);
  // Only web addresses reach the browser: any other text handed to the
  // desktop's opener could start a program or open a local file.
  if (!StartsWithLower(address, "http://") && !StartsWithLower(address, "https://")) {
    DebugPrintLine(SJIS("webブラウザで開けないアドレスです: ") + address);
    return;
  }
  usernotice::COpenWebDlg dialog;
  dialog.SetCaption(SJIS("インターネット接続確認"));
  dialog.SetMessage(SJIS("インターネットに接続します。よろしいですか？"));
  dialog.SetAddress(address);
  dialog.RunAndOpen();
}

void COpenWeb::OpenLocalPage(const char* path) {
  if (path == nullptr)
    return;
  const std::string page(path);
  if (!EndsWithLower(page, "html") && !EndsWithLower(page, "htm"))
    return;
  m_owner.LeaveFullScreen();
  platform::Clock().Sleep(200);
  std::string host = mainsystem::ToHostPath(page);
  if (host.empty())
    return;
  if (host.front() == '-')
    host = "./" + host;  // never read as an option of the opener
  platform::ProcessLauncher().Launch({"xdg-open", host});
}

bool CInputDevice::GetCursorPos(int* x, int* y) {
  if (x == nullptr || y == nullptr)
    return false;
  *x = 0;
  *y = 0;
  platform::IWindow* window = m_owner.PlatformWindow();
  SPoint client;
  if (!m_owner.IsActive() || window == nullptr || !window->GetCursorPos(client.x, client.y))
    return false;
  if (m_owner.MouseCaptureCount() > 0) {
    int width = 0, height = 0;
    window->GetClientSize(width, height);
    client.x = std::clamp(client.x, 0, std::max(width - 1, 0));
    client.y = std::clamp(client.y, 0, std::max(height - 1, 0));
  }
  SPoint view;
  const bool inside = m_owner.View().ClientToView(client, view);
  *x = view.x;
  *y = view.y;
  return inside;
}

bool CMouseCursorPos::SetCursorPos(int x, int y) {
  platform::IWindow* window = m_owner.PlatformWindow();
  if (!m_owner.IsActive() || window == nullptr)
    return false;
  SPoint client;
  if (!m_owner.View().ViewToClient({x, y}, client) || window->IsMinimized())
    return false;
  return window->SetCursorPos(client.x, client.y);
}

void CDisableScreensaver::SetDisabled(bool disabled) {
  m_disabled = disabled;
  if (disabled)
    m_time = platform::Clock().Milliseconds();
}

bool CDisableScreensaver::IsDisabled() {
  return m_disabled && platform::Clock().Milliseconds() - m_time < kScreensaverHold;
}

// ---------------------------------------------------------------------------
// Construction and creation

CMainWindow::CMainWindow(uintptr_t instance)
    : m_instance(instance),
      m_shutdown(*this),
      m_winMsg(*this),
      m_settingProxy(*this),
      m_inputDevice(*this),
      m_cursorPos(*this),
      m_openWeb(*this),
      m_pluginSettings(NewSaveData()) {}

CMainWindow::~CMainWindow() {
  m_pluginHost.CloseAll();
  m_pluginHost.Clear();
  if (m_dialogOwnerSet)
    platform::SetDialogOwner(nullptr);
  ClearClipboardHook();
  m_timer.Kill();
  m_userChannel.reset();
  m_view.ReleaseEngine();
  DestroyFullScreenSwitch();
  m_window.reset();
}

IMainWindow* NewMainWindow(uintptr_t instance) { return new CMainWindow(instance); }

namespace {

DisplayFactory& DisplayFactoryRef() {
  static DisplayFactory factory;
  return factory;
}

std::unique_ptr<platform::IDisplay> DefaultDisplay(platform::IWindow& window, SSize viewSize) {
  if (!platform::IsHeadlessWindow(window)) {
    std::unique_ptr<platform::IDisplay> display = platform::CreateDisplay(window.GetNativeWindow());
    if (display)
      return display;
  }
  // Nobody sees the screen: its one mode is the game's view.
  const platform::SDisplayMode mode{viewSize.width, viewSize.height, 32};
  return std::make_unique<platform::CNullDisplay>(std::vector<platform::SDisplayMode>{mode}, mode);
}

}  // namespace

void SetDisplayFactory(DisplayFactory factory) { DisplayFactoryRef() = std::move(factory); }

namespace {

// The copy buttons of the user notices put their text on the clipboard.
bool CopyNoticeText(const std::string& text) {
  win32only::CClipboard clipboard;
  return clipboard.SetText(text);
}

}  // namespace

bool CMainWindow::Create(IMainSystem* mainSystem) {
  m_scriptErrorsAtCreate = usernotice::ScriptErrorReportCount();
  m_quitSeen = false;
  m_mainSystem = mainSystem;
  IQeb40Ini2* ini = common::Query<IQeb40Ini2>(mainSystem);
  if (ini == nullptr)
    return false;
  CWindowSettingFile::Load(m_settings);
  // A settings file is outside input: the scale is kept inside its range.
  m_settings.scale = ClampScale(m_settings.scale);

  const char* gameName = ini->GetGameName();
  m_title = gameName != nullptr ? gameName : "";
  const int viewWidth = ini->GetViewWidth() > 0 ? ini->GetViewWidth() : 1280;
  const int viewHeight = ini->GetViewHeight() > 0 ? ini->GetViewHeight() : 720;
  m_baseViewSize = {viewWidth, viewHeight};
  WindowViewSize(m_settings.scale, viewWidth, viewHeight, m_windowViewSize.width, m_windowViewSize.height);
  ApplyRenderSize(m_windowViewSize);

  platform::SWindowCreate create;
  create.title = WindowTextToUTF8(m_title);
  create.width = m_windowViewSize.width;
  create.height = m_windowViewSize.height;
  create.resizable = m_settings.resizable;
  create.hidden = true;
  if (m_settings.savedLeft >= 0 && m_settings.savedTop >= 0) {
    create.x = m_settings.savedLeft;
    create.y = m_settings.savedTop;
  }
  m_window = platform::CreatePlatformWindow(create);
  // The system starts text input with its video; it stays off until a text
  // box collects typed text, so the game's letter keys arrive as keys.
  m_inputString.SyncTextInput();
  m_view.SetNativeWindow(m_window->GetNativeWindow());
  // Message boxes belong to this window from now on, so none opens behind it.
  platform::SetDialogOwner(m_window->GetNativeWindow());
  m_dialogOwnerSet = true;
  m_dialogsSeen = platform::DialogsOpened();
  CreateFullScreenSwitch();
  // The cursor object comes later, from the input library (ConnectMouseCursor).
  m_joystick.Attach(new ibis::CJoystick());
  m_joystick->SetScreensaver(&m_screensaver);
  m_joystick->SetUseJoypad(ini->GetUseJoypad());
  m_joystick->Initialize();
  usernotice::SetClipboardTextHook(&CopyNoticeText);
  m_clipboardHookSet = true;
  BuildMenu();

  m_timer.Set(kTimerId, kTimerInterval);
  LoadAccelerators(false);
  if (IsDebugMode()) {
    // Other programs reach the window only in debug mode, as the tools do.
    m_userChannel = std::make_unique<CUserMessageChannel>();
    if (!m_userChannel->Open())
      m_userChannel.reset();
  }

  m_window->Show();
  m_drawingEnabled = true;
  m_activeState.active = true;
  m_view.SetActive(true);
  SetResizable(m_settings.resizable);
  int width = 0, height = 0;
  m_window->GetClientSize(width, height);
  m_clientSize = {width, height};
  m_view.SetClientSize(m_clientSize);
  // Where the window was last time; a window that does not fit the screen
  // plays full screen instead.
  BringSavedRectangleOnScreen();
  SLayoutRequest request;
  request.useSaved = true;
  const int placed = Place(request);
  if (placed == kPlacedAtBaseView || placed == kDoesNotFit)
    SetFullScreen(true);
  return true;
}

void CMainWindow::BuildMenu() {
  m_menu.Destroy();
  m_menu.Create();
  std::vector<wm::SMenuItem> system(5);
  system[0].command = command::kScreenshot, system[0].text = SJIS("画像保存(&S)...\tAlt+S");
  system[1].separator = true;
  system[2].command = command::kBackToTitle, system[2].text = SJIS("タイトル画面に戻る(&R)\tAlt+R");
  system[3].separator = true;
  system[4].command = command::kQuit, system[4].text = SJIS("ゲームを終了する(&X)\tAlt+F4");
  std::vector<wm::SMenuItem> help(3);
  help[0].command = command::kManual, help[0].text = SJIS("プレイングマニュアル(&M)");
  help[1].separator = true;
  help[2].command = command::kVersion, help[2].text = SJIS("バージョン情報(&A)");
  m_menu.InsertSubMenu(0, SJIS("システム(&S)"), std::move(system));
  m_menu.InsertSubMenu(1, SJIS("ヘルプ(&H)"), std::move(help));
  if (!ManualExists())
    m_menu.DisableItem(command::kManual);
}

void CMainWindow::LoadAccelerators(bool withDebugPlugins) {
  std::vector<wm::SAccelerator> table = {
      {platform::vk::kF1 + 10, 0, command::kToggleFullScreenF11},
      {platform::vk::kReturn, wm::FALT, command::kToggleFullScreenAltEnter},
      {'L', wm::FALT, command::kReloadKey},
      {'R', wm::FALT, command::kBackToTitleKey},
      {'S', wm::FALT, command::kScreenshotKey},
  };
  // Without a drawn menu bar the built-in plug-ins are reached by keys:
  // Ctrl+Shift+1 to 4 open slots 0 to 3.
  if (withDebugPlugins) {
    for (uint32_t slot = 0; slot < 4; ++slot)
      table.push_back({static_cast<int>('1' + slot), static_cast<uint8_t>(wm::FCONTROL | wm::FSHIFT),
                       command::kDebugPluginFirst + slot});
  }
  m_accelerator.Load(std::move(table));
}

void CMainWindow::BuildDebugPluginMenu() {
  std::vector<wm::SMenuItem> items;
  const std::vector<std::string> captions = m_pluginHost.GetMenuCaptions();
  for (size_t i = 0; i < captions.size() && i < static_cast<size_t>(debugplugin::kSlotCount); ++i) {
    wm::SMenuItem item;
    item.command = command::kDebugPluginFirst + static_cast<uint32_t>(i);
    item.text = captions[i];
    items.push_back(std::move(item));
  }
  m_menu.InsertSubMenu(2, SJIS("デバッグプラグイン(&P)"), std::move(items));
  LoadAccelerators(true);
}

void CMainWindow::LoadDebugPlugins(bool rebuildMenu, bool openDebugger) {
  m_pluginHost.LoadAll(GetHandle(), m_instance);
  if (rebuildMenu) {
    BuildDebugPluginMenu();
    if (openDebugger)
      qvanalysis::OpenDebuggerTool();
  }
  m_pluginSettings.Load();
  m_pluginHost.RestoreOpenState(m_pluginSettings.GetOpenList());
}

void CMainWindow::CloseDebugPlugins() {
  m_pluginSettings.SetOpenList(m_pluginHost.GetOpenPlugins());
  m_pluginSettings.Save();
  m_pluginHost.CloseAll();
}

void CMainWindow::AddDebugMenuItems() {
  if (!m_menu.IsSubMenuAt(0))
    return;
  std::vector<wm::SMenuItem>& items = m_menu.Items()[0].popup;
  auto insert = [&items](size_t at, uint32_t id, const std::string& text) {
    wm::SMenuItem item;
    item.command = id;
    item.text = text;
    item.separator = id == 0;
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(std::min(at, items.size())), item);
  };
  insert(3, 0, "");
  insert(4, command::kReload, SJIS("リロード(&L)\tAlt+L"));
  insert(5, 0, "");
  insert(6, command::kSaveSnapshot, SJIS("スナップショット(&N)..."));
  insert(7, command::kLoadSnapshot, SJIS("スナップショットの読み込み(&P)..."));
}

bool CMainWindow::SetTitle(const char* title) {
  if (!m_window || title == nullptr)
    return false;
  m_title = title;
  return m_window->SetTitle(WindowTextToUTF8(m_title));
}

void CMainWindow::ReleaseView() {
  m_view.ReleaseEngine();
  // The view is released when the program ends, before the last messages are
  // pumped until the window has closed.  Headless, nobody can close it: it
  // closes itself (settings written as at any close) so the end never hangs.
  if (m_alive && m_window && IsHeadless())
    ClearAliveAndClose();
}

void CMainWindow::ReleaseDeviceObjects() {
  if (m_view.HasEngine())
    m_view.ReleaseDeviceObjects();
}

void CMainWindow::PrepareRestart() {
  SetAutoFit(false);
  m_view.DetachPlugins();
  // The input library is rebuilt with the engine: its next cursor object
  // reads the settings written here (ConnectMouseCursor).
  ReleaseMouseCursor();
  SaveOnExit();
}

bool CMainWindow::ConnectMouseCursor() {
  ibis::CInputEngine* engine = ibis::GetInputEngine();
  std::shared_ptr<ibis::CMouseCursor> cursor = engine != nullptr ? engine->GetMouseCursor() : nullptr;
  if (cursor == m_mouseCursor)
    return true;
  // A cursor object of an engine run that was not wound down is let go as a
  // restart would let it go, so the new one reads its settings.
  ReleaseMouseCursor();
  m_mouseCursor = cursor;
  m_cursorConfig.Connect(cursor);
  m_hideCursor.Connect(cursor);
  if (cursor) {
    cursor->Load();
    cursor->SetClock(&EngineClock());
  }
  if (m_joystick)
    m_joystick->SetCursor(cursor);
  return true;
}

void CMainWindow::ReleaseMouseCursor() {
  if (!m_mouseCursor)
    return;
  m_mouseCursor->Save();
  m_mouseCursor->Show();
  m_cursorConfig.Connect(nullptr);
  m_hideCursor.Connect(nullptr);
  if (m_joystick)
    m_joystick->SetCursor(nullptr);
  m_mouseCursor.reset();
}

bool CMainWindow::IsDebugMode() {
  IDebugMode* debugMode = common::Query<IDebugMode>(m_mainSystem);
  return debugMode != nullptr && debugMode->IsDebugMode();
}

// ---------------------------------------------------------------------------
// Service lookup

void* CMainWindow::QueryService(const SInterfaceId* id) {
  if (id == nullptr)
    return nullptr;
  using common::InterfaceIdOf;
  if (*id == InterfaceIdOf<IWinMsg>())
    return static_cast<IWinMsg*>(&m_winMsg);
  if (*id == InterfaceIdOf<IShutdown>())
    return static_cast<IShutdown*>(&m_shutdown);
  if (*id == InterfaceIdOf<IWindowSetting>())
    return static_cast<IWindowSetting*>(&m_settingProxy);
  if (*id == InterfaceIdOf<IWindowActiveState>())
    return static_cast<IWindowActiveState*>(&m_activeState);
  if (*id == InterfaceIdOf<IGraphEngine>()) {
    // The caller receives a reference of its own.
    common::CInterfacePtr<IGraphEngine> engine =
        m_view.GetGraphEngine(m_window ? m_window->GetHandle() : 0, IsDebugMode());
    return engine.Detach();
  }
  if (*id == InterfaceIdOf<IDXOption>())
    return m_view.DXOption();
  if (*id == InterfaceIdOf<IOpenWeb>())
    return static_cast<IOpenWeb*>(&m_openWeb);
  if (*id == InterfaceIdOf<IInputDevice>())
    return static_cast<IInputDevice*>(&m_inputDevice);
  if (*id == InterfaceIdOf<IMouseWheel>())
    return static_cast<IMouseWheel*>(&m_mouseWheel);
  if (*id == InterfaceIdOf<IMouseCursorPos>())
    return static_cast<IMouseCursorPos*>(&m_cursorPos);
  if (*id == InterfaceIdOf<IDisableScreensaver>())
    return static_cast<IDisableScreensaver*>(&m_screensaver);
  if (*id == InterfaceIdOf<IJoystick>()) {
    // The caller receives a reference of its own; null before Create.
    if (!m_joystick)
      return nullptr;
    m_joystick->AddRef();
    return static_cast<IJoystick*>(m_joystick.Get());
  }
  if (*id == InterfaceIdOf<IMouseCursorConfig>())
    return static_cast<IMouseCursorConfig*>(&m_cursorConfig);
  if (*id == InterfaceIdOf<IHideMouseCursorByGame>())
    return static_cast<IHideMouseCursorByGame*>(&m_hideCursor);
  if (*id == InterfaceIdOf<IInputString>())
    return static_cast<IInputString*>(&m_inputString);
  // Last, the debug plug-ins (the log store of the log viewer).
  return m_pluginHost.QueryInterface(id);
}

// ---------------------------------------------------------------------------
// Messages

void CMainWindow::PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam, std::string text) {
  SMessage posted;
  posted.message = message;
  posted.wParam = wParam;
  posted.lParam = lParam;
  posted.text = std::move(text);
  m_posted.push_back(std::move(posted));
}

bool CMainWindow::ToMessage(const platform::SEvent& event, SMessage& message) {
  using platform::EEventKind;
  message = SMessage{};
  const bool system = event.alt || event.virtualKey == platform::vk::kMenu || event.virtualKey == platform::vk::kF1 + 9;
  switch (event.kind) {
    case EEventKind::CloseRequest:
      message.message = wm::WM_CLOSE;
      return true;
    case EEventKind::Activate:
      message.message = wm::WM_ACTIVATE, message.wParam = wm::WA_ACTIVE;
      return true;
    case EEventKind::Deactivate:
      message.message = wm::WM_ACTIVATE, message.wParam = wm::WA_INACTIVE;
      return true;
    case EEventKind::Minimize:
      message.message = wm::WM_ACTIVATE, message.wParam = wm::WA_INACTIVE | (1u << 16);
      return true;
    case EEventKind::Maximize:
      message.message = wm::WM_SYSCOMMAND, message.wParam = kSysCommandMaximize;
      return true;
    case EEventKind::Restore:
      message.message = wm::WM_SYSCOMMAND, message.wParam = kSysCommandRestore;
      return true;
    case EEventKind::Resize:
      message.message = wm::WM_SIZE, message.lParam = MakeLParam(event.width, event.height);
      return true;
    case EEventKind::Expose:
      message.message = wm::WM_PAINT;
      return true;
    case EEventKind::DropFile:
      message.message = wm::WM_DROPFILES, message.text = event.text;
      return true;
    case EEventKind::KeyDown:
    case EEventKind::KeyUp: {
      const bool down = event.kind == EEventKind::KeyDown;
      message.message = system ? (down ? wm::WM_SYSKEYDOWN : wm::WM_SYSKEYUP) : (down ? wm::WM_KEYDOWN : wm::WM_KEYUP);
      message.wParam = static_cast<uintptr_t>(event.virtualKey);
      message.lParam = event.alt ? (1 << 29) : 0;
      return true;
    }
    case EEventKind::MouseMove:
      message.message = wm::WM_MOUSEMOVE, message.lParam = MakeLParam(event.x, event.y);
      return true;
    case EEventKind::MouseDown:
    case EEventKind::MouseUp: {
      const bool down = event.kind == EEventKind::MouseDown;
      if (event.virtualKey == platform::vk::kLButton)
        message.message = down ? wm::WM_LBUTTONDOWN : wm::WM_LBUTTONUP;
      else if (event.virtualKey == platform::vk::kRButton)
        message.message = down ? wm::WM_RBUTTONDOWN : wm::WM_RBUTTONUP;
      else
        message.message = down ? wm::WM_MBUTTONDOWN : wm::WM_MBUTTONUP;
      message.lParam = MakeLParam(event.x, event.y);
      return true;
    }
    case EEventKind::MouseWheel:
      message.message = wm::WM_MOUSEWHEEL;
      message.wParam = static_cast<uintptr_t>(static_cast<uint16_t>(static_cast<int16_t>(event.wheelDelta))) << 16;
      return true;
    case EEventKind::TextInput:
      message.message = wm::WM_CHAR, message.text = event.text;
      return true;
    case EEventKind::TextEditing:
      message.message = kCompositionMessage, message.text = event.text;
      return true;
    default:
      return false;
  }
}

bool CMainWindow::TakeMessage(SMessage& message, platform::SEvent& event, bool& fromEvent) {
  fromEvent = false;
  if (!m_posted.empty()) {
    message = std::move(m_posted.front());
    m_posted.pop_front();
    return true;
  }
  if (m_userChannel) {
    SUserMessage user;
    if (m_userChannel->Receive(user)) {
      message = SMessage{};
      message.message = user.message;
      message.wParam = user.wParam;
      message.lParam = user.lParam;
      message.text = std::move(user.text);
      return true;
    }
  }
  while (m_window && m_window->PollEvent(event)) {
    if (ToMessage(event, message)) {
      fromEvent = true;
      return true;
    }
  }
  return false;
}

bool CMainWindow::TranslateAccelerator(const platform::SEvent& event) {
  if (event.kind != platform::EEventKind::KeyDown || !m_accelerator.IsLoaded())
    return false;
  uint8_t modifiers = 0;
  if (event.alt)
    modifiers |= wm::FALT;
  if (event.control)
    modifiers |= wm::FCONTROL;
  if (event.shift)
    modifiers |= wm::FSHIFT;
  const uint32_t found = m_accelerator.Translate(event.virtualKey, modifiers);
  if (found == 0)
    return false;
  SMessage message;
  message.message = wm::WM_COMMAND;
  message.wParam = (1u << 16) | found;
  WindowProc(message);
  return true;
}

bool CMainWindow::PumpMessages() {
  if (m_quitSeen || (m_mainSystem != nullptr && m_mainSystem->IsRestartRequested()))
    return false;
  // Headless, nobody can answer a script error report: once one is written
  // the window closes itself and the run ends with a failure status.
  if (m_alive && IsHeadless() && usernotice::ScriptErrorReportCount() != m_scriptErrorsAtCreate) {
    m_closedOnScriptError = true;
    ClearAliveAndClose();
  }
  // What the tools sent reaches their plug-ins, also while the machine is
  // paused and pumps only this.
  m_pluginHost.PollTools();
  if (m_timer.Due()) {
    SMessage tick;
    tick.message = wm::WM_TIMER;
    tick.wParam = kTimerId;
    WindowProc(tick);
  }
  SMessage message;
  platform::SEvent event;
  bool fromEvent = false;
  while (TakeMessage(message, event, fromEvent)) {
    if (message.message == wm::WM_QUIT) {
      m_exitCode = static_cast<int>(message.wParam);
      m_quitSeen = true;
      return false;
    }
    if (fromEvent)
      NoteInput(event);
    if (!fromEvent || !TranslateAccelerator(event))
      WindowProc(message);
    // Input is handed to the script before more messages are taken, so a
    // press and its release are never seen in the same frame.
    if (IsInputMessage(message.message))
      break;
  }
  return true;
}

// ---------------------------------------------------------------------------
// The message handlers (the window procedure in windowproc.cpp calls them)

void CMainWindow::OnDestroy() {
  m_menu.Destroy();
  m_alive = false;
  if (m_captureCount > 0 && m_window)
    m_window->SetMouseCapture(false);
  m_captureCount = 0;
  m_timer.Kill();
  // The pads are let go with the window; whoever still holds the joystick
  // reads no devices from now on.
  if (m_joystick)
    m_joystick->Stop();
  PostMessage(wm::WM_QUIT, 0);
}

void CMainWindow::OnSize(int width, int height) {
  // Size events may wait behind sizes set since: the window's own size now
  // is the one that counts.
  if (m_window)
    m_window->GetClientSize(width, height);
  if (width < 1 || height < 1 || (SSize{width, height} == m_clientSize))
    return;
  if (!m_autoFit && !IsFullScreen() && m_window) {
    // A size dragged by the user keeps the picture's aspect ratio.  The
    // window system keeps the window on the screen itself: no size limit.
    int keptWidth = width, keptHeight = height;
    KeepAspectOnResize(m_clientSize.width, m_clientSize.height, keptWidth, keptHeight, m_renderSize.width,
                       m_renderSize.height, 0, 0);
    if (keptWidth > 0 && keptHeight > 0 && (keptWidth != width || keptHeight != height)) {
      m_window->SetClientSize(keptWidth, keptHeight);
      width = keptWidth;
      height = keptHeight;
    }
  }
  m_clientSize = {width, height};
  m_view.SetClientSize(m_clientSize);
  if (m_autoFit)
    ApplyRenderSize(m_clientSize);
  if (!m_view.HasDevice())
    Draw();
}

void CMainWindow::OnActivate(bool activated) {
  // Keys pressed or released while another window had the focus were never
  // seen: a window that gets the focus back starts with every key up.
  if (activated)
    platform::keymap::ReleaseAllKeys();
  m_activeState.active = activated;
  m_view.SetActive(activated);
  // Without play in background the sound falls silent while inactive.
  kiwi::SetWindowActive(activated);
  if (m_joystick)
    m_joystick->SetActive(activated);
  if (activated) {
    OnPaint();
    return;
  }
  // Full screen gives the desktop back when the player turns to another
  // program (window-setting 2); the game's own dialogs do not count.
  if (m_settings.minimizeOnDeactivate && IsFullScreen() && m_window && !m_window->IsMinimized() &&
      !DeactivatedByOwnDialog()) {
    OnMinimize();
    m_window->Minimize();
  }
  if (m_captureCount > 0 && m_window)
    m_window->SetMouseCapture(false);
  m_captureCount = 0;
}

bool CMainWindow::DeactivatedByOwnDialog() {
  const unsigned opened = platform::DialogsOpened();
  const bool own = platform::DialogsOpen() > 0 || opened != m_dialogsSeen;
  m_dialogsSeen = opened;
  return own;
}

void CMainWindow::NoteInput(const platform::SEvent& event) {
  using platform::EEventKind;
  switch (event.kind) {
    case EEventKind::KeyDown:
    case EEventKind::KeyUp:
      platform::keymap::SetKeyState(event.sidedKey != 0 ? event.sidedKey : event.virtualKey,
                                    event.kind == EEventKind::KeyDown);
      return;
    case EEventKind::MouseDown:
    case EEventKind::MouseUp:
      platform::keymap::SetKeyState(event.virtualKey, event.kind == EEventKind::MouseDown);
      return;
    case EEventKind::Activate:
      // Checked again at the next deactivation: a dialog opened before now
      // has given the focus back.
      m_dialogsSeen = platform::DialogsOpened();
      return;
    default:
      return;
  }
}

bool CMainWindow::IsCursorInClient() const {
  int x = 0, y = 0, width = 0, height = 0;
  if (!m_window || !m_window->GetCursorPos(x, y))
    return false;
  m_window->GetClientSize(width, height);
  return x >= 0 && y >= 0 && x < width && y < height;
}

void CMainWindow::OnKeyDown(uintptr_t key) {
  // Mouse buttons are no key presses; a key typed while the cursor is over
  // the picture may hide it (the player's hide-on-input switch).
  if (key == static_cast<uintptr_t>(platform::vk::kLButton) || key == static_cast<uintptr_t>(platform::vk::kRButton) ||
      key == static_cast<uintptr_t>(platform::vk::kMButton))
    return;
  if (m_mouseCursor && IsCursorInClient())
    m_mouseCursor->OnInput();
}

void CMainWindow::OnPaint() {
  if (!m_window)
    return;
  // A suspended or broken view, or one without a device, shows a black
  // client area instead of whatever was there.
  if (!m_drawingEnabled || m_view.IsSuspended() || m_view.IsBroken() || !m_view.HasDevice()) {
    m_window->PaintBlack();
    return;
  }
  Draw();
}

bool CMainWindow::Draw() {
  return m_view.Draw(m_window ? m_window->GetHandle() : 0, m_settings.screenFilter, IsDebugMode());
}

bool CMainWindow::Confirm(const std::string& text) {
  if (!globals::ConsoleMode().load()) {
    platform::SMessageBox box;
    box.caption = WindowTextToUTF8(m_title);
    box.text = WindowTextToUTF8(text);
    box.buttons = {{kIdYes, WindowTextToUTF8(SJIS("はい")), true, false}, {kIdNo, WindowTextToUTF8(SJIS("いいえ")), false, true}};
    const int answer = platform::ShowMessageBox(box);
    if (answer != platform::kMessageBoxNoDisplay)
      return answer == kIdYes;
  }
  // Console mode, or nobody could answer: say so and answer yes, never block.
  DebugPrintLine(SJIS(".============== 確認 出力開始"));
  DebugPrintLine(text);
  DebugPrintLine(SJIS(".============== 強制的にIDYESを返します"));
  DebugPrintLine(SJIS(".============== 確認 出力終了"));
  return true;
}

void CMainWindow::OnClose() {
  ISystemServiceLink& link = SystemServiceLink();
  if (link.StateExists() && link.ScriptHandlesClose()) {
    link.PostCode(kSystemMessageClose);
    return;
  }
  if (m_settings.confirmQuit && !Confirm(SJIS("ゲームを終了しますか？\n\n※セーブされていないデータは失われます")))
    return;
  ClearAliveAndClose();
}

void CMainWindow::ClearAliveAndClose() {
  m_alive = false;
  PostMessage(kFinalCloseMessage);
}

void CMainWindow::OnFinalClose() {
  if (!m_window)
    return;
  // Remember where the window was, for the next start.
  m_settings.startFullScreen = IsFullScreen();
  if (!IsFullScreen() && m_fullScreenHost)
    m_fullScreenHost->RememberPlacement();
  if (m_mainSystem != nullptr)
    m_mainSystem->ClearFinalizers();
  CWindowSettingFile::Save(m_settings);
  ReleaseMouseCursor();
  SaveOnExit();
  if (IsFullScreen())
    SetFullScreen(false);
  m_window->Hide();
  OnDestroy();
  DestroyFullScreenSwitch();
  ClearClipboardHook();
  m_view.SetNativeWindow(nullptr);
  if (m_dialogOwnerSet)
    platform::SetDialogOwner(nullptr);
  m_dialogOwnerSet = false;
  m_window.reset();
}

void CMainWindow::OnMinimize() {
  // A switched display mode gives the desktop back while the game is away.
  if (m_fullScreenController)
    m_fullScreenController->SuspendMode();
}

void CMainWindow::OnRestore() {
  if (m_fullScreenController)
    m_fullScreenController->ResumeMode();
}

void CMainWindow::OnMaximize() {
  if (!m_window || !m_fullScreenController)
    return;
  // The title bar's maximise button plays full screen; the framed window
  // keeps its normal size for when it comes back.
  if (!IsFullScreen()) {
    m_window->Restore();
    EnterFullScreen();
    return;
  }
  // Full screen and minimised: the display mode back on, or the framed
  // window when it cannot be.
  if (!m_window->IsMinimized())
    return;
  m_window->Restore();
  if (!m_fullScreenController->ResumeMode())
    LeaveFullScreen();
}

namespace {

std::tm LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (const std::tm* converted = std::localtime(&now))
    local = *converted;
  return local;
}

}  // namespace

bool CMainWindow::RunScreenshot() {
  SScreenshotCommand screenshot;
  IQeb4xPath* paths = common::Query<IQeb4xPath>(m_mainSystem);
  screenshot.saveRoot =
      paths != nullptr && paths->GetSaveRoot() != nullptr ? paths->GetSaveRoot() : globals::GameFolder();
  IQeb40Ini2* ini = common::Query<IQeb40Ini2>(m_mainSystem);
  screenshot.gameName = ini != nullptr && ini->GetGameName() != nullptr ? ini->GetGameName() : "";
  screenshot.renderWidth = m_renderSize.width;
  screenshot.renderHeight = m_renderSize.height;
  const std::tm local = LocalTimeNow();
  screenshot.year = local.tm_year + 1900, screenshot.month = local.tm_mon + 1, screenshot.day = local.tm_mday;
  screenshot.hour = local.tm_hour, screenshot.minute = local.tm_min, screenshot.second = local.tm_sec;
  return RunScreenshotCommand(m_view, screenshot);
}

bool CMainWindow::RunSnapshot(bool save) {
  // Snapshots belong to the script's debugging: the window only picks the
  // file and tells the script which.
  if (!IsDebugMode())
    return false;
  const std::tm local = LocalTimeNow();
  const std::string proposed =
      save ? ProposeSnapshotName(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min)
           : std::string();
  std::string name;
  if (!ChooseSnapshotFile(save, globals::SaveFolder(), proposed, name))
    return false;
  ISystemServiceLink& link = SystemServiceLink();
  if (link.StateExists())
    link.PostCode(save ? kSystemMessageSaveSnapshot : kSystemMessageLoadSnapshot);
  if (link.StateExists())
    link.PostText(name);
  return true;
}

void CMainWindow::BackToTitle() {
  if (m_settings.confirmTitle && !Confirm(SJIS("タイトル画面に戻りますか？\n\n※セーブされていないデータは失われます")))
    return;
  // The title screen starts with the cursor in view: a game hide ends as the
  // game's own request would end it.
  if (m_mouseCursor) {
    m_mouseCursor->SetHiddenByGame(false);
    m_mouseCursor->Show();
  }
  if (m_mainSystem != nullptr)
    m_mainSystem->RequestRestart();
}

std::string CMainWindow::ManualPath() {
  IQeb4xPath* paths = common::Query<IQeb4xPath>(m_mainSystem);
  const std::string folder =
      paths != nullptr && paths->GetGameFolder() != nullptr ? paths->GetGameFolder() : globals::GameFolder();
  return mainsystem::JoinPath(mainsystem::JoinPath(folder, "Manual"), "index.html");
}

bool CMainWindow::ManualExists() { return mainsystem::IsFile(ManualPath()); }

void CMainWindow::OpenManual() {
  if (ManualExists())
    m_openWeb.OpenLocalPage(ManualPath().c_str());
}

void CMainWindow::ShowVersion() {
  const char* version = m_mainSystem != nullptr ? m_mainSystem->GetVersionText() : nullptr;
  usernotice::ShowMessage(m_title + "\r\n\r\nVersion " + (version != nullptr ? version : ""));
}

bool CMainWindow::RunMenuCommand(uint32_t id) {
  if (!m_menu.IsEnabled(id))
    return false;
  SMessage message;
  message.message = wm::WM_COMMAND;
  message.wParam = id;
  WindowProc(message);
  return true;
}

void CMainWindow::OnCommand(uint32_t id, bool fromAccelerator) {
  // A handler installed for the window's commands goes first; what it does
  // not run, the window runs itself.
  auto handOver = [this](uint32_t handled) {
    if (m_commandHandler != nullptr && m_commandHandler->RunCommand(handled))
      return;
    switch (handled) {
      case command::kScreenshot:
      case command::kScreenshotKey:
        RunScreenshot();
        return;
      case command::kSaveSnapshot:
        RunSnapshot(true);
        return;
      case command::kLoadSnapshot:
        RunSnapshot(false);
        return;
      default:
        if (handled >= command::kDebugPluginFirst && handled <= command::kDebugPluginLast)
          m_pluginHost.OnMenuCommand(static_cast<int>(handled - command::kDebugPluginFirst));
        return;
    }
  };
  if (fromAccelerator) {
    switch (id) {
      case command::kToggleFullScreenAltEnter:
      case command::kToggleFullScreenF11:
        SetFullScreen(!IsFullScreen());
        return;
      case command::kBackToTitleKey:
        BackToTitle();
        return;
      case command::kScreenshotKey:
        handOver(command::kScreenshotKey);
        return;
      case command::kReloadKey:
        if (IsDebugMode())
          SystemServiceLink().PostCode(kSystemMessageReload);
        return;
      default:
        if (id >= command::kDebugPluginFirst && id <= command::kDebugPluginLast)
          handOver(id);
        return;
    }
  }
  switch (id) {
    case command::kScreenshot:
      handOver(id);
      // The dialog took the input method's window: put its requests back.
      m_inputString.ReapplyRequests();
      return;
    case command::kBackToTitle:
      BackToTitle();
      return;
    case command::kQuit:
      OnClose();
      return;
    case command::kManual:
      OpenManual();
      return;
    case command::kVersion:
      ShowVersion();
      return;
    case command::kReload:
      if (IsDebugMode())
        SystemServiceLink().PostCode(kSystemMessageReload);
      return;
    case command::kSaveSnapshot:
    case command::kLoadSnapshot:
      handOver(id);
      return;
    default:
      if (id >= command::kDebugPluginFirst && id <= command::kDebugPluginLast)
        handOver(id);
      return;
  }
}

void CMainWindow::OnTimer() {
  if (m_mouseCursor && m_window)
    m_mouseCursor->Tick(*m_window, m_activeState.active);
  // The composition window follows the picture's place in the client area.
  const SFrameFit& fit = m_view.Fit();
  if (fit.fitted.width > 0 && fit.fitted.height > 0 && m_renderSize.width > 0 && m_renderSize.height > 0)
    m_inputString.SetViewTransform(fit.origin.x, fit.origin.y,
                                   static_cast<float>(fit.fitted.width) / static_cast<float>(m_renderSize.width),
                                   static_cast<float>(fit.fitted.height) / static_cast<float>(m_renderSize.height));
  // The screensaver stays off only while the game keeps renewing its request.
  const bool disable = m_screensaver.IsDisabled();
  if (disable != m_screensaverApplied && m_window) {
    m_window->SetScreenSaverDisabled(disable);
    m_screensaverApplied = disable;
  }
}

void CMainWindow::OnButtonDown() {
  if (m_captureCount == 0 && m_window)
    m_window->SetMouseCapture(true);
  ++m_captureCount;
}

void CMainWindow::OnButtonUp() {
  if (m_captureCount < 1)
    return;
  if (--m_captureCount == 0 && m_window)
    m_window->SetMouseCapture(false);
}

void CMainWindow::OnMouseWheel(int delta) {
  m_wheelRemainder += delta;
  while (m_wheelRemainder > 119) {
    m_wheelRemainder -= 120;
    ++m_mouseWheel.up;
  }
  while (m_wheelRemainder < -119) {
    m_wheelRemainder += 120;
    ++m_mouseWheel.down;
  }
}

void CMainWindow::OnDropFiles(const std::string& names) {
  if (!IsDebugMode())
    return;
  // One drop carries its names separated by zero bytes.
  std::vector<std::string> files;
  size_t start = 0;
  while (start <= names.size()) {
    size_t end = names.find('\0', start);
    if (end == std::string::npos)
      end = names.size();
    const std::string name = mainsystem::FromHostPath(names.substr(start, end - start));
    // A name that does not fit the engine's path buffer is left out rather
    // than handed on cut short (it would name another file).
    if (!name.empty() && name.size() <= kMaxDroppedNameBytes)
      files.push_back(name);
    start = end + 1;
  }
  if (files.empty())
    return;
  ISystemServiceLink& link = SystemServiceLink();
  link.PostCode(kSystemMessageDropFiles);
  link.PostCode(static_cast<int>(files.size()));
  for (const std::string& file : files)
    link.PostText(file);
}

void CMainWindow::OnUserMessage(const SMessage& message) {
  if (!IsDebugMode())
    return;
  const bool withText = message.message == 0x8A01 || message.message == 0x8A03;
  ISystemServiceLink& link = SystemServiceLink();
  auto post = [&link](int code) {
    if (link.StateExists())
      link.PostCode(code);
  };
  post(kSystemMessageUser);
  post(static_cast<int>(message.message));
  post(static_cast<int>(message.wParam));
  post(static_cast<int>(message.lParam));
  if (withText && link.StateExists())
    link.PostText(message.text);
}

// ---------------------------------------------------------------------------
// Sizes, full screen, placement

void CMainWindow::ApplyRenderSize(SSize size) {
  m_renderSize = size;
  m_view.SetRenderSize(size);
}

bool CMainWindow::SetSettingValue(unsigned type, int value) {
  const int filter = m_settings.screenFilter;
  const bool keepDesktopMode = m_settings.keepDesktopMode;
  if (!m_settings.SetValue(type, value))
    return false;
  if (type == 0 && keepDesktopMode != m_settings.keepDesktopMode && m_fullScreenController)
    m_fullScreenController->SetKeepDesktopMode(m_settings.keepDesktopMode);
  if (type == 1 && filter != m_settings.screenFilter)
    Draw();
  return true;
}

bool CMainWindow::SetFullScreen(bool on) {
  if (!m_window || !m_fullScreenController)
    return false;
  return on ? m_fullScreenController->Enter() : m_fullScreenController->Leave();
}

void CMainWindow::CreateFullScreenSwitch() {
  DisplayFactory& factory = DisplayFactoryRef();
  m_display = factory ? factory(*m_window) : DefaultDisplay(*m_window, m_windowViewSize);
  if (!m_display)
    m_display = DefaultDisplay(*m_window, m_windowViewSize);
  m_displaySetting = std::make_unique<win32only::CDisplaySetting>(*m_display);
  m_displaySetting->SetMethod(m_settings.keepDesktopMode ? win32only::CDisplaySetting::kDesktopMode
                                                         : win32only::CDisplaySetting::kModeList);
  CWindowFullScreenHost::SHooks hooks;
  hooks.suspendDrawing = [this]() { SuspendDrawing(); };
  hooks.resumeDrawing = [this]() { return ResumeDrawing(); };
  hooks.renderSize = [this](int& width, int& height) {
    width = m_renderSize.width;
    height = m_renderSize.height;
  };
  hooks.clientSize = [this](int width, int height) { ApplyClientSize(width, height); };
  m_fullScreenHost = std::make_unique<CWindowFullScreenHost>(*m_window, m_settings, std::move(hooks));
  m_fullScreenController =
      std::make_unique<CFullScreenController>(*m_fullScreenHost, *m_displaySetting, m_settings.startFullScreen);
}

void CMainWindow::ClearClipboardHook() {
  // Only the hook this window set is taken away.
  if (!m_clipboardHookSet)
    return;
  m_clipboardHookSet = false;
  const usernotice::ClipboardTextHook previous = usernotice::SetClipboardTextHook(nullptr);
  if (previous != &CopyNoticeText)
    usernotice::SetClipboardTextHook(previous);
}

void CMainWindow::DestroyFullScreenSwitch() {
  // The display-mode switcher restores a switched mode as it goes, through
  // the display, which restores what is left before its window goes.
  m_fullScreenController.reset();
  m_fullScreenHost.reset();
  m_displaySetting.reset();
  m_display.reset();
}

void CMainWindow::SuspendDrawing() {
  m_drawingEnabled = false;
  m_view.SetSuspended(true);
  m_view.ReleaseFrameObjects();
  m_suspendedWithDevice = m_view.HasDevice();
  if (m_suspendedWithDevice)
    m_view.ReleaseDeviceObjects();
}

bool CMainWindow::ResumeDrawing() {
  // A device that cannot be restored leaves drawing off and the view
  // suspended until the next switch succeeds.
  if (m_suspendedWithDevice && !m_view.RestoreDevice())
    return false;
  m_suspendedWithDevice = false;
  m_view.SetSuspended(false);
  m_drawingEnabled = true;
  return true;
}

void CMainWindow::ApplyClientSize(int width, int height) {
  if (width < 1 || height < 1)
    return;
  m_clientSize = {width, height};
  m_view.SetClientSize(m_clientSize);
  if (m_autoFit)
    ApplyRenderSize(m_clientSize);
}

bool CMainWindow::ResetPlacement() {
  if (!m_window)
    return false;
  if (IsFullScreen() && !SetFullScreen(false))
    return true;
  m_window->Show();
  if (Place(SLayoutRequest{}) == kDoesNotFit)
    usernotice::Error(
        SJIS("ウィンドウのサイズが画面内に収まりませんでした。\nウィンドウサイズを変更するかフルスクリーンでプレイする"
             "ことをおすすめします。"));
  return true;
}

bool CMainWindow::GetScreenSize(int& width, int& height) {
  platform::SDisplayMode desktop;
  if (!m_display || !m_display->GetDesktopMode(desktop) || desktop.width < 1 || desktop.height < 1)
    return false;
  width = desktop.width;
  height = desktop.height;
  return true;
}

int CMainWindow::Place(const SLayoutRequest& request) {
  if (!m_window)
    return kNoWindow;
  SLayoutState state;
  state.fullScreen = IsFullScreen();
  state.scale = m_settings.scale;
  state.clientWidth = m_clientSize.width, state.clientHeight = m_clientSize.height;
  state.renderWidth = m_renderSize.width, state.renderHeight = m_renderSize.height;
  state.baseWidth = m_baseViewSize.width, state.baseHeight = m_baseViewSize.height;
  state.savedLeft = m_settings.savedLeft, state.savedTop = m_settings.savedTop;
  state.savedClientWidth = m_settings.savedClientWidth, state.savedClientHeight = m_settings.savedClientHeight;
  // The window is its client area and the frame the window system draws.
  int frameLeft = 0, frameTop = 0, frameRight = 0, frameBottom = 0;
  GetFrame(frameLeft, frameTop, frameRight, frameBottom);
  state.frameWidth = frameLeft + frameRight;
  state.frameHeight = frameTop + frameBottom;
  if (!GetScreenSize(state.screenWidth, state.screenHeight)) {
    // An unknown screen takes any window.
    state.screenWidth = std::max(state.renderWidth, state.savedClientWidth);
    state.screenHeight = std::max(state.renderHeight, state.savedClientHeight);
  }
  const SLayout layout = ComputeLayout(request, state);
  if (!state.fullScreen && layout.clientWidth > 0 && layout.clientHeight > 0) {
    m_window->SetClientSize(layout.clientWidth, layout.clientHeight);
    m_window->SetPosition(layout.left + frameLeft, layout.top + frameTop);
  }
  if (!state.fullScreen) {
    // Full screen keeps the size the switch gave it.
    int width = 0, height = 0;
    m_window->GetClientSize(width, height);
    ApplyClientSize(width, height);
  }
  return layout.result;
}

void CMainWindow::SetScale(float value) {
  if (!m_window || common::Query<IQeb40Ini2>(m_mainSystem) == nullptr)
    return;
  const bool fullScreen = IsFullScreen();
  SuspendDrawing();
  if (fullScreen)
    m_fullScreenController->SuspendMode();
  m_settings.scale = ClampScale(value);
  WindowViewSize(m_settings.scale, m_baseViewSize.width, m_baseViewSize.height, m_windowViewSize.width,
                 m_windowViewSize.height);
  ApplyClientSize(m_windowViewSize.width, m_windowViewSize.height);
  ApplyRenderSize(m_windowViewSize);
  if (fullScreen && !m_fullScreenController->ResumeMode())
    usernotice::Error(SJIS("画面スケールの変更に失敗しました"));
  SLayoutRequest request;
  request.useGiven = true;
  request.givenWidth = m_clientSize.width, request.givenHeight = m_clientSize.height;
  GetWindowOrigin(request.givenLeft, request.givenTop);
  Place(request);
  ResumeDrawing();
}

int CMainWindow::SetRenderSize(int width, int height) {
  if (width < 1 || height < 1)
    return kNoWindow;
  ApplyRenderSize({width, height});
  SLayoutRequest request;
  if (m_autoFit) {
    request.useGiven = true;
    request.givenWidth = width, request.givenHeight = height;
    GetWindowOrigin(request.givenLeft, request.givenTop);
  } else {
    request.useSaved = true;
  }
  return Place(request);
}

void CMainWindow::SetAutoFit(bool on) {
  if (on == m_autoFit)
    return;
  if (m_fullScreenHost)
    m_fullScreenHost->RememberPlacement();
  m_autoFit = on;
  if (on) {
    ApplyRenderSize(m_clientSize);
    return;
  }
  LeaveFullScreen();
  SetRenderSize(m_windowViewSize.width, m_windowViewSize.height);
}

void CMainWindow::SetResizable(bool on) {
  m_settings.resizable = on;
  if (m_window)
    m_window->SetResizable(on);
}

void CMainWindow::GetFrame(int& left, int& top, int& right, int& bottom) const {
  left = top = right = bottom = 0;
  if (m_window)
    m_window->GetFrameExtents(left, top, right, bottom);
}

void CMainWindow::GetWindowOrigin(int& left, int& top) const {
  left = top = 0;
  if (!m_window)
    return;
  int frameLeft = 0, frameTop = 0, frameRight = 0, frameBottom = 0;
  GetFrame(frameLeft, frameTop, frameRight, frameBottom);
  m_window->GetPosition(left, top);
  left -= frameLeft;
  top -= frameTop;
}

int CMainWindow::GetLeft() {
  int left = 0, top = 0;
  GetWindowOrigin(left, top);
  return left;
}

int CMainWindow::GetTop() {
  int left = 0, top = 0;
  GetWindowOrigin(left, top);
  return top;
}

void CMainWindow::Move(int x, int y) {
  if (!m_window || IsFullScreen())
    return;
  int frameLeft = 0, frameTop = 0, frameRight = 0, frameBottom = 0;
  GetFrame(frameLeft, frameTop, frameRight, frameBottom);
  m_window->SetPosition(x + frameLeft, y + frameTop);
}

void CMainWindow::BringSavedRectangleOnScreen() {
  if (!m_display || m_settings.savedClientWidth < 1 || m_settings.savedClientHeight < 1)
    return;
  std::vector<platform::SDisplayBounds> displays;
  if (!m_display->GetDisplayBounds(displays) || displays.empty())
    return;
  int frameLeft = 0, frameTop = 0, frameRight = 0, frameBottom = 0;
  GetFrame(frameLeft, frameTop, frameRight, frameBottom);
  std::vector<SRect> screens;
  for (const platform::SDisplayBounds& display : displays)
    screens.push_back({display.x, display.y, display.x + display.width, display.y + display.height});
  SRect window{m_settings.savedLeft, m_settings.savedTop,
               m_settings.savedLeft + m_settings.savedClientWidth + frameLeft + frameRight,
               m_settings.savedTop + m_settings.savedClientHeight + frameTop + frameBottom};
  if (!MoveOntoNearestScreen(window, screens))
    return;
  m_settings.savedLeft = window.left;
  m_settings.savedTop = window.top;
}

bool CMainWindow::SaveScreenshot(const char* path, int x, int y, int width, int height) {
  if (path == nullptr)
    return false;
  return mainwindow::SaveScreenshot(m_view, path, x, y, width, height);
}

}  // namespace mainwindow
