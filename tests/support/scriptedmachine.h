// A machine for tests of the main system: it runs the engine-side start
// like the real one and lets the test act in each run through its script.
// Made by the main system's machine factory:
//
//   testsupport::CScriptedMachine::SScript script;
//   mainsystem::SetMachineFactory([&script] { return new testsupport::CScriptedMachine(script); });
//   script.onRun = [](IMainSystem* system, int run) { ... };
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/interface.h"
#include "interfaces/imainsystem.h"
#include "interfaces/ivm.h"

namespace testsupport {

class CScriptedMachine final : public common::SuicideRefCounter<IVM> {
public:
  struct SScript {
    int runs = 0;  // counts the runs, from 1
    std::function<void(IMainSystem*, int run)> onRun;
    bool failInitialize = false;
    int messageCount = 3;  // what the game-message interface answers
    // When set, "fake initialize" and "fake run <n>" are appended.
    std::vector<std::string>* log = nullptr;
  };
  explicit CScriptedMachine(SScript& script) : m_script(script), m_gameMsg(script) {}

  bool Initialize(IMainSystem* mainSystem, IInitMainSystem* init) override {
    m_mainSystem = mainSystem;
    if (m_script.log)
      m_script.log->push_back("fake initialize");
    if (m_script.failInitialize)
      return false;
    return init->Init();
  }
  bool Run() override {
    const int run = ++m_script.runs;
    if (m_script.log)
      m_script.log->push_back("fake run " + std::to_string(run));
    if (m_script.onRun)
      m_script.onRun(m_mainSystem, run);
    return true;
  }
  bool RunUntilMessageCall() override { return true; }
  void* QueryInterface(const SInterfaceId* id) override {
    return *id == mainsystem::kGameMsgId ? static_cast<IVMGameMsg*>(&m_gameMsg) : nullptr;
  }

private:
  class CGameMsg final : public IVMGameMsg {
  public:
    explicit CGameMsg(SScript& script) : m_script(script) {}
    int GetMessageCount() override { return m_script.messageCount; }

  private:
    SScript& m_script;
  };
  SScript& m_script;
  IMainSystem* m_mainSystem = nullptr;
  CGameMsg m_gameMsg;
};

}  // namespace testsupport
