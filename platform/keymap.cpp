// The scancode and mouse-button table, and the engine's key state.
#include "platform/keymap.h"

#include <SDL.h>

#include <atomic>

#include "platform/events.h"

namespace platform::keymap {

namespace {

// A scancode and the engine's virtual key code for it.
struct SKeyPair {
  SDL_Scancode scancode;
  int virtualKey;
};

// Keys outside the plain runs of letters, digits, function and keypad keys.
// The punctuation codes follow the Japanese keyboard the engine's games were
// made for: the key right of L is ";"/"+" (VK_OEM_PLUS 0xBB) and the next
// one ":"/"*" (VK_OEM_1 0xBA).
constexpr SKeyPair kKeyTable[] = {
    {SDL_SCANCODE_RETURN, vk::kReturn},
    {SDL_SCANCODE_KP_ENTER, vk::kReturn},
    {SDL_SCANCODE_RETURN2, vk::kReturn},
    {SDL_SCANCODE_ESCAPE, vk::kEscape},
    {SDL_SCANCODE_BACKSPACE, vk::kBack},
    {SDL_SCANCODE_TAB, vk::kTab},
    {SDL_SCANCODE_SPACE, vk::kSpace},
    {SDL_SCANCODE_PAUSE, vk::kPause},
    {SDL_SCANCODE_CAPSLOCK, vk::kCapital},
    {SDL_SCANCODE_PAGEUP, vk::kPrior},
    {SDL_SCANCODE_PAGEDOWN, vk::kNext},
    {SDL_SCANCODE_END, vk::kEnd},
    {SDL_SCANCODE_HOME, vk::kHome},
    {SDL_SCANCODE_LEFT, vk::kLeft},
    {SDL_SCANCODE_UP, vk::kUp},
    {SDL_SCANCODE_RIGHT, vk::kRight},
    {SDL_SCANCODE_DOWN, vk::kDown},
    {SDL_SCANCODE_PRINTSCREEN, vk::kSnapshot},
    {SDL_SCANCODE_INSERT, vk::kInsert},
    {SDL_SCANCODE_DELETE, vk::kDelete},
    {SDL_SCANCODE_CLEAR, vk::kClear},
    {SDL_SCANCODE_NUMLOCKCLEAR, vk::kNumLock},
    {SDL_SCANCODE_SCROLLLOCK, vk::kScroll},
    {SDL_SCANCODE_KP_MULTIPLY, vk::kMultiply},
    {SDL_SCANCODE_KP_PLUS, vk::kAdd},
    {SDL_SCANCODE_KP_MINUS, vk::kSubtract},
    {SDL_SCANCODE_KP_PERIOD, vk::kDecimal},
    {SDL_SCANCODE_KP_DIVIDE, vk::kDivide},
    {SDL_SCANCODE_LSHIFT, vk::kShift},
    {SDL_SCANCODE_RSHIFT, vk::kShift},
    {SDL_SCANCODE_LCTRL, vk::kControl},
    {SDL_SCANCODE_RCTRL, vk::kControl},
    {SDL_SCANCODE_LALT, vk::kMenu},
    {SDL_SCANCODE_RALT, vk::kMenu},
    {SDL_SCANCODE_LGUI, kLWin},
    {SDL_SCANCODE_RGUI, kRWin},
    {SDL_SCANCODE_APPLICATION, kApps},
    {SDL_SCANCODE_SEMICOLON, 0xBB},     // ; +
    {SDL_SCANCODE_APOSTROPHE, 0xBA},    // : *
    {SDL_SCANCODE_COMMA, 0xBC},         // , <
    {SDL_SCANCODE_MINUS, 0xBD},         // - =
    {SDL_SCANCODE_PERIOD, 0xBE},        // . >
    {SDL_SCANCODE_SLASH, 0xBF},         // / ?
    {SDL_SCANCODE_LEFTBRACKET, 0xC0},   // @ `
    {SDL_SCANCODE_RIGHTBRACKET, 0xDB},  // [ {
    {SDL_SCANCODE_BACKSLASH, 0xDD},     // ] }
    {SDL_SCANCODE_NONUSHASH, 0xDD},
    {SDL_SCANCODE_EQUALS, 0xDE},           // ^ ~
    {SDL_SCANCODE_INTERNATIONAL3, 0xDC},   // yen |
    {SDL_SCANCODE_INTERNATIONAL1, 0xE2},   // backslash _
    {SDL_SCANCODE_GRAVE, 0xF3},            // half/full width
    {SDL_SCANCODE_INTERNATIONAL2, kKana},  // katakana/hiragana
    {SDL_SCANCODE_INTERNATIONAL4, kConvert},
    {SDL_SCANCODE_INTERNATIONAL5, kNonConvert},
};

// Modifier scancodes and their left- or right-hand codes, looked up separately from the generic
// ones in kKeyTable.
struct SSidedPair {
  SDL_Scancode scancode;
  int virtualKey;
};

constexpr SSidedPair kSidedTable[] = {
    {SDL_SCANCODE_LSHIFT, vk::kLShift},  {SDL_SCANCODE_RSHIFT, vk::kRShift}, {SDL_SCANCODE_LCTRL, vk::kLControl},
    {SDL_SCANCODE_RCTRL, vk::kRControl}, {SDL_SCANCODE_LALT, vk::kLMenu},    {SDL_SCANCODE_RALT, vk::kRMenu},
};

constexpr int kKeyCount = 256;
// One held flag for each virtual key code. They are atomic so that other threads can read them
// while they are written; relaxed order, because no other data is published through them.
std::atomic<bool> g_held[kKeyCount];

// Only codes 1 to 254 are stored. Code 0, the lookups' answer for an unknown key, is ignored, and
// so is 255.
bool InRange(int virtualKey) { return virtualKey > 0 && virtualKey < kKeyCount - 1; }

}  // namespace

// The plain runs are checked first, then the table; 0 means no key. SDL numbers the digits 1 to 9
// before 0, so 0 is handled on its own. Example: SDL_SCANCODE_3 gives vk::k0 + 1 + 2 = vk::k0 + 3.
// F13 to F24 form a second run that continues after F12: F13 gives kF1 + 12.
int ScancodeToVirtualKey(int scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return vk::kA + (scancode - SDL_SCANCODE_A);
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
    return vk::k0 + 1 + (scancode - SDL_SCANCODE_1);
  if (scancode == SDL_SCANCODE_0)
    return vk::k0;
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
    return vk::kF1 + (scancode - SDL_SCANCODE_F1);
  if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
    return vk::kF1 + 12 + (scancode - SDL_SCANCODE_F13);
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
    return vk::kNumpad0 + 1 + (scancode - SDL_SCANCODE_KP_1);
  if (scancode == SDL_SCANCODE_KP_0)
    return vk::kNumpad0;
  for (const SKeyPair& pair : kKeyTable) {
    if (pair.scancode == scancode)
      return pair.virtualKey;
  }
  return 0;
}

// 0 for every scancode that is not a left or right Shift, Ctrl or Alt. For those six the caller
// gets the sided code here and the generic one from ScancodeToVirtualKey.
int ScancodeToSidedVirtualKey(int scancode) {
  for (const SSidedPair& pair : kSidedTable) {
    if (pair.scancode == scancode)
      return pair.virtualKey;
  }
  return 0;
}

// 0 for any other button, which SetKeyState ignores.
int MouseButtonToVirtualKey(int button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return vk::kLButton;
    case SDL_BUTTON_RIGHT:
      return vk::kRButton;
    case SDL_BUTTON_MIDDLE:
      return vk::kMButton;
    case SDL_BUTTON_X1:
      return kXButton1;
    case SDL_BUTTON_X2:
      return kXButton2;
    default:
      return 0;
  }
}

// Codes out of range, 0 among them, are dropped without effect, so lookup results can be passed
// straight in.
void SetKeyState(int virtualKey, bool down) {
  if (InRange(virtualKey))
    g_held[virtualKey].store(down, std::memory_order_relaxed);
}

// Clears every flag, whether or not SetKeyState could have set it.
void ReleaseAllKeys() {
  for (std::atomic<bool>& held : g_held)
    held.store(false, std::memory_order_relaxed);
}

// A generic Shift, Ctrl or Alt also counts as down when either sided code is held. The right-hand
// code is read as left + 1, so each right-hand code must follow its left-hand one. Example:
// kControl not held but kRControl held gives true.
bool IsVirtualKeyDown(int virtualKey) {
  if (!InRange(virtualKey))
    return false;
  if (g_held[virtualKey].load(std::memory_order_relaxed))
    return true;
  int left = 0;
  switch (virtualKey) {
    case vk::kShift:
      left = vk::kLShift;
      break;
    case vk::kControl:
      left = vk::kLControl;
      break;
    case vk::kMenu:
      left = vk::kLMenu;
      break;
    default:
      return false;
  }
  return g_held[left].load(std::memory_order_relaxed) || g_held[left + 1].load(std::memory_order_relaxed);
}

}  // namespace platform::keymap
