// The machine as native library code sees it.
//
// Dispatchers and argument accessors never hold the interpreter itself: they
// reach the running machine through this interface, which the machine's
// library-call instruction publishes for the length of each call (and which
// tests implement with a fake).  Every operation answers a neutral value
// (false, 0, "") where the machine has nothing to offer, so a library
// function never stops the script on its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class IMainSystem;

namespace qeb43vm {

class CAinFile;
class CHLLArg;
class CHLLValue;
class CPageTable;
class IVMArray;

class INativeMachine {
public:
  virtual CPageTable* GetPageTable() = 0;
  // The loaded program; null before one is loaded.
  virtual const CAinFile* GetImage() = 0;
  // Borrowed; null without a main system.
  virtual IMainSystem* GetMainSystem() = 0;

  // Runs the window's message loop once; false (and the machine is then
  // stopped) when the application must end or restart.
  virtual bool PumpMessages() = 0;
  // Closes the window, clears the running flag so that no further script
  // instruction executes, and leaves the fast state for the slow one.
  virtual void ExitGame() = 0;
  // Asks the main system for a restart (see the "system" library).
  virtual void RestartEngine() = 0;
  virtual bool IsDebugMode() = 0;
  // The machine's error dialog with the call stack; true when the script
  // goes on.
  virtual bool ShowVMErrorBox(const std::string& text) = 0;
  // Hands a web address to the main window's confirmation and browser.
  virtual void OpenURL(const std::string& url) = 0;

  // The save root followed by the "SaveFolder" setting; the "GameName"
  // setting.
  virtual std::string GetSaveFolderPath() = 0;
  virtual std::string GetGameTitle() = 0;
  // Name of the function owning entry `depth` of the local-page stack
  // counted from the top; "" outside the stack.
  virtual std::string GetFrameFunctionName(int32_t depth) = 0;

  // The profiler: false when it already runs (start) or does not (stop).
  virtual bool StartProfiler() = 0;
  virtual bool StopProfiler() = 0;

  // The save store and the machine-state files.
  virtual bool ExistSaveFile(const std::string& name) = 0;
  virtual bool RemoveSaveFile(const std::string& name) = 0;
  virtual bool CopySaveFile(const std::string& destination, const std::string& source) = 0;
  // The comment list of a resume file, from or into an array of strings.
  virtual bool ResumeWriteComment(const std::string& key, const std::string& file, IVMArray* comments) = 0;
  virtual bool ResumeReadComment(const std::string& key, const std::string& file, IVMArray* comments) = 0;
  virtual bool SaveGlobalGroup(const std::string& key, const std::string& file, const std::string& group,
                               int32_t& count) = 0;
  virtual bool LoadGlobalGroup(const std::string& key, const std::string& file, const std::string& group,
                               int32_t& count) = 0;
  virtual bool WriteSaveLog(const std::string& key, const std::string& file, const std::string& log) = 0;
  virtual bool ReadSaveLog(const std::string& key, const std::string& file, std::string& log) = 0;

  // Runs script function `function` as a method of `object` (-1: a plain
  // function) with the arguments, to its end; the result record is empty
  // when the call failed or the function returns nothing.
  virtual bool RunMethod(int32_t function, int32_t object, std::vector<CHLLValue>& arguments, CHLLArg& result) = 0;

protected:
  ~INativeMachine() = default;
};

// The machine whose library call is running (borrowed); null outside one.
INativeMachine* GetNativeMachine();
INativeMachine* SetNativeMachine(INativeMachine* machine);

class CNativeMachineScope {
public:
  explicit CNativeMachineScope(INativeMachine* machine) : m_previous(SetNativeMachine(machine)) {}
  ~CNativeMachineScope() { SetNativeMachine(m_previous); }
  CNativeMachineScope(const CNativeMachineScope&) = delete;
  CNativeMachineScope& operator=(const CNativeMachineScope&) = delete;

private:
  INativeMachine* m_previous;
};

}  // namespace qeb43vm
