/*
 * Turns one character or one dash bar into a 32-bit surface through the composer's shared rasters.
 * First the glyph bitmap is filled (from a system font, a font-pack bitmap or a drawn bar). Then
 * PrepareMasks dilates it into the weight and edge masks, and Compose builds the surface from
 * them; each step reads what the previous one left. GetCharWidth predicts CreateCharSurface's
 * width without drawing.
 */
#include "graphics/text/textsurfacecreater.h"

#include <algorithm>
#include <cstring>

#include "base/sjis.h"
#include "graphics/text/fontpackformat.h"

namespace textsurface {

namespace {

common::CInterfacePtr<ISurface> NewSurface(ISurfaceFactory* factory, int64_t width, int64_t height) {
  if (!factory || width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX)
    return {};
  return common::AdoptInterface(factory->CreateSurface(static_cast<int32_t>(width), static_cast<int32_t>(height), 32));
}

}  // namespace

// ---- composition ------------------------------------------------------------------

bool CTextComposer::PrepareMasks(int32_t width, int32_t height, const SMargins& margins, float weight, float edge) {
  // Each mask is its cell plus its own margin, and with the radii both callers pass the dilation
  // radius rounds up to that margin, so the dilated glyph's cell sits at (margin, margin).
  if (margins.weight > 0) {
    if (!m_weightMask.Prepare(width, height, margins.weight))
      return false;
    m_weightMask.Dilate(m_glyph, weight);
  }
  if (margins.edge > 0) {
    if (!m_edgeMask.Prepare(width, height, margins.edge))
      return false;
    m_edgeMask.Dilate(m_glyph, edge);
  }
  return true;
}

common::CInterfacePtr<ISurface> CTextComposer::Compose(int32_t width, int32_t height,
                                                       const CTextSurfaceProperty& property, const SMargins& margins) {
  ISurfaceFactory* factory = m_factory.Get();
  IGraph* graph = m_graph.Get();
  if (!factory || !graph)
    return {};
  common::CInterfacePtr<ISurface> target = NewSurface(factory, width, height);
  if (target.IsNull())
    return {};
  const common::SColor& font = property.color;
  const common::SColor& edge = property.edgeColor;
  const int32_t cw = margins.weight;
  const int32_t ce = margins.edge;

  if (ce > 0 && cw < ce) {
    // The (thickened) glyph in the font colour over the edge-coloured outline.
    graph->FillPixels(target.Get(), 0, 0, width, height, edge.r, edge.g, edge.b, 0);
    const CSurface8bpp& inner = cw >= 1 ? m_weightMask : m_glyph;
    common::CInterfacePtr<ISurface> coverage =
        NewSurface(factory, inner.GetUsedWidth() / kSuperSample, inner.GetUsedHeight() / kSuperSample);
    if (coverage.IsNull())
      return {};
    DownsampleToAlpha(coverage.Get(), inner);
    // Moves the inner cell to (ce, ce): with ce 3 and cw 1 the weight mask already holds it at 1,
    // so it goes at 2; the bare glyph goes at 3.
    const int32_t offset = cw >= 1 ? ce - cw : ce;
    graph->TintThroughAlpha(target.Get(), offset, offset, coverage.Get(), 0, 0, coverage->GetWidth(),
                            coverage->GetHeight(), font.r, font.g, font.b);
    // Runs last because it overwrites only the alpha bytes; the edge mask is w + 2ce wide, the
    // surface size, since M = ce here.
    DownsampleToAlpha(target.Get(), m_edgeMask);
    return target;
  }
  // No edge, or a weight that covers it: the edge is not drawn.
  graph->FillPixels(target.Get(), 0, 0, width, height, font.r, font.g, font.b, 0);
  // M equals cw here, so whichever raster is chosen matches the surface size.
  DownsampleToAlpha(target.Get(), cw > 0 ? m_weightMask : m_glyph);
  return target;
}

// ---- characters ---------------------------------------------------------------------

bool CTextSurfaceCreater::SelectFont(const CTextSurfaceProperty& property) {
  const int32_t height = property.fontSize * kSuperSample;  // the caller bounded the size
  // The font is reselected only when the type or supersampled height changes.
  if (m_font.HasFont() && m_fontType == property.fontType && m_fontHeight == height)
    return true;
  std::string face;
  common::SJISToUTF8(face, property.GetFaceName());
  if (!m_font.SelectFont(face, height)) {
    // Clears the cached type so the next call retries the selection.
    m_fontType = -1;
    return false;
  }
  m_fontType = property.fontType;
  m_fontHeight = height;
  return true;
}

bool CTextSurfaceCreater::EnsureFontPack() {
  // Open is tried only when the pack is closed; the last test lets the state after the attempt
  // decide the result.
  return m_fontPack.IsOpen() || m_fontPack.Open(m_fontPackPath) || m_fontPack.IsOpen();
}

bool CTextSurfaceCreater::CopyGlyphBits(const std::vector<uint8_t>& bits, int32_t glyphWidth, int32_t cellWidth,
                                        int32_t cellHeight) {
  // Width 13 gives (2 + 3) & ~3 = 4 bytes a row.
  const int32_t stride = fontpack::GlyphRowBytes(glyphWidth);
  const int32_t rows = cellHeight * kSuperSample;
  if (bits.size() != static_cast<size_t>(rows) * static_cast<size_t>(stride))
    return false;
  const int32_t columns = cellWidth * kSuperSample;
  if (columns == 0)
    return true;  // a glyph without width has no pixels to copy
  for (int32_t r = 0; r < rows; ++r) {
    const uint8_t* src = bits.data() + static_cast<size_t>(r) * static_cast<size_t>(stride);
    uint8_t* dst = m_glyph.Row(rows - 1 - r);  // the data runs bottom-up
    for (int32_t x = 0; x < glyphWidth; ++x)
      dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    // Pads to the cell: glyph width 13 gives cell width 4, so 16 columns, and 3 columns are
    // cleared.
    std::memset(dst + glyphWidth, 0, static_cast<size_t>(columns - glyphWidth));
  }
  return true;
}

bool CTextSurfaceCreater::DrawExternalGlyph(const CTextSurfaceProperty& property, const std::string& text,
                                            int32_t& cellWidth, int32_t& cellHeight) {
  if (!EnsureFontPack())
    return false;
  const int32_t code = GetCharCode(text);
  if (code == 0)
    return false;
  int32_t glyphWidth = 0;
  if (!m_fontPack.LoadGlyph(property.fontType - kFontTypeExternal, property.fontSize * kSuperSample, code, glyphWidth,
                            m_glyphBits))
    return false;
  cellWidth = (glyphWidth + kSuperSample - 1) / kSuperSample;
  cellHeight = property.fontSize;
  return m_glyph.PrepareRaw(cellWidth * kSuperSample, cellHeight * kSuperSample) &&
         CopyGlyphBits(m_glyphBits, glyphWidth, cellWidth, cellHeight);
}

common::CInterfacePtr<ISurface> CTextSurfaceCreater::CreateCharSurface(const CTextSurfaceProperty& property,
                                                                       const std::string& text) {
  // Checked first, so SelectFont's size × 4 cannot overflow.
  if (property.fontSize > kMaxDrawnFontSize)
    return {};
  const SMargins margins = CharMargins(property);
  int32_t w = 0;
  int32_t h = 0;
  if (!property.IsExternalFont()) {
    w = GetCellWidthByLeadByte(text, property.fontSize);
    h = GetCellHeight(text, property.fontSize);
    // An empty text gives a 0 × 0 area and still selects the font; drawing is then skipped.
    if (!m_glyph.PrepareRaw(w * kSuperSample, h * kSuperSample) || !SelectFont(property))
      return {};
    std::string utf8;
    common::SJISToUTF8(utf8, text);
    if (w > 0 && h > 0)
      m_font.DrawText(
          platform::SCoverageView{m_glyph.GetData(), w * kSuperSample, h * kSuperSample, m_glyph.GetPitch()}, utf8);
  } else if (!DrawExternalGlyph(property, text, w, h)) {
    // No glyph: a blank cell of the ordinary size.
    w = GetCellWidthByLeadByte(text, property.fontSize);
    h = GetCellHeight(text, property.fontSize);
    // The bitmap stays cleared, so the surface comes out transparent; an empty text fails here.
    if (!m_glyph.PrepareRaw(w * kSuperSample, h * kSuperSample) || w == 0 || h == 0)
      return {};
  }
  // Radii are clipped to the margins so the disk fits: size 8 with weight 20 gives cw 8 and radius
  // 8.
  if (!PrepareMasks(w, h, margins, std::min(property.weight, static_cast<float>(margins.weight)),
                    std::min(property.edgeWidth, static_cast<float>(margins.edge))))
    return {};
  return Compose(w + 2 * margins.margin, h + 2 * margins.margin, property, margins);
}

bool CTextSurfaceCreater::GetCharWidth(const CTextSurfaceProperty& property, const std::string& text, int32_t& width) {
  const int64_t margins = 2 * int64_t{CharMargins(property).margin};
  const int64_t fallback = GetCellWidthByLeadByte(text, property.fontSize) + margins;
  if (!property.IsExternalFont()) {
    width = SaturateToInt32(fallback);
    return true;
  }
  // Set first, so the rule width is returned even when the result is false.
  width = SaturateToInt32(fallback);
  if (!EnsureFontPack())
    return false;
  const int32_t fontNumber = property.fontType - kFontTypeExternal;
  const int32_t requested = SaturateToInt32(int64_t{property.fontSize} * kSuperSample);
  const int32_t available = m_fontPack.GetNearestSize(fontNumber, requested);
  int32_t glyphWidth = 0;
  if (available <= 0 || !m_fontPack.GetGlyphWidth(fontNumber, available, GetCharCode(text), glyphWidth))
    return false;
  // Scales the pack width to the requested size: requested 64, available 48 and glyph width 31
  // give 41.3, truncated to 41, then rounded up to 11 cells.
  const float scaled = static_cast<float>(requested) / static_cast<float>(available) * static_cast<float>(glyphWidth);
  const int64_t truncated = static_cast<int64_t>(std::clamp(scaled, -1e15f, 1e15f));
  const int64_t cells = truncated >= 0 ? (truncated + kSuperSample - 1) / kSuperSample : truncated / kSuperSample;
  width = SaturateToInt32(cells + margins);
  return true;
}

// ---- dash bars ------------------------------------------------------------------------

void CDashTextSurfaceCreater::SetSurfaceFactory(const common::CInterfacePtr<ISurfaceFactory>& factory) {
  // Shares the lock CreateSurface holds, so the factory or engine cannot change during a
  // composition.
  thread::CCriticalLock lock(m_lock);
  CTextComposer::SetSurfaceFactory(factory);
}

void CDashTextSurfaceCreater::SetGraph(const common::CInterfacePtr<IGraph>& graph) {
  thread::CCriticalLock lock(m_lock);
  CTextComposer::SetGraph(graph);
}

void CDashTextSurfaceCreater::DrawDash() {
  const int32_t gw = m_glyph.GetUsedWidth();
  const int32_t gh = m_glyph.GetUsedHeight();
  // With GW 64 and GH 48: thickness 4 from row 22, columns 3 to 60.
  const int32_t thickness = std::max(1, gh / 12);
  const int32_t firstRow = (gh - thickness) / 2;
  const int32_t firstColumn = gh / 16;
  const int32_t length = gw - 2 * (gh / 16);
  if (length <= 0)
    return;
  for (int32_t y = std::max(0, firstRow); y < std::min(gh, firstRow + thickness); ++y)
    std::memset(m_glyph.Row(y) + firstColumn, 255, static_cast<size_t>(length));
}

common::CInterfacePtr<ISurface> CDashTextSurfaceCreater::CreateSurface(int32_t width, int32_t height,
                                                                       const CTextSurfaceProperty& property) {
  thread::CCriticalLock lock(m_lock);
  const SMargins margins = DashMargins(property);
  const int64_t glyphWidth = int64_t{width} - 2 * int64_t{margins.margin};
  const int64_t glyphHeight = int64_t{height} - 2 * int64_t{margins.margin};
  const int64_t rasterLimit = CSurface8bpp::kMaxRasterBytes;
  // Each side × 4 is bounded before the int32 casts; PrepareRaw then bounds the product.
  if (glyphWidth < 0 || glyphHeight < 0 || glyphWidth * kSuperSample > rasterLimit ||
      glyphHeight * kSuperSample > rasterLimit ||
      !m_glyph.PrepareRaw(static_cast<int32_t>(glyphWidth * kSuperSample),
                          static_cast<int32_t>(glyphHeight * kSuperSample)))
    return {};
  DrawDash();
  // Radii are passed unclipped: DashMargins takes the margins as their ceilings, so the disks
  // still fit.
  if (!PrepareMasks(static_cast<int32_t>(glyphWidth), static_cast<int32_t>(glyphHeight), margins, property.weight,
                    property.edgeWidth))
    return {};
  return Compose(width, height, property, margins);
}

}  // namespace textsurface
