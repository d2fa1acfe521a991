// The input the layers read, under a test's control: a pointer, the window's
// active state and the wheel served on a fake main system, and the engine's
// key state set key by key (released again when the driver goes).
#pragma once

#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "interfaces/iwindowservices.h"
#include "parts/core/events.h"
#include "platform/keymap.h"
#include "tests/support/fakemainsystem.h"

namespace partstest {

class CFakeInput final : public IInputDevice, public IWindowActiveState, public IMouseWheel {
public:
  // Serves the three services on the system (which must outlive this).
  explicit CFakeInput(testsupport::CFakeMainSystem& system) {
    system.Serve<IInputDevice>(this);
    system.Serve<IWindowActiveState>(this);
    system.Serve<IMouseWheel>(this);
  }
  ~CFakeInput() override { platform::keymap::ReleaseAllKeys(); }
  CFakeInput(const CFakeInput&) = delete;
  CFakeInput& operator=(const CFakeInput&) = delete;

  bool GetCursorPos(int* px, int* py) override {
    *px = x;
    *py = y;
    return onScreen;
  }
  bool IsActive() override { return active; }
  void Reset() override { up = down = 0; }
  int GetUpCount() override { return up; }
  int GetDownCount() override { return down; }

  static void SetKeys(std::initializer_list<int> keys, bool held) {
    for (int key : keys)
      platform::keymap::SetKeyState(key, held);
  }

  int x = 0;
  int y = 0;
  bool onScreen = true;
  bool active = true;
  int up = 0;
  int down = 0;
};

// Every event it hears as "who:Name(values)", in the order raised; `who`
// is what `name` answers for the sender's parts number ("layer" for events
// of no parts).  Events whose identifier is in `ignored` are left out.
class CEventRecorder final : public partsengine::IEventObserver {
public:
  void OnEvent(partsengine::IEventSender* sender, const partsengine::IEventArgs& args) override {
    const int32_t type = args.GetEventType();
    if (ignored.count(type))
      return;
    partsengine::SEventSource source;
    const bool fromParts = sender && sender->GetEventSource(source);
    std::string text = fromParts ? (name ? name(source.number) : std::to_string(source.number)) : "layer";
    text += ":" + *partsengine::GetEventName(type) + "(";
    const partsengine::MessageValues values = args.ToMessageVariables();
    for (size_t i = 0; i < values.size(); ++i)
      text += (i ? "," : "") + values[i].ToText();
    events.push_back(text + ")");
  }
  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    taken.swap(events);
    return taken;
  }

  std::vector<std::string> events;
  std::set<int32_t> ignored;
  std::function<std::string(int32_t)> name;
};

}  // namespace partstest
