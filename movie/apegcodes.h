// The variable-length codes of APEG pictures, written once as data.
//
// Every table lists its codes as (bits, length, value), the bits right-aligned
// and read most significant first.  The reader (movie/bitreader.h) builds its
// lookup tables from these lists at compile time and refuses to compile when a
// list is not a complete prefix code; the test writer encodes with the same
// lists.  The scan order and the premultiplier table of the block transform
// live here too, since both sides need them.
//
// Macroblock type flags (the values of the three type tables):
//   1 intra, 2 coded block pattern follows, 4 backward vector follows,
//   8 forward vector follows, 16 new quantiser scale (5 bits) follows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace apeg {

inline constexpr uint32_t kIntraFlag = 1;
inline constexpr uint32_t kPatternFlag = 2;
inline constexpr uint32_t kBackwardFlag = 4;
inline constexpr uint32_t kForwardFlag = 8;
inline constexpr uint32_t kQuantiserFlag = 16;

namespace codes {

struct SCode {
  uint16_t bits = 0;
  uint8_t length = 0;
  uint8_t value = 0;
};

template <size_t N>
using CodeList = std::array<SCode, N>;

// ---- macroblock types ------------------------------------------------------------

inline constexpr CodeList<2> kIntraTypes{{{0b0, 1, 1}, {0b1, 1, 17}}};

inline constexpr CodeList<8> kPredictedTypes{{
    {0b0, 1, 10},
    {0b10, 2, 2},
    {0b110, 3, 8},
    {0b11100, 5, 1},
    {0b11101, 5, 26},
    {0b11110, 5, 18},
    {0b111110, 6, 17},
    {0b111111, 6, 24},
}};

inline constexpr CodeList<14> kBidirectionalTypes{{
    {0b00, 2, 14},
    {0b01, 2, 12},
    {0b100, 3, 6},
    {0b101, 3, 4},
    {0b1100, 4, 10},
    {0b1101, 4, 8},
    {0b11100, 5, 1},
    {0b11101, 5, 30},
    {0b111100, 6, 28},
    {0b111101, 6, 22},
    {0b1111100, 7, 20},
    {0b1111101, 7, 26},
    {0b1111110, 7, 24},
    {0b1111111, 7, 17},
}};

// ---- skip counts -------------------------------------------------------------------
// The escape adds kSkipEscapeStep and another code follows.
inline constexpr uint8_t kSkipEscape = 35;
inline constexpr uint32_t kSkipEscapeStep = 35;

inline constexpr CodeList<36> kSkipCounts = [] {
  CodeList<36> list{};
  size_t n = 0;
  auto add = [&](uint16_t bits, uint8_t length, uint8_t value) { list[n++] = {bits, length, value}; };
  add(0b0, 1, 0);
  add(0b100, 3, 1);
  add(0b101, 3, 2);
  add(0b1100, 4, 3);
  add(0b1101, 4, 4);
  add(0b11100, 5, 5);
  add(0b11101, 5, 6);
  add(0b1111000, 7, 7);
  add(0b1111001, 7, 8);
  for (uint8_t i = 0; i < 6; ++i)
    add(uint16_t(0b11110100 + i), 8, uint8_t(9 + i));
  for (uint8_t i = 0; i < 20; ++i)
    add(uint16_t(0b1111101000 + i), 10, uint8_t(15 + i));
  add(0b11111111, 8, kSkipEscape);
  return list;
}();

// ---- coded block patterns ------------------------------------------------------------
// Bit 5 luma block 0 ... bit 2 luma block 3, bit 1 Cb, bit 0 Cr.  Pattern 63
// has two codes: 110011 and 11111111; the writer uses the shorter.
inline constexpr CodeList<64> kBlockPatterns = [] {
  CodeList<64> list{};
  size_t n = 0;
  auto group = [&](uint8_t length, uint16_t first, std::initializer_list<uint8_t> values) {
    uint16_t bits = first;
    for (uint8_t value : values)
      list[n++] = {bits++, length, value};
  };
  group(3, 0b000, {60});
  group(4, 0b0010, {4, 8, 16, 32});
  group(5, 0b01100, {1, 2, 12, 20, 28, 40, 44, 48, 52, 56, 61, 62});
  group(6, 0b110000, {3, 24, 36, 63});
  group(7, 0b1101000, {5, 6, 9, 10, 17, 18, 33, 34});
  group(8, 0b11100000, {7,  11, 13, 14, 15, 19, 21, 22, 23, 25, 26, 29, 30, 35,
                        37, 38, 41, 42, 43, 45, 46, 49, 50, 51, 53, 54, 57, 58});
  group(9, 0b111111000, {27, 31, 39, 47, 55, 59});
  group(8, 0b11111111, {63});
  return list;
}();

// ---- motion code magnitudes ------------------------------------------------------------
inline constexpr CodeList<17> kMotionCodes = [] {
  CodeList<17> list{};
  size_t n = 0;
  auto add = [&](uint16_t bits, uint8_t length, uint8_t value) { list[n++] = {bits, length, value}; };
  add(0b0, 1, 0);
  add(0b10, 2, 1);
  add(0b110, 3, 2);
  add(0b1110, 4, 3);
  add(0b111100, 6, 4);
  add(0b1111010, 7, 5);
  add(0b1111011, 7, 6);
  add(0b1111100, 7, 7);
  add(0b11111010, 8, 8);
  add(0b11111011, 8, 9);
  add(0b11111100, 8, 10);
  for (uint8_t i = 0; i < 6; ++i)
    add(uint16_t(0b111111010 + i), 9, uint8_t(11 + i));
  return list;
}();

// ---- DC sizes of intra blocks ---------------------------------------------------------
inline constexpr CodeList<9> kLumaDCSizes{{
    {0b100, 3, 0},
    {0b00, 2, 1},
    {0b01, 2, 2},
    {0b101, 3, 3},
    {0b110, 3, 4},
    {0b1110, 4, 5},
    {0b11110, 5, 6},
    {0b111110, 6, 7},
    {0b111111, 6, 8},
}};

inline constexpr CodeList<9> kChromaDCSizes{{
    {0b00, 2, 0},
    {0b01, 2, 1},
    {0b10, 2, 2},
    {0b110, 3, 3},
    {0b1110, 4, 4},
    {0b11110, 5, 5},
    {0b111110, 6, 6},
    {0b1111110, 7, 7},
    {0b1111111, 7, 8},
}};

// ---- DCT coefficients -------------------------------------------------------------------
// (run, level) pairs with a sign bit after the code, end of block and the
// escape (then run in 6 bits and a level of 8 or 16 bits carrying its sign).
// The next-coefficient code is canonical: within a length the codes count up
// from the first code of that length.  The first coefficient of a non-intra
// block uses the same codes except that "0" (1 bit) is run 0, level 1, and
// end of block does not exist there.
struct SCoefficientCode {
  uint16_t bits = 0;
  uint8_t length = 0;
  uint8_t run = 0;
  uint8_t level = 0;  // 0: a special code (run kEndOfBlock or kEscape)
};

inline constexpr uint8_t kEndOfBlock = 0;
inline constexpr uint8_t kEscape = 1;
inline constexpr uint16_t kEscapeBits = 0b110110;
inline constexpr uint8_t kEscapeLength = 6;
inline constexpr uint8_t kEscapeRunBits = 6;

inline constexpr std::array<SCoefficientCode, 113> kCoefficients = [] {
  std::array<SCoefficientCode, 113> list{};
  size_t n = 0;
  uint16_t bits = 0;
  uint8_t length = 0;
  auto start = [&](uint8_t newLength, uint16_t first) {
    length = newLength;
    bits = first;
  };
  auto pair = [&](uint8_t run, uint8_t level) { list[n++] = {bits++, length, run, level}; };
  start(2, 0b00);
  pair(kEndOfBlock, 0);
  pair(0, 1);
  start(3, 0b100);
  pair(1, 1);
  start(4, 0b1010);
  pair(0, 2), pair(2, 1);
  start(5, 0b11000);
  pair(0, 3), pair(3, 1), pair(4, 1);
  start(6, 0b110110);
  pair(kEscape, 0), pair(1, 2), pair(5, 1), pair(6, 1), pair(7, 1);
  start(7, 0b1110110);
  pair(0, 4), pair(2, 2), pair(8, 1), pair(9, 1);
  start(8, 0b11110100);
  pair(0, 5), pair(0, 6), pair(1, 3), pair(3, 2), pair(10, 1), pair(11, 1), pair(12, 1), pair(13, 1);
  start(10, 0b1111110000);
  pair(0, 7), pair(1, 4), pair(2, 3), pair(4, 2), pair(5, 2), pair(14, 1), pair(15, 1), pair(16, 1);
  start(12, 0b111111100000);
  pair(0, 8), pair(0, 9), pair(0, 10), pair(0, 11), pair(1, 5), pair(2, 4), pair(3, 3), pair(4, 3);
  pair(6, 2), pair(7, 2), pair(8, 2), pair(17, 1), pair(18, 1), pair(19, 1), pair(20, 1), pair(21, 1);
  start(13, 0b1111111100000);
  pair(0, 12), pair(0, 13), pair(0, 14), pair(0, 15), pair(1, 6), pair(1, 7), pair(2, 5), pair(3, 4);
  pair(5, 3), pair(9, 2), pair(10, 2), pair(22, 1), pair(23, 1), pair(24, 1), pair(25, 1), pair(26, 1);
  start(14, 0b11111111100000);
  for (uint8_t level = 16; level <= 31; ++level)
    pair(0, level);
  start(15, 0b111111111100000);
  for (uint8_t level = 32; level <= 40; ++level)
    pair(0, level);
  for (uint8_t level = 8; level <= 18; ++level)
    pair(1, level);
  pair(6, 3), pair(11, 2), pair(12, 2), pair(13, 2), pair(14, 2), pair(15, 2), pair(16, 2);
  for (uint8_t run = 27; run <= 31; ++run)
    pair(run, 1);
  if (n != list.size() || bits != (1u << 15))
    throw "the coefficient code does not fill the 15-bit space";
  return list;
}();

// The first-coefficient code of run 0, level 1.
inline constexpr SCode kFirstCoefficientRun0Level1{0b0, 1, 0};

// ---- block transform constants -------------------------------------------------------
// The zigzag scan: position k of the scan is the row-major index kScan[k].
inline constexpr std::array<uint8_t, 64> kScan{
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

// Entry u * 8 + v: 32 * s(u) * s(v) rounded, s(0) = 1, s(k) = sqrt(2) cos(k pi / 16).
inline constexpr std::array<int32_t, 64> kPremultiplier{
    32, 44, 42, 38, 32, 25, 17, 9,  44, 62, 58, 52, 44, 35, 24, 12, 42, 58, 55, 49, 42, 33,
    23, 12, 38, 52, 49, 44, 38, 30, 20, 10, 32, 44, 42, 38, 32, 25, 17, 9,  25, 35, 33, 30,
    25, 20, 14, 7,  17, 24, 23, 20, 17, 14, 9,  5,  9,  12, 12, 10, 9,  7,  5,  2,
};

}  // namespace codes
}  // namespace apeg
