// The window's side of the full-screen switch over a platform window.
#include "system/mainwindow/fullscreenwindow.h"

#include "platform/window.h"
#include "system/mainwindow/windowsetting.h"

namespace mainwindow {

void CWindowFullScreenHost::RememberPlacement() {
  if (m_window.IsFullScreen() || m_window.IsMinimized() || !m_window.IsShown())
    return;
  m_window.GetPosition(m_settings.savedLeft, m_settings.savedTop);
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
  if (m_settings.savedLeft >= 0 || m_settings.savedTop >= 0)
    m_window.SetPosition(m_settings.savedLeft, m_settings.savedTop < 0 ? 0 : m_settings.savedTop);
}

void CWindowFullScreenHost::ApplyResizable() { m_window.SetResizable(m_settings.resizable); }

}  // namespace mainwindow
