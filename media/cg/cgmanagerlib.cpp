// The "CGManager" script library.  Names take every form the CG manager
// knows, "<save>" names included; the sizes of cut-out CGs come back scaled.
// Without a global manager every function answers its neutral value.
#include "media/cg/cgmanagerlib.h"

#include <string>

#include "media/cg/cgmanager.h"
#include "vm/hll/dispatcher.h"

namespace cgmanager {

namespace {

using qeb43vm::ArgAt;
using qeb43vm::CHLLValue;
using qeb43vm::HLLArgs;

CHLLValue Exists(HLLArgs args) { return CHLLValue::ConstructBool(ExistsCG(ArgAt(args, 0).GetString())); }

// Writes both slots only when both references name int slots and the CG is
// found; otherwise the CG is not even looked up, or the slots keep their
// values.
CHLLValue GetSize(HLLArgs args) {
  int32_t* widthSlot = ArgAt(args, 1).GetRefIntPtr();
  int32_t* heightSlot = ArgAt(args, 2).GetRefIntPtr();
  if (widthSlot && heightSlot) {
    int32_t width = *widthSlot;
    int32_t height = *heightSlot;
    if (GetCGSize(ArgAt(args, 0).GetString(), width, height)) {
      *widthSlot = width;
      *heightSlot = height;
    }
  }
  return CHLLValue::ConstructVoid();
}

CHLLValue GetWidth(HLLArgs args) { return CHLLValue::ConstructInt(GetCGWidth(ArgAt(args, 0).GetString())); }

CHLLValue GetHeight(HLLArgs args) { return CHLLValue::ConstructInt(GetCGHeight(ArgAt(args, 0).GetString())); }

constexpr qeb43vm::SHLLRow kRows[] = {
    {"ExistsCG", Exists},
    {"GetCGSize", GetSize},
    {"GetCGWidth", GetWidth},
    {"GetCGHeight", GetHeight},
};

}  // namespace

TAZRE_HLL_LIBRARY(CGManager, kRows)


}  // namespace cgmanager
