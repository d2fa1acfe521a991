// Host API (system/hostapi, namespace win32only): the host services the engine
// calls, served from platform/.
// Display modes for full screen: the main window may switch the display to
// the smallest mode that holds the game's view and switches it back when it
// leaves full screen, loses activation or closes.
//
// Three methods: 0 chooses from the listed modes at the desktop's depth
// (CDisplayModeDD), 1 chooses by size only and keeps the desktop's depth,
// 2 keeps the desktop mode (the full-screen size is then the screen size).
// Both switching methods go through platform::IDisplay.
#pragma once

#include <vector>

#include "platform/display.h"

namespace win32only {

class CDisplayModeDD {
public:
  explicit CDisplayModeDD(platform::IDisplay& display) : m_display(display) {}
  virtual ~CDisplayModeDD();

  // Lists the modes (once).  Modes below 640 by 480 are left out while the
  // small-mode filter is on, and repeated modes are listed once.  A failure
  // is reported to the user.
  bool Initialize();
  // Switches to the smallest listed mode at the desktop's depth that holds
  // width by height; the chosen size in outWidth and outHeight.
  bool SetMode(int width, int height, int& outWidth, int& outHeight);
  bool Restore();
  // The index of the chosen mode or -1: a mode qualifies when each of its
  // values is at least the wanted one, and replaces the best so far when
  // each value is at most the best's (ties go to the later mode).
  int FindMode(int width, int height, int bitsPerPixel) const;

  bool IsInitialized() const { return m_initialized; }
  bool IsSwitched() const { return m_switched; }
  const std::vector<platform::SDisplayMode>& Modes() const { return m_modes; }
  void SetSmallModeFilter(bool on) { m_smallModeFilter = on; }

private:
  platform::IDisplay& m_display;
  bool m_initialized = false;
  std::vector<platform::SDisplayMode> m_modes;
  bool m_switched = false;
  bool m_smallModeFilter = true;
};

class CDisplaySetting {
public:
  enum EMethod { kModeList = 0, kDisplaySettings = 1, kDesktopMode = 2 };

  explicit CDisplaySetting(platform::IDisplay& display) : m_display(display), m_modeList(display) {}
  // Restores a mode in force.
  virtual ~CDisplaySetting();

  // The main window sets 0 or 2 from its "keep desktop mode" setting.
  void SetMethod(int method) { m_method = method; }
  int GetMethod() const { return m_method; }

  // Switches for a view of width by height; the size of the mode in force
  // afterwards in outWidth and outHeight.  False when no mode holds the view
  // or the switch failed; the mode in force is then unchanged.
  bool SetFullScreenMode(int width, int height, int& outWidth, int& outHeight);
  // Undoes a change in force; true when none is.
  bool RestoreMode();
  bool IsSwitched() const { return m_switched; }

  // The size chosen by method 1 for width by height among the modes in their
  // listed order; false when no mode holds it.
  static bool ChooseBySize(const std::vector<platform::SDisplayMode>& modes, int width, int height, int& outWidth,
                           int& outHeight);

private:
  bool SetByDisplaySettings(int width, int height, int& outWidth, int& outHeight);

  platform::IDisplay& m_display;
  bool m_prepared = false;
  int m_method = kModeList;
  bool m_switched = false;
  int m_switchedBy = kModeList;
  CDisplayModeDD m_modeList;
};

}  // namespace win32only
