// The "Array" script library: every operation on a script array beyond
// element access by index (allocation, insertion and removal, filling and
// copying, element references, reordering, sorting and searching).  It
// keeps no state; argument 0 of every function is the array.
#pragma once

#include "vm/hll/hlltable.h"

namespace arraylib {

TAZRE_HLL_LIBRARY_DECL(Array);

}  // namespace arraylib
