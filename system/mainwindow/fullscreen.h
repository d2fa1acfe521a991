// The switch between the framed window and full screen.
//
// The controller owns the order of the steps; the window does each step
// through IFullScreenHost, and the display mode changes through
// win32only::CDisplaySetting.  Drawing is suspended for the length of each
// switch.  The "start full screen" setting is set only by a switch to full
// screen that happened and cleared by a switch back, so a failed switch never
// makes the next start come up full screen.
#pragma once

namespace win32only {
class CDisplaySetting;
}

namespace mainwindow {

class IFullScreenHost {
public:
  virtual ~IFullScreenHost() = default;

  // Saves the framed window's position and client size (when it is framed,
  // shown and not minimised) for the next placement with the saved rectangle.
  virtual void RememberPlacement() = 0;
  // Clears "drawing enabled", suspends the main view and releases its frame
  // objects and the device objects.
  virtual void SuspendDrawing() = 0;
  // Restores the device objects; false when that fails (drawing then stays
  // disabled).  Otherwise resumes the view and enables drawing.
  virtual bool ResumeDrawing() = 0;
  virtual void GetRenderSize(int& width, int& height) = 0;
  // Stores the client size and hands it to the main view.
  virtual void SetClientSize(int width, int height) = 0;
  // On: the window covers the screen without frame or menu; with
  // modeSwitched the display mode was changed for it.  Off: the framed window.
  virtual bool ApplyFullScreenStyle(bool on, bool modeSwitched) = 0;
  // Places the window: full screen at (0, 0) with the client size, framed
  // with the saved rectangle.
  virtual void Place() = 0;
  // Applies the "resizable" setting to the framed window.
  virtual void ApplyResizable() = 0;
  // Shows an error to the user (Shift-JIS text).
  virtual void ReportError(const char* sjisText);
};

class CFullScreenController {
public:
  // startFullScreen is the settings record's "start full screen".
  CFullScreenController(IFullScreenHost& host, win32only::CDisplaySetting& display, bool& startFullScreen)
      : m_host(host), m_display(display), m_startFullScreen(startFullScreen) {}

  // True when the window is full screen afterwards, with drawing resumed.
  // A failed mode switch or style change is reported and answers false; the
  // window stays framed and "start full screen" is untouched.
  bool Enter();
  // True when the window is framed afterwards.  When the display mode cannot
  // be restored the window stays full screen, drawing resumes and the answer
  // is false.
  bool Leave();
  bool IsFullScreen() const { return m_fullScreen; }

  // Keep desktop mode (window-setting 0) changed: the display switches by
  // method 2 (on) or 0 (off); a full-screen window leaves and re-enters so
  // the change takes effect.
  void SetKeepDesktopMode(bool on);

  // Display mode off and on again while full screen (minimise and restore).
  void SuspendMode();
  bool ResumeMode();

private:
  IFullScreenHost& m_host;
  win32only::CDisplaySetting& m_display;
  bool& m_startFullScreen;
  bool m_fullScreen = false;
};

}  // namespace mainwindow
