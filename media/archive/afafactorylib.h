// The "AFAFactory" script library over the global archive factory.
#pragma once

#include "vm/hll/hlltable.h"

namespace afafactory {

TAZRE_HLL_LIBRARY_DECL(AFAFactory);

}  // namespace afafactory
