// Engine-facing machine services.
#include "vm/vmservices/vmservices.h"

#include <bit>

#include "vm/hll/machinelibs.h"
#include "vm/vmservices/machineholder.h"

#include "base/interfaceptr.h"
#include "base/istring.h"
#include "vm/pages/pagetable.h"
#include "vm/pages/varlistpage.h"
#include "vm/pages/vminterfaces.h"
#include "vm/program/ainfile.h"
#include "vm/program/requiredfunctions.h"

namespace qeb43vm {
namespace {

// Function-local static: the pointer exists on first use and holds the process's one machine
// reference.
common::CInterfacePtr<CJaffaVM>& Singleton() {
  static common::CInterfacePtr<CJaffaVM> machine;
  return machine;
}

// Returns a parameter only if it has a default value of exactly the requested type code. Otherwise
// the GetParameterDefault functions return false and leave their output untouched.
const SVariable* Parameter(const std::string& function, int32_t parameter, int32_t code) {
  CJaffaVM* vm = GetJaffaVM();
  if (!vm)
    return nullptr;
  const SVariable* v = GetParameter(vm->Image(), function, parameter);
  if (!v || !v->hasInitialValue || v->type.GetCode() != code)
    return nullptr;
  return v;
}

// Steps 1 to 3 of reading a global: the slot of a global of the given type.
void* GlobalPointer(const std::string& name, int32_t code) {
  IVMGlobal* global = GetGlobalInterface();
  if (!global)
    return nullptr;
  // The type is checked before the slot is fetched, so a float slot is never read as an int.
  if (GetGlobalType(name) != code)
    return nullptr;
  return global->GetVariablePointer(FindGlobalIndex(name));
}

}  // namespace

bool CreateJaffaVM(uintptr_t instance) {
  // The previous reference is dropped before a new machine is made; the function always returns
  // true.
  Singleton().Release();
  common::CInterfacePtr<CJaffaVM> fresh(new CJaffaVM, common::AdoptRef);
  Singleton() = fresh;
  fresh->SetInstanceHandle(instance);
  return true;
}

CJaffaVM* GetJaffaVM() { return Singleton().Get(); }

IVM* GetVM() { return Singleton().Get(); }

void ReleaseJaffaVM() { Singleton().Release(); }

bool CallMessageFunction(int32_t number, int32_t count, const std::string& text) {
  CJaffaVM* vm = GetJaffaVM();
  return vm && vm->CallMessageFunction(number, count, text);
}

float GetMessageSpeedRate() {
  CJaffaVM* vm = GetJaffaVM();
  if (!vm)
    return 1.0f;
  // Function number 1 with no arguments; only a result of exactly one word is taken.
  const SRunResult result = vm->RunFunction(1, {});
  if (!result.ok || result.words.size() != 1)
    return 1.0f;
  // The word's bits are read as a float: 0x3F800000 gives 1.0f.
  return std::bit_cast<float>(result.words[0]);
}

SRunResult RunScriptMethod(int32_t function, int32_t object, const std::vector<int32_t>& arguments) {
  CJaffaVM* vm = GetJaffaVM();
  return vm ? vm->RunMethod(function, object, arguments) : SRunResult{};
}

IVMGlobal* GetGlobalInterface() {
  CJaffaVM* vm = GetJaffaVM();
  if (!vm)
    return nullptr;
  return common::Query<IVMGlobal>(vm);
}

int32_t FindGlobalIndex(const std::string& name) {
  IVMGlobal* global = GetGlobalInterface();
  if (!global)
    return -1;
  // Linear scan by name on every call; the first matching index wins, and null names are skipped.
  const int32_t count = global->GetGlobalCount();
  for (int32_t i = 0; i < count; ++i) {
    const char* n = global->GetVariableName(i);
    if (n && name == n)
      return i;
  }
  return -1;
}

int32_t GetGlobalType(const std::string& name) {
  IVMGlobal* global = GetGlobalInterface();
  if (!global)
    return -1;
  // An unknown name gives index -1, which the global page's own range check
  // reports.
  return global->GetVariableType(FindGlobalIndex(name));
}

bool GetGlobalInt(const std::string& name, int32_t& value) {
  // On any failure the output keeps its previous value.
  const int32_t* slot = static_cast<const int32_t*>(GlobalPointer(name, kTypeInt));
  if (!slot)
    return false;
  value = *slot;
  return true;
}

bool GetGlobalFloat(const std::string& name, float& value) {
  const float* slot = static_cast<const float*>(GlobalPointer(name, kTypeFloat));
  if (!slot)
    return false;
  value = *slot;
  return true;
}

bool GetScriptGlobalBool(const std::string& name, bool& value) {
  // A bool global is read from the first byte of its slot only.
  const uint8_t* slot = static_cast<const uint8_t*>(GlobalPointer(name, kTypeBool));
  if (!slot)
    return false;
  value = slot[0] != 0;
  return true;
}

bool GetGlobalString(const std::string& name, IString* value) {
  // A string global's slot holds an IString; its text is copied into the caller's string.
  IString* text = static_cast<IString*>(GlobalPointer(name, kTypeString));
  if (!text || !value)
    return false;
  value->Set(text->c_str());
  return true;
}

bool GetFunctionParameterTypes(const std::string& function, std::vector<int32_t>& types) {
  CJaffaVM* vm = GetJaffaVM();
  return vm && GetParameterTypes(vm->Image(), function, types);
}

bool GetParameterDefaultInt(int32_t& value, const std::string& function, int32_t parameter) {
  const SVariable* v = Parameter(function, parameter, kTypeInt);
  if (!v)
    return false;
  value = v->initialInt;
  return true;
}

bool GetParameterDefaultFloat(float& value, const std::string& function, int32_t parameter) {
  const SVariable* v = Parameter(function, parameter, kTypeFloat);
  if (!v)
    return false;
  value = v->initialFloat;
  return true;
}

bool GetParameterDefaultBool(bool& value, const std::string& function, int32_t parameter) {
  const SVariable* v = Parameter(function, parameter, kTypeBool);
  if (!v)
    return false;
  // A bool default is kept in initialInt, and any nonzero value counts as true.
  value = v->initialInt != 0;
  return true;
}

bool GetParameterDefaultString(std::string& value, const std::string& function, int32_t parameter) {
  const SVariable* v = Parameter(function, parameter, kTypeString);
  if (!v)
    return false;
  value = v->initialString;
  return true;
}

bool GetFunctionNames(IVMArray* array) {
  CJaffaVM* vm = GetJaffaVM();
  return vm && FillFunctionNames(vm->Image(), array);
}

}  // namespace qeb43vm
