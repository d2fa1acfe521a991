#include "system/mainsystem/machine.h"

#include "base/interfaceptr.h"
#include "vm/machine/jaffavm.h"
#include "vm/vmservices/vmservices.h"

namespace {

std::function<IVM*()>& Factory() {
  static std::function<IVM*()> factory;
  return factory;
}

// A fake machine from a test; the script machine lives in the machine
// services' own holder.
common::CInterfacePtr<IVM>& FakeMachine() {
  static common::CInterfacePtr<IVM> machine;
  return machine;
}

}  // namespace

namespace qeb43vm {

bool CreateMachine(uintptr_t instance) {
  ReleaseMachine();
  if (Factory()) {
    IVM* machine = Factory()();
    FakeMachine().Attach(machine);
    return machine != nullptr;
  }
  return CreateJaffaVM(instance);
}

IVM* GetMachine() {
  IVM* machine = FakeMachine().IsNotNull() ? FakeMachine().Get() : static_cast<IVM*>(GetJaffaVM());
  if (machine)
    machine->AddRef();
  return machine;
}

void ReleaseMachine() {
  FakeMachine().Release();
  ReleaseJaffaVM();
}

}  // namespace qeb43vm

namespace mainsystem {

void SetMachineFactory(std::function<IVM*()> factory) { Factory() = std::move(factory); }

}  // namespace mainsystem
