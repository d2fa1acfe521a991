// The "IbisInputEngine" library's functions.  A function needing a service
// the window does not offer answers false, 0 or 0.0 and does nothing; the
// engine connects to the window's services on the first call that needs
// them.
#include "system/ibis/inputenginelibrary.h"

#include "interfaces/iwindowservices.h"
#include "system/ibis/inputengine.h"
#include "system/ibis/mousecursor.h"

namespace ibis {
namespace {

using qeb43vm::ArgAt;
using qeb43vm::CHLLValue;
using qeb43vm::HLLArgs;

// Writes only when the argument is a reference to an int; any other argument leaves the script's
// value untouched.
void WriteRefInt(HLLArgs args, size_t index, int32_t value) {
  if (int32_t* target = ArgAt(args, index).GetRefIntPtr())
    *target = value;
}

// The engine once it is connected to the window's services; null otherwise.
CInputEngine* Connected() {
  CInputEngine* engine = GetInputEngine();
  // Connect is retried on each call until the window's services are found, so a function called
  // before they exist answers the failure value, and a later call can succeed.
  return engine != nullptr && engine->Connect() ? engine : nullptr;
}

CHLLValue GetCursorPos(HLLArgs args) {
  CInputEngine* engine = Connected();
  // When not connected, the reference arguments keep their values.
  if (!engine)
    return CHLLValue::ConstructBool(false);
  int x = 0;
  int y = 0;
  // Connect succeeds only with an input device, so it is non-null here; both coordinates are
  // written even when the call returns false.
  const bool inside = engine->InputDevice()->GetCursorPos(&x, &y);
  WriteRefInt(args, 0, x);
  WriteRefInt(args, 1, y);
  return CHLLValue::ConstructBool(inside);
}

CHLLValue SetCursorPos(HLLArgs args) {
  CInputEngine* engine = Connected();
  IMouseCursorPos* cursorPos = engine ? engine->MouseCursorPos() : nullptr;
  // The expression short-circuits, so the position is not read from the arguments when the service
  // is missing.
  return CHLLValue::ConstructBool(cursorPos &&
                                  cursorPos->SetCursorPos(ArgAt(args, 0).GetInt(), ArgAt(args, 1).GetInt()));
}

IHideMouseCursorByGame* HideByGame() {
  CInputEngine* engine = Connected();
  return engine ? engine->HideByGame() : nullptr;
}

CHLLValue SetCursorHidden(HLLArgs args) {
  IHideMouseCursorByGame* hide = HideByGame();
  if (hide)
    hide->SetHiddenByGame(ArgAt(args, 0).GetBool());
  // True reports only that the service exists, not that the cursor is hidden.
  return CHLLValue::ConstructBool(hide != nullptr);
}

CHLLValue IsCursorHidden(HLLArgs) {
  IHideMouseCursorByGame* hide = HideByGame();
  return CHLLValue::ConstructBool(hide && hide->IsHiddenByGame());
}

CHLLValue NotifyPadUse(HLLArgs) {
  Connected();  // every function connects first, whether it needs the services or not
  if (CInputEngine* engine = GetInputEngine())
    engine->GetMouseCursor()->OnPadUse();
  return CHLLValue::ConstructVoid();
}

IMouseWheel* MouseWheel() {
  CInputEngine* engine = Connected();
  return engine ? engine->MouseWheel() : nullptr;
}

CHLLValue ResetWheel(HLLArgs) {
  if (IMouseWheel* wheel = MouseWheel())
    wheel->Reset();
  return CHLLValue::ConstructVoid();
}

CHLLValue GetWheelCount(HLLArgs args) {
  IMouseWheel* wheel = MouseWheel();
  // Without a wheel, both counts are written as 0.
  WriteRefInt(args, 0, wheel ? wheel->GetUpCount() : 0);
  WriteRefInt(args, 1, wheel ? wheel->GetDownCount() : 0);
  return CHLLValue::ConstructVoid();
}

CHLLValue IsKeyDown(HLLArgs args) {
  // The engine connects inside IsKeyDown itself, which also refuses keys while the window is
  // inactive.
  CInputEngine* engine = GetInputEngine();
  return CHLLValue::ConstructBool(engine && engine->IsKeyDown(ArgAt(args, 0).GetInt()));
}

CHLLValue MarkJoystickStale(HLLArgs) {
  Connected();
  if (CInputEngine* engine = GetInputEngine())
    engine->MarkJoystickStale();
  return CHLLValue::ConstructVoid();
}

CHLLValue GetJoystickCount(HLLArgs) {
  CInputEngine* engine = Connected();
  IJoystick* joystick = engine ? engine->Joystick() : nullptr;
  // This does not poll: the count comes from the joystick as it stands.
  return CHLLValue::ConstructInt(joystick ? joystick->GetCount() : 0);
}

// The joystick once it has been polled since the last MarkJoystickStale.
IJoystick* PolledJoystick() {
  CInputEngine* engine = Connected();
  IJoystick* joystick = engine ? engine->Joystick() : nullptr;
  // A failed poll makes the joystick unavailable, so button reads give false and axis reads give
  // 0.0 until a poll succeeds.
  return joystick && engine->EnsurePolled() ? joystick : nullptr;
}

CHLLValue IsJoystickButtonDown(HLLArgs args) {
  IJoystick* joystick = PolledJoystick();
  return CHLLValue::ConstructBool(joystick && joystick->IsDown(ArgAt(args, 0).GetInt(), ArgAt(args, 1).GetInt()));
}

CHLLValue GetJoystickAxis(HLLArgs args) {
  IJoystick* joystick = PolledJoystick();
  return CHLLValue::ConstructFloat(joystick ? joystick->GetAxis(ArgAt(args, 0).GetInt(), ArgAt(args, 1).GetInt())
                                            : 0.0f);
}

// Each row's index matches the function numbers inputengine.h uses: IsKeyDown is row 7 and
// MarkJoystickStale is row 8.
constexpr qeb43vm::SHLLRow kRows[] = {
    {"GetCursorPos", GetCursorPos},
    {"SetCursorPos", SetCursorPos},
    {"SetCursorHidden", SetCursorHidden},
    {"IsCursorHidden", IsCursorHidden},
    {"NotifyPadUse", NotifyPadUse},
    {"ResetWheel", ResetWheel},
    {"GetWheelCount", GetWheelCount},
    {"IsKeyDown", IsKeyDown},
    {"MarkJoystickStale", MarkJoystickStale},
    {"GetJoystickCount", GetJoystickCount},
    {"IsJoystickButtonDown", IsJoystickButtonDown},
    {"GetJoystickAxis", GetJoystickAxis},
};

}  // namespace

TAZRE_HLL_LIBRARY(IbisInputEngine, kRows)

}  // namespace ibis
