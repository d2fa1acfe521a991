// One configurable main system for tests.  It answers the services a test
// gives it (Serve), asks a main window first and another main system last
// when they are set, and records what components ask of it (restart
// requests, finalizer clears, the second flag).  Built with kWithSettings it
// also serves start-up settings, a debug mode and folders of its own, which
// a test adjusts through `ini`, `debugMode` and `paths`, and its version text
// is "1.02".
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/sjis.h"
#include "interfaces/imainsystem.h"
#include "interfaces/imainwindow.h"

namespace testsupport {

class CFakeIni final : public IQeb40Ini2 {
public:
  std::string gameName = SJIS("テストゲーム");
  std::string regName = "test";
  bool useJoypad = false;
  int GetIniFileVersion() override { return 1; }
  const char* GetGameName() override { return gameName.c_str(); }
  const char* GetRegName() override { return regName.c_str(); }
  const char* GetCodeName() override { return "code.ain"; }
  const char* GetDLLFolderName() override { return ""; }
  const char* GetLoadDLL(int) override { return nullptr; }
  const char* GetSaveFolder() override { return "SaveData"; }
  bool GetUseJoypad() override { return useJoypad; }
  int GetViewWidth() override { return 1280; }
  int GetViewHeight() override { return 720; }
  int GetSubViewWidth() override { return 1280; }
  int GetSubViewHeight() override { return 720; }
};

class CFakeDebugMode final : public IDebugMode {
public:
  bool debug = false;
  bool IsDebugMode() override { return debug; }
};

class CFakePaths final : public IQeb4xPath {
public:
  std::string gameFolder;
  const char* GetGameFolder() override { return gameFolder.c_str(); }
  const char* GetGameFolder2() override { return gameFolder.c_str(); }
  const char* GetSaveRoot() override { return gameFolder.c_str(); }
};

class CFakeMainSystem : public IMainSystem {
public:
  enum EServices { kNothing, kWithSettings };
  explicit CFakeMainSystem(EServices services = kNothing);
  CFakeMainSystem(const CFakeMainSystem&) = delete;
  CFakeMainSystem& operator=(const CFakeMainSystem&) = delete;

  // Answers `service` for I's identifier (replacing an earlier answer).
  template <class I>
  void Serve(I* service) {
    Serve(common::InterfaceIdOf<I>(), [service]() -> void* { return service; });
  }
  // Answers whatever `answer` gives at each query (null: not served now).
  void Serve(const SInterfaceId& id, std::function<void*()> answer);
  template <class I>
  void Withhold() {
    Withhold(common::InterfaceIdOf<I>());
  }
  void Withhold(const SInterfaceId& id);

  // IMainSystem
  void* QueryInterface(const SInterfaceId* id) override;
  const char* GetVersionText() override { return versionText.c_str(); }
  void ClearFinalizers() override { ++finalizersCleared; }
  void RequestRestart() override {
    restartRequested = true;
    ++restartRequests;
  }
  bool IsRestartRequested() override { return restartRequested; }
  void SetSecondFlag(bool value) override { secondFlag = value; }
  bool GetSecondFlag() override { return secondFlag; }

  IMainWindow* window = nullptr;    // asked first, through its own service lookup
  IMainSystem* fallback = nullptr;  // asked for what this one does not serve
  std::string versionText;
  bool restartRequested = false;
  int restartRequests = 0;
  int finalizersCleared = 0;
  bool secondFlag = false;

  // Served with kWithSettings.
  CFakeIni ini;
  CFakeDebugMode debugMode;
  CFakePaths paths;

private:
  std::vector<std::pair<SInterfaceId, std::function<void*()>>> m_services;
};

}  // namespace testsupport
