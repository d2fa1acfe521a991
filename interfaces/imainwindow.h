// The main window as the main system drives it.  Operations are listed in the
// order the main system uses them over a run.
#pragma once

#include <cstdint>

#include "base/interface.h"
#include "interfaces/imainsystem.h"

class IMainWindow : public IInterface {
public:
  // Reads the window settings, creates and shows the window.
  virtual bool Create(IMainSystem* mainSystem) = 0;
  virtual bool ConnectMouseCursor() = 0;
  virtual void AddDebugMenuItems() = 0;
  virtual void LoadDebugPlugins(bool firstStart, bool openDebugger) = 0;
  virtual bool SetTitle(const char* title) = 0;
  virtual void ReleaseView() = 0;
  virtual void ReleaseDeviceObjects() = 0;
  virtual void CloseDebugPlugins() = 0;
  virtual int GetExitCode() = 0;
  virtual void PrepareRestart() = 0;
  // False once the quit message was seen or a restart is requested.
  virtual bool PumpMessages() = 0;
  virtual bool GetSavedFullScreen() = 0;
  virtual void EnterFullScreen() = 0;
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
