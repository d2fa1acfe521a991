// The numeral sprite (type 22): a signed 32-bit value as a row of glyphs,
// one sprite surface each, most significant first.  Glyph indices 0-9 are
// the digits, the minus index (10) the minus sign, the separator index (11)
// the thousands separator.  Glyphs come from the display type:
//   0  one CG per glyph, named by formatting the CG name with the index
//   1  one CG cut into glyphs by a list of 12 widths
//   2  text in a font look, half- or full-width
// Every setter that changes what the glyphs look like, and every SetValue,
// builds all glyphs anew; the row is laid out each time the drawing state is
// applied, anchored as a whole by the parts' origin mode and cut by the
// surface area glyph by glyph.
//
// Leading zeros (and the separators between them) show only with zero
// padding; a minus sign ends the run, and the last glyph always shows.
// Hidden glyphs keep their room, so an unpadded value sits right-aligned in
// the width of its digit count.
//
// Save block: CG name (zero-ended), display type (byte; an int32 below
// version 39), width count n (int32), n widths (int32), value (int32),
// separators (byte), spacing (int32), font type, size (int32), font colour
// blue, green, red (int32), weight, edge width (float bits), edge colour
// blue, green, red (int32), full-width (byte), digit count (int32), zero
// padding (byte), area x, y, width, height (int32).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/types.h"
#include "interfaces/textsurface.h"
#include "parts/core/sprite.h"
#include "parts/sprites/spritekinds.h"
#include "parts/surface/spritesurface.h"

namespace partsengine {

class CNumeralSprite final : public CSprite {
public:
  static constexpr int32_t kGlyphCount = 12;
  // Padding beyond this many digits is not built: a digit count from a
  // script or a save cannot make the row take unbounded memory.
  static constexpr int32_t kMaxBuiltDigits = 1024;

  CNumeralSprite();
  ~CNumeralSprite() override;

  // Display type 0 with this name (a format with one integer conversion).
  void SetCGName(const std::string& name);
  // Display type 1: the widths kept at exactly 12 entries (cut, or filled
  // with 0).  A width below 0, or one whose glyph reaches past the CG's right
  // edge, is cut to the CG (a debug line each): a list from a script, a save
  // or EX data never makes a glyph cut from far outside the picture.  The
  // same list given again changes nothing.
  void SetCGNameWithWidths(const std::string& name, const std::vector<int32_t>& widths);
  // Display type 2 in this look.
  void SetTextProperty(const textsurface::CTextSurfaceProperty& property);
  // Values above 2 are ignored.
  void SetDisplayType(uint8_t type);
  // Rebuilds also when the value is unchanged.
  void SetValue(int32_t value);
  void SetFullWidth(bool fullWidth);
  void SetSeparators(bool separators);
  void SetZeroPadding(bool zeroPadding);
  void SetSpacing(int32_t spacing);
  // Below 1 stores 0 (no minimum).
  void SetDigitCount(int32_t count);
  // Any values; dirty when one differs; no rebuild.
  void SetSurfaceArea(int32_t x, int32_t y, int32_t width, int32_t height);

  const std::string& GetCGName() const { return m_name; }
  uint8_t GetDisplayType() const { return m_displayType; }
  std::vector<int32_t> GetWidths() const { return m_widths; }
  const textsurface::CTextSurfaceProperty& GetTextProperty() const { return m_textProperty; }
  bool GetFullWidth() const { return m_fullWidth; }
  int32_t GetValue() const { return m_value; }
  bool GetSeparators() const { return m_separators; }
  int32_t GetSpacing() const { return m_spacing; }
  int32_t GetDigitCount() const { return m_digitCount; }
  bool GetZeroPadding() const { return m_zeroPadding; }
  const common::CRect& GetSurfaceArea() const { return m_area; }
  int32_t GetRowWidth() const { return m_rowWidth; }
  int32_t GetRowHeight() const { return m_rowHeight; }
  const std::vector<std::unique_ptr<CSpriteSurface>>& GetGlyphs() const { return m_glyphs; }

  // The value's glyph indices, most significant first.
  std::vector<int32_t> BuildGlyphList() const;
  // Builds every glyph surface anew.
  void RebuildDigits();

  int32_t GetType() const override { return kSpriteTypeNumeral; }
  bool IsDirty() const override { return m_dirty; }
  void ClearDirty() override { m_dirty = false; }
  void Draw() override;
  // The row layout.
  void ApplyDrawState(SPartsDrawState& state) override;
  void SetMipmap(bool mipmap) override;
  bool HasSprite() const override { return !m_glyphs.empty(); }
  bool HitTest(int32_t x, int32_t y, const SPartsDrawState& state, bool pixelTest) override;
  int32_t GetWidth() const override;
  int32_t GetHeight() const override;
  void SuspendTextures() override;
  void ResumeTextures() override;
  void AdvanceTime(int32_t) override {}
  void RestartTime() override {}
  bool Save(fileimage::CFileImageMaker& writer) const override;
  // False for a short block or a display type above 2.
  bool Load(int32_t version, fileimage::CFileImageAnalyser& reader, bool texturesSuspended) override;
  bool Dump(const std::string& indent, std::string& out) const override;
  // A missing "ゼロパディング" turns padding off.
  bool ReadEX(int32_t version, const common::CEXTreeReader& tree, bool texturesSuspended) override;
  void CollectEngineSprites(EngineSpriteList& list) const override;

private:
  bool FillGlyph(CSpriteSurface& glyph, int32_t index, const std::vector<std::string>& texts);
  // RebuildDigits; with reuse, a holder of the last build whose glyph gives
  // the very same surface again is kept instead of making a new one.
  void RebuildGlyphs(bool reuse);
  void DropSpareGlyphs();
  // The CG name of a type 0 glyph (the name formatted once per name).
  const std::string& GlyphCGName(int32_t index);
  // The surface a fresh fill of the glyph would show, for the kinds that
  // answer a shared one (CGs and text glyphs); empty otherwise.
  common::CInterfacePtr<ISurface> SharedGlyphSurface(int32_t index, const std::vector<std::string>& texts);
  // BuildGlyphList into the list (its room kept).
  void FillGlyphList(std::vector<int32_t>& list) const;

  int32_t m_minusIndex = 10;
  int32_t m_separatorIndex = 11;
  std::string m_name;
  uint8_t m_displayType = 0;
  std::vector<int32_t> m_widths;
  std::vector<std::string> m_halfTexts;
  std::vector<std::string> m_fullTexts;
  textsurface::CTextSurfaceProperty m_textProperty;
  bool m_fullWidth = false;
  int32_t m_value = 0;
  bool m_separators = false;
  int32_t m_spacing = 0;
  int32_t m_digitCount = 0;
  bool m_zeroPadding = true;
  std::vector<std::unique_ptr<CSpriteSurface>> m_glyphs;
  std::vector<int32_t> m_glyphIndices;  // the glyph index each holder was filled from
  // Holders of earlier builds not shown now, by glyph index (most recent
  // last), for RebuildGlyphs to take again; at most kSparesPerGlyph each.
  static constexpr size_t kSparesPerGlyph = 4;
  std::vector<std::unique_ptr<CSpriteSurface>> m_spareGlyphs[kGlyphCount];
  std::vector<std::string> m_glyphCGNames;
  std::string m_glyphCGNamesOf;  // the name m_glyphCGNames were formatted from
  // A type 0 glyph's CG as last loaded for m_glyphCGNames, with the CG
  // caches' generation read before the load: while the generation stays,
  // a load of the name answers the same surface.
  struct SKeptCG {
    common::CInterfacePtr<ISurface> surface;
    uint64_t generation = 0;
  };
  SKeptCG m_keptCGs[kGlyphCount];
  std::vector<int32_t> m_entries;  // RebuildGlyphs' glyph list
  int32_t m_rowWidth = 0;
  int32_t m_rowHeight = 0;
  common::CRect m_area;
  bool m_dirty = true;
  bool m_noTexture = false;
};

}  // namespace partsengine
