// The font pack file ("<code name>Font.fnl"): bitmap fonts of the game, each
// in several pixel sizes, glyphs as zlib-compressed 1-bit bitmaps.  Shared by
// the reader and the test writer.
//
// Little-endian throughout.
//   header (16 bytes): "FNA\0", version (uint32, 0), reserved (4 bytes),
//                      table size T (uint32, at least 4)
//   table (T bytes):   font count F (uint32, bit 31 clear), then F fonts:
//                        size count S (uint32, bit 31 clear), then S records:
//                          size value (int32: glyph height in supersampled
//                          pixels, four times the target height),
//                          reserved (4 bytes), glyph count G (int32, >= 0),
//                          G entries: width (uint16, supersampled pixels),
//                                     file offset (uint32), packed length (int32)
//   glyph data:        at each entry's offset, a zlib stream of the packed
//                      length; inflated, (size value) rows of
//                      GlyphRowBytes(width) bytes, most significant bit
//                      leftmost, the first row the glyph's BOTTOM row.
//
// Entries are indexed by a dense numbering of Shift-JIS (GlyphIndexOfCode).
#pragma once

#include <cstdint>

namespace textsurface::fontpack {

inline constexpr char kMagic[4] = {'F', 'N', 'A', '\0'};
inline constexpr uint32_t kVersion = 0;
inline constexpr int32_t kHeaderBytes = 16;
inline constexpr uint32_t kMinTableBytes = 4;
inline constexpr uint32_t kCountLimitBit = 0x80000000u;
// Smallest encodings: a font (its size count), a size record without
// entries, one glyph entry.
inline constexpr int32_t kFontBytes = 4;
inline constexpr int32_t kSizeRecordBytes = 12;
inline constexpr int32_t kGlyphEntryBytes = 10;
// The largest glyph index (code 0xEFFC) plus one.
inline constexpr int32_t kGlyphIndexCount = 8994;

// Bytes of one bitmap row: (width + 7) / 8 rounded up to a multiple of 4.
constexpr int32_t GlyphRowBytes(int32_t width) { return ((width + 7) / 8 + 3) & ~3; }

// The entry index of a character code (a byte, or lead × 256 + trail); -1
// for a code without a glyph.
//   0x20-0x7E -> 0-94     0xA1-0xDF -> 95-157
//   lead 0x81-0x9F, 0xE0-0xEF (lead index 0-30, 31-46) with trail 0x40-0x7E,
//   0x80-0xFC (trail index 0-62, 63-187) -> 158 + 188 × lead index + trail index
constexpr int32_t GlyphIndexOfCode(int32_t code) {
  if (code >= 0x20 && code <= 0x7E)
    return code - 0x20;
  if (code >= 0xA1 && code <= 0xDF)
    return code - 0x42;
  if (code < 0x100 || code > 0xFFFF)
    return -1;
  const int32_t lead = code >> 8;
  const int32_t trail = code & 0xFF;
  int32_t leadIndex = -1;
  if (lead >= 0x81 && lead <= 0x9F)
    leadIndex = lead - 0x81;
  else if (lead >= 0xE0 && lead <= 0xEF)
    leadIndex = lead - 0xC1;
  int32_t trailIndex = -1;
  if (trail >= 0x40 && trail <= 0x7E)
    trailIndex = trail - 0x40;
  else if (trail >= 0x80 && trail <= 0xFC)
    trailIndex = trail - 0x41;
  if (leadIndex < 0 || trailIndex < 0)
    return -1;
  return 158 + 188 * leadIndex + trailIndex;
}

}  // namespace textsurface::fontpack
