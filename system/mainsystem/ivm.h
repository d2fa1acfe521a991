// The virtual machine as the main system drives it: initialise (which loads
// the program and calls back IInitMainSystem::Init), run until it stops, and
// look up the machine's own services by identifier.
#pragma once

#include "base/interface.h"
#include "system/mainsystem/interfaces.h"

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
