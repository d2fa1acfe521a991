// The character rasteriser and the dash-bar rasteriser.
//
// A character is drawn white on black at four times the target size into
// the glyph bitmap (system fonts for font types below 256, the font pack for
// the others), thickened into the weight mask and grown into the edge mask
// (disk dilations), then composed into a 32-bit surface with straight alpha:
//   - outline case (edge margin ce > 0 and weight margin cw < ce): edge colour
//     everywhere, the font colour blended in through the (thickened) glyph's
//     coverage at (ce - cw) or (ce, ce), alpha = the edge mask;
//   - plain case otherwise: font colour everywhere, alpha = the weight mask
//     (cw > 0) or the glyph.
// The surface is (w + 2M) × (h + 2M) with the glyph's cell at (M, M).
//
// Scratch rasters only grow and are reused from one character to the next.
// Neither class is for concurrent use: the text-surface manager serialises
// its character rasteriser; the dash rasteriser carries a lock of its own
// because the main thread and the construction worker share one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "base/thread.h"
#include "graphics/text/externalfont.h"
#include "graphics/text/surface8bpp.h"
#include "graphics/text/textmetrics.h"
#include "interfaces/igraph.h"
#include "interfaces/isurfacefactory.h"
#include "interfaces/textsurface.h"
#include "platform/fonts.h"

namespace textsurface {

// What both rasterisers share: the factory, the pixel engine, the glyph
// bitmap and the two masks, and the composition.
class CTextComposer {
public:
  virtual ~CTextComposer() = default;

  const CSurface8bpp& GetGlyphBitmap() const { return m_glyph; }

protected:
  void SetSurfaceFactory(const common::CInterfacePtr<ISurfaceFactory>& factory) { m_factory = factory; }
  void SetGraph(const common::CInterfacePtr<IGraph>& graph) { m_graph = graph; }
  // Masks for a w × h glyph cell; a mask is made only for a positive margin.
  bool PrepareMasks(int32_t width, int32_t height, const SMargins& margins, float weight, float edge);
  // A new surface of the given size composed from the rasters; empty on
  // failure (no factory or pixel engine, no surface).
  common::CInterfacePtr<ISurface> Compose(int32_t width, int32_t height, const CTextSurfaceProperty& property,
                                          const SMargins& margins);

  common::CInterfacePtr<ISurfaceFactory> m_factory;
  common::CInterfacePtr<IGraph> m_graph;
  CSurface8bpp m_glyph;
  CSurface8bpp m_weightMask;
  CSurface8bpp m_edgeMask;
};

class CTextSurfaceCreater : public CTextComposer {
public:
  using CTextComposer::SetGraph;
  using CTextComposer::SetSurfaceFactory;

  // One character (a one- or two-byte Shift-JIS text).
  common::CInterfacePtr<ISurface> CreateCharSurface(const CTextSurfaceProperty& property, const std::string& text);
  // The width CreateCharSurface gives the character, margins included; false
  // where it is a fallback by the cell width rule (font-pack types only).
  bool GetCharWidth(const CTextSurfaceProperty& property, const std::string& text, int32_t& width);

  void SetFontPackPath(const std::string& path) { m_fontPackPath = path; }
  const std::string& GetFontPackPath() const { return m_fontPackPath; }
  // Opens the font pack unless it is open; true when it is open after.
  bool EnsureFontPack();
  CExternalFontPack& GetFontPack() { return m_fontPack; }
  // The system font last selected (for reports and tests).
  const platform::CFontRasterizer& GetFont() const { return m_font; }

private:
  bool SelectFont(const CTextSurfaceProperty& property);
  // Draws the pack's glyph into the glyph bitmap; the cell size comes back.
  bool DrawExternalGlyph(const CTextSurfaceProperty& property, const std::string& text, int32_t& cellWidth,
                         int32_t& cellHeight);
  bool CopyGlyphBits(const std::vector<uint8_t>& bits, int32_t glyphWidth, int32_t cellWidth, int32_t cellHeight);

  platform::CFontRasterizer m_font;
  int32_t m_fontType = -1;  // -1: no font made yet
  int32_t m_fontHeight = 0;
  CExternalFontPack m_fontPack;
  std::string m_fontPackPath;
  std::vector<uint8_t> m_glyphBits;
};

class CDashTextSurfaceCreater : public CTextComposer {
public:
  // A width × height surface with a horizontal bar in the property's look.
  // The margins are not capped by the font size here.  Takes the creater's
  // own lock, as do the setters below.
  common::CInterfacePtr<ISurface> CreateSurface(int32_t width, int32_t height, const CTextSurfaceProperty& property);
  void SetSurfaceFactory(const common::CInterfacePtr<ISurfaceFactory>& factory);
  void SetGraph(const common::CInterfacePtr<IGraph>& graph);

private:
  // The bar over the glyph bitmap's used area GW × GH: thickness GH / 12 (at
  // least 1) from row (GH - thickness) / 2, columns GH / 16 to GW - GH / 16.
  void DrawDash();

  thread::CCriticalSection m_lock;
};

}  // namespace textsurface
