// The engine-side start: what the main system runs once the machine has
// loaded the program (IInitMainSystem::Init), one list of steps in order.
#pragma once

class IMainSystem;
class IVM;

namespace mainsystem {

struct SEngineStartContext {
  bool debugMode = false;
  IVM* machine = nullptr;             // borrowed; asked for the program's message count
  IMainSystem* mainSystem = nullptr;  // borrowed
  int messageCount = 0;               // filled by the step that asks the machine
};

// Runs every step in order, logging "start <name>" for each named step; at
// the first that fails shows its message (where it has one) and answers
// false.
bool RunEngineStart(SEngineStartContext& context);

}  // namespace mainsystem
