// The "AFAFactory" script library over the global archive factory.
#pragma once

#include "vm/hll/hlltable.h"

namespace afafactory {

TAZRE_HLL_LIBRARY_DECL(AFAFactory);

// Serves "AFAFactory" to the programs loaded from now on.
void RegisterAFAFactoryLibrary();

}  // namespace afafactory
