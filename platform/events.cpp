// SDL events turned into engine events.
#include "platform/events.h"
#include "platform/instancelock.h"
#include "platform/keymap.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

namespace platform {

namespace {

// A result of 0 means the button has no virtual key, and TranslateEvent then drops the button
// event.
int MouseButtonKey(uint8_t button) { return keymap::MouseButtonToVirtualKey(button); }

// KMOD_SHIFT, KMOD_CTRL and KMOD_ALT each cover both the left and right keys, so either side sets
// the same flag.
void ReadModifiers(uint16_t mod, SEvent& out) {
  out.shift = (mod & KMOD_SHIFT) != 0;
  out.control = (mod & KMOD_CTRL) != 0;
  out.alt = (mod & KMOD_ALT) != 0;
}

// Only the listed window sub-events become engine events; any other sub-event returns false, so
// the caller skips it. For a size change, data1 and data2 carry the new width and height.
bool TranslateWindowEvent(const SDL_WindowEvent& in, SEvent& out) {
  switch (in.event) {
    case SDL_WINDOWEVENT_CLOSE:
      out.kind = EEventKind::CloseRequest;
      return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      out.kind = EEventKind::Activate;
      return true;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      out.kind = EEventKind::Deactivate;
      return true;
    case SDL_WINDOWEVENT_MINIMIZED:
      out.kind = EEventKind::Minimize;
      return true;
    case SDL_WINDOWEVENT_MAXIMIZED:
      out.kind = EEventKind::Maximize;
      return true;
    case SDL_WINDOWEVENT_RESTORED:
      out.kind = EEventKind::Restore;
      return true;
    case SDL_WINDOWEVENT_EXPOSED:
      out.kind = EEventKind::Expose;
      return true;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      out.kind = EEventKind::Resize;
      out.width = in.data1;
      out.height = in.data2;
      return true;
    default:
      return false;
  }
}

}  // namespace

// One key table serves the whole engine: the keymap's.
int VirtualKeyFromScancode(int scancode) { return keymap::ScancodeToVirtualKey(scancode); }

bool TranslateEvent(const SDL_Event& in, SEvent& out) {
  // Resets every field so that nothing from the caller's previous event leaks into this one.
  out = SEvent{};
  switch (in.type) {
    case SDL_QUIT:
      out.kind = EEventKind::CloseRequest;
      return true;
    case SDL_WINDOWEVENT:
      return TranslateWindowEvent(in.window, out);
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      out.kind = in.type == SDL_KEYDOWN ? EEventKind::KeyDown : EEventKind::KeyUp;
      out.virtualKey = VirtualKeyFromScancode(in.key.keysym.scancode);
      out.sidedKey = keymap::ScancodeToSidedVirtualKey(in.key.keysym.scancode);
      out.repeat = in.key.repeat != 0;
      ReadModifiers(in.key.keysym.mod, out);
      // A key with no engine virtual key (0) is dropped, even though its kind and modifiers were
      // already filled in.
      return out.virtualKey != 0;
    case SDL_MOUSEMOTION:
      out.kind = EEventKind::MouseMove;
      out.x = in.motion.x;
      out.y = in.motion.y;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      out.kind = in.type == SDL_MOUSEBUTTONDOWN ? EEventKind::MouseDown : EEventKind::MouseUp;
      out.virtualKey = MouseButtonKey(in.button.button);
      out.x = in.button.x;
      out.y = in.button.y;
      return out.virtualKey != 0;
    case SDL_MOUSEWHEEL: {
      // A flipped wheel reports inverted values, so its sign is turned back. For example, y = 2
      // with FLIPPED gives -2 notches, which becomes a wheelDelta of -240.
      const int notches = in.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -in.wheel.y : in.wheel.y;
      if (notches == 0)
        return false;
      out.kind = EEventKind::MouseWheel;
      out.wheelDelta = notches * 120;
      return true;
    }
    case SDL_DROPFILE:
      // With no name there is nothing to report, and there is nothing to free.
      if (in.drop.file == nullptr)
        return false;
      out.kind = EEventKind::DropFile;
      out.text = in.drop.file;
      // The name is copied into out.text first, so freeing SDL's buffer afterwards leaves the copy
      // intact.
      SDL_free(in.drop.file);  // the receiver of a drop event owns the name
      return true;
    case SDL_TEXTINPUT:
      out.kind = EEventKind::TextInput;
      out.text = in.text.text;
      return true;
    case SDL_TEXTEDITING:
      out.kind = EEventKind::TextEditing;
      out.text = in.edit.text;
      return true;
    case SDL_TEXTEDITING_EXT:
      // A composition too long for the plain event; the receiver owns the
      // text.
      out.kind = EEventKind::TextEditing;
      if (in.editExt.text != nullptr)
        out.text = in.editExt.text;
      SDL_free(in.editExt.text);
      return true;
    default:
      return false;
  }
}

// ---- test injection -----------------------------------------------------------
namespace {

// The mutex guards the deque, so tests on other threads can inject while the window polls.
struct SInjected {
  std::mutex lock;
  std::deque<SEvent> events;
};

// A function-local static is built on first use, and C++ makes that first construction
// thread-safe.
SInjected& Injected() {
  static SInjected injected;
  return injected;
}

}  // namespace

void InjectEvent(const SEvent& event) {
  std::lock_guard<std::mutex> guard(Injected().lock);
  Injected().events.push_back(event);
}

size_t InjectedEventCount() {
  std::lock_guard<std::mutex> guard(Injected().lock);
  return Injected().events.size();
}

void ClearInjectedEvents() {
  std::lock_guard<std::mutex> guard(Injected().lock);
  Injected().events.clear();
}

// Events come out first in, first out; the event is moved out of the queue before it is popped.
bool TakeInjectedEvent(SEvent& event) {
  std::lock_guard<std::mutex> guard(Injected().lock);
  if (Injected().events.empty())
    return false;
  event = std::move(Injected().events.front());
  Injected().events.pop_front();
  return true;
}

namespace {

// Does a linear scan over every SDL scancode and returns the first one whose engine virtual key
// equals the given one. It returns SDL_SCANCODE_UNKNOWN when none matches, so each call costs one
// keymap lookup per scancode.
int ScancodeOfVirtualKey(int virtualKey) {
  for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
    if (VirtualKeyFromScancode(scancode) == virtualKey)
      return scancode;
  }
  return SDL_SCANCODE_UNKNOWN;
}

// Only the three engine buttons have an SDL form; 0 tells PushSystemEvent that the event has none.
uint8_t MouseButtonOfVirtualKey(int virtualKey) {
  switch (virtualKey) {
    case vk::kLButton:
      return SDL_BUTTON_LEFT;
    case vk::kRButton:
      return SDL_BUTTON_RIGHT;
    case vk::kMButton:
      return SDL_BUTTON_MIDDLE;
    default:
      return 0;
  }
}

// SDL's plain text events hold at most 31 bytes and a zero.
bool CopyEventText(const std::string& text, char* out, size_t capacity) {
  // The text must fit together with its terminating zero. With capacity 32, a 31-byte text copies
  // 32 bytes, while a 32-byte text is refused.
  if (text.size() >= capacity)
    return false;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

// The hint counts as off when it is unset.
bool ExtendedTextOn() { return SDL_GetHintBoolean(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, SDL_FALSE) == SDL_TRUE; }

// The text in pieces of at most `most` bytes, each ending on a whole UTF-8
// character (a character longer than a piece is cut).
std::vector<std::string> SplitText(const std::string& text, size_t most) {
  std::vector<std::string> pieces;
  size_t at = 0;
  while (at < text.size()) {
    size_t length = std::min(most, text.size() - at);
    if (at + length < text.size()) {
      size_t whole = length;
      // Steps back while the byte at the cut is a UTF-8 continuation byte (10xxxxxx), so the cut
      // falls just before a lead byte. For example, with most 31 and a 3-byte character starting
      // at offset 30, whole becomes 30. If whole reaches 0, one character is longer than a piece,
      // and the full length is kept.
      while (whole > 0 && (static_cast<uint8_t>(text[at + whole]) & 0xC0) == 0x80)
        --whole;
      if (whole > 0)
        length = whole;
    }
    pieces.push_back(text.substr(at, length));
    at += length;
  }
  return pieces;
}

}  // namespace

bool PushSystemEvent(const SEvent& event) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
    return false;
  SDL_Event out;
  // Zeroing leaves every field this function does not set (timestamp, padding, other union
  // members) at 0.
  std::memset(&out, 0, sizeof out);
  // The event goes to the window with keyboard focus, else the window under the mouse, else window
  // ID 0.
  SDL_Window* focus = SDL_GetKeyboardFocus() != nullptr ? SDL_GetKeyboardFocus() : SDL_GetMouseFocus();
  const uint32_t windowID = focus != nullptr ? SDL_GetWindowID(focus) : 0;
  switch (event.kind) {
    case EEventKind::CloseRequest:
      // The window's close button.
      out.type = SDL_WINDOWEVENT;
      out.window.windowID = windowID;
      out.window.event = SDL_WINDOWEVENT_CLOSE;
      break;
    case EEventKind::KeyDown:
    case EEventKind::KeyUp: {
      const int scancode = ScancodeOfVirtualKey(event.sidedKey != 0 ? event.sidedKey : event.virtualKey);
      // A scancode that no engine virtual key maps to has no system form.
      if (scancode == SDL_SCANCODE_UNKNOWN)
        return false;
      out.type = event.kind == EEventKind::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
      out.key.windowID = windowID;
      out.key.state = event.kind == EEventKind::KeyDown ? SDL_PRESSED : SDL_RELEASED;
      out.key.repeat = event.repeat ? 1 : 0;
      out.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
      // The key symbol comes from the scancode under the current keyboard layout.
      out.key.keysym.sym = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
      // Only left-side modifier flags are set. TranslateEvent reads them back through the
      // both-sides masks, so the round trip keeps shift, control and alt.
      out.key.keysym.mod = static_cast<uint16_t>((event.shift ? KMOD_LSHIFT : 0) | (event.control ? KMOD_LCTRL : 0) |
                                                 (event.alt ? KMOD_LALT : 0));
      break;
    }
    case EEventKind::MouseDown:
    case EEventKind::MouseUp: {
      const uint8_t button = MouseButtonOfVirtualKey(event.virtualKey);
      if (button == 0)
        return false;
      out.type = event.kind == EEventKind::MouseDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      out.button.windowID = windowID;
      out.button.button = button;
      out.button.state = event.kind == EEventKind::MouseDown ? SDL_PRESSED : SDL_RELEASED;
      out.button.clicks = 1;
      out.button.x = event.x;
      out.button.y = event.y;
      break;
    }
    case EEventKind::MouseWheel:
      // Only whole notches can be expressed. A wheelDelta of -240 becomes y = -2, while 60 is
      // refused.
      if (event.wheelDelta % 120 != 0)
        return false;
      out.type = SDL_MOUSEWHEEL;
      out.wheel.windowID = windowID;
      out.wheel.y = event.wheelDelta / 120;
      out.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
      break;
    case EEventKind::TextInput:
      out.type = SDL_TEXTINPUT;
      out.text.windowID = windowID;
      // Text that fits goes as one plain event. Longer text needs the extended hint; without it,
      // the size check at the next CopyEventText refuses it.
      if (event.text.size() >= sizeof out.text.text && ExtendedTextOn()) {
        // Long committed text comes as several events, as SDL sends it.
        for (const std::string& piece : SplitText(event.text, sizeof out.text.text - 1)) {
          // Each piece reuses the same event. On the first failure the function returns false, but
          // pieces already pushed stay queued.
          if (!CopyEventText(piece, out.text.text, sizeof out.text.text) || SDL_PushEvent(&out) != 1)
            return false;
        }
        return true;
      }
      if (!CopyEventText(event.text, out.text.text, sizeof out.text.text))
        return false;
      break;
    case EEventKind::TextEditing:
      if (event.text.size() >= sizeof out.edit.text && ExtendedTextOn()) {
        // A long composition comes whole in the extended event, whose text
        // the receiver frees.
        out.type = SDL_TEXTEDITING_EXT;
        out.editExt.windowID = windowID;
        // On success, the copy belongs to the receiver, which TranslateEvent frees; here it is
        // freed only when the push fails.
        out.editExt.text = SDL_strdup(event.text.c_str());
        if (out.editExt.text == nullptr)
          return false;
        if (SDL_PushEvent(&out) == 1)
          return true;
        SDL_free(out.editExt.text);
        return false;
      }
      out.type = SDL_TEXTEDITING;
      out.edit.windowID = windowID;
      if (!CopyEventText(event.text, out.edit.text, sizeof out.edit.text))
        return false;
      // The composition carries no cursor or selection.
      out.edit.start = 0;
      out.edit.length = 0;
      break;
    default:
      return false;
  }
  return SDL_PushEvent(&out) == 1;
}

}  // namespace platform

// ---------------------------------------------------------------------------
// Messages from other programs

namespace platform {

namespace {

// Serves as both the listen backlog and the cap on accepted connections still waiting for their
// message.
constexpr size_t kMaxPendingConnections = 8;
// This is 16 + 4096 = 4112 bytes, the largest well-formed packet.
constexpr size_t kMaxPacket = kUserMessageHeader + kUserMessageMaxText;

// Reads a little-endian value. The bytes 00 8A 00 00 give 0x8A00.
uint32_t ReadU32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
         (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// Writes the least significant byte first, mirroring ReadU32.
void WriteU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  // The path must fit in sun_path together with its zero; an empty path is refused.
  if (path.empty() || path.size() >= sizeof address.sun_path)
    return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

bool MakePrivateFolder(const std::string& folder) {
  // An existing entry is accepted here and checked next. The umask can remove mode bits but never
  // add any.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return false;
  struct stat info {};
  // lstat does not follow a symbolic link, so a link to a folder fails S_ISDIR. The folder must
  // also belong to this process's user.
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
    return false;
  // Refuses any group or other permission bit; for example, an existing folder with mode 0755
  // fails.
  return (info.st_mode & 0077) == 0;
}

CUserMessageSocket::~CUserMessageSocket() { Close(); }

bool CUserMessageSocket::Open(const std::string& folder, const std::string& name) {
  // The accepted user is reset to this process's user on every Open, so SetAcceptedUser must be
  // called after Open.
  Close();
  m_acceptedUser = static_cast<uint32_t>(getuid());
  if (folder.empty() || name.empty() || name.find('/') != std::string::npos || !MakePrivateFolder(folder))
    return false;
  const std::string path = folder + "/" + name;
  sockaddr_un address;
  if (!FillAddress(path, address))
    return false;
  // The listener is non-blocking so that accept4 in Receive returns at once when nobody is
  // connecting.
  const int listener = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listener < 0)
    return false;
  unlink(path.c_str());  // a socket left by an earlier run in our own folder
  // bind fails when the path already exists, which is why the unlink comes first.
  if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, static_cast<int>(kMaxPendingConnections)) != 0) {
    close(listener);
    return false;
  }
  m_listen = listener;
  m_path = path;
  m_folder = folder;
  return true;
}

void CUserMessageSocket::Close() {
  for (int connection : m_pending)
    close(connection);
  m_pending.clear();
  if (m_listen >= 0) {
    close(m_listen);
    unlink(m_path.c_str());
    // rmdir fails on a non-empty folder, so the folder stays when other entries remain.
    rmdir(m_folder.c_str());  // only when empty
  }
  m_listen = -1;
  m_path.clear();
  m_folder.clear();
}

bool CUserMessageSocket::ReadFrom(int connection, SUserMessage& message, bool& keep) {
  keep = false;
  // With a buffer one byte larger than the limit, plus MSG_TRUNC, recv returns the packet's real
  // length. An oversized packet is then seen as such instead of being silently cut to fit.
  std::vector<uint8_t> packet(kMaxPacket + 1);
  const ssize_t got = recv(connection, packet.data(), packet.size(), MSG_DONTWAIT | MSG_TRUNC);
  if (got < 0) {
    // Only "no data yet" keeps the connection. A return of 0 (peer closed or empty packet) fails
    // the size check with keep false, so the connection is closed.
    keep = errno == EAGAIN || errno == EWOULDBLOCK;
    return false;
  }
  const size_t size = static_cast<size_t>(got);
  if (size < kUserMessageHeader || size > kMaxPacket)
    return false;
  const uint32_t number = ReadU32(packet.data());
  const uint32_t length = ReadU32(packet.data() + 12);
  // The declared length must equal the bytes after the header. A 21-byte packet must declare 5.
  if (number < 0x8A00 || number > 0x8A03 || length != size - kUserMessageHeader)
    return false;
  message.message = number;
  message.wParam = ReadU32(packet.data() + 4);
  message.lParam = static_cast<int32_t>(ReadU32(packet.data() + 8));
  const char* text = reinterpret_cast<const char*>(packet.data() + kUserMessageHeader);
  // strnlen stops the text at its first zero byte within the declared length.
  message.text.assign(text, strnlen(text, length));
  return true;
}

bool CUserMessageSocket::Receive(SUserMessage& message) {
  if (m_listen < 0)
    return false;
  // New connections first: only peers of the accepted user are kept.
  for (;;) {
    // Drains every waiting connection before reading, so one call can queue several new peers.
    const int connection = accept4(m_listen, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (connection < 0)
      break;
    ucred credentials{};
    socklen_t length = sizeof credentials;
    // SO_PEERCRED gives the user of the connecting process. A failed query is treated like a
    // foreign user.
    if (getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        static_cast<uint32_t>(credentials.uid) != m_acceptedUser) {
      ++m_refused;
      close(connection);
      continue;
    }
    if (m_pending.size() >= kMaxPendingConnections) {
      close(m_pending.front());  // a peer that never sends cannot hold the queue
      m_pending.erase(m_pending.begin());
    }
    m_pending.push_back(connection);
  }
  // Connections are read in arrival order, and the first complete message is returned. A finished
  // connection, whether it gave a message or an error, is closed and erased in place, so i is not
  // advanced after an erase.
  for (size_t i = 0; i < m_pending.size();) {
    bool keep = false;
    const bool got = ReadFrom(m_pending[i], message, keep);
    if (keep && !got) {
      ++i;
      continue;
    }
    close(m_pending[i]);
    m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(i));
    if (got)
      return true;
  }
  return false;
}

std::string RuntimeSocketFolder() {
  std::string folder = PrivateRuntimeFolder();
  if (folder.empty())
    return {};
  // Clearing "/" avoids a doubled slash: the result is then "/tazrerun-<pid>".
  if (folder == "/")
    folder.clear();
  // The process ID gives each running process its own folder.
  return folder + "/tazrerun-" + std::to_string(getpid());
}

bool SendUserMessage(const std::string& path, const SUserMessage& message) {
  if (message.text.size() > kUserMessageMaxText)
    return false;
  sockaddr_un address;
  if (!FillAddress(path, address))
    return false;
  // The socket here blocks, so connect and send wait. SOCK_SEQPACKET keeps the packet as one unit
  // for the receiver's single recv.
  const int connection = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (connection < 0)
    return false;
  std::vector<uint8_t> packet;
  WriteU32(packet, message.message);
  WriteU32(packet, message.wParam);
  WriteU32(packet, static_cast<uint32_t>(message.lParam));
  WriteU32(packet, static_cast<uint32_t>(message.text.size()));
  packet.insert(packet.end(), message.text.begin(), message.text.end());
  bool sent = connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  // MSG_NOSIGNAL turns a closed peer into a send failure instead of a SIGPIPE. A short send counts
  // as failure.
  sent = sent && send(connection, packet.data(), packet.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(packet.size());
  close(connection);
  return sent;
}

}  // namespace platform
