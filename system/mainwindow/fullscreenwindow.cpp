// The window's side of the full-screen switch over a platform window.
#include "system/mainwindow/fullscreenwindow.h"

#include "platform/window.h"
#include "system/mainwindow/windowsetting.h"

namespace mainwindow {

namespace {

// The frame's left and top: what lies between the window rectangle's corner
// and the client area's.
void FrameOrigin(const platform::IWindow& window, int& left, int& top) {
  int right = 0, bottom = 0;
  window.GetFrameExtents(left, top, right, bottom);
}

}  // namespace

void CWindowFullScreenHost::RememberPlacement() {
  if (m_window.IsFullScreen() || m_window.IsMinimized() || !m_window.IsShown())
    return;
  int frameLeft = 0, frameTop = 0;
  FrameOrigin(m_window, frameLeft, frameTop);
  m_window.GetPosition(m_settings.savedLeft, m_settings.savedTop);
  m_settings.savedLeft -= frameLeft;
  m_settings.savedTop -= frameTop;
  m_window.GetClientSize(m_settings.savedClientWidth, m_settings.savedClientHeight);
}

void CWindowFullScreenHost::SuspendDrawing() {
  if (m_hooks.suspendDrawing)
    m_hooks.suspendDrawing();
}

bool CWindowFullScreenHost::ResumeDrawing() { return !m_hooks.resumeDrawing || m_hooks.resumeDrawing(); }

void CWindowFullScreenHost::GetRenderSize(int& width, int& height) {
  if (m_hooks.renderSize) {
    m_hooks.renderSize(width, height);
    return;
  }
  m_window.GetClientSize(width, height);
}

void CWindowFullScreenHost::SetClientSize(int width, int height) {
  if (m_hooks.clientSize)
    m_hooks.clientSize(width, height);
}

bool CWindowFullScreenHost::ApplyFullScreenStyle(bool on, bool modeSwitched) {
  // A display-mode switch put the window in exclusive full screen already;
  // asking for the desktop's full screen now would undo the mode.
  if (on && modeSwitched)
    return true;
  return m_window.SetFullScreen(on);
}

void CWindowFullScreenHost::Place() {
  if (m_window.IsFullScreen())
    return;
  if (m_settings.savedClientWidth > 0 && m_settings.savedClientHeight > 0)
    m_window.SetClientSize(m_settings.savedClientWidth, m_settings.savedClientHeight);
  if (m_settings.savedLeft >= 0 || m_settings.savedTop >= 0) {
    int frameLeft = 0, frameTop = 0;
    FrameOrigin(m_window, frameLeft, frameTop);
    m_window.SetPosition(m_settings.savedLeft + frameLeft,
                         (m_settings.savedTop < 0 ? 0 : m_settings.savedTop) + frameTop);
  }
}

void CWindowFullScreenHost::ApplyResizable() { m_window.SetResizable(m_settings.resizable); }

}  // namespace mainwindow
