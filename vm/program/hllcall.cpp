/*
 * Reads one native call's arguments off the word stack into argument records, turning the
 * instruction's kind operand into flags for generic parameters with GenericFlagsFor.
 */
#include "vm/program/hllcall.h"

#include "vm/program/ainfile.h"

namespace qeb43vm {

int32_t GenericFlagsFor(int32_t parameterCode, int32_t kindOperand) {
  if (parameterCode == kTypeGenericRef)
    return (kindOperand & kGenericOptionBit) ? (kGenericRefBit | kGenericScalar) : (kindOperand | kGenericRefBit);
  return kindOperand;
}

bool GatherHLLArguments(const SHLLFunction& function, int32_t kindOperand, IHLLWordStack& stack,
                        std::vector<CHLLArg>& args) {
  const size_t count = function.argumentTypes.size();
  args.clear();
  args.resize(count);
  static const CObjType kGeneric(kTypeGeneric);
  // Goes from the last parameter to the first because the last one's words are on top of the
  // stack. The `i-- > 0` form stops after index 0 without wrapping the unsigned counter, and it
  // leaves `args` empty-sized work undone for no parameters.
  for (size_t i = count; i-- > 0;) {
    const CObjType& declared = function.argumentTypes[i];
    const int32_t code = declared.GetCode();
    bool ok;
    if (code == kTypeGeneric || code == kTypeGenericRef)
      ok = args[i].ConstructFromStack(kGeneric, stack, GenericFlagsFor(code, kindOperand));
    else
      ok = args[i].ConstructFromStack(declared, stack);
    if (!ok)
      return false;
  }
  return true;
}

}  // namespace qeb43vm
