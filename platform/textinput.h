// The system's text input and input method over SDL: turning it on and off
// and telling it where the text being composed is drawn.  Committed and
// composed text arrive as window events (platform/events.h).
//
// SDL offers no control of the input method's font, no candidate list and
// no switch for the input method apart from text input as a whole; the
// composition area's height stands in for the font size.
#pragma once

#include <string>
#include <vector>

namespace platform {

class ITextInput {
public:
  virtual ~ITextInput() = default;
  // Turns text input (and the input method) on.
  virtual void Start() = 0;
  // Turns it off; a composition in progress is dropped.
  virtual void Stop() = 0;
  virtual bool IsActive() = 0;
  // Drops a composition in progress and leaves text input on, so typed
  // characters keep arriving.
  virtual void CancelComposition() = 0;
  // Where the composition is drawn, in client coordinates.
  virtual void SetCompositionArea(int x, int y, int width, int height) = 0;
};

// SDL's text input.  Without SDL video, only the on/off state is kept.
ITextInput& SystemTextInput();

// A text input that records what it was asked, for tests.
class CRecordingTextInput final : public ITextInput {
public:
  struct SArea {
    int x, y, width, height;
  };
  void Start() override { active = true; }
  void Stop() override {
    active = false;
    ++stops;
  }
  bool IsActive() override { return active; }
  void CancelComposition() override { ++cancels; }
  void SetCompositionArea(int x, int y, int width, int height) override { areas.push_back({x, y, width, height}); }

  bool active = false;
  int stops = 0;
  int cancels = 0;
  std::vector<SArea> areas;
};

}  // namespace platform
