// The "CGManager" script library: whether a CG exists and how large it is,
// over the global CG manager.
#pragma once

#include "vm/hll/hlltable.h"

namespace cgmanager {

TAZRE_HLL_LIBRARY_DECL(CGManager);

}  // namespace cgmanager
