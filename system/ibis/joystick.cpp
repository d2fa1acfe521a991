// Pad readings turned into the engine's pad tables.
#include "system/ibis/joystick.h"

#include "interfaces/iwindowservices.h"
#include "platform/joystick.h"
#include "system/ibis/mousecursor.h"

namespace ibis {

namespace {

// A third of the range from either end counts as a direction.
constexpr int32_t kLowThird = 21845;
// 43690 is twice 21845: an x reading of 10000 sets left, 50000 sets right, and anything between
// sets neither.
constexpr int32_t kHighThird = 43690;
// Axis readings within 0.2 of centre count as noise for the activity test in Apply.
constexpr float kActivityThreshold = 0.2f;

// The value is centred and scaled by 1/32768, so a reading 16384 above the centre gives 0.5.
float AxisValue(int32_t raw) { return static_cast<float>(raw - platform::kPadAxisCentre) * (1.0f / 32768.0f); }

}  // namespace

// ---------------------------------------------------------------------------
// CJoystickDevice

bool CJoystickDevice::Apply(const platform::SPadState& state) {
  // The state is cleared first, so entries not set below, including entry 0, read as released.
  m_state.fill(0);
  // An analog stick past a third of its range and a digital pad direction set the same entry.
  m_state[1] = state.x < kLowThird || state.padLeft;
  m_state[2] = state.x > kHighThird || state.padRight;
  m_state[3] = state.y < kLowThird || state.padUp;
  m_state[4] = state.y > kHighThird || state.padDown;
  for (int k = 0; k < platform::kPadButtonCount; ++k)
    m_state[kButtonFirst + k] = state.buttons[k] ? 1 : 0;
  m_axes[0] = AxisValue(state.x);
  m_axes[1] = AxisValue(state.y);
  m_axes[2] = AxisValue(state.z);
  m_axes[3] = AxisValue(state.rz);

  // Returns true when any entry is held or any axis is outside the threshold; Poll uses this to
  // treat the pads as in use.
  for (int entry : m_state) {
    if (entry != 0)
      return true;
  }
  for (float axis : m_axes) {
    if (axis < -kActivityThreshold || axis > kActivityThreshold)
      return true;
  }
  return false;
}

void CJoystickDevice::Clear() {
  m_state.fill(0);
  for (float& axis : m_axes)
    axis = 0.0f;
}

bool CJoystickDevice::IsDown(int index) const {
  return index >= 0 && index < kStateCount && m_state[static_cast<size_t>(index)] != 0;
}

float CJoystickDevice::GetAxis(int axis) const {
  switch (axis) {
    case 0:
      return m_axes[0];
    case 1:
      return m_axes[1];
    case 2:
      return m_axes[2];
    // Axis number 5 reads the rz axis; 3, 4 and every other number read 0.
    case 5:
      return m_axes[3];
    default:
      return 0.0f;
  }
}

// ---------------------------------------------------------------------------
// CJoystick

CJoystick::CJoystick(std::unique_ptr<platform::IPadSource> source)
    : m_source(source ? std::move(source) : platform::CreatePadSource()) {}

CJoystick::~CJoystick() { Stop(); }

bool CJoystick::Initialize() {
  if (!m_useJoypad)
    return true;
  // Stopping first closes a source opened by an earlier Initialize and drops its devices before
  // new ones are made, one per slot.
  Stop();
  if (!m_source->Open())
    return false;
  m_started = true;
  m_source->Refresh();
  for (int i = 0; i < m_source->GetSlotCount(); ++i)
    m_devices.push_back(std::make_unique<CJoystickDevice>());
  return true;
}

void CJoystick::Stop() {
  m_devices.clear();
  if (m_started)
    m_source->Close();
  m_started = false;
}

bool CJoystick::Poll() {
  // A disabled or unstarted joystick counts as a successful poll that reads nothing.
  if (!m_useJoypad || !m_started)
    return true;
  // Pads plugged in since the last poll get new devices; a pulled pad's
  // device stays and reads as nothing pressed.
  m_source->Refresh();
  while (GetCount() < m_source->GetSlotCount())
    m_devices.push_back(std::make_unique<CJoystickDevice>());

  bool active = false;
  platform::SPadState state;
  for (size_t i = 0; i < m_devices.size(); ++i) {
    CJoystickDevice& device = *m_devices[i];
    // A slot that cannot be read reads as nothing pressed and does not count as activity.
    if (!m_source->Read(static_cast<int>(i), state)) {
      device.Clear();
      continue;
    }
    if (device.Apply(state))
      active = true;
  }
  // Any activity disables the screensaver and tells the cursor about the input.
  if (active) {
    if (m_screensaver != nullptr)
      m_screensaver->SetDisabled(true);
    if (m_cursor)
      m_cursor->OnInput();
  }
  return true;
}

bool CJoystick::IsDown(int device, int index) {
  if (device < 0 || device >= GetCount())
    return false;
  return m_devices[static_cast<size_t>(device)]->IsDown(index);
}

float CJoystick::GetAxis(int device, int axis) {
  if (device < 0 || device >= GetCount())
    return 0.0f;
  return m_devices[static_cast<size_t>(device)]->GetAxis(axis);
}

}  // namespace ibis
