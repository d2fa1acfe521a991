/*
 * Writes a font pack in two passes. It first sizes the glyph table so the offset where glyph data
 * starts is known. It then writes the table while appending each glyph's compressed rows to a
 * separate buffer, and finally joins magic, header, table and data. Pixels go through PackRows and
 * zlib unless a glyph brings its own packed bytes, and the optional fields replace single values.
 */
#include "tests/support/fnawriter.h"

#include <algorithm>

#include "base/fileimage.h"
#include "base/nutria.h"
#include "graphics/text/fontpackformat.h"

namespace fnawriter {

namespace fp = textsurface::fontpack;

namespace {

// The glyph's rows as stored: 1 bit a pixel, bottom row first.
Bytes PackRows(const SGlyph& glyph, int32_t rows) {
  const int32_t stride = fp::GlyphRowBytes(glyph.width);
  Bytes bits(static_cast<size_t>(stride) * static_cast<size_t>(rows), 0);
  for (int32_t y = 0; y < rows; ++y) {
    // Input row y is stored at rows - 1 - y, so the top row comes last.
    uint8_t* row = bits.data() + static_cast<size_t>(rows - 1 - y) * static_cast<size_t>(stride);
    for (int32_t x = 0; x < glyph.width; ++x) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(glyph.width) + static_cast<size_t>(x);
      // Pixels beyond a short pixel vector stay blank. Bit 7 is the leftmost pixel of each byte,
      // so x = 9 sets 0x40 in byte 1.
      if (at < glyph.pixels.size() && glyph.pixels[at] != 0)
        row[x >> 3] = static_cast<uint8_t>(row[x >> 3] | (0x80 >> (x & 7)));
    }
  }
  return bits;
}

Bytes Compress(const Bytes& bytes) {
  common::CInterfacePtr<ICompressor> compressor = nutria::CreateZlibCompressor(0);
  common::CInterfacePtr<IMemory> packed(compressor->Compress(bytes.data(), static_cast<int32_t>(bytes.size())),
                                        common::AdoptRef);
  return Bytes(packed->GetData(), packed->GetData() + packed->GetSize());
}

int32_t EntryCount(const SSize& size) {
  // Without an override, glyphs at indexes 2 and 5 give 6 entries, of which 0, 1, 3 and 4 are
  // empty.
  if (size.glyphCount)
    return *size.glyphCount;
  int32_t count = 0;
  for (const SGlyph& glyph : size.glyphs)
    count = std::max(count, fp::GlyphIndexOfCode(glyph.code) + 1);
  return count;
}

}  // namespace

SGlyph BoxGlyph(int32_t code, int32_t width, int32_t rows, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  SGlyph glyph;
  glyph.code = code;
  glyph.width = width;
  glyph.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(rows), 0);
  // The box is clipped to the glyph, so negative or oversized bounds just shrink it, and an
  // inverted box leaves the glyph blank.
  for (int32_t y = std::max(0, y0); y < std::min(rows, y1); ++y)
    for (int32_t x = std::max(0, x0); x < std::min(width, x1); ++x)
      glyph.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = 1;
  return glyph;
}

SGlyph SolidGlyph(int32_t code, int32_t width, int32_t rows) { return BoxGlyph(code, width, rows, 0, 0, width, rows); }

Bytes WriteFontPack(const SPack& pack) {
  // The table's size is known before the glyph data's offsets: lay the table
  // out first, then append the data and patch each entry.
  int64_t tableBytes = 4;
  // This sizing must match the writes below byte for byte, or every data offset shifts. A negative
  // count adds no entries here, just as the loop below writes none.
  for (const SFont& font : pack.fonts) {
    tableBytes += fp::kFontBytes;
    for (const SSize& size : font.sizes)
      tableBytes += fp::kSizeRecordBytes + int64_t{std::max(0, EntryCount(size))} * fp::kGlyphEntryBytes;
  }
  // Offsets are absolute from the file's start, past the header and the whole table.
  uint32_t dataOffset = static_cast<uint32_t>(fp::kHeaderBytes + tableBytes);

  fileimage::CFileImageMaker table;
  Bytes data;
  table.WriteInt32(static_cast<int32_t>(pack.fonts.size()));
  for (const SFont& font : pack.fonts) {
    table.WriteInt32(static_cast<int32_t>(font.sizes.size()));
    for (const SSize& size : font.sizes) {
      const int32_t count = EntryCount(size);
      table.WriteInt32(size.sizeValue);
      table.WriteInt32(0);  // reserved
      table.WriteInt32(count);
      for (int32_t index = 0; index < count; ++index) {
        // A linear search per index; among glyphs sharing an index, the first one wins.
        const auto glyph = std::find_if(size.glyphs.begin(), size.glyphs.end(),
                                        [index](const SGlyph& g) { return fp::GlyphIndexOfCode(g.code) == index; });
        if (glyph == size.glyphs.end()) {
          table.WriteU16(0);
          table.WriteInt32(0);
          table.WriteInt32(0);
          continue;
        }
        // The glyph is packed with sizeValue rows, whatever the length of its pixel vector.
        const Bytes packed = glyph->packed ? *glyph->packed : Compress(PackRows(*glyph, size.sizeValue));
        table.WriteU16(glyph->width);
        table.WriteInt32(static_cast<int32_t>(glyph->offset.value_or(dataOffset)));
        table.WriteInt32(glyph->packedLength.value_or(static_cast<int32_t>(packed.size())));
        data.insert(data.end(), packed.begin(), packed.end());
        // The offset advances by the real packed size even when packedLength is overridden.
        dataOffset += static_cast<uint32_t>(packed.size());
      }
    }
  }

  fileimage::CFileImageMaker file;
  file.WriteBytes(fp::kMagic, sizeof(fp::kMagic));
  file.WriteInt32(static_cast<int32_t>(pack.version));
  file.WriteInt32(0);  // reserved
  // The table is written whole even when tableBytes claims another size.
  file.WriteInt32(static_cast<int32_t>(pack.tableBytes.value_or(static_cast<uint32_t>(table.GetSize()))));
  file.WriteBytes(table.GetData(), static_cast<int>(table.GetSize()));
  file.WriteBytes(data.data(), static_cast<int>(data.size()));
  return file.GetBytes();
}

}  // namespace fnawriter
