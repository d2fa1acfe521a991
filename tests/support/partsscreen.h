// What the parts engine reads of the screen through "SystemService" (the
// view size and the display scale), for tests: the services SystemService
// needs of the main system, answered by fakes, a main window of a given
// render size and scale, and the SystemService state over a component
// supplier.  The main system, the pixel engine and the surface factory are
// the caller's (SystemService's start needs the pixel engine).
#pragma once

#include <map>
#include <string>

#include "base/interfaceptr.h"
#include "interfaces/idxoption.h"
#include "interfaces/imainsystem.h"
#include "interfaces/iwindowservices.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/fakemainwindow.h"

namespace testsupport {

// A main window whose display scale a test sets.
class CScaledMainWindow final : public CNullMainWindowOf<common::UncountedInterface<IMainWindow>> {
public:
  float scale = 1.0f;
  float GetScale() override { return scale; }
};

// Services that answer and keep nothing of interest.
class CNullSystemServices final : public IGameVersion,
                                  public IDXOption,
                                  public IWindowSetting,
                                  public IMouseCursorConfig,
                                  public IDisableScreensaver,
                                  public IOpenWeb,
                                  public ISystemVariable {
public:
  void SetVersion(int) override {}
  int GetVersion() override { return 0; }
  bool SetOption(int, int) override { return false; }
  bool GetOption(int type, int* value) override { return type == 0 && (*value = 0, true); }
  bool SetValue(unsigned, int) override { return false; }
  bool GetValue(unsigned, int*) override { return false; }
  bool SetConfig(int, int) override { return false; }
  bool GetConfig(int, int*) override { return false; }
  void SetDisabled(bool) override {}
  bool IsDisabled() override { return false; }
  void OpenURL(const char*) override {}
  void OpenLocalPage(const char*) override {}
  bool Exists(const char*) override { return false; }
  void Set(const char*, const char*) override {}
  const char* Get(const char*) override { return ""; }
  int Count() override { return 0; }
  const char* ValueAt(int) override { return ""; }
  void Erase(const char*) override {}
  bool Exists2(const char*) override { return false; }
  void Set2(const char*, const char*) override {}
  const char* Get2(const char*) override { return ""; }
  int Count2() override { return 0; }
  const char* ValueAt2(int) override { return ""; }
  void Erase2(const char*) override {}
};

// Serves the window and the services above on the main system (the display
// option only when `serveDXOption`: a graphics test serves its own), makes
// it the global main system and starts SystemService, which is then
// initialised; undone by the destructor.
class CSystemServiceRun {
public:
  CSystemServiceRun(CFakeMainSystem& system, IMainWindow* window, bool serveDXOption = true);
  ~CSystemServiceRun();
  CSystemServiceRun(const CSystemServiceRun&) = delete;
  CSystemServiceRun& operator=(const CSystemServiceRun&) = delete;

  bool ready = false;

private:
  CNullSystemServices m_services;
  CFakeIni m_ini;
  CFakePaths m_paths;
  common::CInterfacePtr<IComponentSupplier> m_supplier;
};

// A headless parts screen: the pixel engine, the surface factory, a main
// system with a window of the size and scale, SystemService, and the global
// projection set up for the size.
class CPartsScreen {
public:
  CPartsScreen(int width, int height, float scale = 1.0f);
  ~CPartsScreen();
  CPartsScreen(const CPartsScreen&) = delete;
  CPartsScreen& operator=(const CPartsScreen&) = delete;

  CFakeMainSystem& System() { return m_system; }
  CScaledMainWindow& Window() { return m_window; }
  bool ready = false;

private:
  CFakeMainSystem m_system;
  CScaledMainWindow m_window;
  std::unique_ptr<CSystemServiceRun> m_run;
};

}  // namespace testsupport
