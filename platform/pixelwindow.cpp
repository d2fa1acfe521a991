// Pixel windows: SDL windows drawn through their window surface, and the
// null window that keeps their state without a display.
#include "platform/pixelwindow.h"

#include <SDL.h>

#include <algorithm>
#include <map>

#include "platform/video.h"

namespace platform {

namespace {

// The handlers of the pixel windows that exist, by SDL window id.
std::map<uint32_t, PixelWindowHandler>& Handlers() {
  // One map for the whole process, made on first use. CSDLPixelWindow adds and removes entries,
  // and RoutePixelWindowEvent reads them. Null windows never enter it, so their handlers are
  // reached only through DeliverEvent.
  static std::map<uint32_t, PixelWindowHandler> handlers;
  return handlers;
}

// The window an SDL event is addressed to; 0 for events of no window.
uint32_t EventWindowId(const SDL_Event& event) {
  // Only the event kinds listed here are ever routed to a pixel window. Any other kind answers 0,
  // which RoutePixelWindowEvent treats as an event of no window and leaves to the main poll.
  switch (event.type) {
    case SDL_WINDOWEVENT:
      return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return event.key.windowID;
    case SDL_TEXTEDITING:
      return event.edit.windowID;
    case SDL_TEXTEDITING_EXT:
      return event.editExt.windowID;
    case SDL_TEXTINPUT:
      return event.text.windowID;
    case SDL_MOUSEMOTION:
      return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return event.button.windowID;
    case SDL_MOUSEWHEEL:
      return event.wheel.windowID;
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPBEGIN:
    case SDL_DROPCOMPLETE:
      return event.drop.windowID;
    default:
      return 0;
  }
}

class CNullPixelWindow final : public IPixelWindow {
public:
  // A width or height below 1 becomes 1, so the pixel buffer is never empty. For example, a
  // request of 0 by 480 keeps 1 by 480, with 480 zeroed pixels.
  CNullPixelWindow(const SPixelWindowCreate& create, PixelWindowHandler handler)
      : m_title(create.title),
        m_x(create.x),
        m_y(create.y),
        m_width(std::max(create.width, 1)),
        m_height(std::max(create.height, 1)),
        m_handler(std::move(handler)),
        m_pixels(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), 0) {}

  bool IsHeadless() const override { return true; }
  void* GetNativeWindow() const override { return nullptr; }
  void SetTitle(const std::string& title) override { m_title = title; }
  std::string GetTitle() const override { return m_title; }
  void GetClientSize(int& width, int& height) const override {
    width = m_width;
    height = m_height;
  }
  void SetClientSize(int width, int height) override {
    m_width = std::max(width, 1);
    m_height = std::max(height, 1);
    // A resize drops the old image; the whole client area then reads as zeros.
    m_pixels.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), 0);
  }
  void GetPosition(int& x, int& y) const override {
    x = m_x;
    y = m_y;
  }
  void SetPosition(int x, int y) override {
    m_x = x;
    m_y = y;
  }
  bool CopyPixels(const void* pixels, int width, int height, int pitch) override {
    // Each source row must hold at least `width` pixels of 4 bytes; a width of 100 needs a pitch
    // of at least 400.
    if (pixels == nullptr || width <= 0 || height <= 0 || pitch < width * 4)
      return false;
    // Clipping to the window: an 800 by 600 image copied into a 640 by 480 window fills all of it,
    // and the image's right and bottom parts are left out.
    const int w = std::min(width, m_width);
    const int h = std::min(height, m_height);
    const auto* source = static_cast<const uint8_t*>(pixels);
    // The copy goes row by row because source rows are `pitch` bytes apart, while stored rows are
    // exactly m_width pixels apart.
    for (int y = 0; y < h; ++y)
      std::copy_n(reinterpret_cast<const uint32_t*>(source + static_cast<size_t>(y) * static_cast<size_t>(pitch)),
                  w, m_pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(m_width));
    return true;
  }
  bool ReadPixels(std::vector<uint32_t>& pixels, int& width, int& height) const override {
    pixels = m_pixels;
    width = m_width;
    height = m_height;
    return true;
  }
  void DeliverEvent(const SEvent& event) override {
    // The handler is copied before the call, so the function being run stays alive even if it
    // destroys this window.
    const PixelWindowHandler handler = m_handler;
    if (handler)
      handler(event);
  }

private:
  std::string m_title;
  int m_x, m_y, m_width, m_height;
  PixelWindowHandler m_handler;
  std::vector<uint32_t> m_pixels;
};

class CSDLPixelWindow final : public IPixelWindow {
public:
  // Takes one reference on SDL's video subsystem, released by the destructor.
  CSDLPixelWindow(SDL_Window* window, PixelWindowHandler handler)
      : m_window(window), m_id(SDL_GetWindowID(window)), m_handler(std::move(handler)) {
    // The entry lets RoutePixelWindowEvent find this window's handler from the id that SDL puts in
    // each event.
    Handlers()[m_id] = m_handler;
  }
  ~CSDLPixelWindow() override {
    // The entry is removed first so no event is routed to a window that is being destroyed.
    // QuitVideo comes last and balances the InitVideo done by CreatePixelWindow.
    Handlers().erase(m_id);
    SDL_DestroyWindow(m_window);
    QuitVideo();
  }

  bool IsHeadless() const override { return false; }
  void* GetNativeWindow() const override { return m_window; }
  void SetTitle(const std::string& title) override { SDL_SetWindowTitle(m_window, title.c_str()); }
  std::string GetTitle() const override { return SDL_GetWindowTitle(m_window); }
  void GetClientSize(int& width, int& height) const override { SDL_GetWindowSize(m_window, &width, &height); }
  void SetClientSize(int width, int height) override { SDL_SetWindowSize(m_window, width, height); }
  void GetPosition(int& x, int& y) const override { SDL_GetWindowPosition(m_window, &x, &y); }
  void SetPosition(int x, int y) override { SDL_SetWindowPosition(m_window, x, y); }

  bool CopyPixels(const void* pixels, int width, int height, int pitch) override {
    if (pixels == nullptr || width <= 0 || height <= 0 || pitch < width * 4)
      return false;
    SDL_Surface* surface = Surface();
    if (surface == nullptr)
      return false;
    // The image is clipped to the surface's current size, which follows the window's size.
    const int w = std::min(width, surface->w);
    const int h = std::min(height, surface->h);
    // The surface is locked only when SDL says it must be; a lock that fails draws nothing.
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
      return false;
    // The image is converted from ARGB8888 into whatever pixel format the window surface uses; SDL
    // answers 0 on success.
    const int converted = SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, pixels, pitch, surface->format->format,
                                            surface->pixels, surface->pitch);
    if (SDL_MUSTLOCK(surface))
      SDL_UnlockSurface(surface);
    // The surface is unlocked before it is shown. If the conversion failed, the window is not
    // updated and the answer is false.
    return converted == 0 && SDL_UpdateWindowSurface(m_window) == 0;
  }

  bool ReadPixels(std::vector<uint32_t>& pixels, int& width, int& height) const override {
    SDL_Surface* surface = Surface();
    if (surface == nullptr)
      return false;
    width = surface->w;
    height = surface->h;
    // The buffer and the size are set before the lock, so a failed lock still leaves zeroed pixels
    // of the surface's size behind a false answer.
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
      return false;
    // The destination pitch is width * 4, so the rows come out packed with no gaps, as the header
    // promises.
    const int converted = SDL_ConvertPixels(width, height, surface->format->format, surface->pixels, surface->pitch,
                                            SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4);
    if (SDL_MUSTLOCK(surface))
      SDL_UnlockSurface(surface);
    return converted == 0;
  }

  void DeliverEvent(const SEvent& event) override {
    const PixelWindowHandler handler = m_handler;
    if (handler)
      handler(event);
  }

private:
  // The surface is looked up anew for every copy and read instead of being kept, so each one uses
  // the surface of the window's present size.
  SDL_Surface* Surface() const {
    // A plain memory surface: SDL would otherwise make a renderer, and with
    // it a graphics context, only to copy pixels.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_GetWindowSurface(m_window);
  }

  SDL_Window* m_window;
  // The id is kept so the destructor can remove this window's entry from Handlers().
  uint32_t m_id;
  PixelWindowHandler m_handler;
};

}  // namespace

std::unique_ptr<IPixelWindow> CreatePixelWindow(const SPixelWindowCreate& create, PixelWindowHandler handler) {
  if (!InitVideo())
    return std::make_unique<CNullPixelWindow>(create, std::move(handler));
  // The size is clamped to at least 1, as the null window does.
  SDL_Window* window = SDL_CreateWindow(create.title.c_str(), create.x, create.y, std::max(create.width, 1),
                                        std::max(create.height, 1), SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  if (window == nullptr) {
    // This releases the video reference that InitVideo took, since no window will hold it.
    QuitVideo();
    return std::make_unique<CNullPixelWindow>(create, std::move(handler));
  }
  return std::make_unique<CSDLPixelWindow>(window, std::move(handler));
}

bool RoutePixelWindowEvent(const SDL_Event& event) {
  const uint32_t id = EventWindowId(event);
  // An answer of false leaves the event to the main window's own handling.
  if (id == 0)
    return false;
  const auto found = Handlers().find(id);
  // Events of windows not in the map, such as the main window, are not taken.
  if (found == Handlers().end())
    return false;
  // A copy: the handler may destroy its window, and with it the entry.
  const PixelWindowHandler handler = found->second;
  // Dropped text is taken and freed here; it never reaches the handler.
  if (event.type == SDL_DROPTEXT) {
    SDL_free(event.drop.file);  // the receiver of a drop event owns the text
    return true;
  }
  SEvent translated;
  // The event counts as taken even when it cannot be translated or the handler is empty.
  if (TranslateEvent(event, translated) && handler)
    handler(translated);
  return true;
}

}  // namespace platform
