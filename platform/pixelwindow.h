// Plain top-level windows beside the game's main window: no OpenGL, the
// program draws 32-bit pixels and copies them in.  The engine's built-in
// tool windows (the script log window) are made this way.
//
// A pixel window has no event queue of its own.  SDL delivers the events of
// every window through one queue; the main window's PollEvent takes those
// that carry a pixel window's id off it and hands them to that window's
// handler (RoutePixelWindowEvent), so they are handled wherever the game's
// messages are pumped, on the main thread.  The handler may destroy the
// window it belongs to.
//
// Without video (SDL cannot start a driver) the window is a null one: it
// keeps its title, place and size and the last pixels copied in, and gets
// events only through DeliverEvent.  Texts at this edge are UTF-8.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/events.h"

union SDL_Event;

namespace platform {

struct SPixelWindowCreate {
  std::string title;
  // The client area's top-left on the desktop and its size.
  int x = 0;
  int y = 0;
  int width = 640;
  int height = 480;
};

using PixelWindowHandler = std::function<void(const SEvent& event)>;

class IPixelWindow {
public:
  virtual ~IPixelWindow() = default;

  // True for the null window.
  virtual bool IsHeadless() const = 0;
  // The SDL window (owner of dialogs); null for the null window.
  virtual void* GetNativeWindow() const = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual std::string GetTitle() const = 0;
  virtual void GetClientSize(int& width, int& height) const = 0;
  virtual void SetClientSize(int width, int height) = 0;
  virtual void GetPosition(int& x, int& y) const = 0;
  virtual void SetPosition(int x, int y) = 0;

  // Copies an image of 32-bit pixels (bytes B, G, R, unused; rows `pitch`
  // bytes apart, top row first) to the client area's top-left, clipped to
  // it, and shows it.  False when the window has no pixels to draw into.
  virtual bool CopyPixels(const void* pixels, int width, int height, int pitch) = 0;
  // What the client area shows, in the same form (pitch width * 4).
  virtual bool ReadPixels(std::vector<uint32_t>& pixels, int& width, int& height) const = 0;

  // Hands an event to the window's handler as if the system had sent it
  // (tests, and the null window's only source of events).
  virtual void DeliverEvent(const SEvent& event) = 0;
};

// An SDL window of the given place and size, resizable and shown; the null
// window when SDL's video cannot start.  `handler` receives the window's
// events (close request, resize, expose, keys, mouse).  Never null.
std::unique_ptr<IPixelWindow> CreatePixelWindow(const SPixelWindowCreate& create, PixelWindowHandler handler);

// For the main window's poll: when the event belongs to a pixel window,
// hands it to that window's handler and answers true (the event is taken);
// false for every other event.
bool RoutePixelWindowEvent(const SDL_Event& event);

}  // namespace platform
