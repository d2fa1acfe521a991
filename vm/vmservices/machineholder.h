// The process's machine as the machine's own code reaches it: the concrete
// class.  The rest of the engine holds it as IVM (interfaces/ivm.h) and never
// includes this header.
#pragma once

#include "vm/machine/jaffavm.h"

namespace qeb43vm {

// The process's machine, borrowed; null before the first CreateJaffaVM or
// after ReleaseJaffaVM.
CJaffaVM* GetJaffaVM();

}  // namespace qeb43vm
