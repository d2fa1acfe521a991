// Plain text on the system clipboard through SDL.
#include "platform/clipboard.h"

#include <SDL.h>

#include <mutex>

#include "platform/video.h"

namespace platform {

namespace {

bool VideoReady() {
  static std::once_flag once;
  static bool ready = false;
  // The subsystem is kept for the process: leaving it would drop what this
  // process put on the clipboard.
  std::call_once(once, [] { ready = SDL_WasInit(SDL_INIT_VIDEO) != 0 || InitVideo(); });
  return ready || SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

}  // namespace

bool SetClipboardText(const std::string& utf8) { return VideoReady() && SDL_SetClipboardText(utf8.c_str()) == 0; }

bool GetClipboardText(std::string& utf8) {
  utf8.clear();
  if (!VideoReady() || !SDL_HasClipboardText())
    return false;
  char* text = SDL_GetClipboardText();
  if (text == nullptr)
    return false;
  utf8 = text;
  SDL_free(text);
  return !utf8.empty();
}

}  // namespace platform
