// The font pack reader: the table of fonts, sizes and glyph entries is read
// when the pack opens; glyph bitmaps are read from the file on demand, so the
// file stays open while the pack is.  Format: graphics/text/fontpackformat.h.
//
// Everything read is checked against the file before it is used:
//   - the table is at most kMaxTableBytes, and counts are checked against the
//     table bytes left before anything is reserved for them;
//   - a glyph's data must lie inside the file, and its inflated size
//     (row bytes × size value) must be positive, at most kMaxGlyphBytes and
//     no larger than zlib can inflate from the packed length.
// A table cut short leaves what was read before it (Open answers false,
// but the file stays open, so the pack is not read again).
//
// Not for concurrent use: reads move the file position.  The text rasteriser
// that owns the pack is serialised by the text-surface manager's lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/fileimage.h"
#include "base/interfaceptr.h"
#include "base/nutria.h"

namespace textsurface {

class CExternalCompressedFont {
public:
  virtual ~CExternalCompressedFont() = default;
  bool Read(fileimage::CFileImageAnalyser& reader);

  int32_t width = 0;  // supersampled pixels
  uint32_t offset = 0;
  int32_t packedLength = 0;
};

class CExternalFontBySize {
public:
  virtual ~CExternalFontBySize() = default;
  bool Read(fileimage::CFileImageAnalyser& reader);
  // The entry of a character code; null when the code has none here.
  const CExternalCompressedFont* FindGlyph(int32_t code) const;

  int32_t sizeValue = 0;
  std::vector<CExternalCompressedFont> glyphs;
};

class CExternalFont {
public:
  virtual ~CExternalFont() = default;
  bool Read(fileimage::CFileImageAnalyser& reader);

  std::vector<CExternalFontBySize> sizes;
};

class CExternalFontPack {
public:
  // Inflated glyphs above this are refused (a 4096-pixel glyph is 8 MiB).
  static constexpr int64_t kMaxGlyphBytes = int64_t{1} << 24;
  // A table larger than this is refused before it is read: it holds more
  // than three million glyph entries, hundreds of full character sets.
  static constexpr uint32_t kMaxTableBytes = 32u << 20;

  CExternalFontPack() = default;
  virtual ~CExternalFontPack() { Close(); }
  CExternalFontPack(const CExternalFontPack&) = delete;
  CExternalFontPack& operator=(const CExternalFontPack&) = delete;

  // Opens the pack at <game folder>\path.  See the file comment for what a
  // failure after the file opened leaves.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return m_file.IsOpen(); }

  // The first size value of the font that is at least the request, else the
  // font's last size value; 0 for an unknown font or one without sizes.
  int32_t GetNearestSize(int32_t fontNumber, int32_t requested) const;
  // The glyph's width in the first size record with exactly this value.
  bool GetGlyphWidth(int32_t fontNumber, int32_t sizeValue, int32_t code, int32_t& width) const;
  // The glyph's width and inflated bitmap (GlyphRowBytes(width) × size value
  // bytes, bottom row first).
  bool LoadGlyph(int32_t fontNumber, int32_t sizeValue, int32_t code, int32_t& width, std::vector<uint8_t>& bitmap);

  const std::vector<CExternalFont>& GetFonts() const { return m_fonts; }

private:
  bool CheckHeader(const uint8_t* header) const;
  bool ReadFontTable(fileimage::CFileImageAnalyser& reader);
  const CExternalFontBySize* FindSize(int32_t fontNumber, int32_t sizeValue) const;

  filesystem::CFile m_file;
  std::vector<CExternalFont> m_fonts;
  common::CInterfacePtr<IDecompressor> m_decompressor;
};

}  // namespace textsurface
