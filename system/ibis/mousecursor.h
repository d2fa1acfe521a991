// The system mouse cursor over the game window: the reasons for hiding it
// (idleness, key input, pad use, the game's own request) and the player's
// switches for them, kept in "MouseCursorSetting.sav".
//
// The cursor object tells the display only when its own shown flag changes,
// so however many reasons apply the cursor is hidden or shown exactly once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/interfaceid.h"
#include "base/interfaceptr.h"
#include "interfaces/iwindowservices.h"

class ISaveData;

namespace platform {
class IClock;
class ICursorDisplay;
class IWindow;
}  // namespace platform

namespace ibis {

// The three switches as the settings file stores them.
struct SMouseCursorSettings {
  bool hideWhenIdle = false;
  bool hideOnInput = false;
  bool hideOnPadUse = false;
};

// The record of "MouseCursorSetting.sav": "AMC\0", version 2, the three
// switches as 32-bit 0 or 1.
std::vector<uint8_t> EncodeMouseCursorSettings(const SMouseCursorSettings& settings);
// Reads versions 0 to 2; a switch the version does not hold stays false.
// False for a wrong tag, a newer version or a short record (the settings
// are then left as they were).
bool DecodeMouseCursorSettings(const std::vector<uint8_t>& bytes, SMouseCursorSettings& settings);

// What one check sees of the cursor and the window.
struct SCursorSample {
  int x = 0;  // cursor position (client coordinates)
  int y = 0;
  bool foreground = false;    // the game window is the active window
  bool insideClient = false;  // the position lies in the client area
};

class CMouseCursor {
public:
  // Draws on `display` (the system cursor when null) and stores its
  // settings through a new save-data store.
  explicit CMouseCursor(platform::ICursorDisplay* display = nullptr);
  ~CMouseCursor();
  CMouseCursor(const CMouseCursor&) = delete;
  CMouseCursor& operator=(const CMouseCursor&) = delete;

  static constexpr uint64_t kIdleDelay = 3000;         // ms without movement
  static constexpr uint64_t kInputHideSpacing = 1000;  // ms between input hides

  // The periodic check (every 200 ms) and the mouse-move check.
  void Tick(const SCursorSample& sample);
  // The same, reading the cursor and the client size from the window.
  void Tick(platform::IWindow& window, bool foreground);

  // A key was pressed over the client area, or the pad moved.
  void OnInput();
  // The script reported pad use.
  void OnPadUse();

  void SetHiddenByGame(bool hidden);
  bool IsHiddenByGame() const { return m_hiddenByGame; }
  void SetMenuOpen(bool open) { m_menuOpen = open; }
  bool IsMenuOpen() const { return m_menuOpen; }

  void ResetIdle();
  void Show();
  void Hide();
  bool IsShown() const { return m_shown; }

  // The player's switches (type 0 to 2, as IMouseCursorConfig).
  bool SetConfig(int type, int value);
  bool GetConfig(int type, int* value) const;
  const SMouseCursorSettings& Settings() const { return m_settings; }

  // The clock that times idleness and input hides; every time reads 0
  // while none is connected.
  void SetClock(platform::IClock* clock) { m_clock = clock; }

  // The settings file of the save folder.  A missing file keeps the
  // settings and succeeds; an unreadable or empty file and a failed write
  // are reported to the player; a damaged record fails without a message.
  // Without a save folder Load keeps the settings and Save fails quietly.
  bool Load();
  bool Save();
  const std::string& FileName() const { return m_fileName; }

private:
  uint64_t Now() const;
  // The hide of OnInput and OnPadUse for one reason.
  void HideFor(bool enabled, bool& hiddenFlag);

  platform::ICursorDisplay& m_display;
  common::CInterfacePtr<ISaveData> m_store;
  SMouseCursorSettings m_settings;
  std::string m_fileName = "MouseCursorSetting.sav";
  bool m_menuOpen = false;
  bool m_hiddenWhileIdle = false;
  int m_lastX = -1;
  int m_lastY = -1;
  uint64_t m_lastMoveTime = 0;
  uint64_t m_lastInputHideTime = 0;
  bool m_inputHideDone = false;  // an input or pad hide has happened
  bool m_hiddenByInput = false;
  bool m_hiddenByPad = false;
  bool m_hiddenByGame = false;
  bool m_shown = true;
  platform::IClock* m_clock = nullptr;
};

}  // namespace ibis

namespace mainwindow {

// The window's answers for the two cursor interfaces: thin forwards to the
// cursor object once the window has connected one.
class CMouseCursorConfigProxy final : public IMouseCursorConfig {
public:
  void Connect(std::shared_ptr<ibis::CMouseCursor> cursor) { m_cursor = std::move(cursor); }
  bool SetConfig(int type, int value) override { return m_cursor && m_cursor->SetConfig(type, value); }
  bool GetConfig(int type, int* value) override { return m_cursor && m_cursor->GetConfig(type, value); }

private:
  std::shared_ptr<ibis::CMouseCursor> m_cursor;
};

class CHideMouseCursorByGameProxy final : public IHideMouseCursorByGame {
public:
  void Connect(std::shared_ptr<ibis::CMouseCursor> cursor) { m_cursor = std::move(cursor); }
  void SetHiddenByGame(bool hidden) override {
    if (m_cursor)
      m_cursor->SetHiddenByGame(hidden);
  }
  bool IsHiddenByGame() override { return m_cursor && m_cursor->IsHiddenByGame(); }

private:
  std::shared_ptr<ibis::CMouseCursor> m_cursor;
};

}  // namespace mainwindow
