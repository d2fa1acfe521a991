// The "Delegate" script library: the list operations on a delegate, the
// script value that holds methods (an object and a function each) to be
// called in order.  Calling a delegate is the machine's own business.  The
// library keeps no state; argument 0 of every function is the delegate.
#pragma once

#include "vm/hll/hlltable.h"

namespace delegatelib {

TAZRE_HLL_LIBRARY_DECL(Delegate);

}  // namespace delegatelib
