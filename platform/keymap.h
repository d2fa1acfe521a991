// The one table between SDL's key and button numbers and the engine's
// virtual-key codes (the Windows VK values the engine's input code, its hot
// keys and its script libraries speak), and the one key state the engine
// reads.  Everything that turns an SDL key or mouse button into a virtual
// key, or asks whether a virtual key is held, goes through here.
#pragma once

namespace platform::keymap {

// Virtual-key codes beyond the common ones of platform/events.h.
inline constexpr int kXButton1 = 0x05;
inline constexpr int kXButton2 = 0x06;
inline constexpr int kConvert = 0x1C;
inline constexpr int kNonConvert = 0x1D;
inline constexpr int kLWin = 0x5B;
inline constexpr int kRWin = 0x5C;
inline constexpr int kApps = 0x5D;
inline constexpr int kKana = 0x15;

// The virtual key of an SDL scancode; 0 for a key the engine has no code
// for.  Left and right Shift, Ctrl and Alt give the shared codes VK_SHIFT,
// VK_CONTROL and VK_MENU, as the engine's key messages carry them.
int ScancodeToVirtualKey(int scancode);

// The side-specific code of a modifier scancode (VK_LSHIFT ... VK_RMENU);
// 0 for any other scancode.
int ScancodeToSidedVirtualKey(int scancode);

// The virtual key of an SDL mouse button (1 left, 2 middle, 3 right, 4 and
// 5 the side buttons); 0 for any other button.
int MouseButtonToVirtualKey(int button);

// ---------------------------------------------------------------------------
// The engine's key state: one entry per virtual key (1 to 254), as the
// events taken from the window's queue so far have left it.  The main window
// marks each key and mouse button as it takes the event, so a press and its
// release that arrive together are still seen, one after the other, by
// whoever reads the state between the two takes (SDL's own state would
// already show the key released).  Any thread may read; the main thread
// writes.

// Marks the key held or released.  A modifier press carries its side
// (VK_LSHIFT ... VK_RMENU): mark that code, and the shared code follows.
// Codes outside 1 to 254 are ignored.
void SetKeyState(int virtualKey, bool down);
// Marks every key and button released (focus changes).
void ReleaseAllKeys();
// True while the key or button is marked held.  VK_SHIFT, VK_CONTROL and
// VK_MENU are held when the shared code or either side is.  False for codes
// outside 1 to 254.
bool IsVirtualKeyDown(int virtualKey);

}  // namespace platform::keymap
