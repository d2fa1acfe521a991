// Writes the low-level parts' block of the parts data (the sprite set of a
// parts view) for tests and fuzz seeds, field by field and independent of
// CLLParts::Save, at any data version: the version gate is the reader's own
// constant.
#pragma once

#include <cstdint>
#include <vector>

namespace llpartsblockwriter {

using Bytes = std::vector<uint8_t>;

// One slot: the sprite's type code and its own block (spriteblockwriter).
struct SSlot {
  int32_t type = 17;
  Bytes block;
};

// The fallback flag byte, the slot count (an int32 below the byte-count
// version, else one byte; the slots' number unless claimedCount is given),
// then each slot's type code and block.
Bytes WriteLLPartsBlock(int32_t version, uint8_t fallback, const std::vector<SSlot>& slots);
Bytes WriteLLPartsBlock(int32_t version, uint8_t fallback, const std::vector<SSlot>& slots, int32_t claimedCount);

// Four CG slots without CG, as a parts that only ever had default sprites
// saves them.
Bytes WriteDefaultLLPartsBlock(int32_t version);

}  // namespace llpartsblockwriter
