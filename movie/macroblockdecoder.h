// The macroblock layer of APEG pictures: one macroblock's type, vectors,
// coded block pattern, quantiser scale, skip count and six reconstructed
// 8x8 blocks (luma 0 to 3, Cb, Cr).
//
// The state that carries from macroblock to macroblock within a picture:
//   - the quantiser scale (1 at the start of a picture, 5 bits when coded);
//   - the DC predictors of luma, Cb and Cr (128 at the start);
//   - the vector predictors: forward x, y and backward x, y (0 at the
//     start), each the last value read, in half-pel units or in full-pel
//     units when the picture's direction says so.
//
// Dequantised coefficients v are limited before use: above 2047 -> 2047,
// below -2048 -> -2048, otherwise an even v moves one step away from zero
// (0 becomes -1).  Intra: v = (Wi * level * q * 2) / 16; non-intra:
// v = ((2 * level + sign) * Wn * q) / 16; divisions truncate toward zero.
// A block holding only its DC value is that value / 256 everywhere; any
// other block goes through InverseDCT (movie/idct.h).
#pragma once

#include <cstdint>

namespace apeg {

class CApegHeader;
class CBitReader;

class CMacroBlockDecoder {
public:
  explicit CMacroBlockDecoder(const CApegHeader* header) : m_header(header) {}
  virtual ~CMacroBlockDecoder() = default;

  // The state at the start of a picture.
  void StartPicture();

  // Read one macroblock of an I, P or B picture into the six blocks.  False
  // when a coefficient lands beyond position 63 (the picture is corrupt).
  bool ReadIntra(CBitReader& reader);
  bool ReadPredicted(CBitReader& reader, uint32_t forwardR);
  bool ReadBidirectional(CBitReader& reader, uint32_t forwardR, uint32_t backwardR);

  // Called before the run of skipped macroblocks that follows a coded one.
  void ResetDCPredictors() { m_dc[0] = m_dc[1] = m_dc[2] = 128; }
  void ResetVectorPredictors() { m_forwardX = m_forwardY = m_backwardX = m_backwardY = 0; }
  void ClearBlocks();

  uint32_t GetType() const { return m_type; }
  uint32_t GetSkipCount() const { return m_skipCount; }
  uint32_t GetQuantiser() const { return m_quantiser; }
  int32_t GetForwardX() const { return m_forwardX; }
  int32_t GetForwardY() const { return m_forwardY; }
  int32_t GetBackwardX() const { return m_backwardX; }
  int32_t GetBackwardY() const { return m_backwardY; }
  const int16_t (*GetBlocks() const)[64] { return m_blocks; }

private:
  // Pattern, quantiser, skip count and blocks: the part P and B macroblocks share.
  bool ReadRest(CBitReader& reader);
  bool ReadIntraBlocks(CBitReader& reader);
  bool ReadIntraBlock(CBitReader& reader, int32_t dc, int16_t* samples);
  bool ReadNonIntraBlock(CBitReader& reader, int16_t* samples);

  // The coefficients of the block being read.  All 0 between blocks: only
  // the positions a block wrote are cleared after it.
  struct SCoefficients {
    int32_t values[64] = {};
    uint8_t written[64] = {};
    uint32_t count = 0;
    void Set(uint32_t position, int32_t value) {
      values[position] = value;
      written[count++] = uint8_t(position);
    }
    void Clear() {
      for (uint32_t i = 0; i < count; ++i)
        values[written[i]] = 0;
      count = 0;
    }
  };

  const CApegHeader* m_header;
  SCoefficients m_coefficients;
  uint32_t m_quantiser = 1;
  int32_t m_dc[3] = {128, 128, 128};
  int32_t m_forwardX = 0;
  int32_t m_forwardY = 0;
  int32_t m_backwardX = 0;
  int32_t m_backwardY = 0;
  uint32_t m_type = 0;
  uint32_t m_skipCount = 0;
  int16_t m_blocks[6][64] = {};
};

// The limits applied to every dequantised coefficient (and to the DC value).
constexpr int32_t LimitCoefficient(int32_t v) {
  if (v > 2047)
    return 2047;
  if (v < -2048)
    return -2048;
  if ((v & 1) == 0)
    return v > 0 ? v + 1 : v - 1;
  return v;
}

}  // namespace apeg
