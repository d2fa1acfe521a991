// A writer of font packs ("FNA" files) for the text tests, the benchmark and
// the fuzz seeds, sharing the reader's constants (graphics/text/fontpackformat.h).
//
// Glyphs are given top row first, one byte a pixel (non-zero is ink); the
// writer packs them into 1-bit rows stored bottom-up and compresses each with
// zlib.  Entries between the given glyphs are empty (width, offset and
// length 0).  The optional fields bend one value of the file, for tests of
// the reader's checks.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace fnawriter {

using Bytes = std::vector<uint8_t>;

struct SGlyph {
  int32_t code = 0;                     // a byte, or lead × 256 + trail
  int32_t width = 0;                    // supersampled pixels
  Bytes pixels;                         // width × (size value) bytes, top row first
  std::optional<uint32_t> offset;       // in place of the data's real offset
  std::optional<int32_t> packedLength;  // in place of the real length
  std::optional<Bytes> packed;          // in place of the compressed rows
};

struct SSize {
  SSize(int32_t sizeValue = 64, std::vector<SGlyph> glyphs = {}) : sizeValue(sizeValue), glyphs(std::move(glyphs)) {}

  int32_t sizeValue = 64;  // rows of every glyph: four times the pixel size
  std::vector<SGlyph> glyphs;
  std::optional<int32_t> glyphCount;  // default: the highest index used + 1
};

struct SFont {
  std::vector<SSize> sizes;
};

struct SPack {
  std::vector<SFont> fonts;
  uint32_t version = 0;
  std::optional<uint32_t> tableBytes;  // in place of the table's real size
};

// A glyph of the given size whose ink is the rectangle [x0, x1) × [y0, y1)
// (rows counted from the top).
SGlyph BoxGlyph(int32_t code, int32_t width, int32_t rows, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// A glyph inked wholly.
SGlyph SolidGlyph(int32_t code, int32_t width, int32_t rows);

Bytes WriteFontPack(const SPack& pack);

}  // namespace fnawriter
