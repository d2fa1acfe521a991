// The "KiwiSoundEngine" script library: sets, numbered channels, fades,
// sound information and group volumes of the sound engine.  Functions 0 to
// 38 by number; the group functions (31 to 38) work on the engine's volumes
// without a started manager.
#pragma once

#include "vm/hll/hlltable.h"

namespace kiwi {

TAZRE_HLL_LIBRARY_DECL(KiwiSoundEngine);

}  // namespace kiwi
