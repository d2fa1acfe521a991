/*
 * Reads the main window's input through services asked of the main system at every call, never
 * cached. Any read needs both a pointer device and a window active state, and the wheel needs a
 * third service on top of them. Key reads check the active state once per reader, then refuse the
 * F10 to F24 range before asking the platform key map.
 */
#include "parts/core/inputsource.h"

#include "interfaces/imainsystem.h"
#include "interfaces/iwindowservices.h"
#include "platform/keymap.h"

namespace partsengine {
namespace {

// F10 opens the window menu and F11 to F24 are on no keyboard the games were
// made for: these never count as held.
constexpr int32_t kInputRefusedKeyFirst = 121;
constexpr int32_t kInputRefusedKeyLast = 135;

struct SInputServices {
  IInputDevice* pointer = nullptr;
  IWindowActiveState* active = nullptr;
};

bool FindInputServices(SInputServices& services) {
  IMainSystem* system = mainsystem::GetMainSystem();
  if (system == nullptr)
    return false;
  services.pointer = common::Query<IInputDevice>(system);
  services.active = common::Query<IWindowActiveState>(system);
  return services.pointer != nullptr && services.active != nullptr;
}

}  // namespace

bool IsInputConnected() {
  SInputServices services;
  return FindInputServices(services);
}

CInputKeyReader::CInputKeyReader() {
  SInputServices services;
  // Short-circuit: the active state is asked only when both services were found, and the result
  // stays fixed for the reader's lifetime.
  m_active = FindInputServices(services) && services.active->IsActive();
}

bool CInputKeyReader::IsDown(int32_t key) const {
  if (!m_active || (key >= kInputRefusedKeyFirst && key <= kInputRefusedKeyLast))
    return false;
  return platform::keymap::IsVirtualKeyDown(key);
}

bool IsInputKeyDown(int32_t key) { return CInputKeyReader().IsDown(key); }

bool ReadInputPointer(int32_t& x, int32_t& y) {
  x = 0;
  y = 0;
  SInputServices services;
  if (!FindInputServices(services))
    return false;
  // Both start at 0, so a failed read that writes nothing still reports (0, 0).
  int px = 0, py = 0;
  const bool onScreen = services.pointer->GetCursorPos(&px, &py);
  x = px;
  y = py;
  return onScreen;
}

void ReadInputWheel(int32_t& forward, int32_t& backward) {
  forward = 0;
  backward = 0;
  SInputServices services;
  if (!FindInputServices(services))
    return;
  IMouseWheel* wheel = common::Query<IMouseWheel>(mainsystem::GetMainSystem());
  if (wheel == nullptr)
    return;
  forward = wheel->GetUpCount();
  backward = wheel->GetDownCount();
}

}  // namespace partsengine
