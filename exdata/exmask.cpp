/*
 * Applies the masking rules of exmask.h to floats and strings; the string functions XOR only the
 * bytes before the last whole group of four and leave the tail plain.
 */
#include "exdata/exmask.h"

namespace exfile {

float MaskFloat(float value) { return std::bit_cast<float>(MaskFloatBits(value)); }

std::string MaskString(const std::string& text) {
  std::string masked = text;
  MaskStringInPlace(masked);
  return masked;
}

void MaskStringInPlace(std::string& text) {
  // Example: a 10-byte text gives whole = 8, so bytes 0 to 7 are XORed and bytes 8 and 9 stay as
  // they are.
  const size_t whole = text.size() / 4 * 4;
  char* bytes = text.data();
  for (size_t i = 0; i < whole; ++i)
    bytes[i] = static_cast<char>(static_cast<uint8_t>(bytes[i]) ^ kMaskByte);
}

// `out` must have room for `size` bytes; the loop bounds match MaskStringInPlace, so the result
// equals masking a string of that length.
void CopyMasked(char* out, const char* text, size_t size) {
  const size_t whole = size / 4 * 4;
  for (size_t i = 0; i < whole; ++i)
    out[i] = static_cast<char>(static_cast<uint8_t>(text[i]) ^ kMaskByte);
  for (size_t i = whole; i < size; ++i)
    out[i] = text[i];
}

}  // namespace exfile
