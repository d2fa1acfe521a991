// The QNT image format: a header, a zlib stream of the colour planes and a
// zlib stream of the alpha plane.
//
// Both planes cover the image padded to even width and height (W2 x H2).
// Each value is stored as a prediction residue (arithmetic modulo 256):
//   S(0, 0) = V(0, 0)
//   S(x, 0) = V(x - 1, 0) - V(x, 0)             first row: left neighbour
//   S(0, y) = V(0, y - 1) - V(0, y)             first column: upper neighbour
//   S(x, y) = (V(x - 1, y) + V(x, y - 1)) / 2 - V(x, y)   (sum before halving)
// The colour stream holds channel 0 (blue), 1 (green) and 2 (red) one after
// the other, each in 2 x 2 blocks (block rows from the top, blocks from the
// left, in a block: top left, bottom left, top right, bottom right); the
// alpha stream holds its residues in raster order.  The padding column and
// row are stored as zero residues and dropped when reading.
#pragma once

#include <cstdint>
#include <vector>

namespace qnt {

inline constexpr int32_t kHeaderLengthV0 = 48;
inline constexpr int32_t kHeaderLength = 68;  // what the writer stores (version 2)
inline constexpr int32_t kWriterVersion = 2;

struct SHeader {
  int32_t version = 0;
  int32_t headerLength = 0;
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;
  int32_t colourSize = 0;  // 0 or less: no colour stream
  int32_t alphaSize = 0;   // 0 or less: no alpha stream
  int64_t colourStart = 0;
  int64_t alphaStart = 0;

  bool HasColour() const { return colourSize > 0; }
  bool HasAlpha() const { return alphaSize > 0; }
};

// Versions 0, 1 and 2.  False for a short header, another version, or a
// header length that overlaps the fields or lies beyond the data.  The
// streams are not checked here.
bool ParseHeader(const uint8_t* data, int32_t size, SHeader& header);

// What the writer encodes: pixels 4 bytes apart in the order blue, green,
// red, alpha; colour and/or alpha as the flags say.
struct SSource {
  const uint8_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 32;  // 24 or 32 for a colour part
  int32_t pitch = 0;
  bool hasColour = false;
  bool hasAlpha = false;
};

// A version-2 file (offsets 0, bits per pixel 24) of exactly header + colour
// stream + alpha stream.  False for a colour part of another depth or a
// failed compression.
bool Write(const SSource& source, std::vector<uint8_t>& out);

}  // namespace qnt
