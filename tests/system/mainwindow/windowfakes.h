// Fakes of the main system's services for the main window's tests: the
// start-up settings, the debug mode, the folders and a main system that
// answers the window's own services first (when a window is set), then its
// table.
#pragma once

#include <string>

#include "base/sjis.h"
#include "interfaces/imainsystem.h"
#include "interfaces/imainwindow.h"

namespace windowfakes {

// Fake start-up settings: a test can change only the game name and the joypad flag, and every
// other answer is fixed, with a 1280 by 720 view and sub view.
class CFakeIni final : public IQeb40Ini2 {
public:
  std::string gameName = SJIS("テストゲーム");
  bool useJoypad = false;
  int GetIniFileVersion() override { return 1; }
  const char* GetGameName() override { return gameName.c_str(); }
  const char* GetRegName() override { return "test"; }
  const char* GetCodeName() override { return "code.ain"; }
  const char* GetDLLFolderName() override { return ""; }
  // Answers null for every index, so no extra library is named to load.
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

// All three folder answers come from the one gameFolder string, so a test sets it once for the
// game folder, the second game folder and the save root.
class CFakePaths final : public IQeb4xPath {
public:
  std::string gameFolder;
  const char* GetGameFolder() override { return gameFolder.c_str(); }
  const char* GetGameFolder2() override { return gameFolder.c_str(); }
  const char* GetSaveRoot() override { return gameFolder.c_str(); }
};

// QueryInterface asks the window's QueryService first, so a window set by a test can answer any
// id, even the three fake services held here. The fixed table is used only when no window is set
// or the window returns null, and any other id gets null.
class CFakeMainSystem final : public IMainSystem {
public:
  CFakeIni ini;
  CFakeDebugMode debugMode;
  CFakePaths paths;
  IMainWindow* window = nullptr;
  // Clearing hasIni makes the settings id answer null, while debug mode and the folders still
  // answer.
  bool hasIni = true;
  bool restartRequested = false;
  // Counts the calls to ClearFinalizers, so a test can check how many times the window cleared
  // them.
  int finalizersCleared = 0;

  void* QueryInterface(const SInterfaceId* id) override {
    if (window != nullptr) {
      if (void* answer = window->QueryService(id))
        return answer;
    }
    if (*id == common::InterfaceIdOf<IQeb40Ini2>())
      return hasIni ? static_cast<IQeb40Ini2*>(&ini) : nullptr;
    if (*id == common::InterfaceIdOf<IDebugMode>())
      return static_cast<IDebugMode*>(&debugMode);
    if (*id == common::InterfaceIdOf<IQeb4xPath>())
      return static_cast<IQeb4xPath*>(&paths);
    return nullptr;
  }
  const char* GetVersionText() override { return "1.02"; }
  void ClearFinalizers() override { ++finalizersCleared; }
  void RequestRestart() override { restartRequested = true; }
  bool IsRestartRequested() override { return restartRequested; }
  void SetSecondFlag(bool) override {}
  bool GetSecondFlag() override { return false; }
};

}  // namespace windowfakes
