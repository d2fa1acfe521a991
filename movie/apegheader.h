// The header record of an APEG movie: what the picture decoder needs (size
// and quantiser matrices) and what the player needs (length and the index of
// seek points).
#pragma once

#include <array>
#include <cstdint>
#include <iterator>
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

  // The offset of the entry with the greatest time not above `time`; the
  // first entry's when every entry is later; 0 without entries.
  uint32_t GetSeekOffsetAtOrBefore(uint32_t time) const {
    if (index.empty())
      return 0;
    auto after = index.upper_bound(time);
    return after == index.begin() ? after->second : std::prev(after)->second;
  }
  // The offset of the entry with the least time not below `time`; the last
  // entry's when every entry is earlier; 0 without entries.
  uint32_t GetSeekOffsetAtOrAfter(uint32_t time) const {
    if (index.empty())
      return 0;
    auto at = index.lower_bound(time);
    return at == index.end() ? index.rbegin()->second : at->second;
  }
};

}  // namespace apeg
