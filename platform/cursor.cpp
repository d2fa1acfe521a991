// The system mouse cursor through SDL.
#include "platform/cursor.h"

#include <SDL.h>

namespace platform {

namespace {

class CSDLCursorDisplay final : public ICursorDisplay {
public:
  void SetVisible(bool visible) override {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
      return;
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  }
};

}  // namespace

ICursorDisplay& SystemCursorDisplay() {
  static CSDLCursorDisplay display;
  return display;
}

}  // namespace platform
