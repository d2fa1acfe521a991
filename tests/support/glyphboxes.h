// A glyph source without fonts, for the text sprites' tests, fuzz target and
// benchmark: every character is an opaque box of a known size, so layouts
// can be checked to the pixel.
//
// Sizes: a character whose first byte is a Shift-JIS lead byte is as wide as
// the font size, any other (size + 1) / 2; every box is the property's cell
// size high; `widths` and `heights` override both per character.  A box's
// pixel (x, y) is (code, x, y, 255), code the character's last byte, so a
// read-back tells which character and which texel it shows.  Equal requests
// answer the same surface object, as the text surfaces do.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "base/interfaceptr.h"
#include "interfaces/textsurface.h"
#include "parts/surface/glyphsource.h"

namespace glyphboxes {

class CGlyphBoxes final : public partsengine::IGlyphSource {
public:
  CGlyphBoxes();
  ~CGlyphBoxes();

  common::CInterfacePtr<ISurface> MakeTextSurface(const textsurface::CTextSurfaceProperty& property,
                                                  const std::string& text) override;
  bool GetCharWidth(const textsurface::CTextSurfaceProperty& property, const std::string& text,
                    int32_t& width) override;
  common::CInterfacePtr<ISurface> CreateDashTextSurface(int32_t width, int32_t height,
                                                        const textsurface::CTextSurfaceProperty& property) override;

  // The box width and height of a character in a look.
  int32_t WidthOf(const textsurface::CTextSurfaceProperty& property, const std::string& text) const;
  int32_t HeightOf(const textsurface::CTextSurfaceProperty& property, const std::string& text) const;

  std::map<std::string, int32_t> widths;
  std::map<std::string, int32_t> heights;
  // Characters that get no surface.
  std::set<std::string> missing;
  // A box wider or higher than this is not made (as a font that cannot
  // draw so large), so fuzzed sizes stay small.
  int32_t maxSide = 1 << 16;
  // False: GetCharWidth fails (as for a font without the character).
  bool measurable = true;
  int64_t textCalls = 0;
  int64_t dashCalls = 0;

  // Drops the boxes made so far.
  void Forget() { m_made.clear(); }

private:
  std::map<std::pair<textsurface::CTextSurfaceProperty, std::string>, common::CInterfacePtr<ISurface>> m_made;
};

// Puts the boxes in place of the text surfaces while it lives.
class CUseGlyphBoxes {
public:
  explicit CUseGlyphBoxes(CGlyphBoxes& boxes) { partsengine::SetGlyphSource(&boxes); }
  ~CUseGlyphBoxes() { partsengine::SetGlyphSource(nullptr); }
  CUseGlyphBoxes(const CUseGlyphBoxes&) = delete;
  CUseGlyphBoxes& operator=(const CUseGlyphBoxes&) = delete;
};

}  // namespace glyphboxes
