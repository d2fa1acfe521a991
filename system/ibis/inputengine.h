// The "IbisInputEngine" script library: the keyboard, the mouse, the wheel
// and game pads as scripts read them, and the cursor controls.
//
// Its state is one CInputEngine per engine run, rebuilt on every restart.
// The engine connects to the main window's input services the first time a
// function needs them; the services themselves (and the cursor object the
// window took) belong to the window and outlive the engine state.
#pragma once

#include <memory>
#include <vector>

#include "base/interfaceptr.h"
#include "system/ibis/joystick.h"

class IInputDevice;
class IMouseWheel;
class IMouseCursorPos;
class IHideMouseCursorByGame;
class IWindowActiveState;

namespace ibis {

class CMouseCursor;

// Whether a virtual key is held (the keyboard state of the window).
using KeyStateReader = bool (*)(int virtualKey);

class CInputEngine {
public:
  CInputEngine();
  ~CInputEngine();
  CInputEngine(const CInputEngine&) = delete;
  CInputEngine& operator=(const CInputEngine&) = delete;

  // True once the main window's services were found; asks the main system
  // each time until they are.
  bool Connect();
  void Disconnect();
  bool IsConnected() const { return m_connected; }

  // The cursor object, created on first need; the main window takes it.
  std::shared_ptr<CMouseCursor> GetMouseCursor();

  // Polls the pads once after each function 8; later reads use that poll.
  bool EnsurePolled();
  void MarkJoystickStale() { m_joystickPolled = false; }

  // Function 7: connected, the window active and the key not F10 to F24.
  bool IsKeyDown(int key);

  // The services found by Connect (null when missing).
  IInputDevice* InputDevice() const { return m_inputDevice; }
  IMouseWheel* MouseWheel() const { return m_mouseWheel; }
  IMouseCursorPos* MouseCursorPos() const { return m_cursorPos; }
  IHideMouseCursorByGame* HideByGame() const { return m_hideByGame; }
  IJoystick* Joystick() const { return m_joystick.Get(); }

private:
  bool m_connected = false;
  common::CInterfacePtr<IJoystick> m_joystick;
  IInputDevice* m_inputDevice = nullptr;
  IMouseWheel* m_mouseWheel = nullptr;
  IMouseCursorPos* m_cursorPos = nullptr;
  IHideMouseCursorByGame* m_hideByGame = nullptr;
  IWindowActiveState* m_activeState = nullptr;
  std::shared_ptr<CMouseCursor> m_cursor;
  bool m_joystickPolled = false;
};

// The engine state of the current run, a component of the component table:
// CreateComponent replaces it, DestroyComponent ends it.  Creation cannot
// fail.
bool CreateComponent();
void DestroyComponent();
CInputEngine* GetInputEngine();

// The keyboard state function 7 reads (SDL's by default).  Returns the
// previous reader; null restores the default.
KeyStateReader SetKeyStateReader(KeyStateReader reader);

}  // namespace ibis
