// The "IbisInputEngine" library state: the engine of the current run.
#include "system/ibis/inputengine.h"

#include "interfaces/imainsystem.h"
#include "interfaces/iwindowservices.h"
#include "platform/keymap.h"
#include "system/ibis/mousecursor.h"

namespace ibis {

namespace {

// VK_F10 to VK_F24: F10 opens the window menu and the rest do not exist on
// the keyboards the games were made for, so scripts never see them held.
constexpr int kRefusedKeyFirst = 121;
constexpr int kRefusedKeyLast = 135;

std::unique_ptr<CInputEngine> g_engine;
KeyStateReader g_keyStateReader = nullptr;

}  // namespace

// ---------------------------------------------------------------------------
// CInputEngine

CInputEngine::CInputEngine() = default;

CInputEngine::~CInputEngine() { Disconnect(); }

bool CInputEngine::Connect() {
  if (m_connected)
    return true;
  IMainSystem* system = mainsystem::GetMainSystem();
  if (system == nullptr)
    return false;
  IInputDevice* inputDevice = common::Query<IInputDevice>(system);
  IWindowActiveState* activeState = common::Query<IWindowActiveState>(system);
  if (inputDevice == nullptr || activeState == nullptr)
    return false;
  m_inputDevice = inputDevice;
  m_activeState = activeState;
  // The window hands out its joystick with a reference for the caller.
  m_joystick.Attach(common::Query<IJoystick>(system));
  m_mouseWheel = common::Query<IMouseWheel>(system);
  m_cursorPos = common::Query<IMouseCursorPos>(system);
  m_hideByGame = common::Query<IHideMouseCursorByGame>(system);
  m_joystickPolled = false;
  m_connected = true;
  return true;
}

void CInputEngine::Disconnect() {
  m_connected = false;
  m_joystick.Release();
  m_inputDevice = nullptr;
  m_mouseWheel = nullptr;
  m_cursorPos = nullptr;
  m_hideByGame = nullptr;
  m_activeState = nullptr;
}

std::shared_ptr<CMouseCursor> CInputEngine::GetMouseCursor() {
  if (!m_cursor)
    m_cursor = std::make_shared<CMouseCursor>();
  return m_cursor;
}

bool CInputEngine::EnsurePolled() {
  if (m_joystickPolled)
    return true;
  if (m_joystick.IsNull() || !m_joystick->Poll())
    return false;
  m_joystickPolled = true;
  return true;
}

bool CInputEngine::IsKeyDown(int key) {
  if (!Connect() || !m_activeState->IsActive())
    return false;
  if (key >= kRefusedKeyFirst && key <= kRefusedKeyLast)
    return false;
  const KeyStateReader reader = g_keyStateReader ? g_keyStateReader : platform::keymap::IsVirtualKeyDown;
  return reader(key);
}

// ---------------------------------------------------------------------------
// The engine state of the run

bool CreateComponent() {
  DestroyComponent();
  g_engine = std::make_unique<CInputEngine>();
  return true;
}

void DestroyComponent() { g_engine.reset(); }

CInputEngine* GetInputEngine() { return g_engine.get(); }

KeyStateReader SetKeyStateReader(KeyStateReader reader) {
  const KeyStateReader previous = g_keyStateReader;
  g_keyStateReader = reader;
  return previous;
}

}  // namespace ibis
