/*
 * Writes the low-level parts block through the file-image maker. The width of the slot count
 * depends on the data version compared with the reader's own byte-count constant.
 */
#include "tests/support/llpartsblockwriter.h"

#include "base/fileimage.h"
#include "parts/core/llparts.h"
#include "tests/support/spriteblockwriter.h"

namespace llpartsblockwriter {

Bytes WriteLLPartsBlock(int32_t version, uint8_t fallback, const std::vector<SSlot>& slots, int32_t claimedCount) {
  fileimage::CFileImageMaker w;
  w.WriteU8(fallback);
  // Below the byte-count version the count takes four bytes; from that version on it takes one.
  if (version < partsengine::kLLPartsByteCountVersion)
    w.WriteInt32(claimedCount);
  else
    w.WriteU8(claimedCount);
  for (const SSlot& slot : slots) {
    w.WriteInt32(slot.type);
    w.WriteBytes(slot.block.data(), int(slot.block.size()));
  }
  return w.GetBytes();
}

Bytes WriteLLPartsBlock(int32_t version, uint8_t fallback, const std::vector<SSlot>& slots) {
  // The claimed count here is the real number of slots.
  return WriteLLPartsBlock(version, fallback, slots, int32_t(slots.size()));
}

Bytes WriteDefaultLLPartsBlock(int32_t version) {
  const int32_t area[4] = {0, 0, 0, 0};
  // Every slot is a type-17 sprite with an empty CG name and an all-zero area, written at the same
  // data version. The fallback flag is 1.
  std::vector<SSlot> slots(partsengine::kLLPartsSlotCount,
                           SSlot{17, spriteblockwriter::WriteCGSpriteBlock("", 0, area, version)});
  return WriteLLPartsBlock(version, 1, slots);
}

}  // namespace llpartsblockwriter
