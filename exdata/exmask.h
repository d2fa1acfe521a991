// Masked holding of EX values.
//
// Every name, integer, float and string the EX data model stores is kept in
// memory XORed with one fixed byte, and only the accessors unmask it.
// Masking and unmasking are the same operation.  Rules:
//   - integers: XOR with the 32-bit word made of the mask byte four times;
//   - floats: the mask byte into each byte of the little-endian pattern
//     (held as the masked bit pattern, so no float register ever sees it);
//   - strings: the mask byte into bytes 0 .. 4k-1, k = length / 4, so the
//     last (length mod 4) bytes stay plain and "" is its own masked form.
// Lookups by masked name equal byte-wise comparison of the plain names.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

namespace exfile {

inline constexpr uint8_t kMaskByte = 0xA5;
inline constexpr uint32_t kMaskWord = 0x01010101u * kMaskByte;

inline int32_t MaskInt(int32_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value) ^ kMaskWord); }
float MaskFloat(float value);
std::string MaskString(const std::string& text);
void MaskStringInPlace(std::string& text);
// Copies `size` bytes of text, masked as a string of that length is.
void CopyMasked(char* out, const char* text, size_t size);

// A float's masked bit pattern, and back.  The mask word holds the same
// byte in every position, so the host's byte order does not change them.
inline uint32_t MaskFloatBits(float value) { return std::bit_cast<uint32_t>(value) ^ kMaskWord; }
inline float UnmaskFloatBits(uint32_t bits) { return std::bit_cast<float>(bits ^ kMaskWord); }

}  // namespace exfile
