// The process's one system object: owns the start-up settings, the debug
// information, the single-instance guard, the main window, the service
// objects, the components with their supplier and plug-in libraries, and the
// virtual machine; drives initialisation, the run loop with its full restart,
// and shutdown.
#pragma once

#include <cstdint>
#include <string>

#include "base/interfaceptr.h"
#include "devtools/debugfile/debugfile.h"
#include "interfaces/imainsystem.h"
#include "interfaces/imainwindow.h"
#include "interfaces/ivm.h"
#include "system/hostapi/singleinstance.h"
#include "system/mainsystem/components.h"
#include "system/mainsystem/inifile.h"
#include "system/mainsystem/paths.h"
#include "system/mainsystem/services.h"

namespace mainsystem {

class CMainSystem final : public IMainSystem, public IInitMainSystem {
public:
  CMainSystem() = default;
  ~CMainSystem() override;
  CMainSystem(const CMainSystem&) = delete;
  CMainSystem& operator=(const CMainSystem&) = delete;

  // IMainSystem
  void* QueryInterface(const SInterfaceId* id) override;
  const char* GetVersionText() override { return m_versionText.c_str(); }
  void ClearFinalizers() override { m_finalizers.Clear(); }
  void RequestRestart() override;
  bool IsRestartRequested() override { return m_restartRequested; }
  void SetSecondFlag(bool value) override { m_secondFlag = value; }
  bool GetSecondFlag() override { return m_secondFlag; }

  // IInitMainSystem: the engine-side start, called by the machine.
  bool Init() override;

  // Command line, settings, folders, single instance, window, first engine
  // start.  False after telling the user why (where anything is told).
  bool Init(uintptr_t instance, const std::string& commandLine);
  bool InitComponents(bool first);
  // Runs the machine, rebuilding the engine side on every restart; the exit
  // code.
  int Run();
  // Safe to call more than once and before the window exists.
  void Shutdown();

  // The command-line step alone (the first step of Init).
  void ApplyCommandLine(const std::string& commandLine);

  // For inspection.
  startup::CIniFile& IniFile() { return m_iniFile; }
  const std::string& GetPluginFolder() const { return m_pluginFolder; }
  bool GetOpenDebugger() const { return m_openDebugger; }
  uintptr_t GetIDEWindow() { return m_ideWnd.GetWindow(); }
  bool IsDebugMode() { return m_debugFile.IsDebugMode(); }
  const CLoadDLL& PluginLibraries() const { return m_loadDLL; }
  // The loaded plug-in libraries, for binding a program's native libraries.
  qeb43vm::IPluginExports* GetPluginExports() { return &m_loadDLL; }
  IComponentSupplier* GetSupplier() const { return m_supplier.Get(); }

private:
  // The single-instance lock of the "BootName"; false after telling why.
  bool TakeInstanceLock();
  bool SetupFolders();
  void DestroyEngineSide();

  win32only::CDualBoot m_dualBoot;
  uintptr_t m_instance = 0;
  startup::CIniFile m_iniFile;
  debugfile::CDebugFile m_debugFile;
  common::CInterfacePtr<IMainWindow> m_mainWindow;
  CTimer m_timer;
  CQeb4xPath m_paths;
  CIDEWnd m_ideWnd;
  std::string m_versionText;
  CLoadDLL m_loadDLL;
  std::string m_pluginFolder;
  CComponentManager m_componentManager;
  common::CInterfacePtr<IComponentSupplier> m_supplier;
  common::CInterfacePtr<IVM> m_machine;
  CSetCallback m_finalizers;
  CGameVersion m_gameVersion;
  bool m_restartRequested = false;
  bool m_secondFlag = false;
  CSystemVariable m_systemVariables;
  bool m_openDebugger = false;
  bool m_timerPeriodRaised = false;
  bool m_debugModeAnswer = false;
};

}  // namespace mainsystem
