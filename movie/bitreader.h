// The bit reader of APEG picture payloads and its code readers.
//
// Bits are read most significant first within a byte, bytes in order; bits
// past the end of the payload read as 0, so no read fails and none touches a
// byte outside the payload.  Every code is decided from one Peek32, which
// holds the byte at the position and the two after it (at least 17 valid
// bits, more than the longest code of 15 bits needs).
//
// The code readers decode through lookup tables built at compile time from
// the code lists of movie/apegcodes.h; a list that is not a complete prefix
// code does not compile.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "movie/apegcodes.h"

namespace apeg {

namespace detail {

// A table indexed by the next `Bits` bits: value << 8 | code length.
template <int Bits, size_t N>
constexpr std::array<uint16_t, (1u << Bits)> MakeLookup(const codes::CodeList<N>& list) {
  std::array<uint16_t, (1u << Bits)> table{};
  for (const codes::SCode& code : list) {
    if (code.length < 1 || code.length > Bits)
      throw "code longer than its table";
    const uint32_t shift = uint32_t(Bits - code.length);
    for (uint32_t i = uint32_t(code.bits) << shift; i < (uint32_t(code.bits) + 1) << shift; ++i) {
      if (table[i] != 0)
        throw "two codes share a prefix";
      table[i] = uint16_t(code.value << 8 | code.length);
    }
  }
  for (uint16_t entry : table)
    if (entry == 0)
      throw "the code is not complete";
  return table;
}

// Coefficient entries: run | level << 8 | length << 16.  Codes of up to 8
// bits are found by the first 8 bits; every longer code begins with six 1
// bits and is found by the 9 bits after them.
struct SCoefficientLookup {
  std::array<uint32_t, 256> shortCodes{};
  std::array<uint32_t, 512> longCodes{};
};

constexpr SCoefficientLookup MakeCoefficientLookup() {
  SCoefficientLookup lookup;
  for (const codes::SCoefficientCode& code : codes::kCoefficients) {
    const uint32_t entry = uint32_t(code.run) | uint32_t(code.level) << 8 | uint32_t(code.length) << 16;
    uint32_t first = 0;
    uint32_t count = 0;
    uint32_t* table = nullptr;
    if (code.length <= 8) {
      if ((uint32_t(code.bits) << (8 - code.length)) >= 0xFCu)
        throw "a short code in the long range";
      first = uint32_t(code.bits) << (8 - code.length);
      count = 1u << (8 - code.length);
      table = lookup.shortCodes.data();
    } else {
      if ((code.bits >> (code.length - 6)) != 0x3Fu)
        throw "a long code without six leading 1 bits";
      const uint32_t rest = code.bits & ((1u << (code.length - 6)) - 1);
      first = rest << (15 - code.length);
      count = 1u << (15 - code.length);
      table = lookup.longCodes.data();
    }
    for (uint32_t i = first; i < first + count; ++i) {
      if (table[i] != 0)
        throw "two coefficient codes share a prefix";
      table[i] = entry;
    }
  }
  for (uint32_t i = 0; i < 0xFCu; ++i)
    if (lookup.shortCodes[i] == 0)
      throw "the short coefficient codes are not complete";
  for (uint32_t entry : lookup.longCodes)
    if (entry == 0)
      throw "the long coefficient codes are not complete";
  return lookup;
}

inline constexpr auto kIntraTypeLookup = MakeLookup<1>(codes::kIntraTypes);
inline constexpr auto kPredictedTypeLookup = MakeLookup<6>(codes::kPredictedTypes);
inline constexpr auto kBidirectionalTypeLookup = MakeLookup<7>(codes::kBidirectionalTypes);
inline constexpr auto kSkipLookup = MakeLookup<10>(codes::kSkipCounts);
inline constexpr auto kPatternLookup = MakeLookup<9>(codes::kBlockPatterns);
inline constexpr auto kMotionLookup = MakeLookup<9>(codes::kMotionCodes);
inline constexpr auto kLumaDCLookup = MakeLookup<6>(codes::kLumaDCSizes);
inline constexpr auto kChromaDCLookup = MakeLookup<7>(codes::kChromaDCSizes);
inline constexpr SCoefficientLookup kCoefficientLookup = MakeCoefficientLookup();

}  // namespace detail

// One decoded coefficient code.
struct SCoefficient {
  enum EKind : uint8_t { kPair, kEndOfBlock };
  EKind kind = kPair;
  uint32_t run = 0;
  int32_t level = 0;  // signed
};

class CBitReader {
public:
  CBitReader(const uint8_t* begin, const uint8_t* end)
      : m_data(begin), m_size(begin && end > begin ? size_t(end - begin) : 0) {}

  // Bits consumed from the start of the payload.
  uint64_t GetPosition() const { return m_position; }

  // Moves up to a byte boundary and reads up to 4 bytes little-endian
  // (missing high bytes are 0).
  uint32_t ReadAlignedU32();

  // The next bits left-aligned: the byte at the position and at most the two
  // following ones; the position does not move.
  uint32_t Peek32() const {
    const uint64_t byte = m_position >> 3;
    uint32_t word;
    if (byte + 3 <= m_size) {
      word = uint32_t(m_data[byte]) << 24 | uint32_t(m_data[byte + 1]) << 16 | uint32_t(m_data[byte + 2]) << 8;
    } else {
      word = 0;
      for (uint64_t i = 0; i < 3 && byte + i < m_size; ++i)
        word |= uint32_t(m_data[byte + i]) << (24 - 8 * i);
    }
    return word << (m_position & 7);
  }

  void Skip(uint32_t bits) { m_position += bits; }

  // n from 1 to 8.
  uint32_t ReadBits(uint32_t n) {
    const uint32_t value = Peek32() >> (32 - n);
    m_position += n;
    return value;
  }

  // ---- code readers ----
  uint32_t ReadIntraType() { return ReadCode<1>(detail::kIntraTypeLookup); }
  uint32_t ReadPredictedType() { return ReadCode<6>(detail::kPredictedTypeLookup); }
  uint32_t ReadBidirectionalType() { return ReadCode<7>(detail::kBidirectionalTypeLookup); }
  uint32_t ReadBlockPattern() { return ReadCode<9>(detail::kPatternLookup); }
  // The run of escapes and the final code; saturates far above any picture's
  // macroblock count.
  uint32_t ReadSkipCount();
  // A motion vector component: the predictor's new value, wrapped into
  // -16 * 2^r .. 16 * 2^r - 1 (r from 0 to 7).
  int32_t ReadMotionComponent(int32_t predictor, uint32_t r);
  // DC differentials of intra blocks.
  int32_t ReadLumaDCDifferential() { return ReadDCDifferential(ReadCode<6>(detail::kLumaDCLookup)); }
  int32_t ReadChromaDCDifferential() { return ReadDCDifferential(ReadCode<7>(detail::kChromaDCLookup)); }

  // The next coefficient: the first one of a non-intra block, or any other.
  SCoefficient ReadFirstCoefficient() {
    const uint32_t peek = Peek32();
    if ((peek >> 31) == 0) {
      m_position += 2;
      return {SCoefficient::kPair, 0, (peek & 0x40000000u) ? -1 : 1};
    }
    return ReadCoefficient(peek);
  }
  SCoefficient ReadNextCoefficient() { return ReadCoefficient(Peek32()); }

private:
  template <int Bits, size_t N>
  uint32_t ReadCode(const std::array<uint16_t, N>& lookup) {
    const uint16_t entry = lookup[Peek32() >> (32 - Bits)];
    m_position += entry & 0xFFu;
    return entry >> 8;
  }

  int32_t ReadDCDifferential(uint32_t size);

  SCoefficient ReadCoefficient(uint32_t peek) {
    const uint32_t entry = peek < 0xFC000000u ? detail::kCoefficientLookup.shortCodes[peek >> 24]
                                              : detail::kCoefficientLookup.longCodes[(peek << 6) >> 23];
    const uint32_t length = entry >> 16;
    const uint32_t level = (entry >> 8) & 0xFFu;
    if (level != 0) {
      // The sign bit follows the code inside the same peek (length <= 15).
      m_position += length + 1;
      const bool negative = ((peek << length) & 0x80000000u) != 0;
      return {SCoefficient::kPair, entry & 0xFFu, negative ? -int32_t(level) : int32_t(level)};
    }
    m_position += length;
    if ((entry & 0xFFu) == codes::kEndOfBlock)
      return {SCoefficient::kEndOfBlock, 0, 0};
    return ReadEscape();
  }

  SCoefficient ReadEscape();

  const uint8_t* m_data;
  size_t m_size;
  uint64_t m_position = 0;
};

}  // namespace apeg
