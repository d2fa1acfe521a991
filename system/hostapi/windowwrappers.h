// Host API (system/hostapi, namespace win32only): the host services the engine
// calls, served from platform/.
// Thin classes the engine's windows stand on: the window callback that
// receives every message, the menu as a command table, the accelerator table
// and the window timer.  There is no menu bar on screen: a menu is the list
// of commands it would offer, with their texts and states, and the
// accelerator keys reach the same commands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace win32only {

// Window message numbers the engine's windows handle.
inline constexpr uint32_t WM_DESTROY = 0x0002;
inline constexpr uint32_t WM_SIZE = 0x0005;
inline constexpr uint32_t WM_ACTIVATE = 0x0006;
inline constexpr uint32_t WM_SETFOCUS = 0x0007;
inline constexpr uint32_t WM_PAINT = 0x000F;
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_KEYUP = 0x0101;
inline constexpr uint32_t WM_CHAR = 0x0102;
inline constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr uint32_t WM_SYSKEYUP = 0x0105;
inline constexpr uint32_t WM_COMMAND = 0x0111;
inline constexpr uint32_t WM_SYSCOMMAND = 0x0112;
inline constexpr uint32_t WM_TIMER = 0x0113;
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
inline constexpr uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
inline constexpr uint32_t WM_MBUTTONUP = 0x0208;
inline constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
inline constexpr uint32_t WM_DROPFILES = 0x0233;
inline constexpr uint32_t WM_USER = 0x0400;

// Activation states (low word of WM_ACTIVATE's wParam).
inline constexpr uint32_t WA_INACTIVE = 0;
inline constexpr uint32_t WA_ACTIVE = 1;

// One message as a window procedure receives it.  text carries what a
// Windows message would point to (a dropped file name, typed text).
struct SMessage {
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
  std::string text;
};

// Implemented by a class that owns a window: every message of the window
// reaches this one operation.
class CWindowCallback {
public:
  virtual intptr_t WindowProc(const SMessage& message) = 0;
  virtual ~CWindowCallback() = default;
};

// ---------------------------------------------------------------------------
// Menus

struct SMenuItem {
  uint32_t command = 0;  // 0 for a separator or a popup
  std::string text;      // Shift-JIS, as the menu resource stores it
  bool separator = false;
  bool disabled = false;
  bool radio = false;
  bool checked = false;
  std::vector<SMenuItem> popup;  // the items of a popup; empty otherwise
};

class CMenu {
public:
  CMenu() = default;
  virtual ~CMenu() = default;

  // A menu exists from Create until Destroy; every operation on a menu that
  // does not exist does nothing and answers false.
  void Create() { m_exists = true; }
  void Destroy();
  bool Exists() const { return m_exists; }

  // Inserts at a position (past the end appends).
  bool InsertItem(size_t position, const std::string& text, uint32_t command);
  bool InsertSeparator(size_t position);
  // Inserts a popup holding the given items.
  bool InsertSubMenu(size_t position, const std::string& text, std::vector<SMenuItem> items);
  // Whether the item at the position is a popup.
  bool IsSubMenuAt(size_t position) const;

  // Items found by command anywhere in the menu and its popups.
  bool DisableItem(uint32_t command);
  bool SetRadioCheck(uint32_t command, bool on);
  // True exactly when the item exists and is checked.
  bool GetRadioCheck(uint32_t command) const;
  // Whether the command is offered and enabled.
  bool IsEnabled(uint32_t command) const;
  const SMenuItem* FindItem(uint32_t command) const;

  const std::vector<SMenuItem>& Items() const { return m_items; }
  std::vector<SMenuItem>& Items() { return m_items; }

private:
  bool m_exists = false;
  std::vector<SMenuItem> m_items;
};

// ---------------------------------------------------------------------------
// Accelerators

inline constexpr uint8_t FALT = 0x10;
inline constexpr uint8_t FCONTROL = 0x08;
inline constexpr uint8_t FSHIFT = 0x04;

struct SAccelerator {
  int virtualKey = 0;
  uint8_t modifiers = 0;  // FALT, FCONTROL, FSHIFT: all of them must match exactly
  uint32_t command = 0;
};

class CAccelerator {
public:
  void Load(std::vector<SAccelerator> table) { m_table = std::move(table); }
  bool IsLoaded() const { return !m_table.empty(); }
  // The command of a key press with these modifiers; 0 when none.
  uint32_t Translate(int virtualKey, uint8_t modifiers) const;

private:
  std::vector<SAccelerator> m_table;
};

// ---------------------------------------------------------------------------
// Timer: an interval checked against the process clock whenever the owner's
// message loop runs, in place of a system timer message.

class CTimer {
public:
  // Starts (or restarts) the timer; id 0 stops it.
  void Set(uint32_t id, uint32_t intervalMilliseconds);
  void Kill() { m_id = 0; }
  uint32_t Id() const { return m_id; }
  // True once per elapsed interval; the next interval starts from now, so a
  // long pause gives one tick, not a burst.
  bool Due();

private:
  uint32_t m_id = 0;
  uint32_t m_interval = 0;
  uint64_t m_last = 0;
};

}  // namespace win32only
