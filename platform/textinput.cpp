// Text input through SDL.
#include "platform/textinput.h"

#include <SDL.h>

namespace platform {

namespace {

// m_active is the answer only when SDL video is not initialised; with video, SDL's own state is
// reported.
class CSDLTextInput final : public ITextInput {
public:
  void Start() override {
    m_active = true;
    if (HasVideo())
      SDL_StartTextInput();
  }
  void Stop() override {
    m_active = false;
    if (HasVideo())
      SDL_StopTextInput();
  }
  // With video, SDL's state is the answer, so a change made through SDL elsewhere is still
  // reported.
  bool IsActive() override { return HasVideo() ? SDL_IsTextInputActive() == SDL_TRUE : m_active; }
  void CancelComposition() override {
    if (!HasVideo() || SDL_IsTextInputActive() != SDL_TRUE)
      return;
    // Restarting text input resets the input context, which throws the
    // composition away.
    SDL_StopTextInput();
    SDL_StartTextInput();
  }
  void SetCompositionArea(int x, int y, int width, int height) override {
    if (!HasVideo())
      return;
    SDL_Rect rect{x, y, width, height};
    SDL_SetTextInputRect(&rect);
  }

private:
  // SDL_WasInit returns the subsystems from the mask that are initialised, so nonzero means video
  // is up.
  static bool HasVideo() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
  bool m_active = false;
};

}  // namespace

ITextInput& SystemTextInput() {
  static CSDLTextInput input;
  return input;
}

}  // namespace platform
