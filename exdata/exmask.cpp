#include "exdata/exmask.h"

#include <bit>

namespace exfile {

// The mask word holds the same byte in every position, so the host's byte
// order does not change the result.
uint32_t MaskFloatBits(float value) { return std::bit_cast<uint32_t>(value) ^ kMaskWord; }
float UnmaskFloatBits(uint32_t bits) { return std::bit_cast<float>(bits ^ kMaskWord); }
float MaskFloat(float value) { return std::bit_cast<float>(MaskFloatBits(value)); }

std::string MaskString(const std::string& text) {
  std::string masked = text;
  const size_t whole = text.size() / 4 * 4;
  for (size_t i = 0; i < whole; ++i)
    masked[i] = static_cast<char>(static_cast<uint8_t>(masked[i]) ^ kMaskByte);
  return masked;
}

}  // namespace exfile
