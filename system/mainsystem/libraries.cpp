// The one list of built-in script libraries.  Adding a library: include its
// header and add its `<Name>Library` here; the name must be one of the
// machine's built-in names (vm/program/hllbinder.cpp), which a test checks.
#include "system/mainsystem/libraries.h"

#include "media/archive/afafactorylib.h"
#include "scriptlibs/builtin/arraylib.h"
#include "scriptlibs/builtin/delegatelib.h"
#include "scriptlibs/builtin/hashmaplib.h"
#include "scriptlibs/builtin/numberlibs.h"
#include "scriptlibs/system/mathlib.h"
#include "scriptlibs/system/stringlib.h"
#include "system/ibis/inputenginelibrary.h"
#include "vm/hll/machinelibs.h"

namespace mainsystem {
namespace {

constexpr HLLLibraryFunction kLibraries[] = {
    &qeb43vm::systemLibrary,        &numberlibs::IntLibrary,  &numberlibs::FloatLibrary,
    &stringlib::StringLibrary,      &arraylib::ArrayLibrary,  &hashmap::HashMapLibrary,
    &delegatelib::DelegateLibrary,  &math::MathLibrary,       &ibis::IbisInputEngineLibrary,
    &afafactory::AFAFactoryLibrary, &qeb43vm::Qeb43VMLibrary,
};

}  // namespace

std::span<const HLLLibraryFunction> BuiltinLibraries() { return kLibraries; }

bool RegisterBuiltinLibraries() {
  bool all = true;
  for (HLLLibraryFunction library : kLibraries)
    all = qeb43vm::RegisterHLLLibrary(library()) && all;
  return all;
}

}  // namespace mainsystem
