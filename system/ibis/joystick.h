// Game pads as the engine reads them: per device a table of 37 entries
// (0 unused, 1 left, 2 right, 3 up, 4 down, 5 to 36 buttons 0 to 31) and
// four axes X, Y, Z and Rz in -1.0 to 1.0, refreshed by Poll.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "base/interface.h"
#include "base/interfaceid.h"

class IDisableScreensaver;

namespace platform {
class IPadSource;
struct SPadState;
}  // namespace platform

class IJoystick : public IInterface {
public:
  // Reads every device; true (also when pads are switched off).
  virtual bool Poll() = 0;
  virtual int GetCount() = 0;
  // Entry 0 to 36 of a device's table; false out of range.
  virtual bool IsDown(int device, int index) = 0;
  // Axis 0 X, 1 Y, 2 Z, 5 Rz; 0.0 for any other axis or device.
  virtual float GetAxis(int device, int axis) = 0;
};

TAZRE_INTERFACE_ID(IJoystick, "{6693000C-EFA5-43F5-9E77-DED9398F1422}");

namespace ibis {

class CMouseCursor;

class CJoystickDevice {
public:
  static constexpr int kStateCount = 37;
  static constexpr int kButtonFirst = 5;

  virtual ~CJoystickDevice() = default;

  // Fills the table and the axes from one reading; activity is any entry
  // set or any axis beyond 0.2 either way.
  bool Apply(const platform::SPadState& state);
  void Clear();
  bool IsDown(int index) const;
  float GetAxis(int axis) const;

private:
  std::array<int, kStateCount> m_state{};
  float m_axes[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // X, Y, Z, Rz
};

class CJoystick final : public common::SuicideRefCounter<IJoystick> {
public:
  // Reads pads from `source` (SDL's pads when null).
  explicit CJoystick(std::unique_ptr<platform::IPadSource> source = nullptr);
  ~CJoystick() override;

  bool Poll() override;
  int GetCount() override { return static_cast<int>(m_devices.size()); }
  bool IsDown(int device, int index) override;
  float GetAxis(int device, int axis) override;

  // Starts the pad service and finds the pads; true at once without pads.
  bool Initialize();
  // Pads are read in the background too, so activation changes nothing;
  // kept for the window's activation handler.
  void SetActive(bool) {}
  // Releases the pads and the pad service.
  void Stop();
  void SetCursor(std::shared_ptr<CMouseCursor> cursor) { m_cursor = std::move(cursor); }
  void SetScreensaver(IDisableScreensaver* screensaver) { m_screensaver = screensaver; }
  void SetUseJoypad(bool use) { m_useJoypad = use; }
  bool GetUseJoypad() const { return m_useJoypad; }

private:
  std::unique_ptr<platform::IPadSource> m_source;
  bool m_started = false;
  bool m_useJoypad = true;
  std::vector<std::unique_ptr<CJoystickDevice>> m_devices;
  IDisableScreensaver* m_screensaver = nullptr;
  std::shared_ptr<CMouseCursor> m_cursor;
};

}  // namespace ibis
