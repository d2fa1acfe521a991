#include "system/mainsystem/machine.h"

#include "base/interfaceptr.h"

namespace mainsystem {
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

bool CreateMachine(uintptr_t instance) {
  ReleaseMachine();
  if (Factory()) {
    IVM* machine = Factory()();
    FakeMachine().Attach(machine);
    return machine != nullptr;
  }
  return qeb43vm::CreateJaffaVM(instance);
}

IVM* GetMachine() {
  IVM* machine = FakeMachine().IsNotNull() ? FakeMachine().Get() : qeb43vm::GetVM();
  if (machine)
    machine->AddRef();
  return machine;
}

void ReleaseMachine() {
  FakeMachine().Release();
  qeb43vm::ReleaseJaffaVM();
}

void SetMachineFactory(std::function<IVM*()> factory) { Factory() = std::move(factory); }

}  // namespace mainsystem
