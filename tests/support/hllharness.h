// A bench for native library dispatchers: a page table, a fake machine
// behind GetNativeMachine(), argument records read off a word stack exactly
// as the library-call instruction reads them, and readers for the result.
//
//   hllharness::CHLLHarness h;
//   auto args = h.Args().String("abc").Int(3).RefInt(h.NewIntVariable(7)).Build();
//   qeb43vm::CHLLValue result = h.Call(StringDispatcher, 12, args);
//   EXPECT_EQ(h.ResultText(result), "...");
//
// The harness publishes its page table and fake machine for its lifetime;
// only one harness may exist at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interfaces/imainsystem.h"
#include "tests/support/fakemainsystem.h"
#include "tests/support/pagefixtures.h"
#include "vm/hll/nativemachine.h"
#include "vm/pages/hllvalue.h"
#include "vm/pages/pagetable.h"
#include "vm/program/ainfile.h"

namespace hllharness {

// A variable slot of the script: (page, slot).
struct SSlot {
  int32_t page = -1;
  int32_t slot = 0;
};

class CHLLHarness;

// Builds the argument records of one call.  Each builder pushes the words a
// script pushes for that argument (first argument deepest) and records the
// declared type; Build reads them back from the top as the instruction does.
class CArgBuilder {
public:
  explicit CArgBuilder(CHLLHarness& harness) : m_harness(harness) {}

  CArgBuilder& Int(int32_t value);
  CArgBuilder& Float(float value);
  CArgBuilder& Bool(bool value);
  // A new string page whose reference passes to the argument.
  CArgBuilder& String(const std::string& text);
  // A page argument of any page-holding type (the stack's reference passes
  // to the argument; pass -1 for none).
  CArgBuilder& Page(const qeb43vm::CObjType& type, int32_t page);
  // A two-word reference of the given code (18, 19, 51, 93 ...).
  CArgBuilder& Ref(int32_t code, SSlot slot);
  CArgBuilder& RefInt(SSlot slot) { return Ref(qeb43vm::kTypeRefInt, slot); }
  // A parameter declared with any descriptor and the words to push for it.
  CArgBuilder& Typed(const qeb43vm::CObjType& type, std::vector<int32_t> words);
  // A generic parameter (code 74 or 75) with its words; the kind operand of
  // the call is given to Build.
  CArgBuilder& Generic(int32_t code, std::vector<int32_t> words);

  // The declared function the arguments belong to.
  qeb43vm::SHLLFunction Function() const;
  std::vector<qeb43vm::CHLLArg> Build(int32_t kindOperand = 0);

private:
  CHLLHarness& m_harness;
  std::vector<qeb43vm::CObjType> m_types;
  std::vector<int32_t> m_words;
};

// A main system answering only ITimer, driven by the harness's fields.
// The harness's main system: serves a timer that answers `time`.
class CFakeMainSystem final : public testsupport::CFakeMainSystem, public ITimer {
public:
  CFakeMainSystem() { Serve<ITimer>(this); }
  int GetTime() override { return time; }

  int time = 0;
};

class CHLLHarness final : public qeb43vm::INativeMachine {
public:
  CHLLHarness();
  ~CHLLHarness();
  CHLLHarness(const CHLLHarness&) = delete;
  CHLLHarness& operator=(const CHLLHarness&) = delete;

  qeb43vm::CPageTable& Pages() { return m_pages; }
  pagefixtures::CFakeHeapHost& Host() { return m_host; }
  CArgBuilder Args() { return CArgBuilder(*this); }

  // Pages the test holds one reference to.
  int32_t NewString(const std::string& text);
  int32_t NewIntArray(const std::vector<int32_t>& values);
  int32_t NewStringArray(const std::vector<std::string>& texts);
  int32_t NewEmptyArray(const qeb43vm::CObjType& element);
  // A one-element array page standing for a script variable.
  SSlot NewIntVariable(int32_t value);
  SSlot NewFloatVariable(float value);
  int32_t ReadSlot(SSlot slot) const;
  std::string PageText(int32_t page) const;
  std::vector<std::string> ArrayTexts(int32_t page) const;

  // Calls the dispatcher as the instruction does and hands back its result.
  qeb43vm::CHLLValue Call(qeb43vm::HLLDispatcher dispatcher, int index, std::vector<qeb43vm::CHLLArg>& args);
  std::string ResultText(const qeb43vm::CHLLValue& result) const { return PageText(result.GetPage()); }

  // --- the fake machine (INativeMachine) -------------------------------------
  qeb43vm::CPageTable* GetPageTable() override { return &m_pages; }
  const qeb43vm::CAinFile* GetImage() override { return image; }
  IMainSystem* GetMainSystem() override { return hasMainSystem ? &mainSystem : nullptr; }
  bool PumpMessages() override;
  void ExitGame() override { ++exitCalls; }
  void RestartEngine() override { ++restartCalls; }
  bool IsDebugMode() override { return debugMode; }
  bool ShowVMErrorBox(const std::string& text) override;
  void OpenURL(const std::string& url) override { openedUrls.push_back(url); }
  std::string GetSaveFolderPath() override { return saveFolderPath; }
  std::string GetGameTitle() override { return gameTitle; }
  std::string GetFrameFunctionName(int32_t depth) override;
  bool StartProfiler() override;
  bool StopProfiler() override;
  bool ExistSaveFile(const std::string& name) override;
  bool RemoveSaveFile(const std::string& name) override;
  bool CopySaveFile(const std::string& destination, const std::string& source) override;
  bool ResumeWriteComment(const std::string&, const std::string&, qeb43vm::IVMArray*) override { return false; }
  bool ResumeReadComment(const std::string&, const std::string&, qeb43vm::IVMArray*) override { return false; }
  bool SaveGlobalGroup(const std::string& key, const std::string& file, const std::string& group,
                       int32_t& count) override;
  bool LoadGlobalGroup(const std::string& key, const std::string& file, const std::string& group,
                       int32_t& count) override;
  bool WriteSaveLog(const std::string& key, const std::string& file, const std::string& log) override;
  bool ReadSaveLog(const std::string& key, const std::string& file, std::string& log) override;
  bool RunMethod(int32_t function, int32_t object, std::vector<qeb43vm::CHLLValue>& arguments,
                 qeb43vm::CHLLArg& result) override;

  // State of the fake machine, set and read by tests.
  const qeb43vm::CAinFile* image = nullptr;
  bool hasMainSystem = true;
  CFakeMainSystem mainSystem;
  bool debugMode = false;
  bool pumpResult = true;
  int pumpCalls = 0;
  int exitCalls = 0;
  int restartCalls = 0;
  std::vector<std::string> vmErrorTexts;
  std::vector<std::string> openedUrls;
  std::string saveFolderPath;
  std::string gameTitle;
  std::vector<std::string> frameNames;  // entry 0 is the innermost call
  bool profiling = false;
  std::vector<std::string> saveFiles;
  std::vector<std::string> groupCalls;  // "key|file|group" per machine call (saves)
  std::vector<std::string> groupLoads;  // the same for loads
  std::string savedLog;
  // Method runs: (function, object, argument words) per call; the result
  // handed back is an int of `methodResult`.
  std::vector<std::pair<std::pair<int32_t, int32_t>, std::vector<int32_t>>> methodCalls;
  int32_t methodResult = 0;

private:
  pagefixtures::CFakeHeapHost m_host;
  qeb43vm::CPageTable m_pages;
  qeb43vm::CNativePageTableScope m_tableScope;
  qeb43vm::CNativeMachineScope m_machineScope;
};

}  // namespace hllharness
