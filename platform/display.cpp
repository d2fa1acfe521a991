// Display modes through SDL, and the null display.
#include "platform/display.h"

#include <SDL.h>

#include "platform/video.h"

namespace platform {

namespace {

int BitsOf(uint32_t format) {
  // SDL reports 24-bit colour in 32-bit pixels as 24; the desktop depth is
  // what a program sees on a 32-bit desktop.
  const int bits = static_cast<int>(SDL_BITSPERPIXEL(format));
  // For example, a format SDL reports as 24 bits comes back as 32, while 16 stays 16.
  return bits == 24 ? 32 : bits;
}

class CSDLDisplay final : public IDisplay {
public:
  // Each display object starts video itself; m_videoUp records whether that start succeeded, so
  // the destructor quits only what this object started.
  explicit CSDLDisplay(SDL_Window* window) : m_window(window) { m_videoUp = InitVideo(); }
  ~CSDLDisplay() override {
    // The mode is restored first, while video is still up, so the window leaves exclusive full
    // screen before the subsystem is released.
    RestoreMode();
    if (m_videoUp)
      QuitVideo();
  }

  bool ListModes(std::vector<SDisplayMode>& modes) override {
    modes.clear();
    if (!m_videoUp)
      return false;
    // A negative count is SDL's error; modes that cannot be read are skipped rather than failing
    // the whole list.
    const int count = SDL_GetNumDisplayModes(Display());
    if (count < 0)
      return false;
    for (int i = 0; i < count; ++i) {
      SDL_DisplayMode mode;
      if (SDL_GetDisplayMode(Display(), i, &mode) == 0)
        modes.push_back({mode.w, mode.h, BitsOf(mode.format)});
    }
    return true;
  }

  bool GetDesktopMode(SDisplayMode& out) override {
    SDL_DisplayMode mode;
    if (!m_videoUp || SDL_GetDesktopDisplayMode(Display(), &mode) != 0)
      return false;
    out = {mode.w, mode.h, BitsOf(mode.format)};
    return true;
  }

  bool SetMode(const SDisplayMode& wanted) override {
    if (!m_videoUp || m_window == nullptr)
      return false;
    // The exact listed mode of that size and depth (any refresh rate).
    SDL_DisplayMode chosen{};
    bool found = false;
    const int count = SDL_GetNumDisplayModes(Display());
    // The first listed mode that matches wins, whatever its refresh rate; a request for 1024x768
    // at 32 bits takes the first 1024x768 mode SDL reports at 24 or 32 bits.
    for (int i = 0; i < count && !found; ++i) {
      SDL_DisplayMode mode;
      if (SDL_GetDisplayMode(Display(), i, &mode) == 0 && mode.w == wanted.width && mode.h == wanted.height &&
          BitsOf(mode.format) == wanted.bitsPerPixel) {
        chosen = mode;
        found = true;
      }
    }
    if (!found)
      return false;
    // Only the desktop full-screen bit is kept, so a failed switch can put the window back to
    // windowed or desktop full screen as it was.
    const uint32_t before = SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    // The window's display mode is set before it enters exclusive full screen, because that mode
    // is what full screen then uses.
    if (SDL_SetWindowDisplayMode(m_window, &chosen) != 0)
      return false;
    if (SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN) != 0) {
      SDL_SetWindowFullscreen(m_window, before);
      return false;
    }
    m_switched = true;
    return true;
  }

  bool RestoreMode() override {
    // With no switch there is nothing to undo, which also makes the destructor's call harmless.
    if (!m_switched)
      return true;
    // On failure m_switched stays true, so a later call can try again.
    if (m_window == nullptr || SDL_SetWindowFullscreen(m_window, 0) != 0)
      return false;
    m_switched = false;
    return true;
  }

  bool IsSwitched() const override { return m_switched; }

  bool GetDisplayBounds(std::vector<SDisplayBounds>& displays) override {
    displays.clear();
    // Without video no display is counted, and the empty list makes the method report false.
    const int count = m_videoUp ? SDL_GetNumVideoDisplays() : 0;
    for (int i = 0; i < count; ++i) {
      SDL_Rect rect;
      if (SDL_GetDisplayBounds(i, &rect) == 0)
        displays.push_back({rect.x, rect.y, rect.w, rect.h});
    }
    return !displays.empty();
  }

private:
  // The display the window is on, else display 0 when there is no window or SDL cannot tell.
  int Display() const {
    if (m_window != nullptr) {
      const int index = SDL_GetWindowDisplayIndex(m_window);
      if (index >= 0)
        return index;
    }
    return 0;
  }

  SDL_Window* m_window;
  bool m_videoUp = false;
  bool m_switched = false;
};

}  // namespace

std::unique_ptr<IDisplay> CreateDisplay(void* nativeWindow) {
  return std::make_unique<CSDLDisplay>(static_cast<SDL_Window*>(nativeWindow));
}

// ---------------------------------------------------------------------------
// CNullDisplay

bool CNullDisplay::ListModes(std::vector<SDisplayMode>& out) {
  out.clear();
  // When unavailable, out is still cleared, just as the real display clears it before failing.
  if (!available)
    return false;
  out = modes;
  return true;
}

bool CNullDisplay::GetDesktopMode(SDisplayMode& out) {
  if (!available)
    return false;
  out = desktop;
  return true;
}

bool CNullDisplay::GetDisplayBounds(std::vector<SDisplayBounds>& out) {
  out.clear();
  if (!available)
    return false;
  out = bounds;
  if (out.empty())
    out.push_back({0, 0, desktop.width, desktop.height});
  return true;
}

bool CNullDisplay::SetMode(const SDisplayMode& mode) {
  // Counted before any check, so tests also see attempts that failed.
  ++setCalls;
  if (!available || failSet)
    return false;
  switched = true;
  current = mode;
  return true;
}

bool CNullDisplay::RestoreMode() {
  ++restoreCalls;
  // Restoring with no switch in force succeeds even when failRestore is set.
  if (!switched)
    return true;
  if (failRestore)
    return false;
  switched = false;
  // current goes back to the desktop mode along with the switched flag.
  current = desktop;
  return true;
}

}  // namespace platform
