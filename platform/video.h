// The one way into SDL's video subsystem.  Every part of this layer that
// needs video (windows, displays, the clipboard) starts it here, so the video
// driver is chosen once, by one rule, before SDL probes anything:
//   - SDL_VIDEODRIVER set in the environment: SDL's own choice stands;
//   - a Wayland display that can be reached (WAYLAND_DISPLAY and
//     XDG_RUNTIME_DIR both set): SDL's own order;
//   - otherwise X11 when DISPLAY is set, else the offscreen driver (nothing
//     can be shown, and probing a Wayland compositor that cannot be there
//     only prints the Wayland library's complaints).
// When the chosen driver cannot start, the offscreen driver is tried.
// Text input is asked for whole (SDL's extended text): a long composition
// arrives in one SDL_TEXTEDITING_EXT event, long committed text in several
// SDL_TEXTINPUT events.
#pragma once

#include <cstdlib>
#include <string>

namespace platform {

// The driver the rule above picks for an environment read through `get`
// (nullptr or "" for an unset variable); empty: leave the choice to SDL.
using EnvironmentReader = char* (*)(const char* name);
std::string ChooseVideoDriver(EnvironmentReader get = &std::getenv);

// Starts (or takes one more reference on) SDL's video subsystem; false when
// no driver can start.  Each success is balanced by QuitVideo.
bool InitVideo();
void QuitVideo();

}  // namespace platform
