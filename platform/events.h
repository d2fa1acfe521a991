// Window events as the engine sees them.  SDL events are turned into these
// records at the platform edge; keys and mouse buttons are Windows
// virtual-key codes, the engine's currency for input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

union SDL_Event;

namespace platform {

enum class EEventKind {
  None,
  CloseRequest,  // the user asked to close the window (title bar, Alt+F4)
  Activate,      // the window gained the input focus
  Deactivate,    // the window lost the input focus
  Minimize,
  Maximize,  // the user maximised the window (the title bar's button)
  Restore,
  Resize,    // width and height: the new client size
  Expose,    // the window must be drawn again
  DropFile,  // text: the dropped file's path (UTF-8)
  KeyDown,   // virtualKey (sidedKey for modifiers) with the modifiers; repeat for auto-repeat
  KeyUp,
  MouseMove,  // x, y: client position
  MouseDown,  // virtualKey VK_LBUTTON, VK_RBUTTON or VK_MBUTTON; x, y
  MouseUp,
  MouseWheel,   // wheelDelta: 120 per notch, positive away from the user
  TextInput,    // text: committed text (UTF-8)
  TextEditing,  // text: composition in progress (UTF-8)
};

struct SEvent {
  EEventKind kind = EEventKind::None;
  int virtualKey = 0;
  int sidedKey = 0;  // VK_LSHIFT ... VK_RMENU for a modifier key, else 0
  bool shift = false;
  bool control = false;
  bool alt = false;
  bool repeat = false;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int wheelDelta = 0;
  std::string text;
};

// Virtual-key codes used by the engine and by the tables of this layer.
namespace vk {
inline constexpr int kLButton = 0x01;
inline constexpr int kRButton = 0x02;
inline constexpr int kMButton = 0x04;
inline constexpr int kBack = 0x08;
inline constexpr int kTab = 0x09;
inline constexpr int kClear = 0x0C;
inline constexpr int kReturn = 0x0D;
inline constexpr int kShift = 0x10;
inline constexpr int kControl = 0x11;
inline constexpr int kMenu = 0x12;  // Alt
inline constexpr int kPause = 0x13;
inline constexpr int kCapital = 0x14;
inline constexpr int kEscape = 0x1B;
inline constexpr int kSpace = 0x20;
inline constexpr int kPrior = 0x21;
inline constexpr int kNext = 0x22;
inline constexpr int kEnd = 0x23;
inline constexpr int kHome = 0x24;
inline constexpr int kLeft = 0x25;
inline constexpr int kUp = 0x26;
inline constexpr int kRight = 0x27;
inline constexpr int kDown = 0x28;
inline constexpr int kSnapshot = 0x2C;
inline constexpr int kInsert = 0x2D;
inline constexpr int kDelete = 0x2E;
inline constexpr int k0 = 0x30;        // '0'..'9' are 0x30..0x39
inline constexpr int kA = 0x41;        // 'A'..'Z' are 0x41..0x5A
inline constexpr int kNumpad0 = 0x60;  // ..kNumpad0 + 9
inline constexpr int kMultiply = 0x6A;
inline constexpr int kAdd = 0x6B;
inline constexpr int kSubtract = 0x6D;
inline constexpr int kDecimal = 0x6E;
inline constexpr int kDivide = 0x6F;
inline constexpr int kF1 = 0x70;  // ..kF1 + 23 is F24
inline constexpr int kNumLock = 0x90;
inline constexpr int kScroll = 0x91;
inline constexpr int kLShift = 0xA0;
inline constexpr int kRShift = 0xA1;
inline constexpr int kLControl = 0xA2;
inline constexpr int kRControl = 0xA3;
inline constexpr int kLMenu = 0xA4;
inline constexpr int kRMenu = 0xA5;
}  // namespace vk

// The virtual key of an SDL scancode; 0 for keys the engine does not know.
// Left and right modifier keys map to the shared code (VK_SHIFT, VK_CONTROL,
// VK_MENU), as the engine's key messages carry them.
int VirtualKeyFromScancode(int scancode);

// Translates one SDL event.  False for events that mean nothing to the
// engine (the caller takes the next one).
bool TranslateEvent(const SDL_Event& in, SEvent& out);

// Test injection: events injected here are taken by every platform window's
// PollEvent before the system's own, in the order they were injected, as if
// the user had made them.  Only tests inject.
void InjectEvent(const SEvent& event);
// Events injected and not taken yet.
size_t InjectedEventCount();
void ClearInjectedEvents();
// Takes the oldest injected event; false when there is none.
bool TakeInjectedEvent(SEvent& event);
// Test injection one step earlier: the event is turned back into the
// system's own event (a key by its scancode, a button, committed or
// composed text, a wheel turn, a close request as the window's close
// button sends it) and put on the system's queue, so the window's
// PollEvent takes it and translates it as it does the user's.
// False without the system's video or for an event it has no form for
// (the pointer's position is the window's SetCursorPos).  Text longer than
// SDL's plain text events hold goes as SDL sends it under its extended-text
// hint (video.h): a composition in one extended editing event, committed
// text in several text events; without the hint it has no form.
bool PushSystemEvent(const SEvent& event);

}  // namespace platform

// ---------------------------------------------------------------------------
// Messages from other programs
//
// Programs of the same user (the development tools) send the window its
// messages 0x8A00 to 0x8A03 through a Unix-domain socket in a private folder
// of this user (RuntimeSocketFolder).  One connection carries one message:
//   u32 message, u32 wParam, i32 lParam, u32 text length, the text bytes
// (little-endian, text at most kUserMessageMaxText bytes, used up to its
// first zero byte).  A peer of another user, a malformed or oversized
// message, or a message number outside 0x8A00 to 0x8A03 is dropped.

namespace platform {

struct SUserMessage {
  uint32_t message = 0;
  uint32_t wParam = 0;
  int32_t lParam = 0;
  std::string text;
};

inline constexpr size_t kUserMessageHeader = 16;
inline constexpr size_t kUserMessageMaxText = 4096;

class CUserMessageSocket {
public:
  CUserMessageSocket() = default;
  ~CUserMessageSocket();
  CUserMessageSocket(const CUserMessageSocket&) = delete;
  CUserMessageSocket& operator=(const CUserMessageSocket&) = delete;

  // Listens at <folder>/<name>; the folder is created with mode 0700 and,
  // when it exists already, must be a real folder of this user that nobody
  // else can enter.  False when the socket cannot be made safely.
  bool Open(const std::string& folder, const std::string& name);
  void Close();
  bool IsOpen() const { return m_listen >= 0; }
  const std::string& Path() const { return m_path; }

  // Takes the next complete message without waiting; false when none.
  bool Receive(SUserMessage& message);

  // The user whose peers are accepted (this process's user by default).
  void SetAcceptedUser(uint32_t uid) { m_acceptedUser = uid; }
  // Connections refused because their peer was another user.
  int RefusedCount() const { return m_refused; }

private:
  bool ReadFrom(int connection, SUserMessage& message, bool& keep);

  int m_listen = -1;
  std::string m_path;
  std::string m_folder;
  uint32_t m_acceptedUser = 0;
  int m_refused = 0;
  std::vector<int> m_pending;  // accepted connections whose message has not arrived
};

// The folder for this process's sockets: tazrerun-<pid> in this user's
// private runtime folder ($XDG_RUNTIME_DIR, else a private folder below the
// temporary folder; platform/instancelock.h); empty when there is none.
std::string RuntimeSocketFolder();
// Makes the folder with mode 0700, or accepts it when it exists as a real
// folder of this user that nobody else can enter; false otherwise.
bool MakePrivateFolder(const std::string& folder);

// Sends one message to a socket path (tools and tests).  True when the whole
// message was sent.
bool SendUserMessage(const std::string& path, const SUserMessage& message);

}  // namespace platform
