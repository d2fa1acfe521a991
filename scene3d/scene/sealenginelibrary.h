// The "SealEngine" script library: the game script's door to the 3D scenes,
// 248 functions bound by number (sealenginerows.h).
//
// SealEngineDispatcher answers a number outside 0..247 (a negative one too)
// with the none value and does nothing else; any other number goes straight
// to its row, which reads its arguments, finds its scene and instance
// (sealenginelibraryscenes.h), does its work and writes its result.  The
// dispatcher takes no lock and keeps no state between calls; only the
// thread that runs the machine calls it.
#pragma once

#include <span>

#include "scene3d/scene/sealenginelibraryrow.h"
#include "vm/hll/hlltable.h"

namespace sealengine {

TAZRE_HLL_LIBRARY_DECL(SealEngine);

// Every row's signature, in number order (entry i is function i).
std::span<const SSealSignature> SealEngineSignatures();

}  // namespace sealengine
