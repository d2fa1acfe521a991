// SDL's video subsystem, started with the driver chosen once.
#include "platform/video.h"

#include <SDL.h>

namespace platform {

namespace {

bool IsVideoVariableSet(EnvironmentReader get, const char* name) {
  const char* value = get(name);
  return value != nullptr && value[0] != '\0';
}

}  // namespace

std::string ChooseVideoDriver(EnvironmentReader get) {
  if (IsVideoVariableSet(get, "SDL_VIDEODRIVER"))
    return {};
  if (IsVideoVariableSet(get, "WAYLAND_DISPLAY") && IsVideoVariableSet(get, "XDG_RUNTIME_DIR"))
    return {};
  return IsVideoVariableSet(get, "DISPLAY") ? "x11" : "offscreen";
}

bool InitVideo() {
  // Typed text whole: a composition too long for SDL's plain editing event
  // comes as one extended event, and long committed text as several text
  // events, instead of both being cut at 31 bytes.
  SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  const std::string driver = ChooseVideoDriver();
  if (!driver.empty())
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
    return true;
  if (driver.empty() || driver == "offscreen")
    return false;
  // An X display that cannot be reached: nothing can be shown anyway.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

void QuitVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

}  // namespace platform
