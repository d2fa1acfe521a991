// What a "PartsEngine" function answers when it has no parts, view or data
// to work on (a parts number below 1, a missing activity or message, an
// unloaded animation): the zero of its result kind, except the rows below.
// Rows whose family is not written answer this for every call.
#pragma once

#include <cstdint>

namespace partsengine {

// -1 for the number allocators, the layer and message look-ups and the few
// getters whose rows say so; 1 for the layout box alignment.
int32_t NoPartsInt(int32_t index);
// True for the tests a script waits on (the message window's flat, a flat
// animation, a movie at its end): a script waiting for an end never waits
// for ever.
bool NoPartsBool(int32_t index);
// 1.0 for the flat playback rate.
float NoPartsFloat(int32_t index);

}  // namespace partsengine
