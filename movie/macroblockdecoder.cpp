// Macroblocks: types, vectors, patterns, quantiser, skip counts and blocks.
#include "movie/macroblockdecoder.h"

#include <cstring>

#include "movie/apegcodes.h"
#include "movie/apegheader.h"
#include "movie/bitreader.h"
#include "movie/idct.h"

namespace apeg {

namespace {

// Clears what a block wrote on every way out of reading it.
template <class T>
struct SClearOnExit {
  T& coefficients;
  ~SClearOnExit() { coefficients.Clear(); }
};

// The dc argument is the premultiplied DC value from c[0], and the division truncates toward zero,
// so -300 fills the block with -1 and 300 with 1.
void FillBlock(int16_t* samples, int32_t dc) {
  const int16_t value = int16_t(dc / 256);
  for (int i = 0; i < 64; ++i)
    samples[i] = value;
}

}  // namespace

// Quantiser, DC predictors, vector predictors, type, skip count and all six blocks return to their
// picture-start values, so no state crosses from one picture to the next.
void CMacroBlockDecoder::StartPicture() {
  m_quantiser = 1;
  ResetDCPredictors();
  ResetVectorPredictors();
  m_type = 0;
  m_skipCount = 0;
  ClearBlocks();
}

void CMacroBlockDecoder::ClearBlocks() { std::memset(m_blocks, 0, sizeof(m_blocks)); }

bool CMacroBlockDecoder::ReadIntra(CBitReader& reader) {
  // I-picture macroblocks carry no skip count, so it is forced to 0 here.
  m_type = reader.ReadIntraType();
  if (m_type & kQuantiserFlag)
    m_quantiser = reader.ReadBits(5);
  m_skipCount = 0;
  return ReadIntraBlocks(reader);
}

bool CMacroBlockDecoder::ReadPredicted(CBitReader& reader, uint32_t forwardR) {
  m_type = reader.ReadPredictedType();
  if (m_type & kForwardFlag) {
    m_forwardX = reader.ReadMotionComponent(m_forwardX, forwardR);
    m_forwardY = reader.ReadMotionComponent(m_forwardY, forwardR);
  } else {
    // A P macroblock without a forward vector zeroes every vector predictor, so the picture
    // decoder's Predict gets a zero vector from the getters.
    ResetVectorPredictors();
  }
  return ReadRest(reader);
}

bool CMacroBlockDecoder::ReadBidirectional(CBitReader& reader, uint32_t forwardR, uint32_t backwardR) {
  m_type = reader.ReadBidirectionalType();
  if (m_type & kForwardFlag) {
    m_forwardX = reader.ReadMotionComponent(m_forwardX, forwardR);
    m_forwardY = reader.ReadMotionComponent(m_forwardY, forwardR);
  }
  if (m_type & kBackwardFlag) {
    m_backwardX = reader.ReadMotionComponent(m_backwardX, backwardR);
    m_backwardY = reader.ReadMotionComponent(m_backwardY, backwardR);
  }
  // A B macroblock keeps the predictor of a direction it does not code; only one coding neither
  // direction resets all four.
  if (!(m_type & (kForwardFlag | kBackwardFlag)))
    ResetVectorPredictors();
  return ReadRest(reader);
}

bool CMacroBlockDecoder::ReadRest(CBitReader& reader) {
  // Bit 5 of the pattern is block 0 and bit 0 is block 5 (Cr): a pattern of 33 codes blocks 0 and
  // 5 only.
  const uint32_t pattern = (m_type & kPatternFlag) ? reader.ReadBlockPattern() : 0;
  if (m_type & kQuantiserFlag)
    m_quantiser = reader.ReadBits(5);
  m_skipCount = reader.ReadSkipCount();
  // An intra macroblock reads all six blocks whatever the pattern says.
  if (m_type & kIntraFlag)
    return ReadIntraBlocks(reader);
  ResetDCPredictors();
  for (uint32_t block = 0; block < 6; ++block) {
    if (pattern & (32u >> block)) {
      if (!ReadNonIntraBlock(reader, m_blocks[block]))
        return false;
    } else {
      // Uncoded blocks are zeroed so samples of the previous macroblock never carry into this one.
      std::memset(m_blocks[block], 0, sizeof(m_blocks[block]));
    }
  }
  return true;
}

bool CMacroBlockDecoder::ReadIntraBlocks(CBitReader& reader) {
  for (uint32_t block = 0; block < 4; ++block) {
    // The four luma blocks chain through one predictor; Cb and Cr use m_dc[1] and m_dc[2]. The
    // predictor times 8 is the DC value: the start value 128 gives 1024, which LimitCoefficient
    // turns into 1025.
    m_dc[0] += reader.ReadLumaDCDifferential();
    if (!ReadIntraBlock(reader, m_dc[0] * 8, m_blocks[block]))
      return false;
  }
  for (uint32_t block = 4; block < 6; ++block) {
    int32_t& predictor = m_dc[block - 3];
    predictor += reader.ReadChromaDCDifferential();
    if (!ReadIntraBlock(reader, predictor * 8, m_blocks[block]))
      return false;
  }
  return true;
}

bool CMacroBlockDecoder::ReadIntraBlock(CBitReader& reader, int32_t dc, int16_t* samples) {
  // Clearing runs on the false return too, keeping m_coefficients all zero for the next block.
  SClearOnExit<SCoefficients> clear{m_coefficients};
  const int32_t* c = m_coefficients.values;
  m_coefficients.Set(0, LimitCoefficient(dc) * codes::kPremultiplier[0]);
  const uint8_t* weights = m_header->intraMatrix.data();
  const int32_t scale = int32_t(m_quantiser) * 2;
  bool anyAC = false;
  // The loop's ++k follows each coefficient, so the first AC lands at scan position 1 plus its
  // run.
  for (uint32_t k = 1;; ++k) {
    const SCoefficient coefficient = reader.ReadNextCoefficient();
    if (coefficient.kind == SCoefficient::kEndOfBlock)
      break;
    k += coefficient.run;
    if (k > 63)
      return false;
    const uint32_t p = codes::kScan[k];
    // With weight 16, level 3 and quantiser 1: 16 * 3 * 2 / 16 = 6, limited to 7.
    const int32_t v = LimitCoefficient(int32_t(weights[p]) * coefficient.level * scale / 16);
    m_coefficients.Set(p, v * codes::kPremultiplier[p]);
    anyAC = true;
  }
  if (anyAC)
    InverseDCT(c, samples);
  else
    FillBlock(samples, c[0]);
  return true;
}

bool CMacroBlockDecoder::ReadNonIntraBlock(CBitReader& reader, int16_t* samples) {
  SClearOnExit<SCoefficients> clear{m_coefficients};
  const int32_t* c = m_coefficients.values;
  const uint8_t* weights = m_header->nonIntraMatrix.data();
  const int32_t q = int32_t(m_quantiser);
  // The first coefficient is read without an end-of-block check, so every coded non-intra block
  // holds at least one coefficient.
  SCoefficient coefficient = reader.ReadFirstCoefficient();
  uint32_t k = 0;
  uint32_t last = 0;
  for (;;) {
    k += coefficient.run;
    if (k > 63)
      return false;
    const uint32_t p = codes::kScan[k];
    const int32_t sign = coefficient.level > 0 ? 1 : -1;
    // With level -1, weight 16 and quantiser 2: (-2 - 1) * 16 * 2 / 16 = -6, limited to -7.
    const int32_t v = LimitCoefficient((2 * coefficient.level + sign) * int32_t(weights[p]) * q / 16);
    m_coefficients.Set(p, v * codes::kPremultiplier[p]);
    last = k;
    ++k;
    coefficient = reader.ReadNextCoefficient();
    if (coefficient.kind == SCoefficient::kEndOfBlock)
      break;
  }
  // last is the scan index of the final coefficient, so 0 means only position 0 was written.
  if (last == 0)
    FillBlock(samples, c[0]);
  else
    InverseDCT(c, samples);
  return true;
}

}  // namespace apeg
