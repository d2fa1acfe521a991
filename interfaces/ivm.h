// The virtual machine as the main system drives it: initialise (which loads
// the program and calls back IInitMainSystem::Init), run until it stops, and
// look up the machine's own services by identifier.
#pragma once

#include <cstdint>

#include "base/interface.h"
#include "interfaces/imainsystem.h"

class IVM : public IInterface {
public:
  virtual bool Initialize(IMainSystem* mainSystem, IInitMainSystem* initMainSystem) = 0;
  // Runs until the machine stops; always true.
  virtual bool Run() = 0;
  virtual bool RunUntilMessageCall() = 0;
  // Borrowed answers, null for an identifier the machine does not serve.
  virtual void* QueryInterface(const SInterfaceId* id) = 0;
};

// The machine's view of the program's messages.
class IVMGameMsg {
public:
  virtual int GetMessageCount() = 0;

protected:
  ~IVMGameMsg() = default;
};

TAZRE_INTERFACE_ID(IVM, "{F40C5955-DB84-4024-8A98-DFC301D75C89}");
TAZRE_INTERFACE_ID(IVMGameMsg, "{87BCFA9C-1BD0-4D1C-B07A-F0F2954CAB81}");

namespace qeb43vm {

// The process's one machine, made and held by the machine's services
// (vm/vmservices).  CreateJaffaVM replaces it by a new one (the old one is
// released) and gives it the instance handle; always true.
bool CreateJaffaVM(uintptr_t instance);
// The process's machine, borrowed; null before the first CreateJaffaVM or
// after ReleaseJaffaVM.
IVM* GetVM();
// Drops the process's reference (restart and shutdown).
void ReleaseJaffaVM();

}  // namespace qeb43vm
