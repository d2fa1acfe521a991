// The "IbisInputEngine" script library: the functions scripts call, by number,
// over the input engine of the current run (system/ibis/inputengine.h).
#pragma once

#include "vm/hll/hlltable.h"

namespace ibis {

// IbisInputEngineDispatcher and IbisInputEngineLibrary().
TAZRE_HLL_LIBRARY_DECL(IbisInputEngine);

}  // namespace ibis
