// The SDL window and the null window.
#include "platform/window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstring>
#include <mutex>
#include <set>

#include "platform/gfx/device.h"
#include "platform/pixelwindow.h"
#include "platform/process.h"
#include "platform/video.h"

namespace platform {

// ---------------------------------------------------------------------------
// CNullWindow

CNullWindow::CNullWindow(const SWindowCreate& create)
    : m_title(create.title),
      m_x(create.x),
      m_y(create.y),
      m_width(create.width),
      m_height(create.height),
      m_shown(!create.hidden),
      m_resizable(create.resizable) {}

// The null window keeps any title it is given, so setting it always succeeds.
bool CNullWindow::SetTitle(const std::string& title) {
  m_title = title;
  return true;
}

void CNullWindow::GetClientSize(int& width, int& height) const {
  width = m_width;
  height = m_height;
}

void CNullWindow::SetClientSize(int width, int height) {
  m_width = width;
  m_height = height;
}

void CNullWindow::GetPosition(int& x, int& y) const {
  x = m_x;
  y = m_y;
}

void CNullWindow::SetPosition(int x, int y) {
  m_x = x;
  m_y = y;
}

// The stored sides are written out even when none was ever set, so a caller sees all 0 together
// with false until SetFrameExtents has run once.
bool CNullWindow::GetFrameExtents(int& left, int& top, int& right, int& bottom) const {
  left = m_frame[0], top = m_frame[1], right = m_frame[2], bottom = m_frame[3];
  return m_frameKnown;
}

void CNullWindow::SetFrameExtents(int left, int top, int right, int bottom) {
  m_frame[0] = left, m_frame[1] = top, m_frame[2] = right, m_frame[3] = bottom;
  m_frameKnown = true;
}

// Only recorded: with no display, full screen cannot fail, and IsFullScreen reports the last value
// set.
bool CNullWindow::SetFullScreen(bool on) {
  m_fullScreen = on;
  return true;
}

// Reports where SetCursorPos last put the cursor, or 0,0 before any call, so reading never fails.
bool CNullWindow::GetCursorPos(int& x, int& y) const {
  x = m_cursorX;
  y = m_cursorY;
  return true;
}

bool CNullWindow::SetCursorPos(int x, int y) {
  m_cursorX = x;
  m_cursorY = y;
  return true;
}

// A termination request comes before everything queued, then events pushed here, and only when
// those are used up the events a test injected.
bool CNullWindow::PollEvent(SEvent& event) {
  if (TakeTerminationRequest()) {
    event = SEvent{};
    event.kind = EEventKind::CloseRequest;
    return true;
  }
  if (m_events.empty())
    return TakeInjectedEvent(event);
  // Moved out before pop_front, which would otherwise destroy the event the caller receives.
  event = std::move(m_events.front());
  m_events.pop_front();
  return true;
}

// ---------------------------------------------------------------------------
// CSDLWindow

namespace {

// The windows this layer made and has not destroyed: a handle is looked up
// here before it is taken for one.
std::mutex g_windowsLock;
// SystemWindowIdOf checks this set before treating a handle as an SDL_Window, so a handle of the
// null window, of a destroyed window or any other number never reaches SDL.
std::set<SDL_Window*> g_windows;

class CSDLWindow final : public IWindow {
public:
  // Takes one reference on SDL's video subsystem, released by the destructor.
  explicit CSDLWindow(SDL_Window* window) : m_window(window) {
    std::lock_guard<std::mutex> lock(g_windowsLock);
    g_windows.insert(window);
  }
  // Order matters: the handle leaves g_windows under the lock before the window is destroyed, so
  // SystemWindowIdOf can no longer find it; the graphics layer forgets it while it still exists;
  // QuitVideo then gives back the reference CreatePlatformWindow took with InitVideo.
  ~CSDLWindow() override {
    {
      std::lock_guard<std::mutex> lock(g_windowsLock);
      g_windows.erase(m_window);
    }
    gfx::ForgetWindow(m_window);
    SDL_DestroyWindow(m_window);
    QuitVideo();
  }

  // SDL ends each poll cycle with a marker: a cycle left unfinished (the
  // pump stops after input) makes the next SDL_PollEvent answer "none" at
  // the old marker although events wait behind it.  A second call starts a
  // fresh cycle, so "none" twice in a row means the queue is empty.
  static bool NextSDLEvent(SDL_Event& in) { return SDL_PollEvent(&in) != 0 || SDL_PollEvent(&in) != 0; }

  bool IsHeadless() const override { return false; }
  uintptr_t GetHandle() const override { return reinterpret_cast<uintptr_t>(m_window); }
  void* GetNativeWindow() const override { return m_window; }

  bool SetTitle(const std::string& title) override {
    SDL_SetWindowTitle(m_window, title.c_str());
    return true;
  }
  std::string GetTitle() const override { return SDL_GetWindowTitle(m_window); }
  void Show() override { SDL_ShowWindow(m_window); }
  void Hide() override { SDL_HideWindow(m_window); }
  bool IsShown() const override { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_SHOWN) != 0; }
  bool IsMinimized() const override { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) != 0; }
  void Minimize() override { SDL_MinimizeWindow(m_window); }
  void Restore() override { SDL_RestoreWindow(m_window); }
  void PaintBlack() override;

  void GetClientSize(int& width, int& height) const override { SDL_GetWindowSize(m_window, &width, &height); }
  void SetClientSize(int width, int height) override { SDL_SetWindowSize(m_window, width, height); }
  void GetPosition(int& x, int& y) const override { SDL_GetWindowPosition(m_window, &x, &y); }
  void SetPosition(int x, int y) override { SDL_SetWindowPosition(m_window, x, y); }
  // SDL takes the sides as top, left, bottom, right. On failure all four are set to 0 again,
  // keeping the header's rule of all 0 with false.
  bool GetFrameExtents(int& left, int& top, int& right, int& bottom) const override {
    left = top = right = bottom = 0;
    if (SDL_GetWindowBordersSize(m_window, &top, &left, &bottom, &right) == 0)
      return true;
    left = top = right = bottom = 0;
    return false;
  }
  bool SetFullScreen(bool on) override {
    return SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
  }
  // SDL's desktop full-screen mask includes the plain full-screen bit, so either kind of full
  // screen reads as true here.
  bool IsFullScreen() const override { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }
  void SetResizable(bool on) override { SDL_SetWindowResizable(m_window, on ? SDL_TRUE : SDL_FALSE); }

  // When SDL has this window as mouse focus, its state is already window-relative. Otherwise the
  // desktop position is shifted by the client's top-left. For example, the cursor at 500,300 with
  // the window at 400,200 gives 100,100. Outside the window the result can be negative or past the
  // client size.
  bool GetCursorPos(int& x, int& y) const override {
    if (SDL_GetMouseFocus() == m_window) {
      SDL_GetMouseState(&x, &y);
      return true;
    }
    int globalX = 0, globalY = 0, left = 0, top = 0;
    SDL_GetGlobalMouseState(&globalX, &globalY);
    SDL_GetWindowPosition(m_window, &left, &top);
    x = globalX - left;
    y = globalY - top;
    return true;
  }
  bool SetCursorPos(int x, int y) override {
    SDL_WarpMouseInWindow(m_window, x, y);
    return true;
  }
  void SetMouseCapture(bool on) override { SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE); }
  void SetScreenSaverDisabled(bool disabled) override {
    if (disabled)
      SDL_DisableScreenSaver();
    else
      SDL_EnableScreenSaver();
  }

  // The order is: events pushed by PushEvent, then injected ones, then a termination request, then
  // SDL's queue. A pushed event is therefore never held back behind system input.
  bool PollEvent(SEvent& event) override {
    if (!m_pushed.empty()) {
      event = std::move(m_pushed.front());
      m_pushed.pop_front();
      return true;
    }
    if (TakeInjectedEvent(event))
      return true;
    // A termination signal reaches the window as its close request.
    if (TakeTerminationRequest()) {
      event = SEvent{};
      event.kind = EEventKind::CloseRequest;
      return true;
    }
    SDL_Event in;
    // Keeps reading until one event can be handed on. Routed, untranslatable and drop events are
    // swallowed, so a single call may use up several SDL events.
    while (NextSDLEvent(in)) {
      // Events of the pixel windows go to their own handlers.
      if (RoutePixelWindowEvent(in))
        continue;
      // The names of one drop arrive between a begin and a complete event;
      // they are handed on as one event, separated by zero bytes.
      if (in.type == SDL_DROPBEGIN) {
        m_dropping = true;
        m_dropped.clear();
        continue;
      }
      // A drop that brought no names ends without any event.
      if (in.type == SDL_DROPCOMPLETE) {
        m_dropping = false;
        if (m_dropped.empty())
          continue;
        event = SEvent{};
        event.kind = EEventKind::DropFile;
        // A moved-from string has no specified content, so it is cleared before the next drop
        // appends to it.
        event.text = std::move(m_dropped);
        m_dropped.clear();
        return true;
      }
      if (!TranslateEvent(in, event))
        continue;
      // Inside a drop, names are joined instead of returned. For example, "a" and then "b" become
      // "a\0b" in the event sent at the drop's end.
      if (m_dropping && event.kind == EEventKind::DropFile) {
        if (!m_dropped.empty())
          m_dropped += '\0';
        m_dropped += event.text;
        continue;
      }
      return true;
    }
    return false;
  }
  void PushEvent(const SEvent& event) override { m_pushed.push_back(event); }

private:
  SDL_Window* m_window;
  std::deque<SEvent> m_pushed;
  bool m_dropping = false;
  std::string m_dropped;
};

// A window that carries OpenGL is cleared through its context, leaving the
// state the graphics device keeps as it was; any other window through the
// surface SDL keeps for it.
void CSDLWindow::PaintBlack() {
  // Without OpenGL, the window is filled through SDL's window surface; when SDL gives no surface,
  // nothing is painted.
  if ((SDL_GetWindowFlags(m_window) & SDL_WINDOW_OPENGL) == 0) {
    // A plain memory surface: SDL would otherwise make a renderer, and with
    // it a graphics context, only to copy black pixels.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = SDL_GetWindowSurface(m_window);
    if (surface == nullptr)
      return;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(m_window);
    return;
  }
  // GL calls act on the current context. If that context is not this window's, or there is none,
  // the window is left alone.
  if (SDL_GL_GetCurrentWindow() != m_window || SDL_GL_GetCurrentContext() == nullptr)
    return;
  using GetIntegers = void (*)(unsigned, int*);
  using IsEnabled = unsigned char (*)(unsigned);
  using GetFloats = void (*)(unsigned, float*);
  using Enable = void (*)(unsigned);
  using BindFramebuffer = void (*)(unsigned, unsigned);
  using ClearColor = void (*)(float, float, float, float);
  using ColorMask = void (*)(unsigned char, unsigned char, unsigned char, unsigned char);
  using Clear = void (*)(unsigned);
  // The GL functions are looked up through SDL at each call, and the window is left unpainted if
  // any one is missing. No state is then touched, so none needs restoring.
  auto load = [](const char* name) { return SDL_GL_GetProcAddress(name); };
  auto getIntegers = reinterpret_cast<GetIntegers>(load("glGetIntegerv"));
  auto isEnabled = reinterpret_cast<IsEnabled>(load("glIsEnabled"));
  auto getFloats = reinterpret_cast<GetFloats>(load("glGetFloatv"));
  auto enable = reinterpret_cast<Enable>(load("glEnable"));
  auto disable = reinterpret_cast<Enable>(load("glDisable"));
  auto bindFramebuffer = reinterpret_cast<BindFramebuffer>(load("glBindFramebuffer"));
  auto clearColor = reinterpret_cast<ClearColor>(load("glClearColor"));
  auto colorMask = reinterpret_cast<ColorMask>(load("glColorMask"));
  auto clear = reinterpret_cast<Clear>(load("glClear"));
  if (!getIntegers || !isEnabled || !getFloats || !enable || !disable || !bindFramebuffer || !clearColor ||
      !colorMask || !clear)
    return;
  constexpr unsigned kDrawFramebufferBinding = 0x8CA6, kDrawFramebuffer = 0x8CA9, kScissorTest = 0x0C11;
  constexpr unsigned kColorClearValue = 0x0C22, kColorWritemask = 0x0C23, kColorBufferBit = 0x4000;
  // All four channels count as writable if the query writes nothing.
  int framebuffer = 0;
  int mask[4] = {1, 1, 1, 1};
  float color[4] = {};
  // The state the clear changes is saved first: the bound draw framebuffer, the write mask, the
  // clear colour and the scissor test.
  getIntegers(kDrawFramebufferBinding, &framebuffer);
  getIntegers(kColorWritemask, mask);
  getFloats(kColorClearValue, color);
  const bool scissor = isEnabled(kScissorTest) != 0;
  // Framebuffer 0 is the window's own. With scissoring off and all channels writable, the clear
  // covers the whole client area.
  bindFramebuffer(kDrawFramebuffer, 0);
  disable(kScissorTest);
  colorMask(1, 1, 1, 1);
  clearColor(0, 0, 0, 1);
  clear(kColorBufferBit);
  SDL_GL_SwapWindow(m_window);
  // Everything is put back as saved, so the graphics device finds its state unchanged.
  clearColor(color[0], color[1], color[2], color[3]);
  colorMask(mask[0] != 0, mask[1] != 0, mask[2] != 0, mask[3] != 0);
  if (scissor)
    enable(kScissorTest);
  bindFramebuffer(kDrawFramebuffer, static_cast<unsigned>(framebuffer));
}

// A null name, when no driver runs, counts as not headless.
bool IsHeadlessDriverName(const char* name) {
  return name != nullptr && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0);
}

// A function-local static is made on first use, so SetWindowFactory works from any static
// initialiser, whatever the file order.
WindowFactory& Factory() {
  static WindowFactory factory;
  return factory;
}

}  // namespace

// The old factory is moved out before the new one is moved in, so the caller gets it back intact.
WindowFactory SetWindowFactory(WindowFactory factory) {
  WindowFactory previous = std::move(Factory());
  Factory() = std::move(factory);
  return previous;
}

// A factory set by SetWindowFactory replaces everything below, including the start of video.
std::unique_ptr<IWindow> CreatePlatformWindow(const SWindowCreate& create) {
  if (Factory())
    return Factory()(create);
  if (!InitVideo())
    return std::make_unique<CNullWindow>(create);
  // A window first tries to open with OpenGL and, failing that, opens without it. If both fail,
  // QuitVideo balances the InitVideo above before falling back to the null window.
  uint32_t flags = create.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (create.resizable)
    flags |= SDL_WINDOW_RESIZABLE;
  // The graphics device draws into the window through GL; a window that
  // cannot carry GL still opens (the device then fails to start).
  gfx::PrepareWindowAttributes();
  SDL_Window* window = SDL_CreateWindow(create.title.c_str(), create.x, create.y, create.width, create.height,
                                        flags | SDL_WINDOW_OPENGL);
  if (window == nullptr)
    window = SDL_CreateWindow(create.title.c_str(), create.x, create.y, create.width, create.height, flags);
  if (window == nullptr) {
    QuitVideo();
    return std::make_unique<CNullWindow>(create);
  }
  // The window is registered with the graphics layer before the wrapper exists, which unregisters
  // it with ForgetWindow in its destructor.
  gfx::RegisterWindow(window);
  return std::make_unique<CSDLWindow>(window);
}

bool IsVideoRunning() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

std::string VideoDriverName() {
  const char* name = SDL_GetCurrentVideoDriver();
  return name != nullptr ? name : "";
}

// Takes a reference on SDL's video directly, without InitVideo's choice of driver, so a test's own
// SDL_VIDEODRIVER or hint decides. Each success is to be matched by ReleaseVideo.
bool HoldVideo(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
    return true;
  error = SDL_GetError();
  return false;
}

void ReleaseVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

// The lock is held through the whole lookup and query, and the destructor erases under the same
// lock before destroying the window, so the window cannot vanish in between.
uint64_t SystemWindowIdOf(uintptr_t handle) {
  SDL_Window* window = reinterpret_cast<SDL_Window*>(handle);
  std::lock_guard<std::mutex> lock(g_windowsLock);
  if (handle == 0 || g_windows.count(window) == 0)
    return 0;
  SDL_SysWMinfo info;
  // SDL_GetWindowWMInfo needs the caller's SDL version filled in first.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info))
    return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11)
    return static_cast<uint64_t>(info.info.x11.window);
#endif
  return 0;
}

// The null window is headless in itself. An SDL window is headless when the running driver is
// offscreen or dummy, since all SDL windows share one driver.
bool IsHeadlessWindow(const IWindow& window) {
  if (window.IsHeadless())
    return true;
  return IsHeadlessDriverName(SDL_GetCurrentVideoDriver());
}

}  // namespace platform
