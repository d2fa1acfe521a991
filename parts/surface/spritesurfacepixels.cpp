// The software drawing operations of the sprite surface holder.
//
// Rectangle and surface operations share one path: no record fails; the
// rectangle is normalised and clipped to GetWidth x GetHeight (ClipRect); an
// empty result fails; the colours are clamped; the pixel engine draws on the
// writable texture (it clips against both surfaces itself).  Without a pixel
// engine they report success and change nothing.
//
// GetWidth x GetHeight is the CG's canvas for a trimmed CG and the explicit
// area for a packed surface, either of which may be larger than the texture:
// the holder's own loops (alpha scaling, grey, pixels, lines) also keep to
// the texture's real size.
#include <algorithm>
#include <cstring>

#include "graphics/sprites/sprite.h"
#include "parts/surface/spritesurface.h"

namespace partsengine {

namespace {

// Keeps a channel value in 0..255, so 300 becomes 255 and -4 becomes 0.
int32_t Clamp255(int32_t value) { return std::clamp(value, 0, 255); }

// The edges of a rectangle whose width or height may be negative.
struct SEdges {
  // Smaller x of the two ends, which is x + width when width is negative.
  int64_t left;
  int64_t top;
  int64_t right;
  int64_t bottom;
};

// Sums are taken in 64 bits, so x = 2147483000 with width 1000 gives a right edge past the int32_t
// range instead of wrapping.
SEdges EdgesOf(int32_t x, int32_t y, int32_t width, int32_t height) {
  // Example: x = 10 and width = -4 give x1 = 6, so left = 6 and right = 10.
  const int64_t x1 = int64_t{x} + width;
  const int64_t y1 = int64_t{y} + height;
  return SEdges{std::min<int64_t>(x, x1), std::min<int64_t>(y, y1), std::max<int64_t>(x, x1),
                std::max<int64_t>(y, y1)};
}

}  // namespace

// ===========================================================================
// Rectangles and lines
// ===========================================================================

void CSpriteSurface::ClipRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const {
  // Without a sprite the arguments are left exactly as given.
  if (!m_sprite)
    return;
  const int64_t w = GetWidth();
  const int64_t h = GetHeight();
  const SEdges e = EdgesOf(x, y, width, height);
  // Each edge is held to 0..w or 0..h. Example on a 100 x 50 area: x = -5, width = 20 gives left 0
  // and right 15. y = 10, height = -30 gives top 0 and bottom 10. The result is 0, 0, 15, 10.
  const int64_t left = std::min(w, std::max<int64_t>(0, e.left));
  const int64_t top = std::min(h, std::max<int64_t>(0, e.top));
  // A canvas smaller than 0 (a damaged CG description) leaves an empty
  // rectangle rather than a negative one.
  x = static_cast<int32_t>(std::max<int64_t>(0, left));
  y = static_cast<int32_t>(std::max<int64_t>(0, top));
  // The width is the clamped right edge minus the clamped left edge, so a rectangle wholly off one
  // side ends with width 0.
  width = static_cast<int32_t>(std::max<int64_t>(0, std::min(w, std::max<int64_t>(0, e.right)) - left));
  height = static_cast<int32_t>(std::max<int64_t>(0, std::min(h, std::max<int64_t>(0, e.bottom)) - top));
}

// Reports true when any edge lies outside the holder's area or the rectangle has no width or
// height. After ClipRect only the zero-size test can still be true.
bool CSpriteSurface::IsRectEmpty(int32_t x, int32_t y, int32_t width, int32_t height) const {
  if (!m_sprite)
    return true;
  const SEdges e = EdgesOf(x, y, width, height);
  return e.left < 0 || e.top < 0 || e.right > GetWidth() || e.bottom > GetHeight() || e.left == e.right ||
         e.top == e.bottom;
}

// Clips in place, then fails on an empty result. The fill, filter and surface operations all start
// here, so their x, y, width and height are always inside GetWidth x GetHeight.
bool CSpriteSurface::PrepareRect(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const {
  if (!m_sprite)
    return false;
  ClipRect(x, y, width, height);
  return !IsRectEmpty(x, y, width, height);
}

// Trims the far edges to the given surface. It relies on x and y already being non-negative from
// PrepareRect. A false result means the rectangle starts at or beyond the surface's own size.
bool CSpriteSurface::ClipToSurface(ISurface* surface, int32_t& x, int32_t& y, int32_t& width, int32_t& height) {
  width = std::min(width, surface->GetWidth() - x);
  height = std::min(height, surface->GetHeight() - y);
  return width > 0 && height > 0;
}

// The area that is both inside the holder's size and backed by real texture pixels.
void CSpriteSurface::DrawableSize(ISurface* texture, int32_t& width, int32_t& height) const {
  width = std::min(GetWidth(), texture->GetWidth());
  height = std::min(GetHeight(), texture->GetHeight());
}

// Returns -1 without a sprite, 0 when no part of the segment lies in the drawable area, and 1
// after moving both ends inside. Integer division truncates toward zero, so a clipped end can land
// one pixel from the exact crossing.
int32_t CSpriteSurface::ClipLine(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const {
  if (!m_sprite)
    return -1;
  int64_t w = GetWidth();
  int64_t h = GetHeight();
  if (ISurface* texture = m_sprite->surface.Get()) {
    w = std::min<int64_t>(w, texture->GetWidth());
    h = std::min<int64_t>(h, texture->GetHeight());
  }
  // 64-bit steps: the products of two coordinates need more than 32 bits.
  int64_t ax = x0, ay = y0, bx = x1, by = y1;
  // Both ends beyond the same edge cannot cross the area.
  if ((ax < 0 && bx < 0) || (ax >= w && bx >= w) || (ay < 0 && by < 0) || (ay >= h && by >= h))
    return 0;
  // A vertical segment has no x crossing to solve, and skipping it avoids dividing by zero.
  if (ax != bx) {
    if (ax < 0) {
      // The point where the line meets x = 0. Example with a = (-10, 0) and b = (10, 20): ay = 0 -
      // 20 * -10 / 20 = 10, so a becomes (0, 10).
      ay = ay - (by - ay) * ax / (bx - ax);
      ax = 0;
    }
    if (bx < 0) {
      by = ay - (by - ay) * ax / (bx - ax);
      bx = 0;
    }
    if (ax >= w) {
      // Moves a to the last column, w - 1, along the same line.
      ay = ay + (by - ay) * (w - ax - 1) / (bx - ax);
      ax = w - 1;
    }
    if (bx >= w) {
      by = ay + (w - ax - 1) * (by - ay) / (bx - ax);
      bx = w - 1;
    }
  }
  // The same crossing search on the top and bottom edges, using the ends already moved by the x
  // pass.
  if (ay != by) {
    if (ay < 0) {
      ax = ax - (bx - ax) * ay / (by - ay);
      ay = 0;
    }
    if (by < 0) {
      bx = ax - (bx - ax) * ay / (by - ay);
      by = 0;
    }
    if (ay >= h) {
      ax = ax + (bx - ax) * (h - ay - 1) / (by - ay);
      ay = h - 1;
    }
    if (by >= h) {
      bx = ax + (h - ay - 1) * (bx - ax) / (by - ay);
      by = h - 1;
    }
  }
  // An end can still be outside when the line passes beside a corner, for example when the x
  // crossing lies above the top edge.
  if (ax < 0 || ax >= w || bx < 0 || bx >= w || ay < 0 || ay >= h || by < 0 || by >= h)
    return 0;
  x0 = static_cast<int32_t>(ax);
  y0 = static_cast<int32_t>(ay);
  x1 = static_cast<int32_t>(bx);
  y1 = static_cast<int32_t>(by);
  return 1;
}

// ===========================================================================
// Fills and filters
// ===========================================================================

bool CSpriteSurface::FillRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t r, int32_t g,
                              int32_t b) {
  // Clip first, then take the writable texture, so an empty rectangle never touches the texture.
  if (!PrepareRect(x, y, width, height))
    return false;
  common::CInterfacePtr<ISurface> texture = GetWritableTexture();
  if (texture.IsNull())
    return false;
  // With no pixel engine the call still reports success.
  if (IGraph* graph = m_graph.Get())
    graph->FillColour(texture.Get(), x, y, width, height, Clamp255(r), Clamp255(g), Clamp255(b));
  return true;
}

bool CSpriteSurface::FillAlpha(int32_t x, int32_t y, int32_t width, int32_t height, int32_t a) {
  if (!PrepareRect(x, y, width, height))
    return false;
  common::CInterfacePtr<ISurface> texture = GetWritableTexture();
  if (texture.IsNull())
    return false;
  if (IGraph* graph = m_graph.Get())
    graph->FillAlpha(texture.Get(), x, y, width, height, a & 0xFF);
  return true;
}

bool CSpriteSurface::BlendFillRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t r, int32_t g,
                                   int32_t b, int32_t rate) {
  if (!PrepareRect(x, y, width, height))
    return false;
  common::CInterfacePtr<ISurface> texture = GetWritableTexture();
  if (texture.IsNull())
    return false;
  if (IGraph* graph = m_graph.Get())
    graph->BlendFillColour(texture.Get(), x, y, width, height, Clamp255(r), Clamp255(g), Clamp255(b),
                           Clamp255(rate));
  return true;
}

bool CSpriteSurface::FillRectWithAlpha(int32_t x, int32_t y, int32_t width, int32_t height, int32_t r, int32_t g,
                                       int32_t b, int32_t a) {
  if (!PrepareRect(x, y, width, height))
    return false;
  common::CInterfacePtr<ISurface> texture = GetWritableTexture();
  if (texture.IsNull())
    return false;
  if (IGraph* graph = m_graph.Get())
    graph->FillPixels(texture.Get(), x, y, width, height, Clamp255(r), Clamp255(g), Clamp255(b), Clamp255(a));
  return true;
}

bool CSpriteSurface::MultiplyAlpha(int32_t x, int32_t y, int32_t width, int32_t height, int32_t factor) {
  if (!PrepareRect(x, y, width, height))
    return false;
  common::CInterfacePtr<ISurface> texture = GetWritableTexture();
  if (texture.IsNull())
    return false;
  // An empty overlap with the real texture is still a success; nothing is drawn.
  if (!ClipToSurface(texture.Get(), x, y, width, height))
    return true;
  // alpha x f / 255 for every alpha, looked up per pixel.
  const uint32_t f = static_cast<uint32_t>(factor) & 0xFF;
  uint8_t scaled[256];
  for (uint32_t alpha = 0; alpha < 256; ++alpha)
    scaled[alpha] = static_cast<uint8_t>(alpha * f / 255);
  const int32_t pitch = texture->GetPitch();
  // Pixels are 4 bytes each, and byte 3 is the alpha that p walks over. Rows advance by the pitch,
  // not by width x 4.
  uint8_t* row = texture->GetPixelAddress(x, y);
  for (int32_t j = 0; j < height; ++j, row += pitch) {
    uint8_t* p = row + 3;
    for (int32_t i = 0; i < width; ++i, p += 4)
      *p = scaled[*p];
  }
  return true;
}

bool CSpriteSurface::Grayscale(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!PrepareRect(x, y, width, height))
    return false;
  common::CInterfacePtr<ISurface> texture = GetWritableTexture();
  if (texture.IsNull())
    return false;
  if (!ClipToSurface(texture.Get(), x, y, width, height))
    return true;
  const int32_t pitch = texture->GetPitch();
  uint8_t* row = texture->GetPixelAddress(x, y);
  for (int32_t j = 0; j < height; ++j, row += pitch) {
    // Whole pixels as words (red the low byte), so the loop vectorises.
    uint8_t* p = row;
    for (int32_t i = 0; i < width; ++i, p += 4) {
      uint32_t word;
      std::memcpy(&word, p, 4);
      // The weights 306, 601 and 117 add up to 1024, so the shift by 10 is a weighted mean. White
      // stays 255, and pure red 255 gives 306 * 255 >> 10 = 76.
      const uint32_t v = (306u * (word & 0xFF) + 601u * ((word >> 8) & 0xFF) + 117u * ((word >> 16) & 0xFF)) >> 10;
      // Multiplying by 0x010101 copies v into the three colour bytes, and the top byte keeps the
      // alpha.
      word = (word & 0xFF000000u) | v * 0x010101u;
      std::memcpy(p, &word, 4);
    }
  }
  return true;
}

bool CSpriteSurface::ColorThroughSurface(int32_t x, int32_t y, int32_t width, int32_t height, int32_t r, int32_t g,
                                         int32_t b, bool multiply) {
  if (!PrepareRect(x, y, width, height))
    return false;
  // A colour-only surface of the holder's size, filled with the colour.
  CSpriteSurface colour;
  // The colour surface shares the holder's coordinates, so the same x and y address both surfaces.
  // Its own FillRect clamps r, g and b.
  if (!colour.CreatePixelOnlySurface(GetWidth(), GetHeight()) ||
      !colour.FillRect(0, 0, GetWidth(), GetHeight(), r, g, b))
    return false;
  common::CInterfacePtr<ISurface> texture = GetWritableTexture();
  common::CInterfacePtr<ISurface> source = colour.GetTexture();
  if (texture.IsNull() || source.IsNull())
    return false;
  if (IGraph* graph = m_graph.Get()) {
    // The clipped rectangle of the texture is combined, pixel by pixel, with the same rectangle of
    // the flat colour.
    if (multiply)
      graph->MultiplyColour(texture.Get(), x, y, source.Get(), x, y, width, height);
    else
      graph->AddColour(texture.Get(), x, y, source.Get(), x, y, width, height);
  }
  return true;
}

bool CSpriteSurface::AddColor(int32_t x, int32_t y, int32_t width, int32_t height, int32_t r, int32_t g,
                              int32_t b) {
  // Shared colour path in add mode.
  return ColorThroughSurface(x, y, width, height, r, g, b, false);
}

bool CSpriteSurface::MultiplyColor(int32_t x, int32_t y, int32_t width, int32_t height, int32_t r, int32_t g,
                                   int32_t b) {
  // Shared colour path in multiply mode.
  return ColorThroughSurface(x, y, width, height, r, g, b, true);
}

bool CSpriteSurface::Blur(int32_t x, int32_t y, int32_t width, int32_t height, int32_t radius, bool vertical) {
  if (!PrepareRect(x, y, width, height))
    return false;
  // The blur reads from this copy taken before the pass. Each output pixel therefore comes from
  // the pixels as they were, not from ones this pass has already blurred.
  common::CInterfacePtr<ISurface> snapshot = DuplicateSurface(GetTexture().Get());
  if (snapshot.IsNull())
    return false;
  // The graph bounds the radius by the run: below 1 it is 1, even over a run
  // of 2 or 3 pixels; from half the run on it is that half minus 1.  Bounded
  // here first, a radius of 1 over such a run would come out as 0.
  common::CInterfacePtr<ISurface> texture = GetWritableTexture();
  if (texture.IsNull())
    return false;
  if (IGraph* graph = m_graph.Get()) {
    // The radius is passed through as given; the pixel engine bounds it.
    if (vertical)
      graph->BlurColourVertical(texture.Get(), x, y, snapshot.Get(), x, y, width, height, radius);
    else
      graph->BlurColourHorizontal(texture.Get(), x, y, snapshot.Get(), x, y, width, height, radius);
  }
  return true;
}

bool CSpriteSurface::BlurHorizontal(int32_t x, int32_t y, int32_t width, int32_t height, int32_t radius) {
  // A one-direction pass; a two-way blur needs one call in each direction.
  return Blur(x, y, width, height, radius, false);
}

bool CSpriteSurface::BlurVertical(int32_t x, int32_t y, int32_t width, int32_t height, int32_t radius) {
  // Same snapshot path, run down columns.
  return Blur(x, y, width, height, radius, true);
}

// ===========================================================================
// Surfaces onto the texture
// ===========================================================================

template <class TBlit>
bool CSpriteSurface::SurfaceOperation(int32_t x, int32_t y, ISurface* source, int32_t width, int32_t height,
                                      const TBlit& blit) {
  // A null source fails only after the rectangle has been checked, so an empty rectangle fails
  // first.
  if (!PrepareRect(x, y, width, height) || source == nullptr)
    return false;
  common::CInterfacePtr<ISurface> texture = GetWritableTexture();
  if (texture.IsNull())
    return false;
  // The blit receives the clipped destination rectangle. The source position is whatever the
  // lambda captured.
  if (IGraph* graph = m_graph.Get())
    blit(*graph, texture.Get(), x, y, width, height);
  return true;
}

bool CSpriteSurface::BlendSurface(int32_t x, int32_t y, ISurface* source, int32_t sx, int32_t sy, int32_t width,
                                  int32_t height) {
  return SurfaceOperation(x, y, source, width, height,
                          [&](IGraph& graph, ISurface* texture, int32_t dx, int32_t dy, int32_t w, int32_t h) {
                            // Source pixels blended over the texture at their own alpha.
                            graph.AlphaBlend(texture, dx, dy, source, sx, sy, w, h);
                          });
}

bool CSpriteSurface::AlphaBlendSurface(int32_t x, int32_t y, ISurface* source, int32_t sx, int32_t sy,
                                       int32_t width, int32_t height) {
  return SurfaceOperation(x, y, source, width, height,
                          [&](IGraph& graph, ISurface* texture, int32_t dx, int32_t dy, int32_t w, int32_t h) {
                            // Blends like BlendSurface, through the pixel engine's variant that
                            // keeps the larger alpha.
                            graph.AlphaBlendKeepMaxAlpha(texture, dx, dy, source, sx, sy, w, h);
                          });
}

bool CSpriteSurface::CopySurface(int32_t x, int32_t y, ISurface* source, int32_t, int32_t, int32_t width,
                                 int32_t height) {
  return SurfaceOperation(x, y, source, width, height,
                          [&](IGraph& graph, ISurface* texture, int32_t dx, int32_t dy, int32_t w, int32_t h) {
                            // Reads the source from its origin (0, 0).
                            graph.CopyPixels(texture, dx, dy, source, 0, 0, w, h);
                          });
}

bool CSpriteSurface::CopySurfaceAlpha(int32_t x, int32_t y, ISurface* source, int32_t, int32_t, int32_t width,
                                      int32_t height) {
  return SurfaceOperation(x, y, source, width, height,
                          [&](IGraph& graph, ISurface* texture, int32_t dx, int32_t dy, int32_t w, int32_t h) {
                            // Only the alpha bytes are copied.
                            graph.CopyAlpha(texture, dx, dy, source, 0, 0, w, h);
                          });
}

bool CSpriteSurface::CopySurfaceColor(int32_t x, int32_t y, ISurface* source, int32_t, int32_t, int32_t width,
                                      int32_t height) {
  return SurfaceOperation(x, y, source, width, height,
                          [&](IGraph& graph, ISurface* texture, int32_t dx, int32_t dy, int32_t w, int32_t h) {
                            // Only the colour bytes are copied.
                            graph.CopyColour(texture, dx, dy, source, 0, 0, w, h);
                          });
}

// Forwards straight to the pixel engine's area resampling with no clipping or checks here. Nothing
// is done without an engine.
void CSpriteSurface::ShrinkCopy(ISurface* destination, int32_t x, int32_t y, int32_t width, int32_t height,
                                ISurface* source, int32_t sx, int32_t sy, int32_t sourceWidth,
                                int32_t sourceHeight) const {
  if (IGraph* graph = m_graph.Get())
    graph->ResampleAreaPixels(destination, x, y, width, height, source, sx, sy, sourceWidth, sourceHeight);
}

// ===========================================================================
// Scaling
// ===========================================================================

bool CSpriteSurface::StretchTo(int32_t width, int32_t height, bool smooth) {
  // A target smaller than 1 x 1 fails before any surface is made.
  if (!m_sprite || width < 1 || height < 1)
    return false;
  common::CInterfacePtr<ISurface> source = GetTexture();
  if (source.IsNull())
    return false;
  // A new surface of the requested size in the source's format; the old texture is only read.
  common::CInterfacePtr<ISurface> target = CreateSurfaceLike(source.Get(), width, height);
  if (target.IsNull())
    return false;
  if (IGraph* graph = m_graph.Get()) {
    // The whole source texture is mapped onto the whole target, using its real size rather than
    // GetWidth x GetHeight.
    const float sw = static_cast<float>(source->GetWidth());
    const float sh = static_cast<float>(source->GetHeight());
    if (smooth)
      graph->StretchPixelsBilinear(target.Get(), 0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height),
                                   source.Get(), 0.0f, 0.0f, sw, sh);
    else
      graph->StretchPixels(target.Get(), 0, 0, width, height, source.Get(), 0.0f, 0.0f, sw, sh);
  }
  // The stretched surface replaces the holder's texture, so GetWidth x GetHeight may change
  // afterwards.
  SetSurface(target.Get());
  return true;
}

bool CSpriteSurface::Stretch(int32_t width, int32_t height) { return StretchTo(width, height, false); }

bool CSpriteSurface::StretchSmooth(int32_t width, int32_t height) { return StretchTo(width, height, true); }

// ===========================================================================
// Pixels and one-pixel lines
// ===========================================================================

bool CSpriteSurface::SetPixelColor(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b) {
  // The holder's area is checked first, then the texture's real size below, because the canvas may
  // be larger than the texture.
  if (x < 0 || x >= GetWidth() || y < 0 || y >= GetHeight())
    return false;
  common::CInterfacePtr<ISurface> texture = GetWritableTexture();
  if (texture.IsNull() || x >= texture->GetWidth() || y >= texture->GetHeight())
    return false;
  uint8_t* p = texture->GetPixelAddress(x, y);
  // Bytes 0..2 hold red, green and blue; alpha is left as it was.
  p[0] = static_cast<uint8_t>(Clamp255(r));
  p[1] = static_cast<uint8_t>(Clamp255(g));
  p[2] = static_cast<uint8_t>(Clamp255(b));
  // Grows the tracked bounds of drawn pixels by this one point.
  m_drawnBounds.Include(x, y);
  return true;
}

bool CSpriteSurface::SetPixelAlpha(int32_t x, int32_t y, int32_t a) {
  if (x < 0 || x >= GetWidth() || y < 0 || y >= GetHeight())
    return false;
  common::CInterfacePtr<ISurface> texture = GetWritableTexture();
  if (texture.IsNull() || x >= texture->GetWidth() || y >= texture->GetHeight())
    return false;
  // A texture without alpha reports success with nothing written and the bounds unchanged.
  if (!texture->HasAlpha())
    return true;
  texture->GetPixelAddress(x, y)[3] = static_cast<uint8_t>(Clamp255(a));
  m_drawnBounds.Include(x, y);
  return true;
}

bool CSpriteSurface::SetPixel(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b, int32_t a) {
  if (x < 0 || x >= GetWidth() || y < 0 || y >= GetHeight())
    return false;
  common::CInterfacePtr<ISurface> texture = GetWritableTexture();
  if (texture.IsNull() || x >= texture->GetWidth() || y >= texture->GetHeight())
    return false;
  uint8_t* p = texture->GetPixelAddress(x, y);
  p[0] = static_cast<uint8_t>(Clamp255(r));
  p[1] = static_cast<uint8_t>(Clamp255(g));
  p[2] = static_cast<uint8_t>(Clamp255(b));
  // Without an alpha channel only the colour is written, and the call still succeeds.
  if (texture->HasAlpha())
    p[3] = static_cast<uint8_t>(Clamp255(a));
  m_drawnBounds.Include(x, y);
  return true;
}

bool CSpriteSurface::ThinLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool alpha, int32_t r, int32_t g,
                              int32_t b, int32_t a) {
  // The writable texture is fetched before clipping, so a missing texture fails even for a line
  // that lies wholly outside.
  common::CInterfacePtr<ISurface> texture = GetWritableTexture();
  if (texture.IsNull())
    return false;
  const int32_t clipped = ClipLine(x0, y0, x1, y1);
  if (clipped < 0)
    return false;
  // A line wholly outside, or an alpha line on a texture without alpha, succeeds without drawing.
  if (clipped == 0 || (alpha && !texture->HasAlpha()))
    return true;
  const uint8_t colour[4] = {static_cast<uint8_t>(Clamp255(r)), static_cast<uint8_t>(Clamp255(g)),
                             static_cast<uint8_t>(Clamp255(b)), static_cast<uint8_t>(Clamp255(a))};
  int32_t width = 0, height = 0;
  // Points are bounded by the smaller of the holder and the texture, the same bounds ClipLine
  // used.
  DrawableSize(texture.Get(), width, height);
  ISurface* surface = texture.Get();
  // ClipLine kept both ends inside; the check guards the fixed-point steps.
  auto put = [&](int32_t x, int32_t y) {
    if (x < 0 || x >= width || y < 0 || y >= height)
      return;
    uint8_t* p = surface->GetPixelAddress(x, y);
    if (alpha) {
      p[3] = colour[3];
    } else {
      p[0] = colour[0];
      p[1] = colour[1];
      p[2] = colour[2];
    }
  };
  const int32_t dx = x1 - x0;
  const int32_t dy = y1 - y0;
  // Horizontal and vertical lines are walked directly, with no division.
  if (dy == 0) {
    for (int32_t x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
      put(x, y0);
  } else if (dx == 0) {
    for (int32_t y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
      put(x0, y);
  } else if (std::abs(dy) < std::abs(dx)) {
    // y in 8.8 fixed point, one column at a time from the left end.
    const int32_t step = dy * 256 / dx;
    // The walk starts at whichever end has the smaller x, so the step is added left to right.
    int32_t fixed = (x0 < x1 ? y0 : y1) * 256;
    for (int32_t x = std::min(x0, x1); x <= std::max(x0, x1); ++x, fixed += step)
      put(x, fixed >> 8);
  } else {
    // Steep lines swap roles: x in 8.8 fixed point, stepping one row at a time from the top end.
    const int32_t step = dx * 256 / dy;
    int32_t fixed = (y0 < y1 ? x0 : x1) * 256;
    for (int32_t y = std::min(y0, y1); y <= std::max(y0, y1); ++y, fixed += step)
      put(fixed >> 8, y);
  }
  return true;
}

bool CSpriteSurface::DrawThinLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t r, int32_t g, int32_t b) {
  // A colour line; the alpha argument goes unread in colour mode.
  return ThinLine(x0, y0, x1, y1, false, r, g, b, 0);
}

bool CSpriteSurface::DrawThinLineAlpha(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t a) {
  // An alpha-only line; r, g and b go unread in alpha mode.
  return ThinLine(x0, y0, x1, y1, true, 0, 0, 0, a);
}

}  // namespace partsengine
