// What the parts engine asks of the sound engine: the channel sets that the
// parts' sound effects play on (set 2) and its second set (3), kept by the
// sound engine's manager; nothing happens while the sound engine is not
// started.
#pragma once

#include <cstdint>

namespace kiwi {

// The set, made when missing, with its minimum play time in milliseconds
// and whether copies of a sound may overlap.
void SetupMultiChannelSet(int32_t number, int32_t minPlayTime, bool overlap);
// Stops and drops every channel of the set.
void ReleaseMultiChannelSet(int32_t number);

}  // namespace kiwi
