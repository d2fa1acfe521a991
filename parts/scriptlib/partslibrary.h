// The "PartsEngine" script library: the game script's door to the parts
// engine, 808 functions bound by index (partsfunctions.h).
//
// PartsEngineDispatcher answers an index outside 0..807 (a negative one
// too) with the none value and does nothing else; any other index goes
// straight to its row, which reads its arguments, does its work on the
// engine and writes its result.  The dispatcher takes no lock and keeps no
// state between calls; only the thread that runs the machine calls it.
#pragma once

#include <span>

#include "parts/scriptlib/scriptrow.h"
#include "vm/hll/hlltable.h"

namespace partsengine {

TAZRE_HLL_LIBRARY_DECL(PartsEngine);

// Every row's signature, in index order (entry i is function i).
std::span<const SScriptSignature> PartsEngineSignatures();

}  // namespace partsengine
