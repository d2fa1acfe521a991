// The process's virtual machine as the main system makes and drops it.
#pragma once

#include <cstdint>
#include <functional>

#include "interfaces/ivm.h"

namespace mainsystem {

// Replaces the process's machine with a new one; true when one results.
bool CreateMachine(uintptr_t instance);
// The machine with one new reference (null when there is none).
IVM* GetMachine();
void ReleaseMachine();

// The machine CreateMachine makes: tests install fakes; an empty function
// restores the script machine.
void SetMachineFactory(std::function<IVM*()> factory);

}  // namespace mainsystem
