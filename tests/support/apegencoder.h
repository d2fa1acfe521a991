// An APEG picture encoder for tests, benchmarks and fuzz seeds.
//
// It writes I, P and B picture payloads from known planes, coding each
// macroblock as a plan says (intra, forward, backward, both directions, no
// motion, skipped; vectors; quantiser changes; residual dropped), with the
// code lists the reader uses (movie/apegcodes.h).  Next to each payload it
// reconstructs what a decoder must produce: its own inverse transform, its
// own sample-by-sample motion compensation and its own reference rules,
// written apart from the decoder so the two check each other.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace apegwriter {

using Bytes = std::vector<uint8_t>;

// Three planes at a size padded to multiples of 16 (chroma half size).
struct SPlanes {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<int16_t> y;
  std::vector<int16_t> cb;
  std::vector<int16_t> cr;

  // All samples 0; the size is padded.
  static SPlanes Blank(uint32_t width, uint32_t height);
  int16_t& Y(uint32_t x, uint32_t row) { return y[size_t(row) * width + x]; }
  int16_t& Cb(uint32_t x, uint32_t row) { return cb[size_t(row) * (width / 2) + x]; }
  int16_t& Cr(uint32_t x, uint32_t row) { return cr[size_t(row) * (width / 2) + x]; }
  bool operator==(const SPlanes&) const = default;
};

// A smooth, textured picture that moves by (shiftX, shiftY) luma pixels:
// the content at (x, y) of a shifted picture is that at (x + shiftX,
// y + shiftY) of the unshifted one.  Samples stay within 16..235.
SPlanes MakeTestPicture(uint32_t width, uint32_t height, int32_t shiftX = 0, int32_t shiftY = 0);
// Every sample of each plane one value.
SPlanes MakeFlatPicture(uint32_t width, uint32_t height, int16_t y, int16_t cb, int16_t cr);

// Bits most significant first; the last byte is padded with 0 bits.
class CBitWriter {
public:
  void Put(uint32_t bits, uint32_t count);  // count 0 to 32
  // 0 bits up to a byte boundary, then 4 bytes little-endian.
  void PutAlignedU32(uint32_t value);
  uint64_t BitCount() const { return m_bits; }
  const Bytes& GetBytes() const { return m_bytes; }

private:
  Bytes m_bytes;
  uint64_t m_bits = 0;
};

// Builds a byte string from text of '0' and '1' (other characters are
// ignored, so "1111 0100" reads as 8 bits); the last byte padded with 0.
Bytes BitsFromText(const char* text);

// ---- pictures ----------------------------------------------------------------

enum class EMode : uint8_t {
  kIntra,
  kForward,   // forward vector (P and B)
  kBackward,  // backward vector (B)
  kBoth,      // both vectors (B)
  kNoMotion,  // P: coded without a vector (vector 0, predictors reset)
  kSkip,      // skipped: part of the run after the previous coded macroblock
};

struct SMacroBlock {
  EMode mode = EMode::kForward;
  // In the units of the picture's direction (full-pel when its flag is set).
  int32_t fx = 0, fy = 0;
  int32_t bx = 0, by = 0;
  uint32_t quantiser = 0;     // 0: the picture's quantiser
  bool dropResidual = false;  // code no coefficients: the prediction only
};

struct SPictureSettings {
  uint32_t time = 0;
  bool forwardFullPel = false;
  uint32_t forwardR = 0;  // 0 to 7
  bool backwardFullPel = false;
  uint32_t backwardR = 0;
  uint32_t quantiser = 2;  // 1 to 31
  bool dcOnly = false;     // intra blocks: DC only
  bool escapeAll = false;  // every coefficient through the escape code
  // The plan of each macroblock; empty: intra in I pictures, forward (0, 0)
  // in P pictures, both (0, 0) in B pictures.  A skip at macroblock 0 is
  // coded as the empty plan's mode without residual.
  std::function<SMacroBlock(uint32_t index)> plan;
};

// The inverse transform computed plainly in 64-bit arithmetic from its
// formulas (movie/idct.h), for any input.
void ReferenceIDCT(const int32_t coefficients[64], int16_t samples[64]);

using Matrix = std::array<uint8_t, 64>;
Matrix DefaultIntraMatrix();     // the usual intra weights, 8 to 83
Matrix DefaultNonIntraMatrix();  // 16 everywhere

class CEncoder {
public:
  // width and height: the movie's size (padded here for the planes).
  CEncoder(uint32_t width, uint32_t height, const Matrix& intra = DefaultIntraMatrix(),
           const Matrix& nonIntra = DefaultNonIntraMatrix());

  // Each returns the picture payload (time first) and leaves the decoder's
  // reconstruction in Reconstructed().  P and B pictures need an earlier I
  // or P picture, as a decoder does.
  Bytes EncodeIntra(const SPlanes& source, const SPictureSettings& settings);
  Bytes EncodePredicted(const SPlanes& source, const SPictureSettings& settings);
  Bytes EncodeBidirectional(const SPlanes& source, const SPictureSettings& settings);

  const SPlanes& Reconstructed() const { return m_reconstructed; }
  // The bits of the last payload before its last byte's padding.
  uint64_t LastBitCount() const { return m_lastBits; }
  uint32_t GetColumns() const { return m_width / 16; }
  uint32_t GetMacroBlockCount() const { return (m_width / 16) * (m_height / 16); }

private:
  enum class EKind { kIntra, kPredicted, kBidirectional };
  Bytes Encode(EKind kind, const SPlanes& source, const SPictureSettings& settings);

  uint32_t m_width;
  uint32_t m_height;
  Matrix m_intra;
  Matrix m_nonIntra;
  SPlanes m_forward;
  SPlanes m_backward;
  bool m_hasForward = false;
  bool m_hasBackward = false;
  SPlanes m_reconstructed;
  uint64_t m_lastBits = 0;
};

}  // namespace apegwriter
