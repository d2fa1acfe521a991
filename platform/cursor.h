// Showing and hiding the system mouse cursor over the game window.
#pragma once

namespace platform {

class ICursorDisplay {
public:
  // Shows or hides the cursor.  The caller calls it only when its own
  // shown state changes, so a call always changes what the player sees.
  virtual void SetVisible(bool visible) = 0;
  virtual ~ICursorDisplay() = default;
};

// The SDL cursor (SDL_ShowCursor).  Without SDL video nothing happens.
ICursorDisplay& SystemCursorDisplay();

// A display that only counts, for tests: the counter moves as Windows'
// display counter does (+1 per show, -1 per hide) and the calls are tallied.
class CCountingCursorDisplay final : public ICursorDisplay {
public:
  void SetVisible(bool visible) override {
    counter += visible ? 1 : -1;
    ++calls;
  }
  bool IsVisible() const { return counter >= 0; }

  int counter = 0;
  int calls = 0;
};

}  // namespace platform
