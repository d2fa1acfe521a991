// The main window as the main system, the components and the script
// libraries drive it.  Operations are listed in the order of the window's
// own table: creation and the run first, then the picture's sizes, full
// screen and placement, then the service lookup.
//
// Sizes: the window view size is the base view size (1280 by 720) times the
// display scale, rounded down; the render size is the size the frame is
// rendered at (the window view size, the client size while auto-fit is on,
// or what SetRenderSize gave).  Positions are the window rectangle's, frame
// included, on the desktop.
#pragma once

#include <cstdint>

#include "base/interface.h"
#include "interfaces/imainsystem.h"

class IMainWindow : public IInterface {
public:
  // ---- the run ---------------------------------------------------------------
  // Reads the window settings, creates and shows the window.
  virtual bool Create(IMainSystem* mainSystem) = 0;
  // Connects the input library's cursor object; always true.
  virtual bool ConnectMouseCursor() = 0;
  virtual void AddDebugMenuItems() = 0;
  virtual void LoadDebugPlugins(bool rebuildMenu, bool openDebugger) = 0;
  // False without a window.
  virtual bool SetTitle(const char* title) = 0;
  // Saves the stores that must survive the end of the program.
  virtual void SaveOnExit() = 0;
  // Releases the main view's graphics objects and the graphics engine.
  virtual void ReleaseView() = 0;
  virtual void ReleaseDeviceObjects() = 0;
  virtual void CloseDebugPlugins() = 0;
  virtual int GetExitCode() = 0;
  virtual void PrepareRestart() = 0;
  // False once the quit message was seen or a restart is requested.
  virtual bool PumpMessages() = 0;
  // An opaque handle of the window; 0 before Create.
  virtual uintptr_t GetHandle() = 0;
  // Un-minimises, leaves full screen and places the window anew; true.
  virtual bool ResetPlacement() = 0;
  virtual bool IsActive() = 0;
  // Draws and presents one frame; whether the whole frame succeeded.
  virtual bool Draw() = 0;

  // ---- sizes and placement -----------------------------------------------------
  virtual int GetWindowViewWidth() = 0;
  virtual int GetWindowViewHeight() = 0;
  virtual int GetRenderWidth() = 0;
  virtual int GetRenderHeight() = 0;
  // Renders at this size from now on and places the window for it; the
  // placement's result (0 placed, 1 placed at the base view size, 2 does not
  // fit the screen, 3 no window).
  virtual int SetRenderSize(int width, int height) = 0;
  // The display scale, kept within 0.1 to 1.0; the window is resized.
  virtual void SetScale(float scale) = 0;
  virtual float GetScale() = 0;
  // Ignored in full screen.
  virtual void Move(int x, int y) = 0;
  // 0 when the position cannot be read.
  virtual int GetLeft() = 0;
  virtual int GetTop() = 0;
  virtual bool GetSavedFullScreen() = 0;
  virtual bool IsFullScreen() = 0;
  virtual bool EnterFullScreen() = 0;
  virtual bool LeaveFullScreen() = 0;
  // While on, the render size follows the client size.
  virtual void SetAutoFit(bool on) = 0;
  virtual bool GetAutoFit() = 0;
  // Saves the rectangle (view pixels) of the current picture as a BMP file
  // at the engine path; false for a width or height below 1 or a failure.
  virtual bool SaveScreenshot(const char* path, int x, int y, int width, int height) = 0;
  virtual void SetResizable(bool on) = 0;
  virtual bool IsResizable() = 0;

  // ---- services ------------------------------------------------------------------
  // The window's own service lookup, asked before the main system's table.
  virtual void* QueryService(const SInterfaceId* id) = 0;
  virtual void DeleteWindowSettingFile() = 0;
};

TAZRE_INTERFACE_ID(IMainWindow, "{860DCAD5-DE1F-4B97-A27A-14FFF74A0CF5}");

namespace mainwindow {

// The process's main window with one reference (defined with the window, in
// system/mainwindow).  Null when it cannot be made.
IMainWindow* CreateMainWindow(uintptr_t instance);

}  // namespace mainwindow
