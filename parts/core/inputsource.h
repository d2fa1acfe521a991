// What the layers' input reads of the main window: whether its input
// services are there (the connection), whether the window is active, the
// pointer in window coordinates with whether it lies on the game screen, the
// wheel's notch counters and the held state of keys and mouse buttons (the
// engine's key state, platform/keymap.h).  The services are asked of the
// main system at each read, so a window made or dropped later is followed.
//
// Main thread only.
#pragma once

#include <cstdint>

namespace partsengine {

// The main system serves the pointer and the window's active state.
bool IsInputConnected();
// Connected, the window active, and the virtual key (or mouse button 1, 2,
// 4) held.  F10 to F24 (121 to 135) never count as held.
bool IsInputKeyDown(int32_t key);
// IsInputKeyDown for many keys within one read: the connection and the
// window's state are asked once, when it is made.
class CInputKeyReader {
public:
  CInputKeyReader();
  bool IsDown(int32_t key) const;

private:
  bool m_active = false;
};
// The pointer in window coordinates; true when it lies on the game screen.
// (0, 0) and false while not connected or when it cannot be read.
bool ReadInputPointer(int32_t& x, int32_t& y);
// The wheel's notches turned forward and backward since the script last
// reset them; 0 and 0 while not connected or without a wheel.
void ReadInputWheel(int32_t& forward, int32_t& backward);

}  // namespace partsengine
