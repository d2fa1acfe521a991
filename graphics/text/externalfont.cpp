/*
 * Reads a font pack: the header is checked, then the whole font table is read into memory as
 * fonts, each holding size records, each holding glyph entries. Glyph bitmaps are inflated from
 * the still-open file on demand. Every lookup goes from font number to the size record with that
 * exact value, then to the glyph index of the code. Record counts are limited by the bytes left
 * before any vector is sized, and a glyph's offset, length and inflated size are checked against
 * the file and zlib's ratio before it is read.
 */
#include "graphics/text/externalfont.h"

#include <algorithm>
#include <cstring>

#include "graphics/text/fontpackformat.h"

namespace textsurface {

namespace {

// Sizes `items` for `count` records of at least `minBytes` each, but never for
// more than the bytes left can hold, and reads them in order.  False when a
// record fails or the count did not fit; what was read stays.
template <class T>
bool ReadRecords(fileimage::CFileImageAnalyser& reader, uint64_t count, int32_t minBytes, std::vector<T>& items) {
  // minBytes must be positive. For example, 100 bytes left with 10-byte records makes at most 10
  // records, even when the count claims millions.
  const uint64_t fit = reader.GetRemaining() / static_cast<uint64_t>(minBytes);
  items.resize(static_cast<size_t>(std::min(count, fit)));
  for (T& item : items)
    if (!item.Read(reader))
      return false;
  // A count larger than what fits reads only the records that fit and then answers false here.
  return items.size() == count;
}

bool ReadCount(fileimage::CFileImageAnalyser& reader, uint32_t& count) {
  return reader.ReadUInt32(count) && (count & fontpack::kCountLimitBit) == 0;
}

// zlib inflates at most 1032 bytes from one packed byte.
constexpr int64_t kMaxInflateRatio = 1032;

}  // namespace

// ---- table records -----------------------------------------------------------

bool CExternalCompressedFont::Read(fileimage::CFileImageAnalyser& reader) {
  uint8_t low = 0, high = 0;
  if (!reader.ReadU8(low) || !reader.ReadU8(high))
    return false;
  // A little-endian 16-bit value read byte by byte: bytes 0x20, 0x01 give 0x20 | 0x100 = 288.
  width = low | (high << 8);
  return reader.ReadUInt32(offset) && reader.ReadInt32(packedLength);
}

bool CExternalFontBySize::Read(fileimage::CFileImageAnalyser& reader) {
  int32_t count = 0;
  // Four bytes after the size value are skipped; a negative glyph count is refused.
  if (!reader.ReadInt32(sizeValue) || !reader.Skip(4) || !reader.ReadInt32(count) || count < 0)
    return false;
  return ReadRecords(reader, static_cast<uint64_t>(count), fontpack::kGlyphEntryBytes, glyphs);
}

const CExternalCompressedFont* CExternalFontBySize::FindGlyph(int32_t code) const {
  const int32_t index = fontpack::GlyphIndexOfCode(code);
  if (index < 0 || static_cast<size_t>(index) >= glyphs.size())
    return nullptr;
  return &glyphs[static_cast<size_t>(index)];
}

bool CExternalFont::Read(fileimage::CFileImageAnalyser& reader) {
  uint32_t count = 0;
  return ReadCount(reader, count) && ReadRecords(reader, count, fontpack::kSizeRecordBytes, sizes);
}

// ---- the pack ------------------------------------------------------------------

void CExternalFontPack::Close() {
  m_decompressor.Release();
  m_fonts.clear();
  m_file.Close();
}

bool CExternalFontPack::CheckHeader(const uint8_t* header) const {
  if (std::memcmp(header, fontpack::kMagic, sizeof(fontpack::kMagic)) != 0)
    return false;
  // The magic fills bytes 0-3; the version is at bytes 4-7, bytes 8-11 are skipped, and the table
  // length is at bytes 12-15.
  fileimage::CFileImageAnalyser reader(header + 4, fontpack::kHeaderBytes - 4);
  uint32_t version = 0, tableBytes = 0;
  return reader.ReadUInt32(version) && version == fontpack::kVersion && reader.Skip(4) &&
         reader.ReadUInt32(tableBytes) && tableBytes >= fontpack::kMinTableBytes;
}

bool CExternalFontPack::ReadFontTable(fileimage::CFileImageAnalyser& reader) {
  uint32_t count = 0;
  return ReadCount(reader, count) && ReadRecords(reader, count, fontpack::kFontBytes, m_fonts);
}

bool CExternalFontPack::Open(const std::string& path) {
  Close();
  if (!m_file.OpenReadInCurrentDirectory(path))
    return false;
  m_decompressor = nutria::CreateZlibDecompressor();
  if (m_decompressor.IsNull())
    return false;
  uint8_t header[fontpack::kHeaderBytes];
  if (!m_file.Read(header, sizeof(header)) || !CheckHeader(header))
    return false;
  // The same bytes 12-15 that CheckHeader accepted, assembled little-endian.
  const uint32_t tableBytes = static_cast<uint32_t>(header[12]) | static_cast<uint32_t>(header[13]) << 8 |
                              static_cast<uint32_t>(header[14]) << 16 | static_cast<uint32_t>(header[15]) << 24;
  // The length must fit both the cap and the bytes after the header before the vector below is
  // sized from it.
  if (tableBytes > kMaxTableBytes || tableBytes > m_file.GetSize() - m_file.GetPosition())
    return false;
  std::vector<uint8_t> table(tableBytes);
  if (!m_file.Read(table.data(), tableBytes))
    return false;
  fileimage::CFileImageAnalyser reader(table.data(), table.size());
  // A short table leaves the fonts read so far in m_fonts while Open answers false.
  return ReadFontTable(reader);
}

int32_t CExternalFontPack::GetNearestSize(int32_t fontNumber, int32_t requested) const {
  if (fontNumber < 0 || static_cast<size_t>(fontNumber) >= m_fonts.size())
    return 0;
  const std::vector<CExternalFontBySize>& sizes = m_fonts[static_cast<size_t>(fontNumber)].sizes;
  // Returns the first size at least as large as the request, in file order: with sizes 12, 16 and
  // 24, a request of 14 gives 16 and a request of 30 gives 24.
  for (const CExternalFontBySize& size : sizes)
    if (size.sizeValue >= requested)
      return size.sizeValue;
  return sizes.empty() ? 0 : sizes.back().sizeValue;
}

const CExternalFontBySize* CExternalFontPack::FindSize(int32_t fontNumber, int32_t sizeValue) const {
  if (fontNumber < 0 || static_cast<size_t>(fontNumber) >= m_fonts.size())
    return nullptr;
  for (const CExternalFontBySize& size : m_fonts[static_cast<size_t>(fontNumber)].sizes)
    if (size.sizeValue == sizeValue)
      return &size;
  return nullptr;
}

bool CExternalFontPack::GetGlyphWidth(int32_t fontNumber, int32_t sizeValue, int32_t code, int32_t& width) const {
  const CExternalFontBySize* size = FindSize(fontNumber, sizeValue);
  const CExternalCompressedFont* glyph = size ? size->FindGlyph(code) : nullptr;
  if (!glyph)
    return false;
  width = glyph->width;
  return true;
}

bool CExternalFontPack::LoadGlyph(int32_t fontNumber, int32_t sizeValue, int32_t code, int32_t& width,
                                  std::vector<uint8_t>& bitmap) {
  if (m_decompressor.IsNull())
    return false;
  const CExternalFontBySize* size = FindSize(fontNumber, sizeValue);
  const CExternalCompressedFont* glyph = size ? size->FindGlyph(code) : nullptr;
  if (!glyph)
    return false;
  const uint64_t fileSize = m_file.GetSize();
  // The end is summed in 64 bits, so offset + length cannot wrap before it is compared with the
  // file size.
  if (glyph->offset >= fileSize || glyph->packedLength < 1 ||
      uint64_t{glyph->offset} + static_cast<uint64_t>(glyph->packedLength) > fileSize)
    return false;
  // The size value is the row count. The product is 64-bit, and zlib's ratio caps it: a 10-byte
  // packed glyph may inflate to at most 10 × 1032 = 10320 bytes.
  const int64_t inflated = int64_t{fontpack::GlyphRowBytes(glyph->width)} * sizeValue;
  if (sizeValue < 1 || inflated > kMaxGlyphBytes || inflated > int64_t{glyph->packedLength} * kMaxInflateRatio)
    return false;
  std::vector<uint8_t> packed(static_cast<size_t>(glyph->packedLength));
  if (!m_file.Seek(glyph->offset) || !m_file.Read(packed.data(), static_cast<uint32_t>(packed.size())))
    return false;
  // The bitmap is resized and zero-filled before inflating; a later failure leaves it resized
  // while width stays unchanged.
  bitmap.assign(static_cast<size_t>(inflated), 0);
  // A glyph 0 pixels wide has no rows to inflate.
  if (inflated > 0 &&
      !m_decompressor->Decompress(bitmap.data(), static_cast<int32_t>(inflated), packed.data(), glyph->packedLength))
    return false;
  width = glyph->width;
  return true;
}

}  // namespace textsurface
