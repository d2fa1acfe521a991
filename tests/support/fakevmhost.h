// A fake main system for machine tests: answers every host interface the
// machine asks for, counts window polls (and says "quit" after a set number),
// and builds machines from assembler source with the required script
// functions already declared.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "base/interfaceptr.h"
#include "devtools/debugfile/debugfile.h"
#include "interfaces/imainsystem.h"
#include "interfaces/iwindowservices.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/tempfolder.h"
#include "vm/machine/jaffavm.h"

namespace fakevmhost {

class CFakeVMHost final : public testsupport::CFakeMainSystem,
                          public IInitMainSystem,
                          public IWinMsg,
                          public IShutdown,
                          public IQeb4xPath,
                          public IQeb40Ini2,
                          public IDebugMode,
                          public IGameVersion {
public:
  // Makes a private game folder under the test temporary folder and makes it
  // the process's game folder while the host lives.
  CFakeVMHost();
  ~CFakeVMHost() override;

  // --- knobs -----------------------------------------------------------------
  // PumpMessages answers false from this call on (1-based); 0 never.
  int quitAtPoll = 1000;
  bool debugMode = false;
  bool initResult = true;
  std::set<std::string> missing;  // interface names left unanswered: "IWinMsg", "IDebugMode" ...

  // --- observations ----------------------------------------------------------
  int polls = 0;
  // Called at every poll, before the answer.
  std::function<void()> onPoll;
  int initCalls = 0;
  int shutdowns = 0;
  int gameVersion = -1;
  // Code offsets reached; filled by a trace callback set with TraceInto.
  const std::filesystem::path& GameFolder() const { return m_folder; }
  void SetCodeName(const std::string& name) { m_codeName = name; }

  // IInitMainSystem
  bool Init() override {
    ++initCalls;
    return initResult;
  }
  // IWinMsg
  bool PumpMessages() override {
    ++polls;
    if (onPoll)
      onPoll();
    return quitAtPoll == 0 || polls < quitAtPoll;
  }
  // IShutdown
  void Shutdown() override { ++shutdowns; }
  // IQeb4xPath
  const char* GetGameFolder() override { return m_folderText.c_str(); }
  const char* GetGameFolder2() override { return m_folderText.c_str(); }
  const char* GetSaveRoot() override { return m_folderText.c_str(); }
  // IQeb40Ini2
  int GetIniFileVersion() override { return 1; }
  const char* GetGameName() override { return "test"; }
  const char* GetRegName() override { return "test"; }
  const char* GetCodeName() override { return m_codeName.c_str(); }
  const char* GetDLLFolderName() override { return ""; }
  const char* GetLoadDLL(int) override { return nullptr; }
  const char* GetSaveFolder() override { return "SaveData"; }
  bool GetUseJoypad() override { return false; }
  int GetViewWidth() override { return 1280; }
  int GetViewHeight() override { return 720; }
  int GetSubViewWidth() override { return 1280; }
  int GetSubViewHeight() override { return 720; }
  // IDebugMode; IDebugFile is an empty debug-information file
  bool IsDebugMode() override { return debugMode; }
  // IGameVersion
  void SetVersion(int version) override { gameVersion = version; }
  int GetVersion() override { return gameVersion; }

private:
  testsupport::CTempFolder m_temp{"tazre-vm"};
  std::filesystem::path m_folder;
  std::string m_folderText;
  std::string m_codeName;
  std::string m_savedGameFolder;
  debugfile::CDebugFile m_debugFile;
};

// The three functions every program must declare, as assembler source.
const char* RequiredFunctionsSource();

// The "system" and "Qeb43VM" libraries with every function in the engine's
// order, as assembler source.
const char* SystemLibrariesSource();

// Assembles `source` with the required functions in front and writes it as
// the host's "code.ain"; false with the reason in `error`.
bool WriteProgram(CFakeVMHost& host, const std::string& source, std::string& error);

// Assembles `source` (the required functions are added in front), writes it
// as "code.ain" into the host's game folder and initialises a new machine
// under the host.  Null with the reason in `error` when assembling fails;
// a machine whose Initialize failed is returned with `initialized` false.
common::CInterfacePtr<qeb43vm::CJaffaVM> MakeMachine(CFakeVMHost& host, const std::string& source, std::string& error,
                                                     bool* initialized = nullptr);

// Runs at most `limit` instructions; returns the number run.
int64_t RunSteps(qeb43vm::CJaffaVM& vm, int64_t limit = 1000000);

// Globals by name; false when there is no such global of that kind.
bool GlobalInt(qeb43vm::CJaffaVM& vm, const std::string& name, int32_t& value);
bool GlobalFloat(qeb43vm::CJaffaVM& vm, const std::string& name, float& value);
bool GlobalString(qeb43vm::CJaffaVM& vm, const std::string& name, std::string& value);

// Records the code offset of every executed instruction.
class CTraceRecorder final : public qeb43vm::IVMTraceCallback {
public:
  bool OnTrace(int32_t codeOffset) override {
    offsets.push_back(codeOffset);
    return true;
  }
  std::vector<int32_t> offsets;
};

}  // namespace fakevmhost
