// The header record of an APEG movie: what the picture decoder needs (size
// and quantiser matrices) and what the player needs (length and the index of
// seek points).
#pragma once

#include <array>
#include <cstdint>
#include <map>

namespace apeg {

class CApegHeader {
public:
  int32_t version = 0;
  uint32_t width = 0;   // pixels, from a 16-bit field
  uint32_t height = 0;  // pixels, from a 16-bit field
  // Weights of the coefficients in row-major order (row i / 8, column i % 8).
  std::array<uint8_t, 64> intraMatrix{};
  std::array<uint8_t, 64> nonIntraMatrix{};
  uint32_t length = 0;  // milliseconds
  // Seek points: presentation time -> file offset of a picture chunk.
  std::map<uint32_t, uint32_t> index;
};

}  // namespace apeg
