// The window's side of the full-screen switch over a platform window: the
// style is the window's full-screen flag (the desktop's mode, or the
// exclusive full screen a display-mode switch left it in), and the framed
// placement is the settings record's saved rectangle.  Drawing is suspended
// and resumed through the owner's hooks.
#pragma once

#include <functional>

#include "system/mainwindow/fullscreen.h"

namespace platform {
class IWindow;
}

namespace mainwindow {

struct SWindowSettings;

class CWindowFullScreenHost final : public IFullScreenHost {
public:
  struct SHooks {
    std::function<void()> suspendDrawing;
    std::function<bool()> resumeDrawing;  // false: the device could not be restored
    std::function<void(int&, int&)> renderSize;
    std::function<void(int, int)> clientSize;  // the new client size for the view
  };

  CWindowFullScreenHost(platform::IWindow& window, SWindowSettings& settings, SHooks hooks)
      : m_window(window), m_settings(settings), m_hooks(std::move(hooks)) {}

  void RememberPlacement() override;
  void SuspendDrawing() override;
  bool ResumeDrawing() override;
  void GetRenderSize(int& width, int& height) override;
  void SetClientSize(int width, int height) override;
  bool ApplyFullScreenStyle(bool on, bool modeSwitched) override;
  void Place() override;
  void ApplyResizable() override;

private:
  platform::IWindow& m_window;
  SWindowSettings& m_settings;
  SHooks m_hooks;
};

}  // namespace mainwindow
