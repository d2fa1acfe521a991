// The "IbisInputEngine" library state and dispatcher.
#include "system/ibis/inputengine.h"

#include "interfaces/imainsystem.h"
#include "interfaces/iwindowservices.h"
#include "platform/keymap.h"
#include "system/ibis/mousecursor.h"
#include "vm/hll/dispatcher.h"
#include "vm/pages/hllvalue.h"
#include "vm/program/hllbinder.h"

namespace ibis {

namespace {

// VK_F10 to VK_F24: F10 opens the window menu and the rest do not exist on
// the keyboards the games were made for, so scripts never see them held.
constexpr int kRefusedKeyFirst = 121;
constexpr int kRefusedKeyLast = 135;

std::unique_ptr<CInputEngine> g_engine;
KeyStateReader g_keyStateReader = nullptr;

enum EFunction {
  kGetCursorPos = 0,
  kSetCursorPos,
  kSetCursorHidden,
  kIsCursorHidden,
  kNotifyPadUse,
  kResetWheel,
  kGetWheelCount,
  kIsKeyDown,
  kMarkJoystickStale,
  kGetJoystickCount,
  kIsJoystickButtonDown,
  kGetJoystickAxis,
};

void WriteRefInt(const std::vector<qeb43vm::CHLLArg>* args, size_t index, int32_t value) {
  if (int32_t* target = qeb43vm::ArgAt(args, index).GetRefIntPtr())
    *target = value;
}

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

// ---------------------------------------------------------------------------
// The dispatcher

qeb43vm::CHLLValue* IbisInputEngineDispatcher(qeb43vm::CHLLValue* result, int index,
                                              std::vector<qeb43vm::CHLLArg>* args) {
  using qeb43vm::ArgAt;
  using qeb43vm::CHLLValue;
  using qeb43vm::SetResult;
  CInputEngine* engine = GetInputEngine();
  const bool connected = engine != nullptr && engine->Connect();

  switch (index) {
    case kGetCursorPos: {
      if (!connected)
        return SetResult(result, CHLLValue::ConstructBool(false));
      int x = 0;
      int y = 0;
      const bool inside = engine->InputDevice()->GetCursorPos(&x, &y);
      WriteRefInt(args, 0, x);
      WriteRefInt(args, 1, y);
      return SetResult(result, CHLLValue::ConstructBool(inside));
    }
    case kSetCursorPos: {
      IMouseCursorPos* cursorPos = connected ? engine->MouseCursorPos() : nullptr;
      const bool moved = cursorPos && cursorPos->SetCursorPos(ArgAt(args, 0).GetInt(), ArgAt(args, 1).GetInt());
      return SetResult(result, CHLLValue::ConstructBool(moved));
    }
    case kSetCursorHidden: {
      IHideMouseCursorByGame* hide = connected ? engine->HideByGame() : nullptr;
      if (hide)
        hide->SetHiddenByGame(ArgAt(args, 0).GetBool());
      return SetResult(result, CHLLValue::ConstructBool(hide != nullptr));
    }
    case kIsCursorHidden: {
      IHideMouseCursorByGame* hide = connected ? engine->HideByGame() : nullptr;
      return SetResult(result, CHLLValue::ConstructBool(hide && hide->IsHiddenByGame()));
    }
    case kNotifyPadUse:
      if (engine)
        engine->GetMouseCursor()->OnPadUse();
      return SetResult(result, CHLLValue::ConstructVoid());
    case kResetWheel:
      if (connected && engine->MouseWheel())
        engine->MouseWheel()->Reset();
      return SetResult(result, CHLLValue::ConstructVoid());
    case kGetWheelCount: {
      IMouseWheel* wheel = connected ? engine->MouseWheel() : nullptr;
      WriteRefInt(args, 0, wheel ? wheel->GetUpCount() : 0);
      WriteRefInt(args, 1, wheel ? wheel->GetDownCount() : 0);
      return SetResult(result, CHLLValue::ConstructVoid());
    }
    case kIsKeyDown:
      return SetResult(result, CHLLValue::ConstructBool(engine && engine->IsKeyDown(ArgAt(args, 0).GetInt())));
    case kMarkJoystickStale:
      if (engine)
        engine->MarkJoystickStale();
      return SetResult(result, CHLLValue::ConstructVoid());
    case kGetJoystickCount: {
      IJoystick* joystick = connected ? engine->Joystick() : nullptr;
      return SetResult(result, CHLLValue::ConstructInt(joystick ? joystick->GetCount() : 0));
    }
    case kIsJoystickButtonDown: {
      IJoystick* joystick = connected ? engine->Joystick() : nullptr;
      const bool down =
          joystick && engine->EnsurePolled() && joystick->IsDown(ArgAt(args, 0).GetInt(), ArgAt(args, 1).GetInt());
      return SetResult(result, CHLLValue::ConstructBool(down));
    }
    case kGetJoystickAxis: {
      IJoystick* joystick = connected ? engine->Joystick() : nullptr;
      const float value = joystick && engine->EnsurePolled()
                              ? joystick->GetAxis(ArgAt(args, 0).GetInt(), ArgAt(args, 1).GetInt())
                              : 0.0f;
      return SetResult(result, CHLLValue::ConstructFloat(value));
    }
    default:
      return SetResult(result, CHLLValue::ConstructNone());
  }
}

void RegisterInputEngineLibrary() { hllbinder::RegisterBuiltinLibrary("IbisInputEngine", IbisInputEngineDispatcher); }

}  // namespace ibis
