// Writers of image files for the decoder tests, benchmarks and fuzz seeds.
//
// BMP, TGA and AJP are written here byte by byte (AJP with the decoder's
// own mask key); PNG through libpng's writer; JPEG and QNT through the
// engine's own encoders.  Pictures are given as rows of 4-byte pixels (red,
// green, blue, alpha), top row first, rows packed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace imagewriters {

using Bytes = std::vector<uint8_t>;

struct SPicture {
  int32_t width = 0;
  int32_t height = 0;
  Bytes rgba;  // width * height * 4

  uint8_t* At(int32_t x, int32_t y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
  const uint8_t* At(int32_t x, int32_t y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

// A picture of varied pixels (a deterministic pattern plus noise).
SPicture Pattern(int32_t width, int32_t height, uint32_t seed = 1);

// 8 bits: the alpha byte is the index (the palette holds coloursUsed grey
// entries, 256 when 0); 24 and 32 bits: blue, green, red (and alpha).
// pixelOffset overrides the offset field at byte 10 (0: the usual value).
Bytes WriteBMP(const SPicture& picture, int bits, uint32_t coloursUsed = 0, uint32_t pixelOffset = 0);

// Type 2 (raw) or 10 (run-length) of 24 or 32 bits, rows bottom-up; the
// run-length writer makes repeat packets of equal neighbours and literal
// packets otherwise, never across a row.  idLength bytes of identification
// field precede the pixels; footer adds the version-2 footer.
Bytes WriteTGA(const SPicture& picture, int bits, bool runLength, bool footer = true, uint8_t idLength = 0);

// colourType and bitDepth as PNG names them; samples come from the picture:
// grey and palette take the alpha byte (palette entries are greys), 16-bit
// samples repeat the byte in both halves unless low16 gives the low byte.
Bytes WritePNG(const SPicture& picture, int colourType, int bitDepth, bool interlaced = false, uint8_t low16 = 0);

// The signature and header chunk of WritePNG's file for the picture, then
// one chunk of the type that claims claimedLength bytes of data but carries
// only dataBytes zero bytes (a file cut inside a chunk that asks for much).
Bytes WritePNGClaimingChunk(const SPicture& picture, const char (&type)[5], uint32_t claimedLength,
                            size_t dataBytes);

// Through the engine's JPEG encoder (quality 80); grey writes a
// single-component file through libjpeg directly.
Bytes WriteJPEG(const SPicture& picture);
Bytes WriteGreyJPEG(const SPicture& picture);

// Through the engine's QNT encoder: colour and/or alpha as asked.
Bytes WriteQNT(const SPicture& picture, bool colour, bool alpha);
// The same file with another header: version 0 (48-byte header) or 1; extra
// header bytes (version 1 only) are inserted after the 68-byte header.
Bytes RewriteQNT(const Bytes& file, int version, int32_t offsetX = 0, int32_t offsetY = 0);

// An AJP file: a masked JPEG stream and a masked zlib stream of alpha, the
// header giving width and height.  An empty stream is absent (size 0).
Bytes WriteAJP(int32_t width, int32_t height, const Bytes& jpeg, const Bytes& alphaPlane);

}  // namespace imagewriters
