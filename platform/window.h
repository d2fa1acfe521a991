// The top-level window and its event queue.  The real window is an SDL
// window; the null window keeps the same state without any display, so a run
// without video (or a test) behaves the same up to what nobody can see.
// Texts at this edge are UTF-8.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/events.h"

namespace platform {

struct SWindowCreate {
  std::string title;  // UTF-8
  int x = 0;
  int y = 0;
  int width = 1280;  // client size
  int height = 720;
  bool resizable = true;
  bool hidden = true;  // shown later with Show
};

class IWindow {
public:
  virtual ~IWindow() = default;

  // True for the null window: nothing is shown and events come only from
  // PushEvent.
  virtual bool IsHeadless() const = 0;
  // An opaque handle, never 0 while the window exists.
  virtual uintptr_t GetHandle() const = 0;
  // The SDL window for the graphics layer (null for the null window).
  virtual void* GetNativeWindow() const = 0;

  virtual bool SetTitle(const std::string& title) = 0;
  virtual std::string GetTitle() const = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool IsShown() const = 0;
  virtual bool IsMinimized() const = 0;
  virtual void Minimize() = 0;
  // Back from minimised or maximised to the window's normal size.
  virtual void Restore() = 0;
  // Fills the client area with black and shows it (the repaint of a window
  // nothing else can draw).  A window whose OpenGL context is not current
  // is left as the system paints it.
  virtual void PaintBlack() = 0;

  virtual void GetClientSize(int& width, int& height) const = 0;
  virtual void SetClientSize(int width, int height) = 0;
  // The client area's top-left on the desktop.
  virtual void GetPosition(int& x, int& y) const = 0;
  virtual void SetPosition(int x, int y) = 0;
  // The frame the window system draws around the client area (caption and
  // borders), each side in pixels; false (all 0) when it is not known, as
  // before a window is first shown.
  virtual bool GetFrameExtents(int& left, int& top, int& right, int& bottom) const = 0;
  // Full screen on the desktop's own mode (no display-mode change).
  virtual bool SetFullScreen(bool on) = 0;
  virtual bool IsFullScreen() const = 0;
  virtual void SetResizable(bool on) = 0;

  // The cursor in client coordinates; false when it cannot be read.
  virtual bool GetCursorPos(int& x, int& y) const = 0;
  // Moves the cursor to a client position.
  virtual bool SetCursorPos(int x, int y) = 0;
  // Keeps mouse events coming while a button is held outside the window.
  virtual void SetMouseCapture(bool on) = 0;
  // Keeps the screensaver and display blanking off while set.
  virtual void SetScreenSaverDisabled(bool disabled) = 0;

  // Takes the next event: first those pushed with PushEvent, then those a
  // test injected (events.h), then the system's.  False when none is waiting.
  virtual bool PollEvent(SEvent& event) = 0;
  // Queues an event as if the system had sent it.
  virtual void PushEvent(const SEvent& event) = 0;
};

// A window with no display behind it.  Sizes, position, title and flags are
// kept as set; the cursor stays where SetCursorPos last put it.
class CNullWindow final : public IWindow {
public:
  explicit CNullWindow(const SWindowCreate& create);

  bool IsHeadless() const override { return true; }
  uintptr_t GetHandle() const override { return reinterpret_cast<uintptr_t>(this); }
  void* GetNativeWindow() const override { return nullptr; }
  bool SetTitle(const std::string& title) override;
  std::string GetTitle() const override { return m_title; }
  void Show() override { m_shown = true; }
  void Hide() override { m_shown = false; }
  bool IsShown() const override { return m_shown; }
  bool IsMinimized() const override { return m_minimized; }
  void Minimize() override { m_minimized = true; }
  void Restore() override { m_minimized = false; }
  void PaintBlack() override { ++m_blackPaints; }
  void GetClientSize(int& width, int& height) const override;
  void SetClientSize(int width, int height) override;
  void GetPosition(int& x, int& y) const override;
  void SetPosition(int x, int y) override;
  bool GetFrameExtents(int& left, int& top, int& right, int& bottom) const override;
  bool SetFullScreen(bool on) override;
  bool IsFullScreen() const override { return m_fullScreen; }
  void SetResizable(bool on) override { m_resizable = on; }
  bool GetCursorPos(int& x, int& y) const override;
  bool SetCursorPos(int x, int y) override;
  void SetMouseCapture(bool) override {}
  void SetScreenSaverDisabled(bool) override {}
  bool PollEvent(SEvent& event) override;
  void PushEvent(const SEvent& event) override { m_events.push_back(event); }

  // The frame a window system would draw (all 0 and unknown by default).
  void SetFrameExtents(int left, int top, int right, int bottom);
  int BlackPaintCount() const { return m_blackPaints; }

private:
  std::string m_title;
  int m_x, m_y, m_width, m_height;
  int m_cursorX = 0;
  int m_cursorY = 0;
  int m_frame[4] = {};  // left, top, right, bottom
  bool m_frameKnown = false;
  int m_blackPaints = 0;
  bool m_shown = false;
  bool m_minimized = false;
  bool m_fullScreen = false;
  bool m_resizable = true;
  std::deque<SEvent> m_events;
};

// Creates the SDL window; when SDL cannot start its video at all, the null
// window instead (the run goes on headless).  Never null.
std::unique_ptr<IWindow> CreatePlatformWindow(const SWindowCreate& create);

// Replaces what CreatePlatformWindow makes (tests); an empty function
// restores the SDL window.  Returns the previous factory.
using WindowFactory = std::function<std::unique_ptr<IWindow>(const SWindowCreate&)>;
WindowFactory SetWindowFactory(WindowFactory factory);

// True when the window came from SDL's offscreen or dummy driver, or is the
// null window: nobody can see it or close it.
bool IsHeadlessWindow(const IWindow& window);

// The window system's own id of the window behind a handle (IWindow's
// GetHandle): the X11 window id on X11; 0 for any other handle or window
// system.
uint64_t SystemWindowIdOf(uintptr_t handle);

// The video system behind the windows, for tests that choose a driver: whether
// it runs, the name of its driver ("" when it does not run), and one
// reference on it taken (false with the reason when it cannot start) or
// given back.
bool IsVideoRunning();
std::string VideoDriverName();
bool HoldVideo(std::string& error);
void ReleaseVideo();

}  // namespace platform
