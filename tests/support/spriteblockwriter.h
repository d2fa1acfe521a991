// Writes the save blocks of the sprite kinds and of the alpha-clipper
// registry for tests and fuzz seeds, field by field (independent of the
// kinds' own Save), at any parts data version: the version gate is the
// reader's own constant.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace spriteblockwriter {

using Bytes = std::vector<uint8_t>;

// The CG sprite: name, transform (an int32 below the byte-fields version,
// else one byte), area x, y, width, height.
Bytes WriteCGSpriteBlock(const std::string& name, int32_t transform, const int32_t area[4], int32_t version);

// The rectangle detection sprite: the mode byte as given (1 is rectangle
// mode), the corners (upper-left, upper-right, lower-left, lower-right; x, y
// each), the area.
Bytes WriteRectangleDetectionBlock(uint8_t mode, const float corners[8], const int32_t area[4]);

// The registry: the entry count (the pairs' number unless claimedCount is
// given), then the (number, count) pairs.
Bytes WriteAlphaClipperBlock(const std::vector<std::pair<int32_t, int32_t>>& entries);
Bytes WriteAlphaClipperBlock(const std::vector<std::pair<int32_t, int32_t>>& entries, int32_t claimedCount);

}  // namespace spriteblockwriter
