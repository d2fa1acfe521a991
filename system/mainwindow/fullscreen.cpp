// The switch between the framed window and full screen.
#include "system/mainwindow/fullscreen.h"

#include "base/sjis.h"
#include "base/usernotice/usernotice.h"
#include "platform/clock.h"
#include "system/hostapi/displaysetting.h"

namespace mainwindow {

void IFullScreenHost::ReportError(const char* sjisText) { usernotice::Error(sjisText); }

bool CFullScreenController::Enter() {
  if (m_fullScreen)
    return true;
  // The framed placement is saved before anything changes, so a later Leave can put the window
  // back there.
  m_host.RememberPlacement();
  m_host.SuspendDrawing();

  int renderWidth = 0, renderHeight = 0;
  m_host.GetRenderSize(renderWidth, renderHeight);
  int width = 0, height = 0;
  // Asks for a display mode fitting the render size; width and height receive the screen size,
  // which becomes the client size.
  bool entered = m_display.SetFullScreenMode(renderWidth, renderHeight, width, height);
  if (entered) {
    entered = m_host.ApplyFullScreenStyle(true, m_display.IsSwitched());
    // A style failure switches the display mode back, so the framed window is not left in a
    // changed mode.
    if (!entered)
      m_display.RestoreMode();
  }
  if (entered) {
    m_fullScreen = true;
    m_host.SetClientSize(width, height);
    m_host.Place();
  } else {
    m_host.ReportError(SJIS("フルスクリーンへの切り替えに失敗しました").c_str());
  }

  // Drawing resumes after a failed switch too, so the framed window keeps drawing. A failed resume
  // answers false even when the switch happened; in that case "start full screen" is not set.
  if (!m_host.ResumeDrawing()) {
    m_host.ReportError(SJIS("Direct3Dの再構築に失敗しました").c_str());
    return false;
  }
  if (entered)
    m_startFullScreen = true;
  return entered;
}

bool CFullScreenController::Leave() {
  if (!m_fullScreen)
    return true;
  m_host.SuspendDrawing();
  if (!m_display.RestoreMode()) {
    // Still full screen in the switched mode: go on drawing there.
    m_host.ResumeDrawing();
    return false;
  }
  m_fullScreen = false;
  m_host.ApplyFullScreenStyle(false, false);
  m_host.Place();
  // On this failure the window is already framed; only the settings update and the resizable step
  // are skipped.
  if (!m_host.ResumeDrawing())
    return false;
  m_startFullScreen = false;
  m_host.ApplyResizable();
  return true;
}

void CFullScreenController::SetKeepDesktopMode(bool on) {
  m_display.SetMethod(on ? win32only::CDisplaySetting::kDesktopMode : win32only::CDisplaySetting::kModeList);
  if (!m_fullScreen)
    return;
  if (!Leave())
    return;
  // There is a 200 ms pause between leaving and entering again. When Leave fails, nothing is
  // entered again and the window stays full screen.
  platform::Clock().Sleep(200);
  Enter();
}

void CFullScreenController::SuspendMode() {
  // Only the display mode changes; m_fullScreen stays set, so ResumeMode knows to switch the mode
  // back.
  if (m_fullScreen)
    m_display.RestoreMode();
}

bool CFullScreenController::ResumeMode() {
  if (!m_fullScreen)
    return true;
  int renderWidth = 0, renderHeight = 0;
  m_host.GetRenderSize(renderWidth, renderHeight);
  int width = 0, height = 0;
  // The client size is updated only when the mode is set again.
  if (!m_display.SetFullScreenMode(renderWidth, renderHeight, width, height))
    return false;
  m_host.SetClientSize(width, height);
  return true;
}

}  // namespace mainwindow
