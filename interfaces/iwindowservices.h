// The window services: small objects of the main window that components ask
// the main system for by identifier.  None is reference counted; each lives
// as long as the main window and is handed out as a borrowed pointer.
#pragma once

#include "base/interfaceid.h"
#include "interfaces/idxoption.h"

class IWinMsg {
public:
  // Processes waiting window messages; false once the program is ending.
  virtual bool PumpMessages() = 0;
  virtual ~IWinMsg() = default;
};

class IShutdown {
public:
  // Closes the window without asking anyone.
  virtual void Shutdown() = 0;
  virtual ~IShutdown() = default;
};

class IWindowSetting {
public:
  // Types: 0 keep desktop mode, 1 screen filter, 2 minimise on deactivation,
  // 3 confirm back to title, 4 confirm quit.  False for any other type.
  virtual bool SetValue(unsigned type, int value) = 0;
  virtual bool GetValue(unsigned type, int* value) = 0;
  virtual ~IWindowSetting() = default;
};

class IWindowActiveState {
public:
  virtual bool IsActive() = 0;
  virtual ~IWindowActiveState() = default;
};

class IOpenWeb {
public:
  virtual void OpenURL(const char* url) = 0;
  virtual void OpenLocalPage(const char* path) = 0;
  virtual ~IOpenWeb() = default;
};

class IInputDevice {
public:
  // The cursor as a view position; true when it lies inside the picture.
  virtual bool GetCursorPos(int* x, int* y) = 0;
  virtual ~IInputDevice() = default;
};

class IMouseWheel {
public:
  virtual void Reset() = 0;
  virtual int GetUpCount() = 0;
  virtual int GetDownCount() = 0;
  virtual ~IMouseWheel() = default;
};

class IMouseCursorPos {
public:
  // Moves the cursor to a view position; true when it was moved.
  virtual bool SetCursorPos(int x, int y) = 0;
  virtual ~IMouseCursorPos() = default;
};

class IDisableScreensaver {
public:
  virtual void SetDisabled(bool disabled) = 0;
  // True for 30 seconds after the last SetDisabled(true).
  virtual bool IsDisabled() = 0;
  virtual ~IDisableScreensaver() = default;
};

// The player's cursor switches.
class IMouseCursorConfig {
public:
  // Type 0 hide when idle, 1 hide on input, 2 hide on pad use; any other
  // type fails.  Both fail while no cursor object is connected.
  virtual bool SetConfig(int type, int value) = 0;
  virtual bool GetConfig(int type, int* value) = 0;
  virtual ~IMouseCursorConfig() = default;
};

// The game's own request to hide the cursor.
class IHideMouseCursorByGame {
public:
  virtual void SetHiddenByGame(bool hidden) = 0;
  virtual bool IsHiddenByGame() = 0;
  virtual ~IHideMouseCursorByGame() = default;
};

// Text typed through the input method on the main window (Shift-JIS), the
// input method switched on and off, and the place and size of the
// composition in view coordinates.
class IInputString {
public:
  // While enabled, appends Shift-JIS text to the entered text.
  virtual void AddText(const char* text) = 0;
  virtual void SetViewTransform(int offsetX, int offsetY, float scaleX, float scaleY) = 0;
  // The composition's font: nothing when the same font was asked for last.
  virtual void SetFont(int size, const char* face, int weight) = 0;
  // The composition's place: nothing when the same place was asked for last.
  virtual void SetCompositionPos(int x, int y) = 0;
  // Enable starts with an empty text.
  virtual void Enable() = 0;
  virtual void Disable() = 0;
  virtual void OpenIME() = 0;
  // Drops a composition in progress and marks the input method closed.
  virtual void CloseIME() = 0;
  virtual bool IsIMEOpen() = 0;
  virtual const char* GetText() = 0;
  virtual void ClearText() = 0;
  virtual bool IsComposing() = 0;
  // Reads the conversion candidates; true when there is at least one.
  virtual bool UpdateCandidates() = 0;
  virtual ~IInputString() = default;
  // The composition in progress (Shift-JIS), which the text boxes draw at
  // their caret; empty when none.  Last, so the operations above keep their
  // places.
  virtual const char* GetComposition() { return ""; }
};

TAZRE_INTERFACE_ID(IWinMsg, "{17540B16-68CB-49C0-9960-8BF5DA1E2B37}");
TAZRE_INTERFACE_ID(IShutdown, "{F9E568C8-0B04-4360-96F4-A1AE3C58A805}");
TAZRE_INTERFACE_ID(IWindowSetting, "{F66E7994-A2E7-4CA4-80E2-B96D709364DF}");
TAZRE_INTERFACE_ID(IWindowActiveState, "{E8799FC1-0D83-4611-AC6F-B947337C6EA6}");
TAZRE_INTERFACE_ID(IOpenWeb, "{A35D64B3-E0B7-4A7F-BAF8-73AFC7B2EA00}");
TAZRE_INTERFACE_ID(IInputDevice, "{BB684490-CB5A-4F65-87C1-759495155205}");
TAZRE_INTERFACE_ID(IMouseWheel, "{A7DA89EA-C1BB-48C9-BD0D-7F1EBD5A042A}");
TAZRE_INTERFACE_ID(IMouseCursorPos, "{4C59A2AD-2752-4E0B-86DD-C27400D32963}");
TAZRE_INTERFACE_ID(IDisableScreensaver, "{CD76455F-53E4-4589-B94E-6B87172FCD76}");
TAZRE_INTERFACE_ID(IMouseCursorConfig, "{D0B5F8ED-8B8C-4992-A336-1E18E2013475}");
TAZRE_INTERFACE_ID(IHideMouseCursorByGame, "{CA7B00C8-DBF5-4419-8686-860493EFC5C4}");
TAZRE_INTERFACE_ID(IInputString, "{6DD02307-C02F-4259-90E9-092F597B233D}");

namespace mainwindow {

// The pads' identifier (the joystick's own interface lives with the pads).
inline constexpr common::SInterfaceId kJoystickId =
    common::SInterfaceId::Parse("{6693000C-EFA5-43F5-9E77-DED9398F1422}");

}  // namespace mainwindow
