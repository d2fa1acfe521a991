// The "MarmotModelEngine" script library: function 0, Update, advances
// every model of the model engine once.  Any other function number answers
// an empty result (type tag 0, no value) and calls nothing.
#pragma once

#include "vm/hll/hlltable.h"

namespace marmot {

TAZRE_HLL_LIBRARY_DECL(MarmotModelEngine);

}  // namespace marmot
